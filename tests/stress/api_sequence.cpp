// The random client's run: the engine and the keyframer started, one random call at a time from the
// table of the families (api_sequence_client.h), the guard checks after each, and everything handed back
// at the end.
#include "stress/api_sequence.h"

#include <iterator>
#include <string>

#include "common/test_allocator.h"
#include "kiro/engine.h"
#include "kiro/keyframer.h"
#include "kiro/timer.h"
#include "stress/api_sequence_client.h"

ApiSequenceResult SequenceClient::Run(int steps) {
    ApiSequenceResult result;
    TestAllocator::Install();
    const size_t liveBefore = TestAllocator::Live();
    spoiltBefore_ = TestAllocator::SpoiltGuards();
    clock_ = 0.0f;
    API(TimerSetCustom)(ReadClock);
    API(InitEngine3D)();
    API(KfInit)();
    API(KfRefreshSet)(0.0f);
    for (int step = 0; step < steps && failure_.empty(); ++step) {
        // Now and then memory runs out within a call: one of its next few allocations fails.
        const bool short_ = Chance(4);
        if (short_) TestAllocator::FailAt(static_cast<uint64_t>(Int(1, 6)));
        Step();
        if (short_) TestAllocator::FailAt(0);
        Check();
        ++result.calls;
    }
    if (failure_.empty()) {
        TearDown();
        Check();
        API(KfRelease)();
        if (!engineReady_) API(InitEngine3D)();  // a release mid-run, and calls after it: the last one frees
        API(ReleaseEngine3D)();
        API(TimerSetCustom)(nullptr);
        Check();
        if (failure_.empty() && TestAllocator::Live() != liveBefore) {
            Fail("blocks still held after everything was handed back: " +
                 std::to_string(TestAllocator::Live() - liveBefore));
        }
    } else {
        // What broke is reported; the keyframer lets go of the client's contexts and objects, which
        // die with the client, so that the next run does not animate freed memory.
        API(KfRelease)();
        API(TimerSetCustom)(nullptr);
    }
    result.failure = failure_;
    result.drawnFrames = drawnFrames_;
    result.frameHash = frameHash_;
    return result;
}

void SequenceClient::Check() {
    for (const ViewportRec &v : viewports_) {
        if (v.target && v.target->SpoiltGuards() != 0) Fail("written outside a viewport's target");
    }
    for (const auto &t : textures_) {
        if (t->SpoiltGuards() != 0) Fail("written around a texture's texels");
    }
    for (const auto &c : contexts_) {
        if (!c->Intact()) Fail("written around a keyframer context's values");
    }
    if (TestAllocator::SpoiltGuards() != spoiltBefore_) Fail("written past an engine block");
}

void SequenceClient::Step() {
    using Action = void (SequenceClient::*)();
    static const Action actions[] = {
        &SequenceClient::NewScene,
        &SequenceClient::NewMesh,
        &SequenceClient::NewMesh,
        &SequenceClient::MeshToScene,
        &SequenceClient::MeshModes,
        &SequenceClient::NewMaterial,
        &SequenceClient::MaterialUse,
        &SequenceClient::NewTexture,
        &SequenceClient::TextureUse,
        &SequenceClient::NewCamera,
        &SequenceClient::CameraUse,
        &SequenceClient::NewLight,
        &SequenceClient::LightUse,
        &SequenceClient::NewSkeleton,
        &SequenceClient::SkeletonUse,
        &SequenceClient::NewViewport,
        &SequenceClient::ViewportUse,
        &SequenceClient::ViewportUse,
        &SequenceClient::SceneViewport,
        &SequenceClient::Draw,
        &SequenceClient::Draw,
        &SequenceClient::Picking,
        &SequenceClient::Lines,
        &SequenceClient::Triangles2D,
        &SequenceClient::Triangles2D,
        &SequenceClient::Layers,
        &SequenceClient::Wires,
        &SequenceClient::NewSequence,
        &SequenceClient::SequenceUse,
        &SequenceClient::SequenceUse,
        &SequenceClient::GroupUse,
        &SequenceClient::Tick,
        &SequenceClient::Tick,
        &SequenceClient::DeleteSomething,
        &SequenceClient::DeleteSomething,
        &SequenceClient::Link,
        &SequenceClient::Link,
        &SequenceClient::ClientRecord,
        &SequenceClient::Restart,
        &SequenceClient::ValidateHandmade,
        &SequenceClient::MemberQueries,
        &SequenceClient::MemberQueries,
        &SequenceClient::MemberSettings,
        &SequenceClient::MemberSettings,
        &SequenceClient::MeshTools,
        &SequenceClient::CheckerTextures,
        &SequenceClient::Foundation,
        &SequenceClient::KeyframerMore,
        &SequenceClient::KeyframerMore,
        &SequenceClient::RenderMore,
        &SequenceClient::RenderMore,
        &SequenceClient::StateDeletes,
        &SequenceClient::AnyWords,
        &SequenceClient::AnyWords,
        &SequenceClient::OwnMembersAtScale,
        // The calls that make a scene drawable and draw it, again: among this many others a run
        // would otherwise seldom get as far as a frame.
        &SequenceClient::MeshToScene,
        &SequenceClient::SceneViewport,
        &SequenceClient::CameraUse,
        &SequenceClient::Draw,
        &SequenceClient::Draw,
    };
    (this->*actions[Int(0, static_cast<int>(std::size(actions)) - 1)])();
}

ApiSequenceResult RunApiSequence(uint32_t seed, int steps) { return SequenceClient(seed).Run(steps); }
