// The bone mesh of a skeleton: one double pyramid per bone from its parent's rest position to its own,
// skinned to the parent so that the segment moves with it.
#include <cmath>
#include <vector>

#include "convert/bone_convert.h"
#include "state/exporter_utility.h"

namespace {

constexpr uint32_t kSegmentColor = 0x808080;
constexpr int32_t kSegmentVertices = 6;
constexpr int32_t kSegmentTriangles = 8;

// Corners of the eight triangles, by vertex of the segment.
constexpr int32_t kSegmentCorners[kSegmentTriangles][3] = {
    {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 4, 0}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5},
};

struct SegmentCursor {
    EngineMesh *mesh;
    Skeleton *skeleton;
    int32_t vertex;
    int32_t polygon;
};

// The rotation turning +z onto the unit direction. CreateMatrixFromTo has no axis to turn about when
// the direction lies along z itself, so those two are built here: no turn, or a half turn about x.
Matrix3x4 SegmentRotation(const Vector3 &direction) {
    Matrix3x4 m{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    if (direction.x == 0.0f && direction.y == 0.0f) {
        if (direction.z < 0.0f) {
            m.m[1][1] = -1.0f;
            m.m[2][2] = -1.0f;
        }
        return m;
    }
    const Vector3 up{0.0f, 0.0f, 1.0f};
    CreateMatrixFromTo(&up, &direction, &m);
    return m;
}

Vector3 Rotate(const Matrix3x4 &m, const Vector3 &v) {
    return Vector3{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                   m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                   m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

void AddBoneMeshSegment(SegmentCursor &cursor, const Bone *parent, const Bone *bone) {
    const Vector3 &from = parent->restPosition;
    const Vector3 d{bone->restPosition.x - from.x, bone->restPosition.y - from.y, bone->restPosition.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length segment collapses onto the parent whatever its rotation: no turn then.
    const Matrix3x4 m = length != 0.0f ? SegmentRotation(Vector3{d.x / length, d.y / length, d.z / length})
                                       : SegmentRotation(Vector3{0.0f, 0.0f, 1.0f});
    const float s = length * 10.0f * 0.01f;
    const Vector3 corners[kSegmentVertices] = {
        {0.0f, 0.0f, 0.0f}, {-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}, {0.0f, 0.0f, length},
    };
    const int32_t v = cursor.vertex;
    const uint32_t parentByte = static_cast<uint8_t>(bone->parent);
    for (int32_t i = 0; i < kSegmentVertices; ++i) {
        const Vector3 p = Rotate(m, corners[i]);
        SetMeshVertex(cursor.mesh, v + i, p.x + from.x, p.y + from.y, p.z + from.z);
        SkinWeight &weight = cursor.mesh->skinWeights[v + i];
        weight.weights[0] = 1.0f;
        weight.weights[1] = 0.0f;
        weight.weights[2] = 0.0f;
        weight.boneIndices = parentByte | 0xFFFFFF00u;
        MeshVertex &vertex = cursor.mesh->vertices[v + i];
        vertex.word = (vertex.word & ~static_cast<uint32_t>(VertexInfluenceMask)) | 1u;
    }
    for (int32_t t = 0; t < kSegmentTriangles; ++t) {
        SetMeshTriPolygon(cursor.mesh, cursor.polygon + t, v + kSegmentCorners[t][0], v + kSegmentCorners[t][1],
                          v + kSegmentCorners[t][2], kSegmentColor, 0);
    }
    cursor.vertex += kSegmentVertices;
    cursor.polygon += kSegmentTriangles;
}

// The segments of every bone below bone, each bone's before those of its children and the children in
// their order, with the way down kept on the heap rather than the stack.
void AddChildSegments(SegmentCursor &cursor, const Bone *bone) {
    struct Level {
        const Bone *bone;
        int32_t next;
    };
    std::vector<Level> path{{bone, 0}};
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next >= level.bone->childCount) {
            path.pop_back();
            continue;
        }
        const uint32_t index = GetBoneChildIndices(level.bone)[level.next++];
        if (index >= static_cast<uint32_t>(cursor.skeleton->boneCount)) continue;
        const Bone *child = cursor.skeleton->bones[index];
        AddBoneMeshSegment(cursor, level.bone, child);
        path.push_back({child, 0});
    }
}

}  // namespace

EngineMesh *CreateBoneMeshes(Skeleton *skeleton) {
    // A skeleton of a single bone has nothing to draw; no empty mesh is made for it.
    if (skeleton == nullptr || skeleton->boneCount < 2 || skeleton->bones == nullptr) return nullptr;
    const int32_t segments = skeleton->boneCount - 1;
    EngineMesh *mesh = CreateMesh(kSegmentVertices * segments, kSegmentTriangles * segments, 0xFFFFFF);
    if (mesh == nullptr) return nullptr;
    if (!AssignSkeletonToMesh(mesh, skeleton)) {
        DeleteMesh(mesh);
        return nullptr;
    }
    SegmentCursor cursor{mesh, skeleton, 0, 0};
    AddChildSegments(cursor, skeleton->bones[0]);
    mesh->vertexCount = cursor.vertex;
    mesh->polygonCount = cursor.polygon;
    EngineMesh *valid = ValidateMesh(mesh);
    if (valid == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    valid->kind = MeshKindSkinned;
    if (Scene *bones = theExporterUtility.context.bonesScene) AssignMeshToScene(bones, valid, 0);
    SetMaterialColor(&valid->defaultMaterial, MaterialColorDiffuse, 128.0f, 164.0f, 192.0f);
    return valid;
}
