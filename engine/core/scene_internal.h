// Scene routines shared inside the engine (not exported).
#pragma once

#include <cstdint>

#include "core/pointer_set.h"
#include "kiro/scene.h"

// What the engine keeps beside each scene's public record: its books, so that a scene grows by a
// mesh in time that does not depend on what the scene holds already. The public buffers are laid out
// inside blocks that may be larger than they need, grown geometrically and re-laid in place.
struct SceneBooks {
    PointerSet roots;         // the members of the mesh list, for look-ups without walking it
    int32_t polygonCapacity;  // polygons the polygon buffer's block can lay out
    int32_t polygonLength;    // polygons the polygon buffer is laid out for now
    int32_t nodeCapacity;     // entries of each node array
    int32_t nodeLength;       // entries the node arrays are laid out for now
    int32_t nodeCount;        // nodes of the listed hierarchies, as GetSceneTotalNumberOfMeshes counts them
    bool polygonsDrawn;       // the scene pass wrote the polygon buffer since it was last laid out
    int32_t framedLow;        // queue slots the last frame filled from the first upward
    int32_t framedHigh;       // and from the last downward; every other slot is empty
    bool nodesDrawn;          // the scene pass wrote the node arrays since they were last laid out
    bool listed;              // in the global scene list (an engine start or release leaves it out)
};

// CreateScene allocates this record; the scene handed to clients is its first member.
struct SceneRecord {
    Scene scene;
    SceneBooks books;
};

// The books of a scene made by CreateScene.
inline SceneBooks &BooksOf(Scene *scene) { return reinterpret_cast<SceneRecord *>(scene)->books; }

// The capacity to allocate when needed entries do not fit in current: twice current, at least needed,
// at most limit (needed itself when even that is beyond limit; the allocation then fails on size).
inline int64_t GrownCapacity(int64_t current, int64_t needed, int64_t limit) {
    const int64_t doubled = current * 2 < limit ? current * 2 : limit;
    return doubled > needed ? doubled : needed;
}

// Head of the global scene list (null while there is no scene); walk it through Scene::next. The
// calls that keep the scenes' books when a member changes or dies reach the scenes that list it
// through the member's bookings (scene_listing.h), which scenes an engine start or release left out
// of the list keep too, so that none is left with a freed member or too short a buffer.
Scene *GetFirstScene();

// True for a record CreateScene made and no delete freed yet, in the global list or left out of it by
// an engine start or release; false for null, for a record a client made itself (allowed by the public
// header) and for one already deleted, none of which has books beside it. Constant time.
bool IsEngineScene(const Scene *scene);

// True when the mesh is a top-level mesh of any scene CreateScene made, in the list or not; constant
// time.
bool IsMeshListedByAnyScene(Mesh *mesh);

// RemoveMeshFromScene on each scene that lists it, in the list or not: a mesh that dies or moves below
// another leaves them all, in time that grows with the scenes that list it alone.
void RemoveMeshFromEveryScene(Mesh *mesh, int32_t options);

// Takes a scene that is about to be freed out of the global list and out of the records CreateScene
// made.
void ForgetScene(Scene *scene);

void LinkScene(Scene *scene);    // appends at the tail
void UnlinkScene(Scene *scene);  // takes a scene CreateScene made out; nothing when it is not in the list

int32_t GetSceneMeshIndex(Scene *scene, Mesh *mesh);
int32_t GetSceneCameraIndex(Scene *scene, Camera *camera);
int32_t GetSceneLightIndex(Scene *scene, Light *light);
int32_t GetSceneMaterialIndex(Scene *scene, Material *material);
int32_t GetSceneSkeletonIndex(Scene *scene, Skeleton *skeleton);

// True when the mesh is one of the scene's top-level meshes; constant time.
bool SceneListsMesh(Scene *scene, Mesh *mesh);

// Appends a mesh that the scene does not list yet to its mesh list and its books. False, with
// nothing changed, when memory for either cannot be had.
bool ListSceneMesh(Scene *scene, Mesh *mesh);

// Takes a listed mesh out of the mesh list and the books.
void UnlistSceneMesh(Scene *scene, Mesh *mesh);

// Puts replacement in the slot of a listed mesh; the replacement has the same hierarchy below it. The
// books of which scenes list it move once for all of them (MoveListings), before the first call.
void ReplaceSceneMesh(Scene *scene, Mesh *listed, Mesh *replacement);

// Takes a light out of the scene's light list and its books, and nothing else (no mesh is unbound).
void UnlistSceneLight(Scene *scene, Light *light);

// 1 for a node that is not a mesh or has no children, else 1 plus the counts of its children.
int32_t CountNodeSubtree(NodeHeader *node);

// Lays the scene's polygon buffer out for newTotal polygons (identity order, empty queue) and stores
// the total; the queued polygon count becomes 0, as the empty queue holds. When memory runs out the scene is left without buffer and not ready, so nothing draws it.
void RebuildScenePolygonBuffer(Scene *scene, int32_t newTotal);

// Lays the per-node depth keys and order out afresh (zero keys, identity order) for the nodes the
// books count. When memory runs out the scene is left without them and not ready.
void RebuildSceneNodeArrays(Scene *scene);

// The hierarchy of a mesh the scene lists gained (delta > 0) or lost nodes that no mesh of it queues
// (cameras, lights and their targets): the node arrays change length and keep what they hold, so the
// mesh order the scene pass carries from frame to frame is kept, as when nothing was rebuilt.
void ResizeSceneNodeArrays(Scene *scene, int32_t delta);

// The scene pass is about to write the scene's node arrays and polygon buffer: the next lay-out must
// undo what it wrote. Nothing for a record that no CreateScene made (it has no books).
void NoteSceneDrawn(Scene *scene);

// The frame just queued filled the queue's first low slots and its last high ones: the slots an
// earlier frame filled beyond those are emptied, so that every slot holds a triangle of this frame or
// none. A slot of an earlier frame names vertices projected for that frame, which may have been drawn
// into another viewport or by another camera; the queue routines a client calls with counts of its
// own would draw them into this one.
void KeepOnlyFrameSlots(Scene *scene, int32_t low, int32_t high);

// Sets the ready bit when the buffers match the members.
void MarkSceneReady(Scene *scene);

// The hook CreateScene installs: forwards the rounded second value of pair index - 1 of the value
// table to the user callback, when both are set; index counts from 1.
void DefaultSceneHook(void *argument, int32_t index, Scene *scene);
