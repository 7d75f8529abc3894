// A small scene built only through the engine's C interface: a hierarchy of cubes, a billboard that
// faces the camera and a skinned strip bent by a two-bone skeleton, lit by the head light (no lights).
// Shared by the sample programs and the render and raster tests' golden images.
#pragma once

#include <cmath>

#include "kiro/engine.h"

// The client's image that a viewport draws into.
struct SampleTarget {
    Texture texture;
    uint32_t *pixels;
};

inline int SampleTargetInit(SampleTarget *target, int32_t width, int32_t height) {
    Texture blank = {};
    target->texture = blank;
    target->pixels = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(width * height * 4)));
    if (target->pixels == nullptr) return 0;
    target->texture.pixels = target->pixels;
    target->texture.imageWidth = target->texture.width = width;
    target->texture.imageHeight = target->texture.height = height;
    target->texture.pitch = width * 4;
    return 1;
}

inline void SampleTargetRelease(SampleTarget *target) { FreeMemory(target->pixels); }

// Gives the mesh mapped texture coordinates and its default material the texture in slot 0.
inline bool TextureMesh(Scene *scene, Mesh *mesh, uint32_t mapping, uint32_t shadeMode, Texture *texture, float tiles) {
    if (mesh == nullptr) return false;
    SetMeshShadeMode(mesh, shadeMode);
    UVMapper *mapper = CreateUVMapper(static_cast<int32_t>(mapping), mesh, tiles, tiles, nullptr, 0, 0);
    if (mapper == nullptr) return false;
    ApplyUVMapper(mesh, mapper);
    DeleteUVMapper(mapper);
    Material *material = GetMaterial(mesh, 0);
    if (material == nullptr || SetMaterialTexture(material, 0, texture, 0) == nullptr) return false;
    ActivateMesh(mesh);
    AssignMeshToScene(scene, mesh, 0);
    return true;
}

// A viewport on the target, with a depth buffer when asked, ready to draw.
inline Viewport *SampleViewport(SampleTarget *target, int32_t depth) {
    Viewport *viewport = CreateViewport(&target->texture, target->texture.width, target->texture.height, depth, 0);
    if (viewport == nullptr) return nullptr;
    viewport->flags |= VIEWPORT_DRAWABLE;
    viewport->clearColor = 0x202838;
    return viewport;
}

inline void SampleClear(Viewport *viewport) {
    ClearViewportAABuffer(viewport);
    if (viewport->depthBuffer != nullptr) ClearViewportDepthBuffer(viewport, 0);
}

// A camera a little above the scene, looking at its centre.
inline Camera *SampleCamera(Scene *scene, float distance) {
    const Vector3 eye = {0.0f, distance * 0.3f, -distance};
    const Vector3 target = {0.0f, 0.0f, 0.0f};
    Camera *camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    if (camera == nullptr) return nullptr;
    AssignCameraToScene(scene, camera);
    SetActiveSceneCamera(scene, camera);
    return camera;
}

// A turned cube with a smaller cube hung beside it; the child turns with its parent.
inline Mesh *SampleCubeHierarchy(Scene *scene, float x, int32_t withChild) {
    Mesh *parent = CubeCreate(60.0f, nullptr, 0xD04030);
    if (parent == nullptr) return nullptr;
    SetMeshModelPosition(parent, x, 0.0f, 0.0f);
    SetMeshModelAngles(parent, 20.0f, 35.0f, 0.0f);
    ActivateMesh(parent);
    if (withChild) {
        Mesh *child = CubeCreate(30.0f, nullptr, 0x40C050);
        if (child == nullptr) return nullptr;
        // A child's position is given in its parent's space, around the parent's model position.
        SetMeshModelPosition(child, x, 55.0f, 0.0f);
        SetMeshModelAngles(child, 0.0f, 0.0f, 30.0f);
        ActivateMesh(child);
        AttachChildToNode(&parent->node, &child->node);
    }
    AssignMeshToScene(scene, parent, 0);
    return parent;
}

// A square that always faces the camera.
inline Mesh *SampleBillboard(Scene *scene, float x, float y) {
    Mesh *billboard = BillboardCreate(50.0f, nullptr, 0xE0C040);
    if (billboard == nullptr) return nullptr;
    SetMeshModelPosition(billboard, x, y, 0.0f);
    SetMeshBillboardMode(billboard, 1);
    ActivateMesh(billboard);
    AssignMeshToScene(scene, billboard, 0);
    return billboard;
}

// A strip of quads along x from 0 to 120, skinned to a root bone at x = 0 and a second bone at
// x = 60 that is turned about z, so that the strip's right half bends upward.
inline Mesh *SampleSkinnedStrip(Scene *scene, float x, float y, float bendDegrees, Skeleton **skeletonOut) {
    const int32_t segments = 6;
    const float length = 120.0f;
    Mesh *strip = CreateMesh(2 * (segments + 1), 2 * segments, 0x3080E0);
    if (strip == nullptr) return nullptr;
    for (int32_t i = 0; i <= segments; ++i) {
        const float px = length * static_cast<float>(i) / static_cast<float>(segments);
        SetMeshVertex(strip, 2 * i, px, 12.0f, 0.0f);
        SetMeshVertex(strip, 2 * i + 1, px, -12.0f, 0.0f);
    }
    for (int32_t i = 0; i < segments; ++i) {
        SetMeshQuadPolygon(strip, 2 * i, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1, 0, 0);
    }
    strip = ValidateMesh(strip);
    if (strip == nullptr) return nullptr;
    SetMeshCullMode(strip, 0x08);   // both sides: the strip is seen from either
    strip->kind = MeshKindSkinned;  // marked by the client after validation

    Skeleton *skeleton = CreateSkeleton();
    if (skeleton == nullptr) return nullptr;
    const Vector3 rootPosition = {x, y, 0.0f};
    const Vector3 jointPosition = {x + length * 0.5f, y, 0.0f};
    const Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
    Bone *root = CreateBone();
    SetBonePosition(root, &rootPosition, 1);
    SetBoneOrientation(root, &identity, 1);
    SetBoneRoot(root);
    AttachBoneToSkeleton(skeleton, nullptr, root, "root");
    Bone *joint = CreateBone();
    SetBonePosition(joint, &jointPosition, 1);
    SetBoneOrientation(joint, &identity, 1);
    AttachBoneToSkeleton(skeleton, "root", joint, "joint");
    const float half = bendDegrees * 0.5f * 0.017453292f;
    const Quaternion bend = {0.0f, 0.0f, std::sin(half), std::cos(half)};
    SetBoneOrientation(skeleton->bones[1], &bend, 0);
    // The pose sphere is merged from the bones' spheres: each bone covers its half of the strip.
    for (int32_t b = 0; b < 2; ++b) {
        Bone *bone = skeleton->bones[b];
        bone->sphere->centre = {bone->restPosition.x + length * 0.25f, y, 0.0f};
        bone->sphere->radius = length * 0.3f;
    }

    // The strip's vertices are given around the skeleton's root.
    for (int32_t i = 0; i < strip->vertexCount; ++i) {
        strip->vertices[i].modelPosition.x += x;
        strip->vertices[i].modelPosition.y += y;
    }
    if (!AssignSkeletonToMesh(strip, skeleton)) return nullptr;
    for (int32_t i = 0; i < strip->vertexCount; ++i) {
        const float t = (strip->vertices[i].modelPosition.x - x) / length;  // 0 to 1 along the strip
        float toJoint = (t - 0.35f) / 0.3f;                                 // blend over the middle of the strip
        toJoint = toJoint < 0.0f ? 0.0f : (toJoint > 1.0f ? 1.0f : toJoint);
        SkinWeight &weight = strip->skinWeights[i];
        weight.weights[0] = 1.0f - toJoint;
        weight.weights[1] = toJoint;
        weight.boneIndices = 0u | (1u << 8);
        strip->vertices[i].word = (strip->vertices[i].word & ~3u) | 2u;
    }
    AssignSkeletonToScene(scene, skeleton);
    AssignMeshToScene(scene, strip, 0);
    if (skeletonOut != nullptr) *skeletonOut = skeleton;
    return strip;
}
