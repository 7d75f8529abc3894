// Face normals and planes of a skinned mesh, recomputed every frame from the skinned positions.
#include "core/fast_sqrt.h"
#include "render/scene_pass/mesh_processors.h"

// Takes each polygon's three world positions, which SkinAndProjectMesh must already have written
// for this frame, and stores a normal scaled by a fast reciprocal square root together with the
// plane offset.
void CalcSkinnedFaceNormals(Mesh *mesh) {
    const MeshVertex *vertices = mesh->vertices;
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        MeshPolygon &polygon = mesh->polygons[i];
        const Vector3 &p0 = vertices[polygon.vertexIndex[0]].worldPosition;
        const Vector3 &p1 = vertices[polygon.vertexIndex[1]].worldPosition;
        const Vector3 &p2 = vertices[polygon.vertexIndex[2]].worldPosition;
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        // The corner order sets the normal's side: (0,0,0), (1,0,0), (0,1,0) gives +z.
        const float bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
        Vector3 n = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        const float scale = CalcFastRSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x * scale, n.y * scale, n.z * scale};
        const float third = 0.33333334f;
        const float cx = (p0.x + p1.x + p2.x) * third;
        const float cy = (p0.y + p1.y + p2.y) * third;
        const float cz = (p0.z + p1.z + p2.z) * third;
        polygon.plane.normal = n;
        // Makes normal·p + d zero at the centroid: normal (0,0,1) with centroid z 5 gives d = -5.
        polygon.plane.d = -(n.x * cx + n.y * cy + n.z * cz);
    }
}
