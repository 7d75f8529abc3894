// The settings' numbers for a frame, in integers and doubles whose results are the same bits in every build.
#include "settings/frame_settings.h"

#include <cmath>

namespace kiro::player {
namespace {

// The exporter toolbar's render modes, in the wizard's order.
constexpr uint32_t kRenderModes[] = {0x100000, 0x300000, 0x700000, 0x7800000};
constexpr uint32_t kShadeModes[] = {1, 3, 7};
constexpr uint32_t kCullModes[] = {0x20, 0x10, 0x08};

template <size_t N>
uint32_t Item(const uint32_t (&table)[N], int32_t item) {
    return item >= 0 && size_t(item) < N ? table[item] : table[0];
}

}  // namespace

uint32_t RenderModeOf(int32_t item) { return Item(kRenderModes, item); }

uint32_t ShadeModeOf(int32_t item) { return Item(kShadeModes, item); }

uint32_t CullModeOf(int32_t item) { return Item(kCullModes, item); }

bool MeshSettingsApply(int32_t fileKind) { return fileKind == PlayerFileMesh || fileKind == PlayerFileSkinnedMesh; }

bool SequenceTurns(const PlayerSettings &settings, int32_t fileKind) {
    return settings.sequence != 0 && MeshSettingsApply(fileKind);
}

int64_t TurnTicks(const PlayerSettings &settings) {
    const double ticks = std::round(60.0 * 4800.0 / double(settings.sequenceSpeed));
    // The reader takes speeds above 0 up to 1000: from 288 ticks to ever more; a speed that is none gives one.
    if (!(ticks >= 1.0)) return 1;
    return ticks > 1e15 ? int64_t(1e15) : int64_t(ticks);
}

void LoopRange(const PlayerSettings &settings, int32_t fileKind, int32_t firstTick, int32_t lastTick,
               int32_t &loopFirst, int32_t &loopLast) {
    loopFirst = firstTick;
    loopLast = lastTick;
    if (!SequenceTurns(settings, fileKind)) return;
    const int64_t turn = TurnTicks(settings);
    const int64_t span = int64_t(lastTick) - firstTick + 1;
    const int64_t turns = span <= turn ? 1 : (span + turn - 1) / turn;
    const int64_t last = int64_t(firstTick) + turns * turn - 1;
    loopLast = last > INT32_MAX ? INT32_MAX : int32_t(last);
}

void TurnAt(const PlayerSettings &settings, int32_t fileKind, int32_t tick, int32_t loopFirst, float angles[3]) {
    const bool turning = SequenceTurns(settings, fileKind);
    const int64_t turn = TurnTicks(settings);
    // Whole turns and the part of one since the loop began, so that the angle keeps its precision on a long
    // loop: sequence_angle times the whole turns is exact in a double, and only the part is rounded.
    const int64_t into = turning ? int64_t(tick) - loopFirst : 0;
    const int64_t whole = into >= 0 ? into / turn : -((-into + turn - 1) / turn);
    const double part = double(into - whole * turn) / double(turn);
    for (int i = 0; i < 3; ++i) {
        double angle = double(settings.meshAngle[i]);
        if (turning) {
            const double perTurn = double(settings.sequenceAngle[i]);
            angle += std::fmod(perTurn * double(whole), 360.0) + perTurn * part;
        }
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360.0;
        angles[i] = float(angle);
        if (angles[i] >= 360.0f) angles[i] = 0.0f;
    }
}

bool SuperSampled(const PlayerSettings &settings, int32_t fileKind, bool motionAttached) {
    return settings.superSample != 0 && !SequenceTurns(settings, fileKind) && !motionAttached;
}

}  // namespace kiro::player
