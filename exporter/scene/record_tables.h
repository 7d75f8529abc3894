// Operations on the three record tables; a record's key is its host node, material or map.
//
// Lookups outside a table give null, 0 or -1. In the host builds that assert (host_variant.h), an index
// outside the table is also reported to the host's assertion routine.
#pragma once

#include <cstdint>

#include "scene/records.h"

// The index of the first record of the key; -1 when none. The look-ups remember what they read of a
// table, so that a table built by appending costs constant time per look-up, not a walk of the table.
int FindRecordIndex(const Tab<NodeRecord *> &table, const INode *node);
int FindRecordIndex(const Tab<MaterialRecord *> &table, const Mtl *material);
int FindRecordIndex(const Tab<TextureRecord *> &table, const Texmap *map);

NodeRecord *GetTableRecord(Tab<NodeRecord *> &table, int index);
MaterialRecord *GetTableRecord(Tab<MaterialRecord *> &table, int index);
TextureRecord *GetTableRecord(Tab<TextureRecord *> &table, int index);

uint32_t GetRecordFlags(Tab<MaterialRecord *> &table, int index);
uint32_t GetRecordFlags(Tab<TextureRecord *> &table, int index);

void MarkMaterialRecord(Tab<MaterialRecord *> &table, const Mtl *material, uint32_t bits);
int32_t GetMaterialFileIndex(Tab<MaterialRecord *> &table, int index);
void SetMaterialFileIndex(Tab<MaterialRecord *> &table, int index, int32_t value);
void SaveMaterialFileIndices(Tab<MaterialRecord *> &table);
void RestoreMaterialFileIndices(Tab<MaterialRecord *> &table);

// A bitmap's key: the file name of its path without the folder, sanitised and cut to RECORD_NAME_LENGTH
// characters (the folder goes first, so a long folder cannot cut two names to one key). A shared buffer.
const char *TextureFileKey(const char *mapPath);
// The record of the same map, or of the same image file (its whole path, letter case ignored, as the
// platform compares names) and map kind; -1 when none. Files of one name in different folders are
// different images, so they have different records.
int FindTextureIndex(const Tab<TextureRecord *> &table, const Texmap *map, uint32_t mapKind);
// Whether the texture at index shares its key (letter case ignored) with a record of another image file
// whose flags hold every bit of flags: written by name, the two would be one file where they are published.
bool TextureNameTaken(const Tab<TextureRecord *> &table, int index, uint32_t flags);
// The node index of the first record named like text (letter case ignored); -1 when none. Remembered
// as the look-ups by key are.
int FindNodeIndexByName(const Tab<NodeRecord *> &table, const char *name);
NodeRecord *GetNodeRecord(Tab<NodeRecord *> &table, int index);
uint32_t GetRecordKindFlags(Tab<NodeRecord *> &table, int index);
// The record of a node that others can hang under in the files and the preview: a ticked mesh or dummy.
// Null for any other node (a light, a camera, a bone, an unticked node, a skinned mesh, none): a link to it
// is cut.
const NodeRecord *FindLinkCarrier(Tab<NodeRecord *> &table, const INode *node);

// Free every record (with its log entries, or a texture's images and pixels) and empty the table.
void FreeNodeRecords(Tab<NodeRecord *> &table);
void FreeMaterialRecords(Tab<MaterialRecord *> &table);
void FreeTextureRecords(Tab<TextureRecord *> &table);
