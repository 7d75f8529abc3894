// Mesh routines shared inside the engine (not exported).
#pragma once

#include <cstdint>

#include "kiro/mesh.h"

// The smoothed normal of a polygon's corner; the face normal when the mesh has no corner normals
// (their allocation failed), so that such a mesh is still drawn instead of read through null.
inline const Vector3 &CornerNormalOf(const Mesh *mesh, const MeshPolygon *polygon, int corner) {
    if (mesh->cornerNormals == nullptr) return polygon->plane.normal;
    return mesh->cornerNormals[polygon->normalIndex[corner]];
}

// Frees a mesh and everything it owns, unless a client object is bound to it (then nothing happens).
// The skeleton is not freed; links to parents, children and scenes must already be gone.
void FreeMeshRecord(Mesh *mesh);

// Frees a mesh, its box mesh and everything else it owns, whatever its client object.
void ReleaseMeshStorage(Mesh *mesh);

// Clears the per-frame culling flags and sets world = animation composed with model: rotation
// animation x model, translation animation + model (the model translation is not rotated).
void CalcMeshWorldMatrix(Mesh *mesh);

// Gives a mesh that lives in its own block a fresh render buffer for its subtree polygons (a mesh in
// no scene is queued there). Meshes still built by the Add functions get none. False when memory runs
// out; the old buffer is then kept.
bool GiveMeshOwnRenderBuffer(Mesh *mesh);

// Frees the mesh's own render buffer: inside a scene or below another mesh it is queued elsewhere.
void DropMeshRenderBuffer(Mesh *mesh);
