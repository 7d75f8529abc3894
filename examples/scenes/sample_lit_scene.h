// A lit scene built only through the engine's C interface: a shiny Gouraud sphere and a flat-shaded
// cube, lit by a warm omni light with smooth attenuation and a cool directional light from above.
// Shared by the scene_sample program and the render tests' lit golden images.
#pragma once

#include "kiro/engine.h"

// The camera first (SampleCamera), then this; 1 when the scene is complete.
inline int SampleLitScene(Scene *scene, float spread) {
    Mesh *sphere = SphereCreate(40.0f, nullptr, 16, 24, 0x3070D0);
    Mesh *cube = CubeCreate(50.0f, nullptr, 0xC08030);
    if (sphere == nullptr || cube == nullptr) return 0;
    SetMeshShadeMode(sphere, MeshShadeGouraud);
    SetMeshShadeMode(cube, MeshShadeFlat);
    SetMeshModelPosition(sphere, -spread, 0.0f, 0.0f);
    SetMeshModelPosition(cube, spread, 0.0f, 0.0f);
    SetMeshModelAngles(cube, 25.0f, 40.0f, 0.0f);
    Material *shiny = GetMaterial(sphere, 0);
    if (shiny == nullptr) return 0;
    SetMaterialShininess(shiny, 30.0f);
    SetMaterialSpecularLevel(shiny, 1.0f);
    SetMaterialColor(shiny, MaterialColorSpecular, 255.0f, 255.0f, 255.0f);
    SetMaterialColor(shiny, MaterialColorAmbient, 10.0f, 10.0f, 16.0f);
    ActivateMesh(sphere);
    ActivateMesh(cube);
    AssignMeshToScene(scene, sphere, 0);
    AssignMeshToScene(scene, cube, 0);

    const float warm[4] = {1.0f, 0.85f, 0.6f, 0.0f};
    const float cool[4] = {0.6f, 0.7f, 1.0f, 0.0f};
    const Vector3 omniAt = {-spread * 0.5f, 60.0f, -120.0f};
    const Vector3 sunAt = {100.0f, 200.0f, -50.0f};
    const Vector3 sunTarget = {0.0f, 0.0f, 0.0f};
    Light *omni = CreateOmniLight(&omniAt, warm, 1.0f, 100.0f, 400.0f, 0);
    Light *sun = CreateDirectLight(&sunAt, &sunTarget, cool, 0.9f, 0);
    if (omni == nullptr || sun == nullptr) return 0;
    SetLightStatus(omni, 1, 1, 1, 1);
    SetLightStatus(sun, 1, 0, 1, 1);
    AssignLightToScene(scene, omni, 0);
    AssignLightToScene(scene, sun, 0);
    AssignLightToMesh(omni, sphere);
    AssignLightToMesh(sun, sphere);
    AssignLightToMesh(omni, cube);
    AssignLightToMesh(sun, cube);
    return 1;
}
