// Key tracks: time-sorted merging insertion, and each chunk kind's key block read back by kirocheck.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "animation_fixture.h"
#include "state/export_context.h"

namespace animation_test {
namespace {

using kiro::reader::KeyBlockKind;

// Follows the links alone and ignores keyCount, which is why callers check the count separately.
std::vector<int32_t> Times(const KeyTrack *track) {
    std::vector<int32_t> times;
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) times.push_back(r->time);
    return times;
}

// The cases share one track, so each starts by freeing the records of the one before. In the last
// case five inserts leave two records, and keyCount must count records, not calls.
TEST_F(AnimationTest, InsertionKeepsTimeOrderAndMergesEqualTimes) {
    struct Case {
        const char *name;
        std::vector<int32_t> inserts;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"ascending", {0, 160, 320}, {0, 160, 320}},
        {"before the head", {320, 160, -250}, {-250, 160, 320}},
        {"in the middle", {0, 320, 160}, {0, 160, 320}},
        {"equal times merge", {160, 0, 160, 0, 160}, {0, 160}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeKeyRecords(track_);
        for (int32_t t : c.inserts) ASSERT_NE(InsertKeyRecord(t, track_), nullptr);
        EXPECT_EQ(Times(track_), c.expected);
        EXPECT_EQ(track_->keyCount, c.expected.size());
    }
}

// The list as the walk from the head builds it: the oracle of every insertion below.
struct WalkedList {
    std::vector<int32_t> times;
    // Stops at the first time not below t and inserts there unless it is equal. With {0, 320}, 160
    // stops at index 1 and gives {0, 160, 320}; a second 320 changes nothing. The end test must
    // come first, before times[i] is read.
    void Insert(int32_t t) {
        size_t i = 0;
        while (i < times.size() && times[i] < t) ++i;
        if (i == times.size() || times[i] != t) times.insert(times.begin() + static_cast<std::ptrdiff_t>(i), t);
    }
};

std::vector<int32_t> Times(KeyList list) {
    std::vector<int32_t> times;
    // With a count of 0 the head may still hold an old pointer, so it must not be followed.
    if (*list.count == 0) return times;
    for (const KeyRecord *r = *list.head; r != nullptr; r = r->next) times.push_back(r->time);
    return times;
}

// Insertion orders as the samplers make them and worse: each sampler's "before" key at the time it
// wrote last, then its new time; keys read from a controller; times anywhere, with many repeats; and
// runs that go backwards.
std::vector<int32_t> InsertionOrder(const std::string &kind, std::mt19937 &random) {
    // The names compared below must match the test's list of kinds exactly: an unknown name
    // returns an empty order, and the test would then insert nothing.
    std::vector<int32_t> order;
    if (kind == "sampler walks forward") {
        // The first round pushes 0 twice, and each later round repeats the time before it. With
        // steps of 320 and then 160 the order is 0, 0, 0, 320, 320, 480, so about half of the
        // inserts must merge.
        int32_t last = 0;
        for (int32_t t = 0; t <= 160 * 400; t += 160 * (1 + static_cast<int32_t>(random() % 3))) {
            order.push_back(last);
            order.push_back(t);
            last = t;
        }
    } else if (kind == "controller keys, then per-frame samples over them") {
        // Keys stand at every third frame, then samples at every frame run over them. Samples at
        // multiples of 480 up to 47520 merge, the others fall between keys, and the first five,
        // from -800 to -160, go before the old head.
        for (int32_t t = 0; t < 160 * 300; t += 480) order.push_back(t);
        for (int32_t t = -160 * 5; t < 160 * 310; t += 160) order.push_back(t);
    } else if (kind == "random times with repeats") {
        std::uniform_int_distribution<int32_t> time(-2000, 2000);
        for (int i = 0; i < 3000; ++i) order.push_back(time(random));
    } else if (kind == "backwards") {
        // Each time is below all earlier ones, so every insertion makes a new head.
        for (int32_t t = 160 * 500; t >= -160 * 500; t -= 160) order.push_back(t);
    } else if (kind == "forward runs that jump back") {
        // A run covers less than 1600 ticks from a start below 5000, so later runs often land
        // among the records of earlier ones, and the place of the last insertion is no guide to
        // the next.
        for (int run = 0; run < 20; ++run) {
            const int32_t start = static_cast<int32_t>(random() % 5000);
            for (int32_t t = start; t < start + 1600; t += 16 * (1 + static_cast<int32_t>(random() % 4)))
                order.push_back(t);
        }
    }
    return order;
}

// Every insertion order gives the list the walk from the head gives, merges each time into the record
// made for it first, and finds every record (and no other time) afterwards and in between.
TEST_F(AnimationTest, InsertionMatchesTheWalkFromTheHead) {
    const char *kinds[] = {"sampler walks forward", "controller keys, then per-frame samples over them",
                           "random times with repeats", "backwards", "forward runs that jump back"};
    ExportContext context{};
    // The fixed seed repeats the same raw numbers on each run, so a failing order can be
    // reproduced. The generator is shared by all passes, so the random kinds give the track and
    // the scratch list different orders.
    std::mt19937 random(46);
    for (const char *kind : kinds) {
        for (bool scratch : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (scratch ? ", scratch list" : ", track"));
            const KeyList list = scratch ? ScratchKeys(&context) : TrackKeys(track_);
            FreeKeyRecords(list);
            WalkedList oracle;
            std::map<int32_t, KeyRecord *> made;
            const std::vector<int32_t> order = InsertionOrder(kind, random);
            for (size_t i = 0; i < order.size(); ++i) {
                const int32_t t = order[i];
                KeyRecord *record = InsertKeyRecord(list, t);
                ASSERT_NE(record, nullptr);
                ASSERT_EQ(record->time, t);
                // emplace leaves an existing entry untouched, so at->second is the record first
                // made for this time. For a new time the comparison holds trivially; for a repeat
                // it proves the merge.
                const auto [at, fresh] = made.emplace(t, record);
                ASSERT_EQ(at->second, record) << "a second record at tick " << t;
                oracle.Insert(t);
                ASSERT_EQ(*list.count, oracle.times.size());
                // Comparing the whole list costs a full walk, so it is done at every 97th
                // insertion only, while the count is checked at each one.
                if (i % 97 == 0) {
                    ASSERT_EQ(Times(list), oracle.times);
                    EXPECT_EQ(FindKeyRecord(list, t), record);
                    // Random and jumping orders can hold t + 1 as well, so the expected result
                    // comes from the map. made[t + 1] is evaluated only when the entry exists and
                    // so adds none.
                    EXPECT_EQ(FindKeyRecord(list, t + 1), made.count(t + 1) ? made[t + 1] : nullptr);
                }
            }
            EXPECT_EQ(Times(list), oracle.times);
            for (const auto &[t, record] : made) {
                EXPECT_EQ(FindKeyRecord(list, t), record);
                if (!made.count(t - 1)) {
                    EXPECT_EQ(FindKeyRecord(list, t - 1), nullptr);
                }
            }
            // No order comes near the limits of the type, so both searches must run off an end of
            // the list and find nothing.
            EXPECT_EQ(FindKeyRecord(list, INT32_MIN), nullptr);
            EXPECT_EQ(FindKeyRecord(list, INT32_MAX), nullptr);
            FreeKeyRecords(list);
        }
    }
}

// A list emptied or refilled behind its memory's back (its count cleared, its head set) is read as it
// is, not as the memory last saw it.
TEST_F(AnimationTest, AListChangedBehindItsMemoryIsReadAsItIs) {
    for (int32_t t : {0, 160, 320}) ASSERT_NE(InsertKeyRecord(t, track_), nullptr);
    ASSERT_NE(InsertKeyRecord(80, track_), nullptr);  // the index is made
    KeyRecord *kept = track_->first;
    KeyRecord *rest = kept->next;
    // The list was 0, 80, 160, 320. Link and count are changed together, leaving one record at 0,
    // while the three cut-off records stay allocated. An index that still pointed at them would
    // find 160 or link 240 among them.
    kept->next = nullptr;  // the list is cut to its head, as a caller might
    track_->keyCount = 1;
    EXPECT_EQ(FindKeyRecord(160, track_), nullptr);
    KeyRecord *made = InsertKeyRecord(240, track_);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Times(track_), (std::vector<int32_t>{0, 240}));
    EXPECT_EQ(InsertKeyRecord(240, track_), made);
    // The cut-off records are no longer reachable from the track, so its teardown cannot free
    // them. The next link is read before its record is released.
    while (rest != nullptr) {
        KeyRecord *next = rest->next;
        FreeMemory(rest);
        rest = next;
    }
}

// The fixture's Key ORs its bits into whatever record the insertion returns, so 0x01 and then 0x04
// at the same tick give 0x05 in one record.
TEST_F(AnimationTest, ChannelsOfOneTickShareOneRecord) {
    KeyRecord *position = Key(1600, 0x01);
    KeyRecord *rotation = Key(1600, 0x04);
    EXPECT_EQ(position, rotation);
    EXPECT_EQ(position->flags, 0x05u);
    EXPECT_EQ(track_->keyCount, 1u);
    EXPECT_EQ(FindKeyRecord(1600, track_), position);
    EXPECT_EQ(FindKeyRecord(1601, track_), nullptr);
}

TEST_F(AnimationTest, AListWithCountZeroIsEmptyWhateverItsHeadHolds) {
    // The stale record lives on the stack. Had the insertion linked to it, FreeKeyRecords below
    // would try to free memory that was not allocated.
    KeyRecord stale{};
    stale.time = 5;
    KeyRecord *head = &stale;
    uint32_t count = 0;
    const KeyList list{&head, &count};
    EXPECT_EQ(FindKeyRecord(list, 5), nullptr);
    KeyRecord *made = InsertKeyRecord(list, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &stale);
    EXPECT_EQ(made->next, nullptr);
    EXPECT_EQ(count, 1u);
    FreeKeyRecords(list);
    EXPECT_EQ(head, nullptr);
}

// Golden bytes: one linear position key at one second.
TEST_F(AnimationTest, OnePositionKeyWritesTwentyFiveBytes) {
    KeyRecord *key = Key(4800, 0x01);
    key->position = Vector3{1.0f, 2.0f, -3.0f};
    track_->positionExtrapolation = 0x30002;
    // Numbers are stored low byte first: 4800 is 0x12C0, written C0 12 00 00. The total is 4 + 4 +
    // 1 + 4 + 12 = 25 bytes.
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00,  // key count
        0xC0, 0x12, 0x00, 0x00,  // tick 4800
        0x01,                    // linear position
        0x02, 0x00, 0x03, 0x00,  // the position word before the first position
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0xC0,
    };
    EXPECT_EQ(EmitToFile(track_, KeyTrackKind::MeshNode), expected);
}

TEST_F(AnimationTest, EmptyOrMissingTrackEmitsNothing) {
    // The start value of -1 is not a result expected here, so the 0 must come from the emitter. An
    // empty track writes no bytes at all, not even a key count of 0.
    int32_t result = -1;
    EXPECT_TRUE(EmitToFile(track_, KeyTrackKind::MeshNode, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(EmitToFile(nullptr, KeyTrackKind::MeshNode, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(EmitKeyTrack(track_, KeyTrackKind::MeshNode, 1, KeyEmitTarget{}), 0);
    EXPECT_EQ(record_.nodeSequence, nullptr);
}

// The word stands once, before the channel's first value, however late that value comes.
TEST_F(AnimationTest, MeshBlockWordsStandBeforeEachChannelsFirstValue) {
    for (int i = 0; i < 10; ++i) Key(i * 160, 0x10)->hidden = static_cast<uint8_t>(i & 1);
    // Tick 1440 already has a visibility key, so the position joins the tenth record, whose flags
    // become 0x12. The rotation at tick 1600 makes an eleventh, hence the key indexes 9 and 10 for
    // the two later words.
    KeyRecord *late = Key(9 * 160, 0x02);
    late->position = Vector3{4.0f, 5.0f, 6.0f};
    late->positionTcb = TcbBlock{0.5f, -0.5f, 0.25f, 0.02f, 0.04f};
    Key(10 * 160, 0x08)->rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    track_->positionExtrapolation = 0x40002;
    track_->rotationExtrapolation = 0x10001;

    const auto block = ReadBlock(EmitToFile(track_, KeyTrackKind::MeshNode), KeyBlockKind::MeshNode);
    ASSERT_EQ(block.keys.size(), 11u);
    ASSERT_EQ(block.words.size(), 3u);
    EXPECT_EQ(block.words[0].channel, "visibility");
    // The track sets no word for visibility; the block carries all ones in its place.
    EXPECT_EQ(block.words[0].word, 0xFFFFFFFFu);
    EXPECT_EQ(block.words[0].keyIndex, 0u);
    EXPECT_EQ(block.words[1].channel, "position");
    EXPECT_EQ(block.words[1].word, 0x40002u);
    EXPECT_EQ(block.words[1].keyIndex, 9u);
    EXPECT_EQ(block.words[2].channel, "rotation");
    EXPECT_EQ(block.words[2].word, 0x10001u);
    EXPECT_EQ(block.words[2].keyIndex, 10u);

    const kiro::reader::BlockKey &tenth = block.keys[9];
    EXPECT_EQ(tenth.flags, 0x12);
    const auto *position = kiro::reader::FindChannel(tenth, "position");
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->tcb);
    EXPECT_EQ(position->fields, (std::vector<uint32_t>{Bits(4), Bits(5), Bits(6), Bits(0.5f), Bits(-0.5f), Bits(0.25f),
                                                       Bits(0.02f), Bits(0.04f)}));
    EXPECT_EQ(kiro::reader::FindChannel(tenth, "visibility")->fields, std::vector<uint32_t>{1});
}

// Every chunk kind: its mask strips foreign bits and its table orders the values.
TEST_F(AnimationTest, EachKindWritesItsOwnChannelsInTableOrder) {
    struct Case {
        const char *name;
        KeyTrackKind writer;
        KeyBlockKind reader;
        uint32_t flags;
        uint8_t flagByte;
        std::vector<std::string> channels;
        size_t bytes;  // of the whole block
    };
    const Case cases[] = {
        {"mesh, everything",
         KeyTrackKind::MeshNode,
         KeyBlockKind::MeshNode,
         0x15,
         0x15,
         {"position", "rotation", "visibility"},
         4 + 5 + 4 + 12 + 4 + 16 + 4 + 1},
        {"dummy drops visibility",
         KeyTrackKind::Dummy,
         KeyBlockKind::Dummy,
         0x1A,
         0x0A,
         {"position", "rotation"},
         4 + 5 + 4 + 32 + 4 + 36},
        {"camera roll and fov",
         KeyTrackKind::CameraEye,
         KeyBlockKind::CameraEye,
         0x24,
         0x24,
         {"roll", "field of view"},
         4 + 5 + 4 + 4 + 4 + 24},
        {"camera target is position only",
         KeyTrackKind::CameraTarget,
         KeyBlockKind::CameraTarget,
         0x05,
         0x01,
         {"position"},
         4 + 5 + 4 + 12},
        {"light multiplier then far",
         KeyTrackKind::Light,
         KeyBlockKind::Light,
         0xA4,
         0xA0,
         {"multiplier", "far attenuation"},
         4 + 5 + 4 + 4},
        {"light TCB colour",
         KeyTrackKind::Light,
         KeyBlockKind::Light,
         0x51,
         0x51,
         {"position", "colour", "near attenuation"},
         4 + 5 + 4 + 12 + 4 + 24 + 4},
        {"root bone",
         KeyTrackKind::RootBone,
         KeyBlockKind::RootBone,
         0x05,
         0x05,
         {"position", "rotation"},
         4 + 5 + 12 + 16},
        {"bone keeps rotation only", KeyTrackKind::Bone, KeyBlockKind::Bone, 0x05, 0x04, {"rotation"}, 4 + 5 + 16},
        {"bone TCB bits carry nothing", KeyTrackKind::RootBone, KeyBlockKind::RootBone, 0x0A, 0x0A, {}, 4 + 5},
        {"both bits carry nothing", KeyTrackKind::MeshNode, KeyBlockKind::MeshNode, 0x03, 0x03, {}, 4 + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeKeyRecords(track_);
        // The negative tick also checks that times are read back as signed numbers.
        Key(-160, c.flags);
        const std::vector<uint8_t> bytes = EmitToFile(track_, c.writer);
        EXPECT_EQ(bytes.size(), c.bytes);
        const auto block = ReadBlock(bytes, c.reader);
        ASSERT_EQ(block.keys.size(), 1u);
        EXPECT_EQ(block.keys[0].time, -160);
        EXPECT_EQ(block.keys[0].flags, c.flagByte);
        std::vector<std::string> channels;
        for (const auto &value : block.keys[0].values) channels.push_back(value.channel);
        EXPECT_EQ(channels, c.channels);
    }
}

TEST_F(AnimationTest, LightValuesComeBackInTheirFields) {
    // 0xE8 is linear colour 0x08, multiplier 0x20, near 0x40 and far 0x80. Every value differs, so
    // two swapped fields would show, and the colour's unequal bytes would reveal a changed byte
    // order.
    KeyRecord *key = Key(0, 0xE8);
    key->color = 0x00FF8001;
    key->multiplier = 1.5f;
    key->attenuationNear = 10.0f;
    key->attenuationFar = 200.0f;
    track_->colorExtrapolation = 0x50005;
    const auto block = ReadBlock(EmitToFile(track_, KeyTrackKind::Light), KeyBlockKind::Light);
    const kiro::reader::BlockKey &k = block.keys.at(0);
    EXPECT_EQ(kiro::reader::FindChannel(k, "colour")->fields, std::vector<uint32_t>{0x00FF8001});
    EXPECT_EQ(kiro::reader::FindChannel(k, "multiplier")->fields, std::vector<uint32_t>{Bits(1.5f)});
    EXPECT_EQ(kiro::reader::FindChannel(k, "near attenuation")->fields, std::vector<uint32_t>{Bits(10.0f)});
    EXPECT_EQ(kiro::reader::FindChannel(k, "far attenuation")->fields, std::vector<uint32_t>{Bits(200.0f)});
    // Only colour has a word among these four channels; the multiplier and both attenuations are
    // written without one.
    ASSERT_EQ(block.words.size(), 1u);
    EXPECT_EQ(block.words[0].word, 0x50005u);
}

}  // namespace
}  // namespace animation_test
