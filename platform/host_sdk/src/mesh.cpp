// Host SDK stand-in: the triangle mesh.
#include "mesh.h"

#include <algorithm>

Mesh::Mesh()
    : numVerts(0), numFaces(0), numTVerts(0), verts(nullptr), faces(nullptr), tVerts(nullptr), tvFace(nullptr) {}

// The members must be null and zero first, because the assignment resizes, and so deletes,
// whatever they hold.
Mesh::Mesh(const Mesh &o) : Mesh() { *this = o; }

Mesh &Mesh::operator=(const Mesh &o) {
    // Resizing drops the old contents, so assigning a mesh to itself would lose them before the
    // copy.
    if (this == &o) return *this;
    setNumVerts(o.numVerts);
    setNumFaces(o.numFaces);
    // Must follow setNumFaces, as tvFace is allocated with numFaces entries.
    setNumTVerts(o.numTVerts);
    std::copy(o.verts, o.verts + o.numVerts, verts);
    std::copy(o.faces, o.faces + o.numFaces, faces);
    std::copy(o.tVerts, o.tVerts + o.numTVerts, tVerts);
    if (o.tvFace && tvFace) std::copy(o.tvFace, o.tvFace + o.numFaces, tvFace);
    return *this;
}

Mesh::~Mesh() {
    delete[] verts;
    delete[] faces;
    delete[] tVerts;
    delete[] tvFace;
}

// A count of 0 leaves a null pointer; elements beyond the old count are not copied into.
template <class T>
static void Resize(T *&items, int oldCount, int newCount, BOOL keep) {
    T *grown = newCount > 0 ? new T[static_cast<size_t>(newCount)] : nullptr;
    if (keep && items && grown) std::copy(items, items + std::min(oldCount, newCount), grown);
    delete[] items;
    items = grown;
}

BOOL Mesh::setNumVerts(int n, BOOL keep) {
    if (n < 0) return FALSE;
    Resize(verts, numVerts, n, keep);
    numVerts = n;
    return TRUE;
}

BOOL Mesh::setNumFaces(int n, BOOL keep) {
    if (n < 0) return FALSE;
    Resize(faces, numFaces, n, keep);
    // numFaces still holds the old count here, which bounds the copy.
    if (tvFace) Resize(tvFace, numFaces, n, keep);
    numFaces = n;
    return TRUE;
}

BOOL Mesh::setNumTVerts(int n, BOOL keep) {
    if (n < 0) return FALSE;
    Resize(tVerts, numTVerts, n, keep);
    // tvFace exists only while there are texture vertices: one entry per face, made with the first
    // and deleted with the last.
    if (n > 0 && !tvFace) Resize(tvFace, 0, numFaces, FALSE);
    if (n == 0) Resize(tvFace, numFaces, 0, FALSE);
    numTVerts = n;
    return TRUE;
}

Box3 Mesh::getBoundingBox() const {
    Box3 box;
    for (int i = 0; i < numVerts; ++i) box += verts[i];
    return box;
}
