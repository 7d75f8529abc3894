// The single-object files: one mesh (.msh), one skinned mesh with its skeleton's bones (.skn), and the
// motion of every bone (.act). Each is written under a staged name and renamed into place once whole.
#pragma once

#include <cstdint>

struct NodeRecord;

// Results of the writers besides 1 (written, or nothing to write for an unticked record).
constexpr int32_t SAVE_CANCELLED = 0;  // the user cancelled the save dialog; nothing written
constexpr int32_t SAVE_FAILED = -1;    // the file could not be written whole; the user was told and an
                                       // earlier file of that name is left as it was

// Writes the mesh node as a .msh file at path and then offers the publish wizard. 1 when written or when
// the record is not ticked for export; SAVE_FAILED (no wizard offered) when the file could not be
// created or written, or the node gave no mesh (each told in its own box).
int32_t SaveMesh(NodeRecord *record, const char *path);

// Writes the skinned mesh with the bones of its skeleton as a .skn file at path. 1 when written or when
// the record is not ticked; 0 after the box "No Skeleton attached to this mesh ..." when no skeleton
// skins it (nothing created); SAVE_FAILED when the file could not be written, or the mesh could not be
// skinned (no rigid mesh is left looking like a skinned one; the box says the mesh has no usable skin).
int32_t SaveSkinnedMesh(NodeRecord *record, const char *path);

// Asks for a .act path and writes every ticked bone with its keys. 1 when written, SAVE_CANCELLED,
// or SAVE_FAILED.
int32_t SaveBoneMotion();
