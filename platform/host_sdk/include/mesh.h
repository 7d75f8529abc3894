// Host SDK: the host's triangle mesh (vertices, faces with material ids, texture vertices).
#pragma once

#include "box3.h"
#include "point3.h"

class HSDK_API Face {
public:
    DWORD v[3];     // vertex indices
    DWORD smGroup;  // smoothing groups, one bit each
    DWORD flags;    // edge visibility in bits 0 to 2; material id in the high 16 bits

    Face() : v{0, 0, 0}, smGroup(0), flags(0) {}
    void setVerts(int a, int b, int c) {
        v[0] = static_cast<DWORD>(a);
        v[1] = static_cast<DWORD>(b);
        v[2] = static_cast<DWORD>(c);
    }
    MtlID getMatID() const { return static_cast<MtlID>(flags >> 16); }
    void setMatID(MtlID id) { flags = (flags & 0xFFFFu) | (static_cast<DWORD>(id) << 16); }
    void setSmGroup(DWORD g) { smGroup = g; }
    DWORD getSmGroup() const { return smGroup; }
    DWORD getVert(int i) const { return v[i]; }
};

class HSDK_API TVFace {
public:
    DWORD t[3];
    TVFace() : t{0, 0, 0} {}
    void setTVerts(int a, int b, int c) {
        t[0] = static_cast<DWORD>(a);
        t[1] = static_cast<DWORD>(b);
        t[2] = static_cast<DWORD>(c);
    }
};

class HSDK_API Mesh {
public:
    int numVerts;
    int numFaces;
    int numTVerts;
    Point3 *verts;
    Face *faces;
    UVVert *tVerts;
    TVFace *tvFace;  // numFaces entries while numTVerts > 0, else null

    Mesh();
    Mesh(const Mesh &o);
    Mesh &operator=(const Mesh &o);
    ~Mesh();

    int getNumVerts() const { return numVerts; }
    int getNumFaces() const { return numFaces; }
    int getNumTVerts() const { return numTVerts; }
    BOOL setNumVerts(int n, BOOL keep = FALSE);
    BOOL setNumFaces(int n, BOOL keep = FALSE);
    BOOL setNumTVerts(int n, BOOL keep = FALSE);  // also sizes tvFace to the faces
    Point3 &getVert(int i) { return verts[i]; }
    void setVert(int i, const Point3 &p) { verts[i] = p; }
    UVVert &getTVert(int i) { return tVerts[i]; }
    void setTVert(int i, const UVVert &p) { tVerts[i] = p; }
    MtlID getFaceMtlIndex(int i) const { return faces[i].getMatID(); }
    Box3 getBoundingBox() const;
};
