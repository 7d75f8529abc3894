// Hostile files through the player and kiroplay: every file the main job writes (the scene, a mesh, a skinned
// mesh, a bone motion), cut short, with bytes changed, and with 32-bit words set to 2^31-1, 2^31 and 2^32-1 (a
// count or a size that lies), as kirocheck's own files are damaged in its tests. Each is opened, given its motion
// or its skin, asked what it holds and drawn: a malformed file is refused with a failing status and a message,
// never with a crash, a read past its bytes (the sanitizer builds watch) or memory beyond what its size
// explains, and every file kirocheck refuses, the player refuses too.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <kiro/player.h>

#include "job.h"
#include "play.h"
#include "reader/check.h"
#include "said.h"

namespace {

namespace fs = std::filesystem;
using kiroplay_test::Bytes;
using kiroplay_test::kSanitized;

struct PlayerCloser {
    void operator()(Player *player) const { ClosePlayer(player); }
};
using PlayerHandle = std::unique_ptr<Player, PlayerCloser>;

// One damaged file: how it was damaged, for messages.
struct Damaged {
    std::string how;
    std::vector<uint8_t> bytes;
};

// The damages of a file: cut at each of `cuts` lengths spread over it, each of `changes` bytes spread over it
// turned over, and the 4-byte word at every `stride`th offset (1: every one; a stride prime to 4 meets every
// alignment) set to the three lying values.
std::vector<Damaged> Damages(const std::vector<uint8_t> &good, size_t cuts, size_t changes, size_t stride) {
    std::vector<Damaged> damaged;
    const size_t size = good.size();
    for (size_t i = 0; i < cuts && i < size; ++i) {
        const size_t length = size <= cuts ? i : i * size / cuts;
        damaged.push_back({"cut to " + std::to_string(length) + " bytes",
                           std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length))});
    }
    for (size_t i = 0; i < changes && i < size; ++i) {
        const size_t at = size <= changes ? i : i * size / changes;
        Damaged d{"byte " + std::to_string(at) + " turned over", good};
        d.bytes[at] ^= 0xFF;
        damaged.push_back(std::move(d));
    }
    for (size_t at = 0; at + 4 <= size; at += stride) {
        for (uint32_t value : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            Damaged d{"word at " + std::to_string(at) + " set to " + std::to_string(value), good};
            for (int b = 0; b < 4; ++b) d.bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
            damaged.push_back(std::move(d));
        }
    }
    return damaged;
}

class HostileFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = fs::path(::testing::TempDir()) / ("kiroplay hostile " + std::to_string(getpid()));
        fs::remove_all(folder);
        std::ostringstream out, err;
        const int status = kirohost::RunKirohost(
            {"--out", folder.string(), "--modules", KIRO_MODULE_DIR, "--quiet", "--ticks", "0"}, out, err);
        ASSERT_EQ(status, kirohost::kExitDone) << err.str();
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static fs::path folder;
};
fs::path HostileFiles::folder;

// Opens, asks and draws as a client that fills in only what the interface reads; the status of the open.
int32_t PlayThrough(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &partner, bool partnerIsMotion,
                    std::string &message) {
    Player *opened = nullptr;
    const int32_t status = OpenPlayerBytes(bytes.data(), bytes.size(), nullptr, nullptr, &opened);
    if (status != PlayerStatusOk) {
        const char *said = GetPlayerMessage(nullptr);
        message = said ? said : "";
        EXPECT_EQ(opened, nullptr);
        return status;
    }
    PlayerHandle player(opened);
    if (!partner.empty()) {
        if (partnerIsMotion) {
            AttachPlayerMotionBytes(player.get(), partner.data(), partner.size());
        } else {
            // The damaged file is the motion: the good skinned mesh plays it.
            Player *skin = nullptr;
            if (OpenPlayerBytes(partner.data(), partner.size(), nullptr, nullptr, &skin) == PlayerStatusOk) {
                PlayerHandle skinned(skin);
                AttachPlayerMotionBytes(skinned.get(), bytes.data(), bytes.size());
                int32_t first = 0, last = 0;
                GetPlayerTimeRange(skinned.get(), &first, &last);
                std::vector<uint8_t> pixels(32 * 24 * 4);
                DrawPlayerFrame(skinned.get(), first, PlayerCameraDefault, pixels.data(), 32, 24, 32 * 4,
                                PlayerPixelsRGBA);
            }
        }
    }
    for (int32_t kind = PlayerObjectMesh; kind <= PlayerObjectMaterial; ++kind)
        for (int32_t i = 0; i < GetPlayerObjectCount(player.get(), kind); ++i)
            EXPECT_NE(GetPlayerObjectName(player.get(), kind, i), nullptr);
    for (int32_t i = 0; i < GetPlayerTextureCount(player.get()); ++i) {
        PlayerTextureInfo info{};
        GetPlayerTextureInfo(player.get(), i, &info);
    }
    int32_t first = 0, last = 0;
    if (GetPlayerTimeRange(player.get(), &first, &last) == PlayerStatusOk) {
        std::vector<uint8_t> pixels(32 * 24 * 4);
        for (int32_t tick : {first, last, first / 2 + last / 2})
            DrawPlayerFrame(player.get(), tick, PlayerCameraDefault, pixels.data(), 32, 24, 32 * 4, PlayerPixelsRGBA);
    }
    return status;
}

// A file the main job writes, with what it plays with and how densely it is damaged.
struct HostileCase {
    const char *name;
    const char *partner;  // a motion for a skinned mesh, a skinned mesh for a motion
    size_t cuts, changes, stride;
};

void PrintTo(const HostileCase &c, std::ostream *out) { *out << c.name; }

class EveryDamage : public HostileFiles, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(EveryDamage, IsRefusedOrPlayedSafely) {
    // Memory beyond what a file of these sizes explains ends the run with a failed allocation, not a swap storm:
    // the player must never size a buffer by a count it did not check against the bytes.
    if (!kSanitized) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        rlimit lower = limit;
        lower.rlim_cur = std::min<rlim_t>(limit.rlim_cur, rlim_t(2) << 30);
        setrlimit(RLIMIT_AS, &lower);
    }
    const HostileCase &file = GetParam();
    const std::vector<uint8_t> good = Bytes(folder / file.name);
    const std::vector<uint8_t> partner = file.partner ? Bytes(folder / file.partner) : std::vector<uint8_t>();
    const bool partnerIsMotion = file.partner && std::string(file.partner).ends_with(".act");
    ASSERT_FALSE(good.empty());
    int refused = 0, played = 0, refusedOnlyByPlayer = 0;
    for (const Damaged &d : Damages(good, file.cuts, file.changes, file.stride)) {
        std::string message;
        const int32_t status = PlayThrough(d.bytes, partner, partnerIsMotion, message);
        const kiro::reader::CheckResult checked = kiro::reader::CheckBytes(d.bytes);
        EXPECT_NE(status, PlayerStatusOutOfMemory) << d.how << ": " << message;
        if (status == PlayerStatusOk) {
            ++played;
            EXPECT_TRUE(checked.ok) << d.how << ": kirocheck refuses it (" << checked.message
                                    << "), the player plays it";
            continue;
        }
        ++refused;
        EXPECT_FALSE(message.empty()) << d.how;
        if (checked.ok) ++refusedOnlyByPlayer;
    }
    std::cout << "[ hostile  ] " << file.name << ": " << refused << " refused (" << refusedOnlyByPlayer
              << " that kirocheck's frame check passes), " << played << " played\n";
}

// Every word of the mesh file, every third of the skinned mesh, every fifth and seventh of the larger motion
// and scene.
INSTANTIATE_TEST_SUITE_P(MainJobFiles, EveryDamage,
                         ::testing::Values(HostileCase{"Box01.msh", nullptr, 100, 100, 1},
                                           HostileCase{"Character.skn", "motion.act", 100, 100, 3},
                                           HostileCase{"motion.act", "Character.skn", 100, 100, 5},
                                           HostileCase{"scene.scn", nullptr, 100, 100, 7}),
                         [](const ::testing::TestParamInfo<HostileCase> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// The same damages through the program's whole run, for the files a user names on the command line.
TEST_F(HostileFiles, KiroplayEndsEachWithAMessageAndStatusOne) {
    const std::vector<uint8_t> good = Bytes(folder / "Box01.msh");
    const fs::path damagedFile = folder / "damaged.msh";
    int refused = 0;
    for (const Damaged &d : Damages(good, 60, 60, 11)) {
        std::ofstream(damagedFile, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(d.bytes.data()), static_cast<std::streamsize>(d.bytes.size()));
        std::ostringstream out, err;
        const int status = kiroplay::RunKiroplay({damagedFile.string(), "--hash", "--info"}, out, err);
        if (status == kiroplay::kExitDone) continue;
        ++refused;
        EXPECT_EQ(status, kiroplay::kExitFailed) << d.how << ": " << err.str();
        EXPECT_NE(err.str().find("damaged.msh"), std::string::npos) << d.how << ": " << err.str();
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
