/* Kiro engine: umbrella header of the C interface. A C client includes this and links -lkiroengine. */
#ifndef KIRO_ENGINE_H
#define KIRO_ENGINE_H

#include "kiro/api.h"
#include "kiro/memory.h"
#include "kiro/maths.h"
#include "kiro/processor.h"
#include "kiro/render_queue.h"
#include "kiro/sort.h"
#include "kiro/types.h"
#include "kiro/list.h"
#include "kiro/node.h"
#include "kiro/bounds.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/normals.h"
#include "kiro/uvmapper.h"
#include "kiro/primitives.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/skeleton.h"
#include "kiro/render_queue.h"
#include "kiro/scene.h"
#include "kiro/render_flags.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "kiro/projection.h"
#include "kiro/renderer.h"
#include "kiro/timer.h"
#include "kiro/keyframer.h"

#endif /* KIRO_ENGINE_H */
