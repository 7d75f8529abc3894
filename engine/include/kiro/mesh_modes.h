/* Kiro engine: how a mesh is drawn (render, shade and cull modes, visibility, picking) and where it stands. */
#ifndef KIRO_MESH_MODES_H
#define KIRO_MESH_MODES_H

#include "kiro/types.h"

/* The mode setters act on the mesh and then on every node below it. A node is changed only when it is a
 * mesh whose MeshFlagLocked bit is clear; its children are visited either way. */

KIRO_BEGIN_DECLS

KIRO_API void SetMeshRenderMode(Mesh *mesh, uint32_t mode);                                 /* points, wire, solid or textured, and antialiased wire; whole hierarchy */
KIRO_API uint32_t GetMeshRenderMode(Mesh *mesh);                                            /* flags & 0x7F00000 */
KIRO_API void SetMeshShadeMode(Mesh *mesh, uint32_t mode);                                  /* 1 unlit, 3 flat, 7 Gouraud; whole hierarchy */
KIRO_API uint32_t GetMeshShadeMode(Mesh *mesh);                                             /* flags & 7 */
KIRO_API void SetMeshCullMode(Mesh *mesh, uint32_t mode);                                   /* cull bits of rigid meshes; whole hierarchy */
KIRO_API uint32_t GetMeshCullMode(Mesh *mesh);                                              /* flags & 0x38 */
KIRO_API void SetMeshPickable(Mesh *mesh, int32_t on);                                      /* pickable when on is exactly 1; whole hierarchy */
KIRO_API int32_t IsMeshPickable(Mesh *mesh);                                                /* 1 when pickable, else 0 */
KIRO_API void HideMesh(Mesh *mesh);                                                         /* sets the hidden bit; whole hierarchy */
KIRO_API void ShowMesh(Mesh *mesh);                                                         /* clears the hidden bit; whole hierarchy */
KIRO_API uint32_t IsHiddenMesh(Mesh *mesh);                                                 /* 0x4000 when hidden, else 0 */
KIRO_API void ActivateMesh(Mesh *mesh);                                                     /* marks the mesh assignable without ValidateMesh */
KIRO_API void SetMeshFaceSmoothG(Mesh *mesh, int32_t index, int32_t group);                 /* smoothing group 0..31 of one polygon */
KIRO_API int32_t GetMeshFaceSmoothG(Mesh *mesh, int32_t index);                             /* the polygon's smoothing group, 0 for a bad index */
KIRO_API void SetMeshViewport(Mesh *mesh, Viewport *viewport);                              /* stores the viewport (NULL clears it) */
KIRO_API Viewport *GetMeshViewport(Mesh *mesh);                                             /* the stored viewport */
KIRO_API Light **GetMeshLightList(Mesh *mesh);                                              /* the null-terminated light table, NULL when it holds no light */
KIRO_API void SetMeshModelOrientation(Mesh *mesh, const Quaternion *q, int32_t transposed); /* model rotation from q; translation kept */
KIRO_API void SetMeshModelAngles(Mesh *mesh, float x, float y, float z);                    /* model rotation Rz Ry Rx from degrees; translation kept */
KIRO_API void SetMeshModelPosition(Mesh *mesh, float x, float y, float z);                  /* model translation */
KIRO_API Vector3 *GetMeshModelPosition(Mesh *mesh, Vector3 *out);                           /* writes the model translation; returns out */
KIRO_API void SetMeshPivot(Mesh *mesh, float x, float y, float z);                          /* stores the pivot */
KIRO_API void GetMeshPivot(Mesh *mesh, Vector3 *out);                                       /* writes the pivot */
KIRO_API void SetMeshInitialPivot(float x, float y, float z);                               /* offset the cube and billboard generators add to their vertices */
KIRO_API void SetMeshQvObject(Mesh *mesh, QvObject *object);                                /* stores the user object */
KIRO_API QvObject *GetMeshQvObject(Mesh *mesh);                                             /* the user object */
KIRO_API Material *GetMeshDefaultMaterial(Mesh *mesh);                                      /* the mesh's embedded default material */
KIRO_API char *SetMeshName(Mesh *mesh, const char *name);                                   /* copies at most 31 characters; the stored name */
KIRO_API void SetMeshBillboardMode(Mesh *mesh, uint32_t mode);                              /* low 5 bits of the billboard mode */
KIRO_API Vector3 *GetMeshPosition(Mesh *mesh, Vector3 *out);                                /* evaluates the hierarchy; writes the world position; returns out */
KIRO_API void EvaluateMeshTransform(Mesh *mesh);                                            /* evaluates the world matrix through the hierarchy */

KIRO_END_DECLS

#endif /* KIRO_MESH_MODES_H */
