// The mesh processors: each turns the polygons of one mesh into render-queue entries for the frame
// being built. Twelve exist, rigid, skinned and billboard, each unlit and lit, each for depth-sorted
// and depth-buffered frames; DrawScene installs the six of the frame's depth mode.
#pragma once

#include <cstdint>

#include "kiro/mesh.h"
#include "kiro/render_queue.h"

// Queues the kept triangles of one mesh; returns how many.
typedef int32_t (*MeshProcessor)(Mesh *mesh);

// Where the processors write. A depth-sorted frame fills the queue from its first entry upward. A
// depth-buffered frame fills the sorted part (blended or antialiased triangles, with keys) from the
// first entry upward and the opaque part from the last entry (capacity - 1) downward; together they
// hold at most capacity entries, since every polygon is queued at most once per frame.
struct RenderQueueCursors {
    RenderQueueEntry *queue;
    int32_t capacity;
    int32_t sortedCount;  // the next sorted entry is queue[sortedCount]
    int32_t opaqueCount;  // the next opaque entry is queue[capacity - 1 - opaqueCount]
};

extern RenderQueueCursors QueueCursors;

// Slot = 2 x (kind - 1) + lit, lit being 0 for a mesh whose shade mode is unlit.
constexpr int32_t MeshProcessorSlots = 6;
extern const MeshProcessor *MeshProcessorTable;  // the installed set
extern const MeshProcessor DepthSortedProcessors[MeshProcessorSlots];
extern const MeshProcessor DepthBufferedProcessors[MeshProcessorSlots];

// Installs the set of the frame's depth mode and points the cursors at a queue of the given capacity.
void StartRenderQueue(RenderQueueEntry *queue, int32_t capacity, bool depthBuffered);

int32_t QueueRigidMeshUnlitDepthSorted(Mesh *mesh);
int32_t QueueRigidMeshLitDepthSorted(Mesh *mesh);
int32_t QueueRigidMeshUnlitDepthBuffered(Mesh *mesh);
int32_t QueueRigidMeshLitDepthBuffered(Mesh *mesh);
int32_t QueueSkinnedMeshUnlitDepthSorted(Mesh *mesh);
int32_t QueueSkinnedMeshLitDepthSorted(Mesh *mesh);
int32_t QueueSkinnedMeshUnlitDepthBuffered(Mesh *mesh);
int32_t QueueSkinnedMeshLitDepthBuffered(Mesh *mesh);
int32_t QueueBillboardMeshUnlitDepthSorted(Mesh *mesh);
int32_t QueueBillboardMeshLitDepthSorted(Mesh *mesh);
int32_t QueueBillboardMeshUnlitDepthBuffered(Mesh *mesh);
int32_t QueueBillboardMeshLitDepthBuffered(Mesh *mesh);

// Face normals and planes of a skinned mesh from this frame's skinned positions. The polygons'
// model-space normals are overwritten: they are recomputed from the pose every frame.
void CalcSkinnedFaceNormals(Mesh *mesh);
