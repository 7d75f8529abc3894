// The random client behind the sequence tests: pools of the objects it made, one random call at a
// time, the clean-up a careful client does before it hands an object back, and the guard checks. What
// links and deletes change behind the client's back (which scene lists a mesh's root, which meshes die
// with a mesh or a scene) it asks the hierarchy and the scenes' own lists.
#include "stress/api_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "common/frame_hash.h"
#include "common/guarded_target.h"
#include "common/test_allocator.h"
#include "kiro/engine.h"
#include "kiro/keyframer.h"
#include "kiro/picking.h"
#include "kiro/timer.h"
#include "stress/api_client.h"

namespace {

class Client : ApiClient {
public:
    explicit Client(uint32_t seed) : ApiClient(seed) {}

    ApiSequenceResult Run(int steps) {
        ApiSequenceResult result;
        TestAllocator::Install();
        const size_t liveBefore = TestAllocator::Live();
        spoiltBefore_ = TestAllocator::SpoiltGuards();
        clock_ = 0.0f;
        API(TimerSetCustom)(ReadClock);
        API(InitEngine3D)();
        API(KfInit)();
        API(KfRefreshSet)(0.0f);
        for (int step = 0; step < steps && failure_.empty(); ++step) {
            // Now and then memory runs out within a call: one of its next few allocations fails.
            const bool short_ = Chance(4);
            if (short_) TestAllocator::FailAt(static_cast<uint64_t>(Int(1, 6)));
            Step();
            if (short_) TestAllocator::FailAt(0);
            Check();
            ++result.calls;
        }
        if (failure_.empty()) {
            TearDown();
            Check();
            API(KfRelease)();
            if (!engineReady_) API(InitEngine3D)();  // a release mid-run, and calls after it: the last one frees
            API(ReleaseEngine3D)();
            API(TimerSetCustom)(nullptr);
            Check();
            if (failure_.empty() && TestAllocator::Live() != liveBefore) {
                Fail("blocks still held after everything was handed back: " +
                     std::to_string(TestAllocator::Live() - liveBefore));
            }
        } else {
            // What broke is reported; the keyframer lets go of the client's contexts and objects, which
            // die with the client, so that the next run does not animate freed memory.
            API(KfRelease)();
            API(TimerSetCustom)(nullptr);
        }
        result.failure = failure_;
        result.drawnFrames = drawnFrames_;
        result.frameHash = frameHash_;
        return result;
    }

private:
    // ---- checks ----
    static std::string Describe(const Viewport &vp, const MeshVertex *v) {
        std::ostringstream out;
        out.precision(9);
        out << " scissor " << vp.scissorX0 << " " << vp.scissorX1 << " " << vp.scissorY0 << " " << vp.scissorY1
            << " of " << vp.width << "x" << vp.height << " corners";
        for (int k = 0; k < 3; ++k) out << " (" << v[k].screenX << ", " << v[k].screenY << ", " << v[k].word << ")";
        return out.str();
    }

    void Check() {
        for (const ViewportRec &v : viewports_) {
            if (v.target && v.target->SpoiltGuards() != 0) Fail("written outside a viewport's target");
        }
        for (const auto &t : textures_) {
            if (t->SpoiltGuards() != 0) Fail("written around a texture's texels");
        }
        for (const auto &c : contexts_) {
            if (!c->Intact()) Fail("written around a keyframer context's values");
        }
        if (TestAllocator::SpoiltGuards() != spoiltBefore_) Fail("written past an engine block");
    }

    // ---- the calls ----
    void Step() {
        using Action = void (Client::*)();
        static const Action actions[] = {
            &Client::NewScene,
            &Client::NewMesh,
            &Client::NewMesh,
            &Client::MeshToScene,
            &Client::MeshModes,
            &Client::NewMaterial,
            &Client::MaterialUse,
            &Client::NewTexture,
            &Client::TextureUse,
            &Client::NewCamera,
            &Client::CameraUse,
            &Client::NewLight,
            &Client::LightUse,
            &Client::NewSkeleton,
            &Client::SkeletonUse,
            &Client::NewViewport,
            &Client::ViewportUse,
            &Client::ViewportUse,
            &Client::SceneViewport,
            &Client::Draw,
            &Client::Draw,
            &Client::Picking,
            &Client::Lines,
            &Client::Triangles2D,
            &Client::Triangles2D,
            &Client::Layers,
            &Client::Wires,
            &Client::NewSequence,
            &Client::SequenceUse,
            &Client::SequenceUse,
            &Client::GroupUse,
            &Client::Tick,
            &Client::Tick,
            &Client::DeleteSomething,
            &Client::DeleteSomething,
            &Client::Link,
            &Client::Link,
            &Client::ClientRecord,
            &Client::Restart,
            &Client::ValidateHandmade,
            &Client::MemberQueries,
            &Client::MemberQueries,
            &Client::MemberSettings,
            &Client::MemberSettings,
            &Client::MeshTools,
            &Client::CheckerTextures,
            &Client::Foundation,
            &Client::KeyframerMore,
            &Client::KeyframerMore,
            &Client::RenderMore,
            &Client::RenderMore,
            &Client::StateDeletes,
            &Client::AnyWords,
            &Client::AnyWords,
            &Client::OwnMembersAtScale,
            // The calls that make a scene drawable and draw it, again: among this many others a run
            // would otherwise seldom get as far as a frame.
            &Client::MeshToScene,
            &Client::SceneViewport,
            &Client::CameraUse,
            &Client::Draw,
            &Client::Draw,
        };
        (this->*actions[Int(0, static_cast<int>(std::size(actions)) - 1)])();
    }

    void NewScene() {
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

    void NewMesh() {
        if (meshes_.size() >= 24) return;
        Mesh *mesh = nullptr;
        const Vector3 scale = {Real(0.1f, 3.0f), Real(0.1f, 3.0f), Real(0.1f, 3.0f)};
        const uint32_t color = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        switch (Int(0, 13)) {
        case 8:
            Note("BillboardCreate");
            mesh = API(BillboardCreate)(Real(1, 100), &scale, color);
            break;
        case 9:
            Note("ChCubeCreate");
            mesh = API(ChCubeCreate)(Real(2, 100), Real(0, 20), &scale, Int(1, 4), color);
            break;
        case 10:
            Note("DiskCreate");
            mesh = API(DiskCreate)(Real(1, 80), &scale, Int(3, 12), color);
            break;
        case 11:
            Note("RingCreate");
            mesh = API(RingCreate)(Real(20, 80), Real(1, 19), &scale, Int(3, 12), color);
            break;
        case 12:
            Note("HemisphereCreate");
            mesh = API(HemisphereCreate)(Real(1, 80), &scale, Int(2, 6), Int(3, 9), color, Int(0, 1));
            break;
        case 13:
            Note("TubeCreate");
            mesh = API(TubeCreate)(Real(20, 60), Real(5, 19), Real(1, 80), &scale, Int(3, 9), color);
            break;
        case 0:
            Note("CubeCreate");
            mesh = API(CubeCreate)(Real(1, 100), &scale, color);
            break;
        case 1:
            Note("SphereCreate");
            mesh = API(SphereCreate)(Real(1, 100), &scale, Int(2, 8), Int(3, 9), color);
            break;
        case 2:
            Note("GridCreate");
            mesh = API(GridCreate)(Real(1, 100), &scale, Int(1, 5), Int(1, 5), color);
            break;
        case 3:
            Note("TorusCreate");
            mesh = API(TorusCreate)(Real(10, 60), Real(1, 9), &scale, Int(3, 7), Int(3, 7), color);
            break;
        case 4:
            Note("CylinderCreate");
            mesh = API(CylinderCreate)(Real(1, 50), Real(0, 50), Real(1, 80), &scale, Int(3, 9), color);
            break;
        case 5:
            Note("GeoSphereCreate");
            mesh = API(GeoSphereCreate)(Real(1, 80), &scale, Int(1, 3), color, Int(0, 2));
            break;
        case 6: mesh = BuildByHand(); break;
        default: mesh = BuildWithAdds(); break;
        }
        if (mesh == nullptr) return;
        meshes_.push_back({mesh});
        if (SceneRec *s = Pick(scenes_); s != nullptr && Chance(75)) {
            Note("AssignMeshToScene");
            API(AssignMeshToScene)(s->scene, mesh, 0);
        }
    }

    Mesh *BuildByHand() {
        const int vertices = Int(3, 12), polygons = Int(1, 10);
        Note("CreateMesh");
        Mesh *mesh = API(CreateMesh)(vertices, polygons, static_cast<uint32_t>(Int(0, 0xFFFFFF)));
        if (mesh == nullptr) return nullptr;
        for (int i = 0; i < vertices; ++i) {
            API(SetMeshVertex)(mesh, i, Coordinate(200) - 100, Coordinate(200) - 100, Coordinate(200) - 100);
        }
        for (int i = 0; i < polygons; ++i) {
            const int a = Int(0, vertices - 1);
            int b = Int(0, vertices - 1), c = Int(0, vertices - 1);
            if (b == a) b = (a + 1) % vertices;
            if (c == a || c == b) c = (std::max(a, b) + 1) % vertices;
            if (c == a || c == b) c = (c + 1) % vertices;
            API(SetMeshTriPolygon)(mesh, i, a, b, c, static_cast<uint32_t>(Int(0, 0xFFFFFF)), Int(0, 3));
            API(SetMeshTriTexCoords)
            (mesh, i, Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2));
        }
        Note("ValidateMesh");
        Mesh *valid = API(ValidateMesh)(mesh);
        if (valid == nullptr) {
            Note("DeleteMesh");
            API(DeleteMesh)(mesh);  // refused (a degenerate polygon): the mesh is still the client's
        }
        return valid;
    }

    // A mesh built vertex by vertex, activated so that a scene takes it before it is validated.
    Mesh *BuildWithAdds() {
        Note("CreateMesh (0, 0)");
        Mesh *mesh = API(CreateMesh)(0, 0, static_cast<uint32_t>(Int(0, 0xFFFFFF)));
        if (mesh == nullptr) return nullptr;
        const int vertices = Int(3, 6);
        for (int i = 0; i < vertices; ++i)
            API(AddMeshVertex)(mesh, Coordinate(200) - 100, Coordinate(200) - 100, Coordinate(200) - 100);
        const int polygons = Int(1, 4);
        for (int i = 0; i < polygons; ++i) {
            const int a = Int(0, vertices - 1);
            API(AddMeshTriPolygon)
            (mesh, a, (a + 1) % vertices, (a + 2) % vertices, static_cast<uint32_t>(Int(0, 0xFFFFFF)), 0);
        }
        if (mesh->vertexCount == 0 || mesh->polygonCount == 0) {  // memory ran out on the way
            Note("DeleteMesh");
            API(DeleteMesh)(mesh);
            return nullptr;
        }
        Note("ActivateMesh");
        API(ActivateMesh)(mesh);
        return mesh;
    }

    // A mesh built vertex by vertex is packed into a new record, which takes its place everywhere.
    void ValidateHandmade() {
        for (MeshRec &m : meshes_) {
            if (m.mesh->renderQueue != nullptr) continue;  // packed already
            Note("ValidateMesh");
            if (Mesh *valid = API(ValidateMesh)(m.mesh)) m.mesh = valid;  // null: the old one is still ours
            return;
        }
    }

    // The first of our scenes, listed or left out of the list by a start, that lists the mesh's root.
    Scene *ListingScene(Mesh *mesh) {
        Mesh *root = RootOf(mesh);
        for (SceneRec &s : scenes_) {
            if (API(GetListElementIndex)(&s.scene->meshes, root) >= 0) return s.scene;
        }
        return nullptr;
    }
    // The meshes of a node's subtree by every path, which DeleteMesh frees with the node, except below
    // the nodes given (cameras deleted first, which let their children go).
    static void CollectMeshes(NodeHeader *node, std::vector<Mesh *> &out,
                              const std::vector<NodeHeader *> &spared = {}) {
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
    static std::vector<Mesh *> MeshesDyingWith(Scene *scene, bool whole) {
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

    void MeshToScene() {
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
    void Link() {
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
    void Restart() {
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
    void ClientRecord() {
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
            {"RemoveMeshFromScene", mesh != nullptr,
             [&] { return intptr_t{API(RemoveMeshFromScene)(scene, mesh, 1)}; }},
            {"AssignCameraToScene", camera != nullptr,
             [&] { return intptr_t{API(AssignCameraToScene)(scene, camera)}; }},
            {"RemoveCameraFromScene", camera != nullptr,
             [&] { return intptr_t{API(RemoveCameraFromScene)(scene, camera)}; }},
            {"SetActiveSceneCamera", true,
             [&] {
                 API(SetActiveSceneCamera)(scene, camera);
                 return intptr_t{0};
             }},
            {"GetActiveSceneCamera", true,
             [&] { return reinterpret_cast<intptr_t>(API(GetActiveSceneCamera)(scene)); }},
            {"AssignLightToScene", light != nullptr,
             [&] { return intptr_t{API(AssignLightToScene)(scene, light, 1)}; }},
            {"RemoveLightFromScene", light != nullptr,
             [&] { return intptr_t{API(RemoveLightFromScene)(scene, light)}; }},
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
            {"SearchCameraByIndex", true,
             [&] { return reinterpret_cast<intptr_t>(API(SearchCameraByIndex)(scene, 0)); }},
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

    void MeshModes() {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        static const uint32_t renders[] = {0x100000, 0x300000, 0x300040, 0x700000, 0xF00000, 0x1700000, 0x2700000};
        static const uint32_t shades[] = {1, 3, 7};
        static const uint32_t culls[] = {0x08, 0x10, 0x20};
        switch (Int(0, 6)) {
        case 0:
            Note("SetMeshRenderMode");
            API(SetMeshRenderMode)(m->mesh, renders[Int(0, 6)]);
            break;
        case 1:
            Note("SetMeshShadeMode");
            API(SetMeshShadeMode)(m->mesh, shades[Int(0, 2)]);
            break;
        case 2:
            Note("SetMeshCullMode");
            API(SetMeshCullMode)(m->mesh, culls[Int(0, 2)]);
            break;
        case 3:
            Note("SetMeshPickable");
            API(SetMeshPickable)(m->mesh, Int(0, 1));
            break;
        case 4:
            Note("HideMesh");
            Chance(50) ? API(HideMesh)(m->mesh) : API(ShowMesh)(m->mesh);
            break;
        case 5:
            Note("SetMeshModelPosition");
            API(SetMeshModelPosition)(m->mesh, Coordinate(400) - 200, Coordinate(400) - 200, Coordinate(800) - 100);
            break;
        default:
            Note("SetMeshModelAngles");
            API(SetMeshModelAngles)(m->mesh, Real(-720, 720), Real(-720, 720), Real(-720, 720));
            break;
        }
    }

    void NewMaterial() {
        if (materials_.size() >= 12) return;
        Note("CreateMaterial");
        if (Material *m = API(CreateMaterial)(nullptr)) materials_.push_back({m});
    }

    void MaterialUse() {
        MaterialRec *m = Pick(materials_);
        if (m == nullptr) return;
        switch (Int(0, 6)) {
        case 0:
            if (MeshRec *mesh = Pick(meshes_)) {
                Note("SetMaterial");
                API(SetMaterial)(mesh->mesh, m->material, Int(0, 2), Int(0, 1));
            }
            break;
        case 1:
            Note("SetMaterialAlphaMode");
            API(SetMaterialAlphaMode)(m->material, static_cast<uint32_t>(Int(0, 4)));
            break;
        case 2:
            Note("SetMaterialAlphaLevel");
            API(SetMaterialAlphaLevel)(m->material, Int(-10, 300));
            break;
        case 3:
            Note("SetMaterialRenderMode");
            API(SetMaterialRenderMode)(m->material, Chance(50) ? 0x700000 : (Chance(50) ? 0xF00000 : 0x1700000));
            break;
        case 4:
            Note("SetMaterialColor");
            API(SetMaterialColor)
            (m->material, static_cast<uint32_t>(Int(0, 3)), Real(-10, 300), Real(-10, 300), Real(-10, 300));
            break;
        case 5:
            if (m->scene == nullptr) {
                if (SceneRec *s = Pick(scenes_)) {
                    Note("AssignMaterialToScene");
                    if (API(AssignMaterialToScene)(s->scene, m->material)) m->scene = s->scene;
                }
            }
            break;
        default:
            if (MeshRec *mesh = Pick(meshes_); mesh != nullptr && mesh->mesh->polygonCount > 0) {
                Note("SetFaceMaterial");
                API(SetFaceMaterial)(mesh->mesh, Int(0, mesh->mesh->polygonCount - 1), m->material, 0, Int(0, 2));
            }
            break;
        }
    }

    void NewTexture() {
        if (textures_.size() >= 6) return;
        static const int sizes[] = {1, 2, 3, 4, 5, 8, 16, 64};
        auto t = std::make_unique<GuardedTarget>(sizes[Int(0, 7)], sizes[Int(0, 7)], 2, 2, 0);
        for (int y = 0; y < t->height; ++y) {
            for (int x = 0; x < t->width; ++x) t->At(x, y) = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        }
        textures_.push_back(std::move(t));
    }

    void TextureUse() {
        if (textures_.empty()) return;
        Texture *texture = &Pick(textures_)->get()->texture;
        if (Chance(50)) {
            if (MaterialRec *m = Pick(materials_)) {
                Note("SetMaterialTexture");
                API(SetMaterialTexture)(m->material, static_cast<uint32_t>(Int(0, 2)), texture, Chance(50) ? 16 : 32);
            }
        } else if (MeshRec *mesh = Pick(meshes_)) {
            Note("SetTexture");
            API(SetTexture)(mesh->mesh, texture, Int(0, 1));
        }
    }

    void NewCamera() {
        if (cameras_.size() >= 6) return;
        const Vector3 eye = {Real(-300, 300), Real(-300, 300), Real(-600, -50)};
        const Vector3 target = {Real(-50, 50), Real(-50, 50), Real(-50, 50)};
        Note("CreateCamera");
        if (Camera *c = API(CreateCamera)(&eye, &target, Real(-180, 180), Real(1, 179), Real(10, 50)))
            cameras_.push_back({c});
    }

    void CameraUse() {
        MemberRec<Camera> *c = Pick(cameras_);
        if (c == nullptr) return;
        switch (Int(0, 3)) {
        case 0:
            if (c->scene == nullptr) {
                if (SceneRec *s = Pick(scenes_)) {
                    Note("AssignCameraToScene");
                    if (API(AssignCameraToScene)(s->scene, c->object)) c->scene = s->scene;
                    if (c->scene != nullptr && Chance(70)) API(SetActiveSceneCamera)(c->scene, c->object);
                }
            } else {
                Note("SetActiveSceneCamera");
                API(SetActiveSceneCamera)(c->scene, c->object);
            }
            break;
        case 1:
            Note("SetCameraFov");
            API(SetCameraFov)(c->object, Real(-10, 200));
            break;
        case 2: {
            Note("SetCameraPosition");
            const Vector3 p = {Coordinate(600) - 300, Coordinate(600) - 300, Coordinate(600) - 300};
            API(SetCameraPosition)(c->object, &p, Int(0, 1));
            break;
        }
        default:
            Note("SetCameraNear");
            API(SetCameraNear)(c->object, Real(0, 500));
            API(SetCameraFar)(c->object, Chance(50) ? 1e8f : Real(0, 3000));
            break;
        }
    }

    void NewLight() {
        if (lights_.size() >= 6) return;
        const Vector3 p = {Real(-300, 300), Real(-300, 300), Real(-300, 300)};
        const Vector3 t = {0, 0, 0};
        const float color[4] = {Real(0, 1), Real(0, 1), Real(0, 1), 1};
        Light *light = Chance(50) ? API(CreateOmniLight)(&p, color, Real(0, 2), Real(0, 100), Real(100, 900), 0)
                                  : API(CreateDirectLight)(&p, &t, color, Real(0, 2), 0);
        Note("CreateLight");
        if (light != nullptr) lights_.push_back({light});
    }

    void LightUse() {
        MemberRec<Light> *l = Pick(lights_);
        if (l == nullptr) return;
        switch (Int(0, 2)) {
        case 0:
            if (l->scene == nullptr) {
                if (SceneRec *s = Pick(scenes_)) {
                    Note("AssignLightToScene");
                    if (API(AssignLightToScene)(s->scene, l->object, 0)) l->scene = s->scene;
                }
            }
            break;
        case 1:
            if (MeshRec *m = Pick(meshes_)) {
                Note("AssignLightToMesh");
                Chance(70) ? API(AssignLightToMesh)(l->object, m->mesh) : API(RemoveLightFromMesh)(l->object, m->mesh);
            }
            break;
        default:
            Note("SetLightStatus");
            API(SetLightStatus)(l->object, Int(0, 1), Int(0, 1), Int(0, 1), Int(0, 1));
            break;
        }
    }

    void NewSkeleton() {
        if (skeletons_.size() >= 3) return;
        Note("CreateSkeleton");
        Skeleton *skeleton = API(CreateSkeleton)();
        if (skeleton == nullptr) return;
        skeletons_.push_back({skeleton});
        const int bones = Int(1, 6);
        for (int i = 0; i < bones; ++i) {
            Bone *bone = API(CreateBone)();
            if (bone == nullptr) continue;
            const Vector3 p = {Real(-20, 20), Real(-20, 20), Real(-20, 20)};
            API(SetBonePosition)(bone, &p, 1);
            const std::string name = "b" + std::to_string(i);
            const std::string parent = i == 0 ? std::string() : "b" + std::to_string(Int(0, i - 1));
            Note("AttachBoneToSkeleton");
            if (i == 0) API(SetBoneRoot)(bone);
            // A refused bone stays the client's.
            if (!API(AttachBoneToSkeleton)(skeleton, i == 0 ? nullptr : parent.c_str(), bone, name.c_str())) {
                API(DeleteBVSphere)(bone->sphere);
                API(FreeMemory)(bone);
            }
        }
    }

    void SkeletonUse() {
        MemberRec<Skeleton> *s = Pick(skeletons_);
        if (s == nullptr) return;
        if (Chance(40) && s->scene == nullptr) {
            if (SceneRec *scene = Pick(scenes_)) {
                Note("AssignSkeletonToScene");
                if (API(AssignSkeletonToScene)(scene->scene, s->object)) s->scene = scene->scene;
            }
            return;
        }
        if (MeshRec *m = Pick(meshes_)) {
            if (m->skeleton == nullptr) {
                Note("AssignSkeletonToMesh");
                if (API(AssignSkeletonToMesh)(m->mesh, s->object)) m->skeleton = s->object;
            } else {
                Note("RemoveSkeletonFromMesh");
                API(RemoveSkeletonFromMesh)(m->mesh);
                m->skeleton = nullptr;
            }
        }
        Note("SetSkeletonXFormState");
        API(SetSkeletonXFormState)(s->object, Int(0, 1));
    }

    void NewViewport() {
        if (viewports_.size() >= 4) return;
        const int w = Chance(20) ? Int(1, 3) : Int(1, 70), h = Chance(20) ? Int(1, 3) : Int(1, 50);
        ViewportRec rec;
        if (Chance(30)) {
            // A window of a larger image: the image's pitch, the pixels at the window's first one; now
            // and then at the image's bottom-right corner, where the image's storage ends.
            const bool corner = Chance(40);
            const GuardedTarget::Sides sides = {Int(0, 2 * h), corner ? 0 : Int(1, 2 * h), Int(0, 2 * w),
                                                corner ? 0 : Int(1, 2 * w)};
            rec.target = std::make_unique<GuardedTarget>(w, h, sides, 0x123456);
        } else {
            rec.target = std::make_unique<GuardedTarget>(w, h, 3, Int(0, 3), 0x123456);  // padded or packed rows
        }
        if (Chance(30)) {  // a target that states only its pixels and pitch
            rec.target->texture.width = 0;
            rec.target->texture.height = 0;
        }
        Note("CreateViewport");
        rec.viewport = API(CreateViewport)(&rec.target->texture, w, h, Int(0, 1), Int(0, 2));
        if (rec.viewport == nullptr) return;
        rec.viewport->flags |= VIEWPORT_DRAWABLE;
        viewports_.push_back(std::move(rec));
    }

    void ViewportUse() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        Viewport *vp = v->viewport;
        const float w = static_cast<float>(v->target->width), h = static_cast<float>(v->target->height);
        switch (Int(0, 6)) {
        case 0:
        case 1: {
            Note("SetViewportScissor");
            auto side = [&](float size) { return Chance(30) ? std::floor(Real(-2, size + 1)) : Real(-2, size + 1); };
            API(SetViewportScissor)(vp, side(w), side(w), side(h), side(h));
            break;
        }
        case 2:
            Note("SetViewportSuperSampleState");
            API(SetViewportSuperSampleState)(vp, Int(0, 3));
            break;
        case 3:
            Note("ClearViewportDepthBuffer");
            if (vp->depthBuffer) API(ClearViewportDepthBuffer)(vp, static_cast<uint32_t>(Int(0, 1000)));
            break;
        case 4:
            Note("ClearViewportAABuffer");
            API(ClearViewportAABuffer)(vp);
            break;
        case 5:
            Note("DownSampleAAViewport");
            if (vp->flags & VIEWPORT_SUPERSAMPLED) API(DownSampleAAViewport)(vp);
            break;
        default:
            Note("SetViewportDepthState");
            API(SetViewportDepthState)(vp, Int(0, 1));
            break;
        }
    }

    void SceneViewport() {
        SceneRec *s = Pick(scenes_);
        ViewportRec *v = Pick(viewports_);
        if (s == nullptr) return;
        Note("SetSceneViewport");
        API(SetSceneViewport)(s->scene, v != nullptr && Chance(85) ? v->viewport : nullptr);
    }

    void Draw() {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        if (Camera *camera = API(GetActiveSceneCamera)(s->scene);
            camera != nullptr && API(GetSceneViewport)(s->scene) != nullptr) {
            Note("AdjustCameraFocale");
            API(AdjustCameraFocale)(API(GetSceneViewport)(s->scene), camera);
        }
        GuardedTarget *target = nullptr;
        for (ViewportRec &v : viewports_) {
            if (v.viewport == API(GetSceneViewport)(s->scene)) target = v.target.get();
        }
        const std::vector<uint32_t> before = target != nullptr ? target->Picture() : std::vector<uint32_t>();
        // Whether the frame is drawn (the scene's own numbers say): the queue routines favour its scene.
        Scene *scene = s->scene;
        Viewport *viewport = scene->viewport;
        const bool drawn = (scene->flags & SceneFlagReady) != 0 && scene->meshes.count != 0 &&
                           scene->cameras.count != 0 && viewport != nullptr &&
                           API(GetActiveSceneCamera)(scene) != nullptr && (viewport->flags & VIEWPORT_DRAWABLE) != 0;
        Note("DrawScene");
        API(DrawScene)(scene);
        if (drawn) lastFrame_.scene = scene;
        if (target != nullptr && (target->Picture() != before || API(GetSceneNumberOfVisibleMeshes)(s->scene) > 0))
            ++drawnFrames_;
        if (target != nullptr) {
            const std::vector<uint32_t> picture = target->Picture();
            frameHash_ = ContinueFrameHash(frameHash_, picture.data(), target->width, target->height, target->width);
        }
    }

    void Picking() {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Viewport *vp = API(GetSceneViewport)(s->scene);
        Camera *camera = API(GetActiveSceneCamera)(s->scene);
        if (vp == nullptr || camera == nullptr) return;
        const float screen[2] = {Real(-10, vp->width + 10), Real(-10, vp->height + 10)};
        Rayon ray;
        Note("CreateRayonFromMouse");
        API(CreateRayonFromMouse)(&ray, screen, vp, camera);
        switch (Int(0, 2)) {
        case 0:
            Note("PickSceneMesh");
            API(PickSceneMesh)(s->scene, &ray);
            break;
        case 1:
            Note("PickSceneMeshPolygon");
            API(PickSceneMeshPolygon)(s->scene, &ray);
            break;
        default:
            if (MeshRec *m = Pick(meshes_)) {
                Note("PickMeshPolygon");
                API(PickMeshPolygon)(s->scene, m->mesh, &ray);
            }
            break;
        }
    }

    void Lines() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        const float w = v->viewport->width, h = v->viewport->height;
        const Vector3 a = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
        const Vector3 b = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
        MaterialRec *m = Pick(materials_);
        Note("DrawLine2D");
        API(DrawLine2D)
        (&a, &b, static_cast<uint32_t>(Int(0, 0xFFFFFF)), v->viewport, Chance(70) ? 1 : Int(0, 6),
         m != nullptr && Chance(50) ? m->material : nullptr, Int(0, 8));
    }

    void Triangles2D() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        const Viewport &vp = *v->viewport;
        MeshVertex vertices[3] = {};
        MeshPolygon polygon{};
        for (int k = 0; k < 3; ++k) {
            MeshVertex &vertex = vertices[k];
            vertex.screenX = Coordinate(vp.width);
            vertex.screenY = Coordinate(vp.height);
            vertex.inverseZ = Real(0.01f, 2);
            // The outcodes a caller supplies, against the scissor.
            if (vertex.screenX < vp.scissorX0) vertex.word |= ClipOutcodeLeft;
            if (vertex.screenX > vp.scissorX1) vertex.word |= ClipOutcodeRight;
            if (vertex.screenY < vp.scissorY0) vertex.word |= ClipOutcodeAbove;
            if (vertex.screenY > vp.scissorY1) vertex.word |= ClipOutcodeBelow;
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
            polygon.corners[k] = {Real(-1, 2), Real(-1, 2), 0, 0};
        }
        MaterialRec *m = Pick(materials_);
        polygon.flags =
            MeshRenderSolid | MeshShadeUnlit | (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
        polygon.frontMaterial = polygon.backMaterial = m != nullptr ? m->material : nullptr;
        polygon.colors[0] = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        if (m != nullptr && Chance(50)) {
            Note("DrawTexturedTriangle2D" + Describe(vp, vertices));
            API(DrawTexturedTriangle2D)(&polygon, vertices, v->viewport);
        } else {
            Note("DrawTriangle2D" + Describe(vp, vertices));
            if (polygon.frontMaterial != nullptr) API(DrawTriangle2D)(&polygon, vertices, v->viewport);
        }
    }

    // Wire triangles draw into the current viewport. A client mostly makes one current first; else the
    // state is what the last call left, which may name a viewport or camera deleted since (the state
    // then names none) or a clip rectangle of another viewport.
    void Wires() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        if (Chance(70)) {
            Note("SetRenderInfos");
            API(SetRenderInfos)(v->viewport, nullptr);
        }
        WireTriangle(v->viewport->width, v->viewport->height);
    }
    // A wire triangle of one of the client's materials, its corners about a picture of that size.
    void WireTriangle(float width, float height) {
        MeshVertex vertices[3] = {};
        MeshPolygon polygon{};
        for (int k = 0; k < 3; ++k) {
            vertices[k].screenX = Coordinate(width);
            vertices[k].screenY = Coordinate(height);
            vertices[k].inverseZ = Real(0.01f, 2);
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
            polygon.colors[k] = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        }
        MaterialRec *m = Pick(materials_);
        if (m == nullptr) return;
        polygon.flags = MeshRenderWire | 0xE00u | (Chance(30) ? 0x40u : 0u) |
                        (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
        polygon.frontMaterial = polygon.backMaterial = m->material;
        if (Chance(50)) {
            Note("FlatWireTriangle");
            API(FlatWireTriangle)(&polygon, vertices);
        } else {
            Note("GouraudWireTriangle");
            API(GouraudWireTriangle)(&polygon, vertices);
        }
    }

    // What every viewport's frame buffer holds, row after row over its width.
    std::vector<uint32_t> FrameBuffers() const {
        std::vector<uint32_t> out;
        for (const ViewportRec &v : viewports_) {
            const Viewport &vp = *v.viewport;
            if (vp.frameBuffer == nullptr) continue;
            const auto w = static_cast<size_t>(vp.width), h = static_cast<size_t>(vp.height);
            for (size_t y = 0; y < h; ++y) {
                const TrueColorPixel *row = vp.frameBuffer + y * vp.pitch;
                out.insert(out.end(), row, row + w);
            }
        }
        return out;
    }

    // The viewport or camera the render state names deleted: one the client made current, a frame's,
    // or the viewport a 2D call into another one kept current. The state then names none, and every
    // call that reads it (both queue routines on every scene, the wire triangles) draws nothing at all.
    // After them the 2D calls, lines and clears, on the viewports left.
    void StateDeletes() {
        // Seldom: every one takes a viewport or camera that the frames need away.
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr || !Chance(30)) return;
        Viewport *viewport = v->viewport;
        MemberRec<Camera> *c = Pick(cameras_);
        Camera *camera = c != nullptr && Chance(80) ? c->object : nullptr;
        SceneRec *s = Pick(scenes_);
        const int maker = Int(0, 2);
        if (maker == 1 && s != nullptr && API(GetSceneViewport)(s->scene) != nullptr &&
            API(GetActiveSceneCamera)(s->scene) != nullptr) {
            // A frame's state is its scene's viewport and camera, made current here too, so that the
            // state is known whether or not the frame is drawn.
            viewport = API(GetSceneViewport)(s->scene);
            camera = API(GetActiveSceneCamera)(s->scene);
        }
        Note("SetRenderInfos");
        API(SetRenderInfos)(viewport, camera);
        if (maker == 1 && s != nullptr && viewport == API(GetSceneViewport)(s->scene)) {
            Note("DrawScene");
            API(DrawScene)(s->scene);
        } else if (maker == 2) {
            // The 2D calls keep the viewport current before them, with no camera.
            Triangles2D();
            camera = nullptr;
        }
        const int deleted = camera != nullptr ? Int(0, 2) : 0;  // the viewport, the camera, or both
        const float width = viewport->width, height = viewport->height;
        if (deleted != 1) DropViewport(viewport);
        if (deleted != 0) DropCamera(camera);
        const std::vector<uint32_t> before = FrameBuffers();
        for (SceneRec &each : scenes_) {
            Note("RenderSceneDepthSorted");
            API(RenderSceneDepthSorted)(each.scene);
            Note("RenderSceneDepthBuffered");
            API(RenderSceneDepthBuffered)(each.scene, INT32_MAX, INT32_MAX);
        }
        if (deleted != 1) WireTriangle(width, height);
        if (FrameBuffers() != before) Fail("a call drew in a render state whose viewport or camera was deleted");
        float rect[4];
        API(GetClipperInfos)(&rect[0], &rect[1], &rect[2], &rect[3]);
        WireTriangle(width, height);  // with only the camera gone, into the viewport still current
        Lines();
        Triangles2D();
        if (ViewportRec *left = Pick(viewports_)) {
            Note("ClearViewportAABuffer");
            API(ClearViewportAABuffer)(left->viewport);
            Note("ClearViewportDepthBuffer");
            API(ClearViewportDepthBuffer)(left->viewport, static_cast<uint32_t>(Int(0, 0xFFFF)));
        }
        RenderMore();
    }

    void Layers() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        MaterialRec *m = Pick(materials_);
        Note("SetViewportMaterial");
        API(SetViewportMaterial)(v->viewport, m != nullptr && Chance(80) ? m->material : nullptr, Int(0, 1));
        if (Chance(50)) {
            Note("DrawViewportPreFX");
            API(DrawViewportPreFX)(v->viewport);
        } else {
            Note("DrawViewportPostFX");
            API(DrawViewportPostFX)(v->viewport);
        }
    }

    void NewSequence() {
        if (contexts_.size() < 6) contexts_.push_back(std::make_unique<Context>());
        Note("KfSequenceCreate");
        KfSequence *s = API(KfSequenceCreate)();
        if (s == nullptr) return;
        const int channels = Int(0, 3);
        for (int c = 0; c < channels; ++c) {
            Note("KfCreateKey");
            const int32_t k = API(KfCreateKey)(s, Int(2, 8), BindValues);
            if (k == 0) continue;
            API(KfSetInterpolationType)(s, k, static_cast<uint32_t>(Int(0, 3)));
            API(KfSetKeyExtrapolator)(s, k, static_cast<uint32_t>(Int(0, 3) | (Int(0, 3) << 16)));
            const int keys = Int(0, 5);
            for (int i = 0; i < keys; ++i) {
                const float values[4] = {Real(-100, 100), Real(-100, 100), Real(-100, 100), Real(-1, 1)};
                Note("KfAddKey");
                API(KfAddKey)(s, k, values, Real(-1, 5), Chance(20) ? 0x10000u : 0u);
            }
        }
        sequences_.push_back(s);
    }

    void SequenceUse() {
        KfSequence **pick = Pick(sequences_);
        if (pick == nullptr) return;
        KfSequence *s = *pick;
        switch (Int(0, 8)) {
        case 0: {
            Note("KfSequencePlay");
            // Values of the client's, or a client object, whose callbacks the sequence then runs.
            void *context =
                contexts_.empty() || Chance(15) ? static_cast<void *>(ClientObject()) : Pick(contexts_)->get();
            static const uint32_t flags[] = {0, 1, 2, 0x80, 0x82, 0x81};
            if (KfSequence *played = API(KfSequencePlay)(Chance(90) ? s : nullptr, context, flags[Int(0, 5)])) {
                sequences_.push_back(played);
            }
            break;
        }
        case 1:
            Note("KfSequenceSeek");
            API(KfSequenceSeek)(s, Real(-3, 8), Int(0, 2));
            break;
        case 2:
            Note("KfSequenceStop");
            Chance(50) ? API(KfSequenceStop)(s) : API(KfSequencePause)(s);
            break;
        case 3:
            Note("KfSequenceResume");
            API(KfSequenceResume)(s);
            break;
        case 4:
            Note("KfSequenceSetRange");
            API(KfSequenceSetRange)(s, Real(-2, 3), Real(-2, 6));
            API(KfSequenceSetLoop)(s, Int(0, 1));
            break;
        case 5:
            Note("KfSequenceDuplicate");
            if (KfSequence *copy = API(KfSequenceDuplicate)(s, static_cast<uint32_t>(Int(0, 1))))
                sequences_.push_back(copy);
            break;
        case 6:
            Note("KfSequenceMerge");
            API(KfSequenceMerge)(s, Chance(30) ? s : *Pick(sequences_));
            break;
        case 7:
            if (!contexts_.empty()) {
                Note("KfSequenceSetContext");
                API(KfSequenceSetContext)(s, Pick(contexts_)->get(), Chance(50) ? 0x82u : 0x2u);
            }
            break;
        default:
            Note("KfSequenceFree");
            API(KfSequenceFree)(s);
            break;
        }
        Prune();
    }

    void GroupUse() {
        if (groups_.size() < 3 && (groups_.empty() || Chance(20))) {
            Note("KfGroupCreate");
            if (KfGroup *g = API(KfGroupCreate)()) groups_.push_back(g);
            return;
        }
        KfGroup **pick = Pick(groups_);
        if (pick == nullptr) return;
        KfGroup *g = *pick;
        switch (Int(0, 7)) {
        case 0:
            if (KfSequence **s = Pick(sequences_)) {
                Note("KfGroupAssignSequence");
                if (KfSequence *member = API(KfGroupAssignSequence)(g, *s, static_cast<uint32_t>(Int(0, 1)))) {
                    sequences_.push_back(member);
                }
            }
            break;
        case 1:
            Note("KfGroupPlay");
            API(KfGroupPlay)(g);
            break;
        case 2:
            Note("KfGroupSeek");
            API(KfGroupSeek)(g, Real(-2, 8), Int(0, 2));
            break;
        case 3:
            Note("KfGroupStop");
            Chance(50) ? API(KfGroupStop)(g) : API(KfGroupPause)(g);
            break;
        case 4:
            Note("KfGroupSetRange");
            API(KfGroupSetRange)(g, Real(-1, 2), Real(-1, 6));
            API(KfGroupSetLoop)(g, Int(0, 1));
            break;
        case 5: {
            Note("KfGroupAddChapter");
            KfChapter chapter{};
            chapter.time = Real(-1, 6);
            std::snprintf(chapter.name, sizeof chapter.name, "chapter %d", Int(0, 5));
            API(KfGroupAddChapter)(g, &chapter);
            API(KfGroupSetCurrentChapter)(g, Int(-1, 4));
            break;
        }
        case 6:
            if (KfGroup **child = Pick(groups_); child != nullptr && *child != g) {
                Note("KfGroupAssignGroup");
                Chance(70) ? API(KfGroupAssignGroup)(g, *child) : API(KfGroupReleaseGroup)(g, *child);
            }
            break;
        default:
            Note("KfGroupFree");
            API(KfGroupFree)(g);
            break;
        }
        Prune();
    }

    void Tick() {
        clock_ += Chance(10) ? Real(0, 20) : Real(0, 0.1f);
        Note("KfFlush");
        API(KfFlush)(2);
        Prune();
    }

    // ---- handing objects back, with the clean-up a careful client does first ----
    void DeleteSomething() {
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
    static bool Among(const std::vector<Mesh *> &meshes, const Mesh *mesh) {
        return std::find(meshes.begin(), meshes.end(), mesh) != meshes.end();
    }
    void ForgetMaterial(Material *material, const std::vector<Mesh *> &dying) {
        for (MeshRec &m : meshes_) {
            if (!Among(dying, m.mesh)) API(RemoveMaterialFromMesh)(material, m.mesh);
        }
        for (ViewportRec &v : viewports_) {
            if (API(GetViewportMaterial)(v.viewport, 0) == material) API(SetViewportMaterial)(v.viewport, nullptr, 0);
            if (API(GetViewportMaterial)(v.viewport, 1) == material) API(SetViewportMaterial)(v.viewport, nullptr, 1);
        }
    }
    void ForgetSkeleton(Skeleton *skeleton, const std::vector<Mesh *> &dying) {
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
    static std::vector<T *> Listed(const List &list, bool whole) {
        std::vector<T *> out;
        for (int32_t i = 0; i < list.count; ++i) {
            T *member = static_cast<T *>(list.items[i]);
            if (whole || member->userObject == nullptr) out.push_back(member);
        }
        return out;
    }
    void DropScene(Scene *scene, bool whole) {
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
    void DropMesh(Mesh *mesh) {
        std::vector<Mesh *> dying = {mesh};
        CollectMeshes(&mesh->node, dying);  // the meshes below it go with it
        Note("DeleteMesh");
        API(DeleteMesh)(mesh);
        for (Mesh *each : dying) Drop(meshes_, each);
    }
    void DropMaterial(Material *material) {
        ForgetMaterial(material, {});
        for (MaterialRec &m : materials_) {
            if (m.material == material && m.scene != nullptr) API(RemoveMaterialFromScene)(m.scene, material);
        }
        Note("DeleteMaterial");
        API(DeleteMaterial)(material);
        Drop(materials_, material);
    }
    void DropTexture(Texture *texture) {
        Note("RemoveTextureFromMaterial");
        UnbindTexture(texture);
        Drop(textures_, texture);
    }
    void DropCamera(Camera *camera) {
        ForgetCamera(camera);
        Note("DeleteCamera");
        API(DeleteCamera)(camera);
        Drop(cameras_, camera);
    }
    void DropLight(Light *light) {
        Note("DeleteLight");
        API(DeleteLight)(light);
        Drop(lights_, light);
    }
    void DropSkeleton(Skeleton *skeleton) {
        ForgetSkeleton(skeleton, {});
        Note("DeleteSkeleton");
        API(DeleteSkeleton)(skeleton);
        Drop(skeletons_, skeleton);
    }
    void DropViewport(Viewport *viewport) {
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
    void TearDown() {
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

    int spoiltBefore_ = 0;
    int drawnFrames_ = 0;
    uint64_t frameHash_ = kFrameHashStart;
};

}  // namespace

ApiSequenceResult RunApiSequence(uint32_t seed, int steps) { return Client(seed).Run(steps); }
