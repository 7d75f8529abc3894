// The random client handing its objects back, with the clean-up a careful client does first: what dies
// with a scene or a mesh, asked of the hierarchy and the scenes' own lists, and everything at the end.
#include "stress/api_sequence_client.h"

#include <algorithm>
#include <functional>
#include <vector>

// The meshes of a node's subtree by every path, which DeleteMesh frees with the node, except below
// the nodes given (cameras deleted first, which let their children go).
void SequenceClient::CollectMeshes(NodeHeader *node, std::vector<Mesh *> &out,
                                   const std::vector<NodeHeader *> &spared) {
    for (int32_t i = 0; i < node->childCount; ++i) {
        NodeHeader *child = node->children[i];
        // A mesh bound to a client object is only detached; what hangs below it dies all the same.
        if ((child->type & NodeTypeMask) == NodeTypeMesh && reinterpret_cast<Mesh *>(child)->userObject == nullptr)
            out.push_back(reinterpret_cast<Mesh *>(child));
        if (std::find(spared.begin(), spared.end(), child) == spared.end()) CollectMeshes(child, out, spared);
    }
}

// The meshes that die with a scene: those it lists and their subtrees, but for those bound to a
// client object. DeleteWholeScene deletes the scene's cameras before its meshes, so what hangs below
// those cameras lives on.
std::vector<Mesh *> SequenceClient::MeshesDyingWith(Scene *scene, bool whole) {
    std::vector<NodeHeader *> spared;
    for (int32_t i = 0; whole && i < scene->cameras.count; ++i) {
        auto *camera = static_cast<Camera *>(scene->cameras.items[i]);
        spared.push_back(&camera->node);
        spared.push_back(&camera->targetNode);
    }
    std::vector<Mesh *> out;
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        auto *mesh = static_cast<Mesh *>(scene->meshes.items[i]);
        if (mesh->userObject != nullptr) continue;  // a mesh bound to a client object is only removed
        out.push_back(mesh);
        CollectMeshes(&mesh->node, out, spared);
    }
    return out;
}

void SequenceClient::DeleteSomething() {
    switch (Int(0, 9)) {
    case 0:
        if (SceneRec *s = Pick(scenes_)) DropScene(s->scene, Chance(50));
        break;
    case 1:
        if (MeshRec *m = Pick(meshes_)) DropMesh(m->mesh);
        break;
    case 2:
        if (MaterialRec *m = Pick(materials_)) DropMaterial(m->material);
        break;
    case 3:
        if (!textures_.empty()) DropTexture(&Pick(textures_)->get()->texture);
        break;
    case 4:
        if (auto *c = Pick(cameras_)) DropCamera(c->object);
        break;
    case 5:
        if (auto *l = Pick(lights_)) DropLight(l->object);
        break;
    case 6:
        if (auto *s = Pick(skeletons_)) DropSkeleton(s->object);
        break;
    case 7:
        if (ViewportRec *v = Pick(viewports_)) DropViewport(v->viewport);
        break;
    case 8:
        if (CheckerRec *c = Pick(checkers_)) DropChecker(c->texture);
        break;
    default:
        if (!contexts_.empty() || !objects_.empty()) {
            Note("KfSequenceFreeFromContext");
            void *context = objects_.empty() || (!contexts_.empty() && Chance(70))
                                ? static_cast<void *>(Pick(contexts_)->get())
                                : Pick(objects_)->get();
            API(KfSequenceFreeFromContext)(context);
            Prune();
        }
        break;
    }
}

// The meshes that outlive the material (or the skeleton) must not keep it: all but those that die
// with it.
bool SequenceClient::Among(const std::vector<Mesh *> &meshes, const Mesh *mesh) {
    return std::find(meshes.begin(), meshes.end(), mesh) != meshes.end();
}

void SequenceClient::ForgetMaterial(Material *material, const std::vector<Mesh *> &dying) {
    for (MeshRec &m : meshes_) {
        if (!Among(dying, m.mesh)) API(RemoveMaterialFromMesh)(material, m.mesh);
    }
    for (ViewportRec &v : viewports_) {
        if (API(GetViewportMaterial)(v.viewport, 0) == material) API(SetViewportMaterial)(v.viewport, nullptr, 0);
        if (API(GetViewportMaterial)(v.viewport, 1) == material) API(SetViewportMaterial)(v.viewport, nullptr, 1);
    }
}

void SequenceClient::ForgetSkeleton(Skeleton *skeleton, const std::vector<Mesh *> &dying) {
    for (MeshRec &m : meshes_) {
        if (m.skeleton == skeleton && !Among(dying, m.mesh)) {
            API(RemoveSkeletonFromMesh)(m.mesh);
            m.skeleton = nullptr;
        }
    }
}

// What a scene deletes is what its lists hold (a light bound to a mesh is listed in the scenes of
// that mesh as well) and the hierarchies of its meshes.
// DeleteScene keeps the members bound to a client object, DeleteWholeScene none but such meshes.
template <typename T>
std::vector<T *> SequenceClient::Listed(const List &list, bool whole) {
    std::vector<T *> out;
    for (int32_t i = 0; i < list.count; ++i) {
        T *member = static_cast<T *>(list.items[i]);
        if (whole || member->userObject == nullptr) out.push_back(member);
    }
    return out;
}

void SequenceClient::DropScene(Scene *scene, bool whole) {
    if (lastFrame_.scene == scene) ForgetFrame();
    const std::vector<Mesh *> dying = MeshesDyingWith(scene, whole);
    const auto materials = Listed<Material>(scene->materials, whole);
    const auto cameras = Listed<Camera>(scene->cameras, whole);
    const auto lights = Listed<Light>(scene->lights, whole);
    const auto skeletons = Listed<Skeleton>(scene->skeletons, whole);
    for (Camera *camera : cameras) ForgetCamera(camera);
    for (Material *material : materials) ForgetMaterial(material, dying);
    for (Skeleton *skeleton : skeletons) ForgetSkeleton(skeleton, dying);
    Note(whole ? "DeleteWholeScene" : "DeleteScene");
    if (whole) API(DeleteWholeScene)(scene);
    else API(DeleteScene)(scene);
    for (Mesh *mesh : dying) Drop(meshes_, mesh);
    for (Material *material : materials) Drop(materials_, material);
    for (Camera *camera : cameras) Drop(cameras_, camera);
    for (Light *light : lights) Drop(lights_, light);
    for (Skeleton *skeleton : skeletons) Drop(skeletons_, skeleton);
    for (auto &m : materials_) m.scene = m.scene == scene ? nullptr : m.scene;
    for (auto &c : cameras_) c.scene = c.scene == scene ? nullptr : c.scene;
    for (auto &l : lights_) l.scene = l.scene == scene ? nullptr : l.scene;
    for (auto &k : skeletons_) k.scene = k.scene == scene ? nullptr : k.scene;
    Drop(scenes_, scene);
}

void SequenceClient::DropMesh(Mesh *mesh) {
    std::vector<Mesh *> dying = {mesh};
    CollectMeshes(&mesh->node, dying);  // the meshes below it go with it
    Note("DeleteMesh");
    API(DeleteMesh)(mesh);
    for (Mesh *each : dying) Drop(meshes_, each);
}

void SequenceClient::DropMaterial(Material *material) {
    ForgetMaterial(material, {});
    for (MaterialRec &m : materials_) {
        if (m.material == material && m.scene != nullptr) API(RemoveMaterialFromScene)(m.scene, material);
    }
    Note("DeleteMaterial");
    API(DeleteMaterial)(material);
    Drop(materials_, material);
}

void SequenceClient::DropTexture(Texture *texture) {
    Note("RemoveTextureFromMaterial");
    UnbindTexture(texture);
    Drop(textures_, texture);
}

void SequenceClient::DropCamera(Camera *camera) {
    ForgetCamera(camera);
    Note("DeleteCamera");
    API(DeleteCamera)(camera);
    Drop(cameras_, camera);
}

void SequenceClient::DropLight(Light *light) {
    Note("DeleteLight");
    API(DeleteLight)(light);
    Drop(lights_, light);
}

void SequenceClient::DropSkeleton(Skeleton *skeleton) {
    ForgetSkeleton(skeleton, {});
    Note("DeleteSkeleton");
    API(DeleteSkeleton)(skeleton);
    Drop(skeletons_, skeleton);
}

void SequenceClient::DropViewport(Viewport *viewport) {
    for (SceneRec &s : scenes_) {
        if (API(GetSceneViewport)(s.scene) == viewport) API(SetSceneViewport)(s.scene, nullptr);
    }
    for (MeshRec &m : meshes_) {
        if (API(GetMeshViewport)(m.mesh) == viewport) API(SetMeshViewport)(m.mesh, nullptr);
    }
    Note("DeleteViewport");
    API(DeleteViewport)(viewport);
    Drop(viewports_, viewport);
}

// Everything handed back, in a random order of kinds and of objects.
void SequenceClient::TearDown() {
    std::vector<std::function<bool()>> kinds = {
        [this] {
            if (scenes_.empty()) return false;
            DropScene(Pick(scenes_)->scene, Chance(50));
            return true;
        },
        [this] {
            if (meshes_.empty()) return false;
            DropMesh(Pick(meshes_)->mesh);
            return true;
        },
        [this] {
            if (materials_.empty()) return false;
            DropMaterial(Pick(materials_)->material);
            return true;
        },
        [this] {
            if (textures_.empty()) return false;
            DropTexture(&Pick(textures_)->get()->texture);
            return true;
        },
        [this] {
            if (cameras_.empty()) return false;
            DropCamera(Pick(cameras_)->object);
            return true;
        },
        [this] {
            if (lights_.empty()) return false;
            DropLight(Pick(lights_)->object);
            return true;
        },
        [this] {
            if (skeletons_.empty()) return false;
            DropSkeleton(Pick(skeletons_)->object);
            return true;
        },
        [this] {
            if (viewports_.empty()) return false;
            DropViewport(Pick(viewports_)->viewport);
            return true;
        },
        [this] {
            if (checkers_.empty()) return false;
            DropChecker(Pick(checkers_)->texture);
            return true;
        },
        [this] {
            if (groups_.empty() && sequences_.empty()) return false;
            Note("KfGroupFree");
            if (!groups_.empty()) {
                API(KfGroupFree)(*Pick(groups_));
            } else {
                API(KfSequenceFree)(*Pick(sequences_));
            }
            Prune();
            return true;
        },
    };
    for (bool any = true; any && failure_.empty();) {
        any = false;
        SeededShuffle(kinds, rng_);
        for (auto &kind : kinds) {
            if (kind()) {
                any = true;
                Check();
            }
        }
    }
}
