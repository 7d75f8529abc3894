// Playback of the preview's key group, and the material quadrants switched on and off.
#include "preview/live_preview.h"
#include "state/export_context.h"

namespace {

// The quadrants' ready bit is the engine's: switching a quadrant off keeps the bit aside, and switching it
// on puts back only a bit that was set, so that no scene is drawn without its render queue.
void SwitchQuadrants(ExportContext *context, bool on) {
    for (int i = 0; i < 4; ++i) {
        Scene *scene = context->materialViews[i].scene;
        if (scene == nullptr) continue;
        const uint32_t bit = 1u << i;
        if (on) {
            if (context->parkedQuadrants & bit) scene->flags |= SceneFlagReady;
            context->parkedQuadrants &= ~bit;
        } else if (scene->flags & SceneFlagReady) {
            scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);
            context->parkedQuadrants |= bit;
        }
    }
}

}  // namespace

void ControlPlayback(int32_t command, int32_t materialPreview) {
    ExportContext *context = theExportContext;
    if (context == nullptr || !context->ready) return;
    if (materialPreview) {
        SwitchQuadrants(context, command == PLAYBACK_PLAY);
        return;
    }
    auto *group = static_cast<KfGroup *>(context->mainScene->clientData);
    switch (command) {
    case PLAYBACK_STOP:
        if (context->playState != PLAY_STOPPED) KfGroupStop(group);
        context->playState = PLAY_STOPPED;
        break;
    case PLAYBACK_PAUSE:
        KfGroupPause(group);
        context->playState = PLAY_PAUSED;
        break;
    case PLAYBACK_PLAY:
        if (context->playState == PLAY_PAUSED) KfGroupResume(group);
        else KfGroupPlay(group);
        context->playState = PLAY_PLAYING;
        break;
    case PLAYBACK_TO_START: KfGroupSeek(group, 0.0f, 0); break;
    case PLAYBACK_TO_END: KfGroupSeek(group, 0.0f, 2); break;
    default:
        KfGroupStop(group);
        context->playState = PLAY_STOPPED;
        break;
    }
}
