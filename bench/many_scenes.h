// Many small scenes for the benchmarks that time calls against the number of scenes: each scene lists
// a camera of its own, active, and a one-triangle mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "kiro/engine.h"

struct ManyScenes {
    std::vector<Scene *> scenes;
    std::vector<Camera *> cameras;
};

inline ManyScenes MakeScenes(int32_t count) {
    ManyScenes out;
    const Vector3 eye = {0.0f, 0.0f, -100.0f}, origin = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        Scene *scene = CreateScene();
        Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
        Mesh *mesh = CreateMesh(3, 1, 0x808080);
        SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
        ActivateMesh(mesh);
        AssignMeshToScene(scene, mesh, 0);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);
        out.scenes.push_back(scene);
        out.cameras.push_back(camera);
    }
    return out;
}
