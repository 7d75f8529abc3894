// The random client's scenes: new ones with their camera, meshes moved in and out of them, links below
// meshes and cameras, engine restarts between the calls, and Scene records of the client's own.
#include "stress/api_sequence_client.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kiro/picking.h"

void SequenceClient::NewScene() {
    if (scenes_.size() >= 4) return;
    Note("CreateScene");
    Scene *scene = API(CreateScene)();
    if (scene == nullptr) return;
    scenes_.push_back({scene});
    // As a client sets a scene up: a camera looking at the origin, and a viewport when there is one.
    const Vector3 eye = {Real(-100, 100), Real(-100, 100), Real(-400, -150)};
    const Vector3 target = {0, 0, 0};
    Note("CreateCamera");
    if (Camera *c = API(CreateCamera)(&eye, &target, 0.0f, Real(30, 90), 10.0f)) {
        const bool assigned = API(AssignCameraToScene)(scene, c) != 0;
        cameras_.push_back({c, assigned ? scene : nullptr});
        if (assigned) API(SetActiveSceneCamera)(scene, c);
    }
    if (ViewportRec *v = Pick(viewports_)) {
        Note("SetSceneViewport");
        API(SetSceneViewport)(scene, v->viewport);
    }
}

// The first of our scenes, listed or left out of the list by a start, that lists the mesh's root.
Scene *SequenceClient::ListingScene(Mesh *mesh) {
    Mesh *root = RootOf(mesh);
    for (SceneRec &s : scenes_) {
        if (API(GetListElementIndex)(&s.scene->meshes, root) >= 0) return s.scene;
    }
    return nullptr;
}

void SequenceClient::MeshToScene() {
    MeshRec *m = Pick(meshes_);
    SceneRec *s = Pick(scenes_);
    if (m == nullptr || s == nullptr) return;
    Scene *listing = ListingScene(m->mesh);
    if (listing == nullptr || Chance(20)) {
        Note("AssignMeshToScene");
        API(AssignMeshToScene)(s->scene, m->mesh, static_cast<uint32_t>(Int(0, 1)));
    } else {
        Note("RemoveMeshFromScene");
        API(RemoveMeshFromScene)(Chance(30) ? nullptr : listing, Chance(80) ? RootOf(m->mesh) : m->mesh, Int(0, 1));
    }
}

// Links below meshes and cameras, and unlinks: the scenes of the hierarchies keep their books.
void SequenceClient::Link() {
    MeshRec *parent = Pick(meshes_);
    if (parent == nullptr) return;
    NodeHeader *child = nullptr;
    switch (Int(0, 5)) {
    case 0:
    case 1:
        if (MeshRec *m = Pick(meshes_)) child = &m->mesh->node;
        break;
    case 2:
        if (auto *c = Pick(cameras_)) child = Chance(50) ? &c->object->node : &c->object->targetNode;
        break;
    case 3:
        if (auto *l = Pick(lights_)) {
            const bool direct = (l->object->flags & LightTypeDirect) != 0;
            child = direct && Chance(50) ? &l->object->targetNode : &l->object->node;
        }
        break;
    case 4:
        // A mesh below a camera is a top-level mesh of its own.
        if (auto *c = Pick(cameras_)) {
            Note("AttachChildToNode (camera)");
            API(AttachChildToNode)(&c->object->node, &parent->mesh->node);
        }
        return;
    default:
        for (int tries = 0; tries < 4; ++tries) {
            MeshRec *m = Pick(meshes_);
            if (m->mesh->node.parent != nullptr) {
                Note("DetachChildFromNode");
                API(DetachChildFromNode)(m->mesh->node.parent, &m->mesh->node);
                return;
            }
        }
        return;
    }
    if (child == nullptr) return;
    Note("AttachChildToNode");
    API(AttachChildToNode)(&parent->mesh->node, child);  // one that would hang below itself is refused
}

// Engine starts and releases between the calls: the scenes live on, out of the global list; a
// release deletes the skeletons made since the last start, which a careful client unbinds first.
void SequenceClient::Restart() {
    if (!Chance(40)) return;
    const int how = Int(0, 2);
    if (how != 0) {
        if (engineReady_) {
            for (auto &s : skeletons_) {
                if (s.registered) ForgetSkeleton(s.object, {});
            }
        }
        Note("ReleaseEngine3D");
        API(ReleaseEngine3D)();
        if (engineReady_) {
            skeletons_.erase(
                std::remove_if(skeletons_.begin(), skeletons_.end(), [](const auto &r) { return r.registered; }),
                skeletons_.end());
        }
        engineReady_ = false;
    }
    if (how != 1) {
        Note("InitEngine3D");
        API(InitEngine3D)();
        for (auto &s : skeletons_) s.registered = false;  // ours now, to delete
        engineReady_ = true;
    }
}

// A Scene record of the client's own, zeroed or filled as a drawn scene looks: every scene call
// refuses it with its result for failure and writes nothing of it.
void SequenceClient::ClientRecord() {
    auto record = std::make_unique<Scene>();
    if (Chance(60)) {
        if (MeshRec *m = Pick(meshes_)) API(AddListElement)(&record->meshes, m->mesh);
        if (auto *c = Pick(cameras_)) API(AddListElement)(&record->cameras, c->object);
        if (auto *l = Pick(lights_)) API(AddListElement)(&record->lights, l->object);
        if (MaterialRec *m = Pick(materials_)) API(AddListElement)(&record->materials, m->material);
        if (auto *k = Pick(skeletons_)) API(AddListElement)(&record->skeletons, k->object);
        record->flags = SceneFlagReady;
        if (ViewportRec *v = Pick(viewports_)) record->viewport = v->viewport;
        record->totalPolygonCount = Int(0, 40);
        record->queuedPolygonCount = record->totalPolygonCount;
    } else {
        record->activeCamera = Int(-1, 0);
    }
    Scene *scene = record.get();
    Mesh *mesh = meshes_.empty() ? nullptr : Pick(meshes_)->mesh;
    Camera *camera = cameras_.empty() ? nullptr : Pick(cameras_)->object;
    Light *light = lights_.empty() ? nullptr : Pick(lights_)->object;
    Material *material = materials_.empty() ? nullptr : Pick(materials_)->material;
    Skeleton *skeleton = skeletons_.empty() ? nullptr : Pick(skeletons_)->object;
    Viewport *viewport = viewports_.empty() ? nullptr : Pick(viewports_)->viewport;
    Rayon ray = {{0, 0, -100}, {0, 0, 1}};
    const struct {
        const char *name;
        bool needs;  // the member it is given exists
        std::function<intptr_t()> call;
    } calls[] = {
        {"AssignMeshToScene", mesh != nullptr,
         [&] { return reinterpret_cast<intptr_t>(API(AssignMeshToScene)(scene, mesh, 1)); }},
        {"RemoveMeshFromScene", mesh != nullptr, [&] { return intptr_t{API(RemoveMeshFromScene)(scene, mesh, 1)}; }},
        {"AssignCameraToScene", camera != nullptr, [&] { return intptr_t{API(AssignCameraToScene)(scene, camera)}; }},
        {"RemoveCameraFromScene", camera != nullptr,
         [&] { return intptr_t{API(RemoveCameraFromScene)(scene, camera)}; }},
        {"SetActiveSceneCamera", true,
         [&] {
             API(SetActiveSceneCamera)(scene, camera);
             return intptr_t{0};
         }},
        {"GetActiveSceneCamera", true, [&] { return reinterpret_cast<intptr_t>(API(GetActiveSceneCamera)(scene)); }},
        {"AssignLightToScene", light != nullptr, [&] { return intptr_t{API(AssignLightToScene)(scene, light, 1)}; }},
        {"RemoveLightFromScene", light != nullptr, [&] { return intptr_t{API(RemoveLightFromScene)(scene, light)}; }},
        {"AssignMaterialToScene", material != nullptr,
         [&] { return intptr_t{API(AssignMaterialToScene)(scene, material)}; }},
        {"RemoveMaterialFromScene", material != nullptr,
         [&] { return intptr_t{API(RemoveMaterialFromScene)(scene, material)}; }},
        {"AssignSkeletonToScene", skeleton != nullptr,
         [&] { return intptr_t{API(AssignSkeletonToScene)(scene, skeleton)}; }},
        {"RemoveSkeletonFromScene", skeleton != nullptr,
         [&] { return intptr_t{API(RemoveSkeletonFromScene)(scene, skeleton)}; }},
        {"SetSceneViewport", true,
         [&] {
             API(SetSceneViewport)(scene, viewport);
             return intptr_t{0};
         }},
        {"GetSceneViewport", true, [&] { return reinterpret_cast<intptr_t>(API(GetSceneViewport)(scene)); }},
        {"GetSceneNumberOfMeshes", true, [&] { return intptr_t{API(GetSceneNumberOfMeshes)(scene)}; }},
        {"GetSceneNumberOfCameras", true, [&] { return intptr_t{API(GetSceneNumberOfCameras)(scene)}; }},
        {"GetSceneTotalNumberOfMeshes", true, [&] { return intptr_t{API(GetSceneTotalNumberOfMeshes)(scene)}; }},
        {"SearchCameraByIndex", true, [&] { return reinterpret_cast<intptr_t>(API(SearchCameraByIndex)(scene, 0)); }},
        {"SearchLightByName", light != nullptr,
         [&] { return reinterpret_cast<intptr_t>(API(SearchLightByName)(scene, light->name)); }},
        {"SearchSkeletonByName", true,
         [&] { return reinterpret_cast<intptr_t>(API(SearchSkeletonByName)(scene, "b0")); }},
        {"DrawScene", true,
         [&] {
             API(DrawScene)(scene);
             return intptr_t{0};
         }},
        {"RenderSceneDepthBuffered", true,
         [&] {
             API(RenderSceneDepthBuffered)(scene, 40, 40);
             return intptr_t{0};
         }},
        {"PickSceneMeshPolygon", true,
         [&] { return reinterpret_cast<intptr_t>(API(PickSceneMeshPolygon)(scene, &ray)); }},
        {"DeleteWholeScene", true,
         [&] {
             API(DeleteWholeScene)(scene);
             return intptr_t{0};
         }},
    };
    const auto &call = calls[Int(0, static_cast<int>(std::size(calls)) - 1)];
    if (call.needs) {
        Scene before;
        std::memcpy(&before, scene, sizeof before);
        Note(std::string(call.name) + " (the client's record)");
        if (call.call() != 0) Fail(std::string(call.name) + " took a record the client made");
        if (std::memcmp(&before, scene, sizeof before) != 0)
            Fail(std::string(call.name) + " wrote a record the client made");
    }
    for (List *list : {&record->meshes, &record->cameras, &record->lights, &record->materials, &record->skeletons})
        API(FreeMemory)(list->items);
}
