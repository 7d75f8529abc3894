// Shared set-up of the animation tests: a scripted desktop with a scratch folder for key blocks, a
// keyframer on a clock the test moves, and helpers that build tracks and read blocks back.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "animation/key_emitter.h"
#include "animation/key_track.h"
#include "format/output_file.h"
#include "kiro_testing/desktop_test.h"
#include "reader/byte_reader.h"
#include "reader/key_block.h"
#include "scene/records.h"
#include "scratch_folder.h"

namespace animation_test {

inline float g_clock = 0.0f;
inline float ReadClock() { return g_clock; }

class AnimationTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        record_ = NodeRecord{};
        track_ = CreateKeyTrack(&record_);
        ASSERT_NE(track_, nullptr);
    }
    void TearDown() override {
        FreeKeyTrack(track_);
        if (keyframerStarted_) {
            KfRelease();
            TimerSetCustom(nullptr);
        }
        ScratchFolderTest::TearDown();
    }

    // A keyframer on the test's clock, ticking on every flush, with one group to play.
    KfGroup *StartKeyframer() {
        g_clock = 0.0f;
        TimerSetCustom(ReadClock);
        EXPECT_EQ(KfInit(), 1);
        KfRefreshSet(0.0f);
        keyframerStarted_ = true;
        return KfGroupCreate();
    }
    static void Tick(float seconds) {
        g_clock += seconds;
        KfFlush(3);
    }

    // The bytes a mode-0 emit of the track writes into a fresh file, and the emitter's result.
    std::vector<uint8_t> EmitToFile(KeyTrack *track, KeyTrackKind kind, int32_t *result = nullptr) {
        OutputFile file;
        EXPECT_TRUE(OpenOutputFile(file, Win32Path("block.bin").c_str()));
        const int32_t emitted = EmitKeyTrack(track, kind, 0, KeyEmitTarget{nullptr, &file});
        if (result != nullptr) *result = emitted;
        EXPECT_TRUE(CloseOutputFile(file));
        return ReadBack("block.bin");
    }

    // Reads a whole block with kirocheck; every byte must belong to it.
    static kiro::reader::KeyBlockContents ReadBlock(const std::vector<uint8_t> &bytes,
                                                    kiro::reader::KeyBlockKind kind) {
        kiro::reader::ByteReader reader(bytes, 0, "key block");
        kiro::reader::KeyBlockContents contents = kiro::reader::ReadKeyBlock(reader, kind);
        reader.ExpectEnd("the key block");
        return contents;
    }

    KeyRecord *Key(int32_t time, uint32_t bits) {
        KeyRecord *record = InsertKeyRecord(time, track_);
        record->flags |= bits;
        return record;
    }

    static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

    NodeRecord record_{};
    KeyTrack *track_ = nullptr;

private:
    bool keyframerStarted_ = false;
};

}  // namespace animation_test
