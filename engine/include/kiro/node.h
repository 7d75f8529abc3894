/* Kiro engine: the parent-and-children header at the start of every mesh, camera and light. */
#ifndef KIRO_NODE_H
#define KIRO_NODE_H

#include "kiro/types.h"

/* The kind of a node, in the low 6 bits of its type word. */
typedef enum NodeType {
    NodeTypeMesh = 1,         /* a Mesh */
    NodeTypeMeshLike = 2,     /* handled like a mesh by the hierarchy code; never created by the engine */
    NodeTypeCamera = 4,       /* a Camera */
    NodeTypeCameraTarget = 8, /* the second header of a Camera, for its target */
    NodeTypeLight = 16,       /* a Light */
    NodeTypeLightTarget = 32, /* the second header of a directional Light, for its target */
    NodeTypeMask = 63         /* bits of the type word that hold the kind */
} NodeType;

/* A node's header pointer is its record's own pointer (or, for a target, the second header inside it). */
struct NodeHeader {
    uint16_t type;         /* NodeType in the low 6 bits, the other bits zero */
    int16_t childCount;    /* entries of children (at most 32767) */
    NodeHeader *parent;    /* null for a root */
    NodeHeader **children; /* childCount entries, null when there are none; the engine's: read it. The two
                              calls below replace it and free it with FreeMemory, and an array they made may
                              hold spare slots that only the engine knows of. A node of a client's own starts
                              with null or exactly childCount pointers from AllocateMemory */
};

KIRO_BEGIN_DECLS

KIRO_API int32_t AttachChildToNode(NodeHeader *parent, NodeHeader *child);   /* moves child below parent (last slot); 1 */
KIRO_API int32_t DetachChildFromNode(NodeHeader *parent, NodeHeader *child); /* 1 when detached, 0 when not a child */

KIRO_END_DECLS

#endif /* KIRO_NODE_H */
