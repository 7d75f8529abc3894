// The random client's members that scenes of their own list, made and deleted many at a time: a cube,
// camera, light, material or skeleton per scene, now and then one more that every scene lists. Each
// delete takes the member out of its own scenes alone: after each, every scene still lists what it
// listed but the deleted members, and the scenes are deleted empty.
#include <algorithm>
#include <vector>

#include "stress/api_client.h"

namespace {

enum class ScaleKind { Cube, Camera, Light, Material, Skeleton };

// What a scene lists of a kind.
int32_t ScaleListed(Scene *scene, ScaleKind kind) {
    switch (kind) {
    case ScaleKind::Cube: return API(GetSceneNumberOfMeshes)(scene);
    case ScaleKind::Camera: return API(GetSceneNumberOfCameras)(scene);
    case ScaleKind::Light: return API(GetSceneNumberOfLights)(scene);
    case ScaleKind::Material: return API(GetSceneNumberOfMaterials)(scene);
    default: return scene->skeletons.count;
    }
}

}  // namespace

void ApiClient::OwnMembersAtScale() {
    const auto kind = static_cast<ScaleKind>(Int(0, 4));
    const int n = Chance(10) ? Int(100, 300) : Int(2, 40);
    const Vector3 eye = {0.0f, 0.0f, -100.0f}, origin = {0.0f, 0.0f, 0.0f};
    const float color[4] = {200.0f, 200.0f, 200.0f, 0.0f};
    auto make = [&]() -> void * {
        switch (kind) {
        case ScaleKind::Cube: {
            Mesh *cube = API(CubeCreate)(10.0f, nullptr, 0x808080u);
            if (cube != nullptr) API(ActivateMesh)(cube);
            return cube;
        }
        case ScaleKind::Camera: return API(CreateCamera)(&eye, &origin, 0.0f, 60.0f, 10.0f);
        case ScaleKind::Light: return API(CreateOmniLight)(&origin, color, 1.0f, 10.0f, 500.0f, 0);
        case ScaleKind::Material: return API(CreateMaterial)(nullptr);
        default: return API(CreateSkeleton)();
        }
    };
    auto assign = [&](Scene *scene, void *member) {
        switch (kind) {
        case ScaleKind::Cube: return API(AssignMeshToScene)(scene, static_cast<Mesh *>(member), 0) != nullptr;
        case ScaleKind::Camera: {
            const bool assigned = API(AssignCameraToScene)(scene, static_cast<Camera *>(member)) != 0;
            if (assigned) API(SetActiveSceneCamera)(scene, static_cast<Camera *>(member));
            return assigned;
        }
        case ScaleKind::Light: return API(AssignLightToScene)(scene, static_cast<Light *>(member), 0) != 0;
        case ScaleKind::Material: return API(AssignMaterialToScene)(scene, static_cast<Material *>(member)) != 0;
        default: return API(AssignSkeletonToScene)(scene, static_cast<Skeleton *>(member)) != 0;
        }
    };
    auto destroy = [&](void *member) {
        switch (kind) {
        case ScaleKind::Cube: API(DeleteMesh)(static_cast<Mesh *>(member)); break;
        case ScaleKind::Camera: API(DeleteCamera)(static_cast<Camera *>(member)); break;
        case ScaleKind::Light: API(DeleteLight)(static_cast<Light *>(member)); break;
        case ScaleKind::Material: API(DeleteMaterial)(static_cast<Material *>(member)); break;
        default: API(DeleteSkeleton)(static_cast<Skeleton *>(member)); break;
        }
    };

    // Scene i lists member i (when the engine took it: memory may run out), and now and then all of
    // them one member more.
    Note("OwnMembersAtScale " + std::to_string(n));
    std::vector<Scene *> scenes;
    std::vector<void *> members;
    std::vector<char> own, sharedIn;
    for (int i = 0; i < n; ++i) {
        Scene *scene = API(CreateScene)();
        if (scene == nullptr) break;
        void *member = make();
        scenes.push_back(scene);
        members.push_back(member);
        own.push_back(member != nullptr && assign(scene, member) ? 1 : 0);
    }
    void *shared = Chance(30) ? make() : nullptr;
    sharedIn.assign(scenes.size(), 0);
    if (shared != nullptr) {
        for (size_t i = 0; i < scenes.size(); ++i) sharedIn[i] = assign(scenes[i], shared) ? 1 : 0;
    }
    auto expected = [&](size_t i) {
        return (members[i] != nullptr && own[i] ? 1 : 0) + (shared != nullptr && sharedIn[i] ? 1 : 0);
    };
    auto check = [&](size_t j) {
        if (failure_.empty() && ScaleListed(scenes[j], kind) != expected(j)) {
            Fail("a scene lists other members than it did, less the ones deleted");
        }
    };

    // The members deleted in a random order, the shared one first or last; a few scenes checked after
    // every delete (the one that lost its member always), all of them now and then.
    std::vector<size_t> order(scenes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    SeededShuffle(order, rng_);
    const bool sharedFirst = Chance(50);
    auto dropShared = [&] {
        if (shared == nullptr) return;
        Note("delete the member every scene lists");
        destroy(shared);
        shared = nullptr;
        for (size_t j = 0; j < scenes.size(); ++j) check(j);
    };
    if (sharedFirst) dropShared();
    for (size_t k = 0; k < order.size() && failure_.empty(); ++k) {
        const size_t i = order[k];
        if (members[i] == nullptr) continue;
        Note("delete a member its own scene lists");
        destroy(members[i]);
        members[i] = nullptr;
        const bool all = Chance(10);
        for (size_t j = 0; j < scenes.size(); ++j) {
            if (all || j == i || Int(0, 9) == 0) check(j);
        }
    }
    if (!sharedFirst) dropShared();
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (failure_.empty() && members[i] == nullptr && ScaleListed(scenes[i], kind) != 0) {
            Fail("a scene still lists a deleted member");
        }
        if (members[i] != nullptr) destroy(members[i]);
        API(DeleteScene)(scenes[i]);
    }
}
