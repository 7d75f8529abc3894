// What the settings make of a frame, as numbers: the engine's modes for the wizard's lists, the page's loop, the
// mesh's turn at a tick. The player applies them to its scene; nothing here touches the engine.
#pragma once

#include <cstdint>

#include "kiro/player.h"

namespace kiro::player {

// The engine's render mode (MeshFlags) for the wizard's "Render mode" item: dots, wireframe, solid, textured.
uint32_t RenderModeOf(int32_t item);

// The engine's shade mode for "Shade mode": none (unlit), Lambert (flat), Gouraud.
uint32_t ShadeModeOf(int32_t item);

// The engine's cull bits for "Cull mode": front sides, back sides, both.
uint32_t CullModeOf(int32_t item);

// Whether the settings' mesh keys (modes, turn, camera, light) act on a file of this PlayerFileKind: a
// mesh's and a skinned mesh's, not a scene's, which has its own.
bool MeshSettingsApply(int32_t fileKind);

// Whether the sequence turns the mesh: it is on, and the file is one the mesh keys act on.
bool SequenceTurns(const PlayerSettings &settings, int32_t fileKind);

// The ticks one turn of the sequence takes: 60 / sequence_speed seconds, at least one tick.
int64_t TurnTicks(const PlayerSettings &settings);

// The page's loop for a time range: the range itself, or while the sequence turns, from its first tick for a
// whole number of turns (at least one) that holds the whole range. The last tick stays within 32 bits.
void LoopRange(const PlayerSettings &settings, int32_t fileKind, int32_t firstTick, int32_t lastTick,
               int32_t &loopFirst, int32_t &loopLast);

// The mesh's angles at a tick, degrees about x, y and z: mesh_angle, and while the sequence turns
// sequence_angle for each turn of time since the loop's first tick, in proportion; each brought into [0, 360).
void TurnAt(const PlayerSettings &settings, int32_t fileKind, int32_t tick, int32_t loopFirst, float angles[3]);

// Whether the frame is supersampled: asked for, and neither the sequence turns nor a motion plays.
bool SuperSampled(const PlayerSettings &settings, int32_t fileKind, bool motionAttached);

}  // namespace kiro::player
