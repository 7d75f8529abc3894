// Host SDK stand-in: the process's one count of scene edits.
#include "scene_edits.h"

namespace host_sdk {
namespace {

uint64_t editCount = 0;

}  // namespace

uint64_t SceneEditCount() { return editCount; }
void NoteSceneEdit() { ++editCount; }

}  // namespace host_sdk
