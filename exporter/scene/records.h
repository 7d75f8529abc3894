// The exporter's records of the host scene: one per recorded node, per material and per bitmap map.
//
// Records come zero-filled from AllocateMemory and are owned by their table (ExporterUtility);
// a record's index is its position in its table. Pointer fields are pointer-sized, counts and
// flag words 32-bit.
#pragma once

#include <cstdint>

#include <commctrl.h>
#include <max.h>

#include "engine_access.h"

// Node kinds (low byte of NodeRecord::kindFlags) and the node flags.
constexpr uint32_t NODE_MESH = 0x01;
constexpr uint32_t NODE_SHAPE = 0x02;
constexpr uint32_t NODE_CAMERA = 0x04;
constexpr uint32_t NODE_LIGHT = 0x08;
constexpr uint32_t NODE_DUMMY = 0x10;
constexpr uint32_t NODE_SYNCHRO = 0x20;
constexpr uint32_t NODE_ROOT_BONE = 0x40;
constexpr uint32_t NODE_BONE = 0x80;
constexpr uint32_t NODE_KIND_MASK = 0xFF;
constexpr uint32_t NODE_EXPORT = 0x100;  // ticked for export (material and texture records use the same bit)
constexpr uint32_t NODE_HIDDEN = 0x400;  // a dummy whose host node was hidden when the scene was recorded
// A mesh the preview skins (set by the preview build). The host places a skin's vertices by its bones alone,
// while the engine moves a skinned mesh's vertices by its own world transform on top of its bones' poses; so
// such a mesh carries no links: the files and the preview hang it under no parent and nothing under it.
constexpr uint32_t NODE_SKINNED = 0x800;

// Material record flags.
constexpr uint32_t MAT_USED = 0x200;  // a recorded mesh uses the material

// Texture record flags: the map kind in bits 16 to 19, and the texture's own bits.
constexpr uint32_t TEX_STORE_IN_FILE = 0x1;
constexpr uint32_t TEX_DITHER = 0x2;
constexpr uint32_t TEX_USED = 0x8000;
constexpr uint32_t MAP_DIFFUSE = 0x10000;
constexpr uint32_t MAP_OPACITY = 0x20000;
constexpr uint32_t MAP_REFLECTION = 0x40000;
constexpr uint32_t MAP_KIND_MASK = 0xF0000;

// The three texture-slot bytes of a material record.
enum : int {
    TEXTURE_SLOT_DIFFUSE = 0,
    TEXTURE_SLOT_OPACITY = 1,
    TEXTURE_SLOT_REFLECTION = 2,
};

// Longest name kept in a record, and longest log text (both without the terminator).
constexpr int RECORD_NAME_LENGTH = 255;
constexpr int LOG_TEXT_LENGTH = 255;

// A key-track slot that names no track in the exporter's key-track list.
constexpr int32_t NO_KEY_TRACK = -1;

// Slots of NodeRecord::keyTrack.
enum : int {
    KEY_TRACK_NODE = 0,    // the node's own track (a camera's eye, a light's position)
    KEY_TRACK_TARGET = 1,  // the target's track of a camera or light
};

// One warning raised while converting a record, shown on the "Log" page; a block from AllocateMemory.
struct LogEntry {
    char text[LOG_TEXT_LENGTH + 1];
};

struct NodeRecord {
    INode *node;               // the host node (the record's key)
    INode *parent;             // host parent; null under the scene root, for root bones and the synchro dummy
    INode *targetLink;         // cameras and lights with a target: the node the target hangs under, or null
    HTREEITEM pageItem;        // the record's main entry on the page shown last
    HTREEITEM targetPageItem;  // its "%s.Target" entry (cameras and lights with a target)
    int32_t keyTrack[2];       // indices in the node key-track list (KEY_TRACK_NODE, KEY_TRACK_TARGET), or NO_KEY_TRACK
    int32_t nodeIndex;         // the table's length when the record was made: its own index
    int32_t boneIndex;         // index of the bone within its skeleton
    uint32_t kindFlags;        // kind in the low byte, NODE_EXPORT, NODE_HIDDEN, NODE_SKINNED

    // Preview objects: the Mesh, Camera or Light built for the node; for bones first the Skeleton and
    // then the Bone found in it by name. The marker mesh of a camera or light.
    void *engineObject;
    EngineMesh *previewMesh;

    // Animation: the sequences (non-zero: the animated fields below are live), the synchro key count,
    // and the fields the keyframer writes through the exporter's resolvers.
    KfSequence *nodeSequence;
    KfSequence *targetSequence;
    int32_t synchroKeyCount;
    Vector3 position;
    Vector3 targetPosition;
    Quaternion rotation;
    union {
        int32_t hidden;      // 1 hidden, 0 shown
        float synchroValue;  // the synchro dummy: the current synchronisation value
    };
    float lightColor[4];  // red, green, blue 0..255, a fourth 0
    float lightMultiplier;
    float attenuationNear;
    float attenuationFar;
    float cameraFov;   // degrees
    float cameraRoll;  // degrees

    List log;                           // LogEntry*, in the order the warnings arose
    char name[RECORD_NAME_LENGTH + 1];  // the host name after SanitizeName
};

struct MaterialRecord {
    Mtl *material;       // the host material (the record's key)
    HTREEITEM pageItem;  // its entry on the "Materials" page
    int32_t fileIndex;   // position among the MAT chunks of the file being written, -1 until written
    int32_t savedFileIndex;
    uint32_t flags;           // NODE_EXPORT, MAT_USED
    uint8_t textureSlots[4];  // texture numbers (table index + 1, 0 none): diffuse, opacity, reflection, unused

    // Preview.
    Material *engineMaterial;
    KfSequence *sequence;  // the material's sequence; non-zero: the animated values are live
    float ambient[4];      // animated values: colours 0..255 with a fourth 0
    float diffuse[4];
    float selfIllumination[4];
    float specular[4];
    float opacity;  // 0..255
    float shininess;
    float specularLevel;

    List log;  // LogEntry*
    char name[RECORD_NAME_LENGTH + 1];
};

struct TextureRecord {
    Texmap *map;          // the host map (the record's key)
    HTREEITEM pageItem;   // its entry on the "Materials" page
    Texture *image;       // preview image, owned with its pixels
    Texture *keyedImage;  // colour-keyed image where a diffuse and an opacity map meet, owned likewise
    uint32_t flags;       // map kind (MAP_*), NODE_EXPORT, TEX_STORE_IN_FILE, TEX_DITHER, TEX_USED
    int32_t fileSize;     // the image file's length in bytes, -1 when it cannot be opened
    char fileName[RECORD_NAME_LENGTH + 1];  // the map's file name without its folder, sanitised
    List retiredKeyedImages;  // Texture*: keyed images of earlier pairings, still bound to materials; freed
                              // with the record
};

// Records a warning in a record's log; a text longer than LOG_TEXT_LENGTH is cut. 0 when memory is short.
int AddLogEntry(List *log, const char *text);
// Frees every entry of a log and empties it.
void FreeLogEntries(List *log);
