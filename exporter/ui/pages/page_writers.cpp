// The writers behind the pages' save commands. The single-object files are not part of this build yet: until
// they are, the commands reach writers that write nothing and report a cancelled save.
#include "ui/pages/page_state.h"

namespace {

int32_t NoMeshFile(NodeRecord *, const char *) { return 0; }
int32_t NoBoneMotionFile() { return 0; }

}  // namespace

PageFileWriters DefaultPageFileWriters() { return {NoMeshFile, NoMeshFile, NoBoneMotionFile}; }

PageFileWriters thePageFileWriters = DefaultPageFileWriters();
