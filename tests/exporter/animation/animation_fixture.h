// Shared set-up of the animation tests: a scripted desktop with a scratch folder for key blocks, a
// keyframer on a clock the test moves, and helpers that build tracks and read blocks back.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/key_emitter.h"
#include "animation/key_track.h"
#include "format/output_file.h"
#include "kiro_testing/desktop_test.h"
#include "kirocheck/byte_reader.h"
#include "kirocheck/key_block.h"
#include "scene/records.h"

namespace animation_test {

inline float g_clock = 0.0f;
inline float ReadClock() { return g_clock; }

class AnimationTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(::testing::TempDir()) / "kiro animation" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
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
        ScriptedDesktopTest::TearDown();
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

    std::string Win32Path(const std::string &name) const {
        std::string path = "Z:" + (folder_ / name).string();
        for (char &c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }

    // The bytes of a file in the scratch folder.
    std::vector<uint8_t> FileBytes(const std::string &name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The bytes a mode-0 emit of the track writes into a fresh file, and the emitter's result.
    std::vector<uint8_t> EmitToFile(KeyTrack *track, KeyTrackKind kind, int32_t *result = nullptr) {
        OutputFile file;
        EXPECT_TRUE(OpenOutputFile(file, Win32Path("block.bin").c_str()));
        const int32_t emitted = EmitKeyTrack(track, kind, 0, KeyEmitTarget{nullptr, &file});
        if (result != nullptr) *result = emitted;
        EXPECT_TRUE(CloseOutputFile(file));
        std::ifstream in(folder_ / "block.bin", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Reads a whole block with kirocheck; every byte must belong to it.
    static kirocheck::KeyBlockContents ReadBack(const std::vector<uint8_t> &bytes, kirocheck::KeyBlockKind kind) {
        kirocheck::ByteReader reader(bytes, 0, "key block");
        kirocheck::KeyBlockContents contents = kirocheck::ReadKeyBlock(reader, kind);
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
    std::filesystem::path folder_;
    bool keyframerStarted_ = false;
};

}  // namespace animation_test
