/* Kiro engine: umbrella header of the C interface. A C client includes this and links -lkiroengine. */
#ifndef KIRO_ENGINE_H
#define KIRO_ENGINE_H

#include "kiro/api.h"
#include "kiro/memory.h"
#include "kiro/maths.h"
#include "kiro/types.h"

#endif /* KIRO_ENGINE_H */
