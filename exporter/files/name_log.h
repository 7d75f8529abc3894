// The name log (.Log) written beside a scene file: the names of its meshes, materials, lights and
// cameras, numbered in the order of their chunks.
#pragma once

#include <cstdint>

#include "engine_access.h"
#include "format/output_file.h"

// The records of the chunks written, per kind, in file order.
struct NameLogLists {
    List meshes;                 // NodeRecord*
    List materials;              // MaterialRecord*
    List lights;                 // NodeRecord*
    List cameras;                // NodeRecord*
    List textureNameCollisions;  // TextureRecord*: textures written by name whose name another image has
};

// Writes the sections that have at least one line (meshes, materials, lights, cameras) into the open
// file: a heading, then "Index : n\tName : name\n" per record; last, when textures written by name share
// a name, the section of those textures with the file each stands for. Nothing at all when every list is
// empty.
void WriteNameLog(OutputFile &file, const NameLogLists &lists);

// Frees the lists' storage (not the records).
void FreeNameLogLists(NameLogLists &lists);
