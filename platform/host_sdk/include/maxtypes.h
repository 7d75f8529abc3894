// Host SDK: the basic types, export macros and class identities every host header uses.
#pragma once

#include <windows.h>

// The host release these headers describe (3 to 6); the reference release 4 unless the build names another.
#ifndef KIRO_HOST_VERSION
#define KIRO_HOST_VERSION 4
#endif

// The host's libraries export their classes and functions; everything else of the stand-in stays hidden.
#define CoreExport __attribute__((visibility("default")))
#define GeomExport CoreExport
#define UtilExport CoreExport
#define MeshExport CoreExport
#define HSDK_API CoreExport

typedef char MCHAR;
typedef int TimeValue;  // host ticks, 4800 per second
typedef unsigned long SClass_ID;
typedef unsigned short MtlID;  // a face's material id

// Ticks per second of the host's clock; a frame is GetTicksPerFrame() ticks.
#define TIME_TICKSPERSEC 4800

// A class identity: two 32-bit words.
class Class_ID {
public:
    Class_ID() : a(0xFFFFFFFFu), b(0xFFFFFFFFu) {}
    Class_ID(unsigned long aa, unsigned long bb) : a(static_cast<unsigned int>(aa)), b(static_cast<unsigned int>(bb)) {}
    unsigned long PartA() const { return a; }
    unsigned long PartB() const { return b; }
    bool operator==(const Class_ID &o) const { return a == o.a && b == o.b; }
    bool operator!=(const Class_ID &o) const { return !(*this == o); }

private:
    unsigned int a, b;
};

// Super classes.
#define GEOMOBJECT_CLASS_ID 0x10
#define CAMERA_CLASS_ID 0x20
#define LIGHT_CLASS_ID 0x30
#define SHAPE_CLASS_ID 0x40
#define HELPER_CLASS_ID 0x50
#define SYSTEM_CLASS_ID 0x60
#define WSM_OBJECT_CLASS_ID 0x90
#define MATERIAL_CLASS_ID 0xC00
#define TEXMAP_CLASS_ID 0xC10
#define UTILITY_CLASS_ID 0x1020
#define CTRL_MATRIX3_CLASS_ID 0x9008

// Classes the exporter tells apart.
#define TRIOBJ_CLASS_ID 0x0009
#define TARGET_CLASS_ID 0x1020    // the target object of target cameras and lights (second word 0)
#define DUMMY_CLASS_ID 0x876234   // the dummy helper (second word 0)
#define BONE_CLASS_ID 0x008A63C0  // the bone helper object (second word 0)
#define BONE_OBJ_CLASSID Class_ID(0x28BF6E8D, 0x2ECCA840)  // the bone object of host 4 and later
#define FOOTPRINT_CLASS_ID Class_ID(0x3011, 0)             // biped footprints and the footstep controller
#define BIPSLAVE_CONTROL_CLASS_ID Class_ID(0x9154, 0)
#define BIPBODY_CONTROL_CLASS_ID Class_ID(0x9156, 0)
#define BIPED_CLASS_ID Class_ID(0x9155, 0)
#define DMTL_CLASS_ID 0x00000002       // the standard material (second word 0)
#define MULTI_CLASS_ID 0x00000200      // the multi/sub-object material (second word 0)
#define BMTEX_CLASS_ID 0x00000240      // the bitmap texture map (second word 0)
#define POINTHELP_CLASS_ID 0x00002013  // the point helper (second word 0)
#define SPLINESHAPE_CLASS_ID 0x00000A
#define SIMPLE_CAM_CLASS_ID 0x1001
#define LOOKAT_CAM_CLASS_ID 0x1002
#define OMNI_LIGHT_CLASS_ID 0x1011
#define SPOT_LIGHT_CLASS_ID 0x1012
#define DIR_LIGHT_CLASS_ID 0x1013
#define FSPOT_LIGHT_CLASS_ID 0x1014
#define TDIR_LIGHT_CLASS_ID 0x1015

extern HSDK_API const Class_ID triObjectClassID;  // Class_ID(TRIOBJ_CLASS_ID, 0)
