// Scene routines shared inside the engine (not exported).
#pragma once

#include <cstdint>

#include "kiro/scene.h"

// Head of the global scene list (null while there is no scene); walk it through Scene::next.
Scene *GetFirstScene();

void LinkScene(Scene *scene);    // appends at the tail
void UnlinkScene(Scene *scene);  // takes it out; nothing for a scene that is not in the list

int32_t GetSceneMeshIndex(Scene *scene, Mesh *mesh);
int32_t GetSceneCameraIndex(Scene *scene, Camera *camera);
int32_t GetSceneLightIndex(Scene *scene, Light *light);
int32_t GetSceneMaterialIndex(Scene *scene, Material *material);
int32_t GetSceneSkeletonIndex(Scene *scene, Skeleton *skeleton);

// 1 for a node that is not a mesh or has no children, else 1 plus the counts of its children.
int32_t CountNodeSubtree(NodeHeader *node);

// Replaces the scene's polygon buffer by one for newTotal polygons (identity order) and stores the
// total. When memory runs out the scene is left without buffer and not ready, so nothing draws it.
void RebuildScenePolygonBuffer(Scene *scene, int32_t newTotal);

// Re-allocates the per-node depth keys and order for the nodes of the mesh hierarchies.
void RebuildSceneNodeArrays(Scene *scene);

// Sets the ready bit when the buffers match the members.
void MarkSceneReady(Scene *scene);

// The hook CreateScene installs: forwards the rounded second value of pair index - 1 of the value
// table to the user callback, when both are set; index counts from 1.
void DefaultSceneHook(void *argument, int32_t index, Scene *scene);
