// The scene file (.scn) with its name log (.Log) and synchro marker list (.Txt).
#include "plugin/export_scene.h"

int32_t WriteSceneFile(const SceneSettings &settings) {
    (void)settings;
    return 0;
}
