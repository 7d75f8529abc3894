// World matrices of every hierarchy of the scene, and the working positions of cameras and lights
// that hang below meshes. Parents come before their children, so a parent's world matrix is ready.
#include <cstddef>

#include "core/hierarchy_walk.h"
#include "core/mesh_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "render/scene_pass/scene_pass.h"

namespace {

template <typename Record>
Record *RecordOfTargetNode(NodeHeader *node) {
    return reinterpret_cast<Record *>(reinterpret_cast<char *>(node) - offsetof(Record, targetNode));
}

// The parent mesh's world matrix applied to a point given in the parent's model space, whose origin
// is the parent's model position: P.W.R (p - P.m) + P.W.t.
Vector3 PlaceBelowParent(const Mesh *parent, const Vector3 &p) {
    const Vector3 local = {p.x - parent->modelMatrix.m[0][3], p.y - parent->modelMatrix.m[1][3],
                           p.z - parent->modelMatrix.m[2][3]};
    return TransformPoint(parent->worldMatrix, local);
}

// One node: its world matrix, or its working position, from its mesh parent (already placed).
void PlaceNode(NodeHeader *node) {
    const NodeHeader *parentNode = node->parent;
    const uint16_t parentType = parentNode != nullptr ? (parentNode->type & NodeTypeMask) : 0;
    const Mesh *parent = (parentType == NodeTypeMesh || parentType == NodeTypeMeshLike)
                             ? reinterpret_cast<const Mesh *>(parentNode)
                             : nullptr;
    switch (node->type & NodeTypeMask) {
    case NodeTypeMesh:
    case NodeTypeMeshLike: {
        Mesh *mesh = reinterpret_cast<Mesh *>(node);
        CalcMeshWorldMatrix(mesh);
        if (parent != nullptr) {
            const Vector3 t = PlaceBelowParent(
                parent, {mesh->worldMatrix.m[0][3], mesh->worldMatrix.m[1][3], mesh->worldMatrix.m[2][3]});
            MultiplyRotations(parent->worldMatrix, mesh->worldMatrix, &mesh->worldMatrix);
            SetMatrixTranslation(&mesh->worldMatrix, &t);
        }
        break;
    }
    case NodeTypeCamera:
        if (parent != nullptr) {
            Camera *camera = reinterpret_cast<Camera *>(node);
            camera->eyeWorking = PlaceBelowParent(parent, camera->eye);
        }
        break;
    case NodeTypeCameraTarget:
        if (parent != nullptr) {
            Camera *camera = RecordOfTargetNode<Camera>(node);
            camera->targetWorking = PlaceBelowParent(parent, camera->target);
        }
        break;
    case NodeTypeLight:
        if (parent != nullptr) {
            Light *light = reinterpret_cast<Light *>(node);
            light->positionWorking = PlaceBelowParent(parent, light->position);
        }
        break;
    case NodeTypeLightTarget:
        if (parent != nullptr) {
            Light *light = RecordOfTargetNode<Light>(node);
            light->targetWorking = PlaceBelowParent(parent, light->target);
        }
        break;
    default: break;
    }
}

}  // namespace

void CalcNodeTreeTransforms(NodeHeader *node) {
    WalkNodeTree(node, [](NodeHeader *at) {
        PlaceNode(at);
        return true;  // whatever the node's type: a mesh hung below a camera is placed too
    });
}

void CalcSceneWorldMatrices(Scene *scene) {
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        Mesh *mesh = static_cast<Mesh *>(scene->meshes.items[i]);
        if (mesh->node.childCount > 0) {
            CalcNodeTreeTransforms(&mesh->node);
        } else {
            CalcMeshWorldMatrix(mesh);
        }
    }
}
