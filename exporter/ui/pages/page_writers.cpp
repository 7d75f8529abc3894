// The writers behind the pages' save commands: the single-object files.
#include "files/single_object_files.h"
#include "ui/pages/page_state.h"

PageFileWriters DefaultPageFileWriters() { return {SaveMesh, SaveSkinnedMesh, SaveBoneMotion}; }

PageFileWriters thePageFileWriters = DefaultPageFileWriters();
