// Reads the golden-file update switch.
#include "common/golden.h"

#include <cstdlib>
#include <cstring>

bool UpdatingGoldenFiles() {
    const char *update = std::getenv("KIRO_UPDATE_GOLDEN");
    return update != nullptr && std::strcmp(update, "1") == 0;
}
