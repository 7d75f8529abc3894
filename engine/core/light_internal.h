// Light-table maintenance shared with the scene functions (not exported).
#pragma once

#include "kiro/light.h"
#include "kiro/mesh.h"

// Puts the light into the table of every mesh at or below node (cameras and lights pass it on).
void AssignLightToNode(Light *light, NodeHeader *node);

// Takes the light out of the table of every mesh at or below node.
void RemoveLightFromNode(Light *light, NodeHeader *node);

// Index of the light in the mesh's table, -1 when absent or when the mesh has no table.
int32_t FindMeshLight(const Mesh *mesh, const Light *light);
