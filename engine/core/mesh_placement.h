// Where meshes stand: the hierarchy evaluation and the generators' initial pivot (not exported).
#pragma once

#include "kiro/mesh.h"

// Computes the world matrices of node and of every mesh below it, top down. A node that is not a
// mesh (a camera, light or target) ends the walk there: its record has no mesh fields to write,
// and the scene pass places such nodes and what hangs below them itself.
void EvaluateMeshHierarchy(NodeHeader *node);

// The offset that the cube and billboard generators add to every vertex they create; (0, 0, 0)
// until SetMeshInitialPivot changes it.
Vector3 GetMeshInitialPivot();
