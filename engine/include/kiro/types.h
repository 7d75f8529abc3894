/* Kiro engine: forward declarations of the engine's records, so headers can refer to each other. */
#ifndef KIRO_TYPES_H
#define KIRO_TYPES_H

#include "kiro/api.h"
#include "kiro/maths.h"

typedef struct List List;
typedef struct NodeHeader NodeHeader;
typedef struct Scene Scene;
typedef struct Mesh Mesh;
typedef struct MeshVertex MeshVertex;
typedef struct MeshPolygon MeshPolygon;
typedef struct Material Material;
typedef struct TextureSlot TextureSlot;
typedef struct Texture Texture;
typedef struct Camera Camera;
typedef struct Light Light;
typedef struct Skeleton Skeleton;
typedef struct Bone Bone;
typedef struct SkinWeight SkinWeight;
typedef struct BVSphere BVSphere;
typedef struct UVMapper UVMapper;
typedef struct Viewport Viewport;
typedef struct RenderQueueEntry RenderQueueEntry;
typedef struct Rayon Rayon;
typedef struct QvObject QvObject;

#endif /* KIRO_TYPES_H */
