// The recorded scene built into the preview for the tests: every record converted in preview mode, in
// the order and with the context values the scene export gives them.
#pragma once

#include "animation/key_emitter.h"
#include "convert/camera_export.h"
#include "convert/dummy_export.h"
#include "convert/light_export.h"
#include "convert/material_convert.h"
#include "convert/mesh_convert.h"
#include "convert/placed_object_support.h"
#include "plugin/exporter_utility.h"

namespace preview_test {

constexpr uint32_t kFixtureClearColour = 0x303848;

// Needs theExportContext to hold a main viewport and a main scene whose clientData is already the
// key group, as StartPreviewEngine leaves the scene; neither is checked here.
inline void BuildRecordedPreviewScene() {
    ExporterUtility &utility = theExporterUtility;
    ExportContext *context = theExportContext;
    // The bounds start inside out, minimum above maximum, as an empty box for points to widen.
    context->sceneMin = Vector3{5000.0f, 5000.0f, 5000.0f};
    context->sceneMax = Vector3{-5000.0f, -5000.0f, -5000.0f};
    ExportMaterials(nullptr, 1);
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        // The node's key track is converted only after its mesh chunk reports success; a mesh that
        // yields none gets no keys.
        if ((record->kindFlags & NODE_KIND_MASK) == NODE_MESH && ExportMeshChunk(record, 1))
            ExportKeyTrack(NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 1);
    }
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        if ((record->kindFlags & NODE_KIND_MASK) == NODE_CAMERA) ExportCamera(record, 1);
        if ((record->kindFlags & NODE_KIND_MASK) == NODE_DUMMY) ExportDummy(record, 1);
    }
    // Lights get their own pass, so every camera and dummy is converted before the first light,
    // whatever the node order.
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        if ((record->kindFlags & NODE_KIND_MASK) == NODE_LIGHT) ExportLight(record, 1);
    }
    context->mainViewport->clearColor = kFixtureClearColour;
    const Interval range = utility.GetHostInterface()->GetAnimRange();
    // The host counts 4800 ticks to the second and the key group takes seconds: a range of -800 to
    // 4800 becomes about -0.167 to 1.
    KfGroupSetRange(static_cast<KfGroup *>(context->mainScene->clientData), range.Start() * 0.00020833334f,
                    range.End() * 0.00020833334f);
}

}  // namespace preview_test
