// The one source every exporter test program compiles for its own host build.
#include "tested_build.h"

#ifndef KIRO_TESTED_HOST
#error "KIRO_TESTED_HOST must name the host build the program tests"
#endif

int TestedHostVersion() { return KIRO_TESTED_HOST; }

const char *TestedModulePath() { return KIRO_MODULE_PATH; }
