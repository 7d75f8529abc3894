// The scene pass of DrawScene: working copies of camera and light positions, world matrices down the
// node hierarchies, model-view matrices, billboard facing, frustum culling, skeleton poses, and the
// mesh processors that fill the render queue.
#pragma once

#include <cstdint>

#include "core/vector_maths.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"

int32_t BuildRenderQueue(Scene *scene);                     // the whole pass; 1 when the scene has polygons
void BuildRenderQueueNode(Scene *scene, NodeHeader *node);  // one node of a hierarchy and its subtree
void CalcSceneWorldMatrices(Scene *scene);                  // world matrices and working copies of every hierarchy
void CalcNodeTreeTransforms(NodeHeader *node);              // the same for one node and its subtree
void CalcModelViewMatrices(Scene *scene);                   // model-view matrices, billboard facing, culling
void CalcModelViewMatricesNode(NodeHeader *node);           // the same for one node and its subtree
void CullMeshBox(Mesh *mesh);                               // marks a mesh whose box lies beyond one plane
void CalcSkeletonPose(Mesh *mesh);                          // skinning matrices, pose sphere and its frustum test
void CalcBonePose(Skeleton *skeleton, Bone *bone, const Bone *parent, const Matrix3x4 &x, const Matrix3x4 &y,
                  const Matrix3x4 &world);  // one bone and its subtree

// Small matrix helpers of the pass (rotation in columns 0-2, translation in column 3); the rotation
// product and RotateVector are in core/vector_maths.h.
void CalcModelViewMatrix(const Matrix3x4 *w, const Matrix3x4 *v,
                         Matrix3x4 *mv);                       // MV.R = V.R W.R, MV.t = V.R (W.t - V.t)
void SetMatrixIdentity(Matrix3x4 *m);                          // identity rotation, zero translation
void SetMatrixTranslation(Matrix3x4 *m, const Vector3 *t);     // sets the translation column
void CopyVector3(Vector3 *out, const Vector3 *in);             // copies three floats
Vector3 TransformPoint(const Matrix3x4 &m, const Vector3 &p);  // m.R p + m.t
