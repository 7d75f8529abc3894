// The engine's side of a preview as the exporter window makes it, for fixtures that build a preview without the
// window: the engine, the keyframer with the key group in the main scene's client word, and the bones scene.
#pragma once

#include <gtest/gtest.h>

#include "engine_access.h"
#include "state/export_context.h"

// Starts the engine and the keyframer and gives context a main scene holding a new key group (returned in group)
// and a bones scene.
inline void StartPreviewEngine(ExportContext &context, KfGroup *&group) {
    InitEngine3D();
    ASSERT_EQ(KfInit(), 1);
    group = KfGroupCreate();
    context.mainScene = CreateScene();
    context.mainScene->clientData = group;  // where the preview keeps its key group
    context.bonesScene = CreateScene();
}

// Ends what StartPreviewEngine began, however far it got: the keyframer, both scenes and the engine; the context
// then names no scene and no skeleton.
inline void EndPreviewEngine(ExportContext &context) {
    KfRelease();
    if (context.bonesScene != nullptr) DeleteWholeScene(context.bonesScene);
    if (context.mainScene != nullptr) DeleteWholeScene(context.mainScene);
    ReleaseEngine3D();
    context.mainScene = context.bonesScene = nullptr;
    context.currentSkeleton = nullptr;
}
