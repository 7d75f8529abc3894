// Every mesh that has a light table, so a light being deleted can leave all of them, including meshes
// that are in no scene and outside the light's own hierarchy.
#pragma once

#include "kiro/mesh.h"

bool RegisterLitMesh(Mesh *mesh);    // a mesh with a light table was created; false without memory
void UnregisterLitMesh(Mesh *mesh);  // it is about to be freed
// The registry's slots, to walk every registered mesh: a slot holds a mesh or null.
int32_t GetLitMeshSlotCount();
Mesh *GetLitMeshSlot(int32_t index);
