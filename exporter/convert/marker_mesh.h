// The preview's marker meshes (the camera's and the light's wireframes) and the engine mesh flags the
// converters set on the meshes they make for the preview.
#pragma once

#include <cstdint>

#include "engine_access.h"

// Engine mesh flags the converters set.
constexpr uint32_t MESH_FLAG_NOT_DRAWN = 0x2000;  // processed for its children, never queued or drawn
constexpr uint32_t MESH_FLAG_LOCKED = 0x10000;    // mode, show and hide setters leave it alone

// Finishes a marker mesh made with CreateMesh: validates it, makes it an unlit wireframe (cullMode
// applied when not 0), locks it, assigns it to the main scene and names it. Null when the mesh could
// not be validated or no scene is open; the record then has no marker.
EngineMesh *FinishMarkerMesh(EngineMesh *mesh, uint32_t cullMode, const char *name);
