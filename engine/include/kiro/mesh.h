/* Kiro engine: the drawable triangle mesh, its vertices and its polygons. */
#ifndef KIRO_MESH_H
#define KIRO_MESH_H

#include "kiro/material.h"
#include "kiro/node.h"
#include "kiro/types.h"

/* Which mesh processor draws a mesh. */
typedef enum MeshKind {
    MeshKindNotValidated = 0,
    MeshKindRigid = 1,    /* set by ValidateMesh */
    MeshKindSkinned = 2,  /* set by the client for a mesh with a skeleton and skin weights */
    MeshKindBillboard = 3 /* made by the billboard generator */
} MeshKind;

/* Bits of the mesh flag word; polygon and material flags and render flags use the same places. */
enum MeshFlags {
    MeshShadeUnlit = 0x1,
    MeshShadeFlat = 0x3,
    MeshShadeGouraud = 0x7,
    MeshShadeMask = 0x7,
    MeshCullBoth = 0x08,  /* both sides drawn */
    MeshCullBack = 0x10,  /* back sides only */
    MeshCullFront = 0x20, /* front sides only */
    MeshCullMask = 0x38,
    MeshFlagAntialiasedWire = 0x40,
    MeshFlagPickable = 0x1000,
    MeshFlagSkipped = 0x2000, /* not queued by the scene pass (its children still are) */
    MeshFlagHidden = 0x4000,
    MeshFlagActive = 0x8000,          /* validated or activated: may be assigned to a scene */
    MeshFlagLocked = 0x10000,         /* the mode setters leave the mesh alone */
    MeshFlagCulled = 0x20000,         /* culled this frame */
    MeshFlagCrossesNearFar = 0x80000, /* crosses the near or far plane this frame */
    MeshRenderPoints = 0x100000,
    MeshRenderWire = 0x300000,
    MeshRenderSolid = 0x700000,
    MeshRenderModeMask = 0x700000,
    MeshTextureSlot0 = 0x800000,
    MeshTextureSlot1 = 0x1000000,
    MeshTextureSlot2 = 0x2000000, /* the environment map */
    MeshTextureSlot3 = 0x4000000, /* set on polygons by the texture-coordinate setters only */
    MeshTextureMask = 0x7800000,
    MeshRenderMask = 0x7F00000, /* render mode and texture bits */
    MeshFlagsAtCreation = 0x7F00027
};

/* Bits of a polygon's flag word beyond the shared ones. */
enum PolygonFlags {
    PolygonFlagBackSide = 0x80,   /* drawn from its back side this frame */
    PolygonEdgeVisible01 = 0x200, /* edge from stored vertex 0 to 1 */
    PolygonEdgeVisible12 = 0x400, /* edge from stored vertex 1 to 2 */
    PolygonEdgeVisible20 = 0x800, /* edge from stored vertex 2 to 0 */
    PolygonSmoothingShift = 12,
    PolygonSmoothingMask = 0x1F000 /* smoothing group 0 to 31 */
};

/* Bits of a mesh's dirty word: what ValidateMesh must recompute. */
enum MeshDirty {
    MeshDirtyBox = 0x2,
    MeshDirtyDegenerate = 0x4,
    MeshDirtyNormals = 0x8,
    MeshDirtyGeometry = 0x10,
    MeshDirtyAtCreation = 0x1E
};

/* Bits of the vertex word. */
enum VertexWord {
    VertexInfluenceMask = 0x3, /* number of bone influences of a skinned vertex */
    VertexOutcodeMask = 0xFC,  /* ClipOutcode bits */
    VertexColorShift = 8       /* the colour bits above it: red 24-31, green 16-23, blue 8-15 */
};
#define VertexColorMask 0xFFFFFF00u

/* Clip outcode bits of the vertex word. */
typedef enum ClipOutcode {
    ClipOutcodeNear = 4, /* nearer than the near plane */
    ClipOutcodeFar = 8,  /* beyond the far plane */
    ClipOutcodeLeft = 16,
    ClipOutcodeRight = 32,
    ClipOutcodeAbove = 64,
    ClipOutcodeBelow = 128
} ClipOutcode;

/* Lights that can shine on one mesh; the table has one more, always null, slot as terminator. */
#define KIRO_MESH_MAX_LIGHTS 64

struct MeshVertex {
    uint32_t word; /* VertexWord: influence count, clip outcode, vertex colour */
    Vector3 modelPosition;
    Vector3 worldPosition; /* per frame; the skinned position for a skinned mesh */
    Vector3 viewPosition;  /* per frame */
    float screenX;         /* per frame, from the projection */
    float screenY;
    float inverseZ; /* 1/z */
};

/* A polygon's plane: normal . p + d = 0 on it; the front side is where normal . x + d < 0. */
typedef struct PolygonPlane {
    Vector3 normal;
    float d;
} PolygonPlane;

/* Texture coordinates of one polygon corner. */
typedef struct PolygonCorner {
    float u0, v0; /* set 0, from the texture-coordinate setters */
    float u1, v1; /* set 1, written per frame for environment mapping */
} PolygonCorner;

/* One triangle; a quad is two consecutive triangles. */
struct MeshPolygon {
    uint32_t flags;           /* shade bits, PolygonFlags, smoothing group, render and texture bits */
    PolygonPlane plane;       /* face normal and plane constant */
    uint32_t vertexIndex[3];  /* stored in the reverse of the order the setters receive */
    uint32_t normalIndex[3];  /* into the mesh's corner normals, one per stored vertex */
    PolygonCorner corners[3]; /* in stored vertex order */
    Material *frontMaterial;
    Material *backMaterial;
    uint32_t colors[3];    /* per frame 0x00RRGGBB; colors[0] is the flat colour */
    uint32_t speculars[3]; /* per frame; speculars[0] is the flat specular */
};

struct Mesh {
    NodeHeader node;        /* type NodeTypeMesh */
    int32_t kind;           /* MeshKind */
    uint32_t flags;         /* MeshFlags */
    uint32_t dirty;         /* MeshDirty */
    uint32_t billboardMode; /* low 5 bits */
    int32_t vertexCount;
    int32_t cornerNormalCount;   /* entries of cornerNormals */
    int32_t polygonCount;        /* own triangles */
    int32_t subtreePolygonCount; /* own triangles plus those of every mesh below */
    MeshVertex *vertices;
    Vector3 *cornerNormals; /* indexed by the polygons' normal indices */
    MeshPolygon *polygons;
    uint32_t *projectedBits;       /* one bit per vertex: projected this frame */
    uint32_t *renderBuffer;        /* order array then queue slots for the subtree; only while in no scene */
    RenderQueueEntry *renderQueue; /* first queue slot of renderBuffer; stays set (then stale) when the buffer is
                                          given up: non-null marks a mesh whose arrays live in its own block */
    Skeleton *skeleton;            /* null for a rigid mesh */
    SkinWeight *skinWeights;       /* one per vertex of a skinned mesh */
    Vector3 pivot;
    Matrix3x4 modelMatrix; /* translation = the model position */
    Matrix3x4 animationMatrix;
    Matrix3x4 worldMatrix;
    Matrix3x4 modelViewMatrix; /* its z translation is the view depth */
    Vector3 extentMax;         /* largest model x, y and z of the vertices */
    BVSphere *sphere;
    Mesh *box;                /* wireframe bounding-box mesh */
    Light **lights;           /* KIRO_MESH_MAX_LIGHTS slots plus a null terminator, filled from slot 0 */
    Material defaultMaterial; /* used by every new polygon on both sides */
    char name[32];            /* terminated */
    Viewport *viewport;
    QvObject *userObject; /* client object; such a mesh survives DeleteScene */
};

KIRO_BEGIN_DECLS

KIRO_API Mesh *CreateMesh(int32_t vertexCount, int32_t polygonCount, uint32_t color);                                                          /* packed mesh, or empty (0, 0) for the Add functions */
KIRO_API Mesh *ValidateMesh(Mesh *mesh);                                                                                                       /* the mesh to use from now on, null on failure */
KIRO_API void DeleteMesh(Mesh *mesh);                                                                                                          /* takes it out of every scene and hierarchy, frees it */
KIRO_API int32_t AddMeshVertex(Mesh *mesh, float x, float y, float z);                                                                         /* 1, or 0 for a packed mesh */
KIRO_API int32_t SetMeshVertex(Mesh *mesh, int32_t index, float x, float y, float z);                                                          /* 1, or 0 for a bad index */
KIRO_API int32_t SetMeshVertexColor(Mesh *mesh, int32_t index, float red, float green, float blue);                                            /* 1, or 0 for a bad index */
KIRO_API int32_t AddMeshTriPolygon(Mesh *mesh, int32_t a, int32_t b, int32_t c, uint32_t color, int32_t smoothing);                            /* appends a triangle */
KIRO_API int32_t SetMeshTriPolygon(Mesh *mesh, int32_t index, int32_t a, int32_t b, int32_t c, uint32_t color, int32_t smoothing);             /* 1 or 0 */
KIRO_API int32_t SetMeshQuadPolygon(Mesh *mesh, int32_t index, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t color, int32_t smoothing); /* two triangles */
KIRO_API void SetMeshTriTexCoords(Mesh *mesh, int32_t index, float ua, float va, float ub, float vb, float uc, float vc);                      /* set-0 UVs of a, b, c */
KIRO_API void SetMeshQuadTexCoords(Mesh *mesh, int32_t index, float ua, float va, float ub, float vb, float uc, float vc, float ud, float vd); /* of a quad */
KIRO_API int32_t AddMeshQuadPolygon(Mesh *mesh, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t color, int32_t smoothing);                /* does nothing; 1 */
KIRO_API int32_t AssignVertexInfluence(Mesh *mesh, int32_t vertex, int32_t bone, float weight);                                                /* does nothing; 1 */
KIRO_API int32_t CheckWeightedVertices(Mesh *mesh);                                                                                            /* does nothing; 1 */
KIRO_API void RemoveVertexInfluence(Mesh *mesh, int32_t vertex, int32_t bone);                                                                 /* has no effect */
KIRO_API int32_t IsEngine3DTrueColor(void);                                                                                                    /* 1: the engine renders 32-bit pixels */

KIRO_END_DECLS

#endif /* KIRO_MESH_H */
