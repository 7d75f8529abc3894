// Host SDK stand-in: the count of the edits that can change a node's transform (tree links, fixed
// transforms, controllers and their keys), so that a node may keep the world transform it last gave for
// as long as nothing was edited.
#pragma once

#include <cstdint>

namespace host_sdk {

// The edits so far; a value read before an edit never equals one read after it.
uint64_t SceneEditCount();
// Counts one edit.
void NoteSceneEdit();

}  // namespace host_sdk
