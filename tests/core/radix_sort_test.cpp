// The radix sorters against a reference model (a stable comparison sort with the sorters' documented
// treatment of floats), on random keys and on the stated cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "core/radix_sort.h"
#include "kiro/render_queue.h"

namespace {

using Indices = std::vector<uint32_t>;

// The sorters permute indices and leave the keys alone, so this is the starting order that stands
// for the keys as given.
Indices Identity(size_t n) {
    Indices v(n);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

// Negative floats (sign bit set, -0 included) come before the others, each side ordered by its
// magnitude bits; equal negative keys come out in the reverse of their incoming order.
uint32_t FloatOrderKey(float f) {
    // Inverting a negative makes larger magnitudes smaller, and setting the top bit lifts the
    // others above them. So -3 gives 0x3FBFFFFF, -1 gives 0x407FFFFF, -0 gives 0x7FFFFFFF and +0
    // gives 0x80000000, which is ascending order.
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Stability matters here: the indices of equal keys must stay in their incoming order, as they do
// in a radix sort made of stable passes.
Indices ReferenceLong(const std::vector<uint32_t> &keys, Indices incoming, bool signedKeys) {
    auto less = [&](uint32_t a, uint32_t b) {
        // The same bits change place with the cast: 0xFFFFFFFF is the largest unsigned key but -1
        // when signed.
        return signedKeys ? int32_t(keys[a]) < int32_t(keys[b]) : keys[a] < keys[b];
    };
    std::stable_sort(incoming.begin(), incoming.end(), less);
    return incoming;
}

// Works in three steps: return at once if the keys already ascend, otherwise sort stably by order
// key, then reverse each run of identical negative keys. For keys {-1, -1, -2} the sort gives {2,
// 0, 1} and the reversal {2, 1, 0}.
Indices ReferenceFloat(const std::vector<float> &keys, Indices incoming) {
    bool ascending = true;
    // Compares as floats, so +0 followed by -0 counts as ascending and is left alone. Empty and
    // single inputs never enter the loop and are returned unchanged.
    for (size_t k = 1; k < incoming.size(); ++k) ascending = ascending && keys[incoming[k]] >= keys[incoming[k - 1]];
    if (ascending) return incoming;
    std::stable_sort(incoming.begin(), incoming.end(),
                     [&](uint32_t a, uint32_t b) { return FloatOrderKey(keys[a]) < FloatOrderKey(keys[b]); });
    for (size_t start = 0; start < incoming.size();) {
        size_t end = start + 1;
        // Runs are matched by bits, so -0 and +0 never share one, although they compare equal as
        // floats.
        const uint32_t bits = std::bit_cast<uint32_t>(keys[incoming[start]]);
        while (end < incoming.size() && std::bit_cast<uint32_t>(keys[incoming[end]]) == bits) ++end;
        // Tests the sign bit and not keys below zero, so a run of -0 is reversed as well.
        if (bits & 0x80000000u) std::reverse(incoming.begin() + start, incoming.begin() + end);
        start = end;
    }
    return incoming;
}

// The indices are a copy, so a test can hand the same incoming order to the sorter and then to the
// reference.
Indices SortLong(const std::vector<uint32_t> &keys, Indices indices, bool signedKeys) {
    RadixLongSorter(int32_t(keys.size()), keys.data(), indices.data(), signedKeys ? 1 : 0);
    return indices;
}

Indices SortFloat(const std::vector<float> &keys, Indices indices) {
    RadixFloatSorter(int32_t(keys.size()), keys.data(), indices.data());
    return indices;
}

Indices SortQueue(const std::vector<float> &depths) {
    std::vector<RenderQueueEntry> entries(depths.size());
    for (size_t i = 0; i < depths.size(); ++i) entries[i] = RenderQueueEntry{depths[i], nullptr, nullptr, uint32_t(i)};
    // The queue sorter gets no incoming order and has to produce the indices itself. The filler is
    // far outside the valid range, so a slot it misses or reads is noticed.
    Indices order(depths.size(), 0xDEADBEEFu);
    RadixQueueSorter(int32_t(entries.size()), entries.data(), order.data());
    return order;
}

// The sorters share a scratch buffer that outlives a single call, so each test sets it up and
// releases it around its body. The fixture is built anew for each test, so the random keys do not
// depend on which tests ran before.
class RadixSortTest : public ::testing::Test {
protected:
    void SetUp() override { InitRadixSort(); }
    void TearDown() override { ReleaseRadixSort(); }
    std::mt19937 rng{20};
};

TEST_F(RadixSortTest, RandomKeysMatchTheReference) {
    // Key ranges that make different passes skip: small keys, one middle byte, full words.
    const uint32_t masks[] = {0xFFu, 0xFF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x800000FFu, 0x0000000Fu};
    for (int n : {2, 3, 17, 256, 1000, 4099}) {
        for (uint32_t mask : masks) {
            std::vector<uint32_t> keys(n);
            // The mask fixes which bytes can differ. 0x800000FF varies the sign bit, so signed and
            // unsigned order disagree; 0x0F leaves 16 possible values, so large inputs are full of
            // ties that show whether equal keys keep their order.
            for (auto &k : keys) k = rng() & mask;
            Indices incoming = Identity(n);
            // Odd sizes start from a shuffled permutation and even ones from the identity, so both
            // kinds of start are covered.
            if (n % 2) std::shuffle(incoming.begin(), incoming.end(), rng);
            for (bool signedKeys : {false, true}) {
                EXPECT_EQ(SortLong(keys, incoming, signedKeys), ReferenceLong(keys, incoming, signedKeys))
                    << "n " << n << " mask " << std::hex << mask << " signed " << signedKeys;
            }
        }
        for (float spread : {1.0f, 1000.0f, 1e30f}) {
            std::uniform_real_distribution<float> uniform(-spread, spread);
            std::vector<float> keys(n);
            for (auto &k : keys) k = uniform(rng);
            // Copies n / 8 randomly chosen keys over others: 512 for n = 4099, none for n = 2 or
            // 3.
            for (int i = 0; i < n / 8; ++i) keys[rng() % n] = keys[rng() % n];  // equal keys of both signs
            keys[rng() % n] = -0.0f;
            keys[rng() % n] = 0.0f;
            Indices incoming = Identity(n);
            if (n % 2) std::shuffle(incoming.begin(), incoming.end(), rng);
            EXPECT_EQ(SortFloat(keys, incoming), ReferenceFloat(keys, incoming)) << "n " << n << " spread " << spread;
            // The reference starts from the identity here, whatever the shuffle above did, because
            // the queue sorter takes no incoming order.
            EXPECT_EQ(SortQueue(keys), ReferenceFloat(keys, Identity(n))) << "n " << n << " spread " << spread;
        }
    }
}

TEST_F(RadixSortTest, EmptyAndSingleInputs) {
    uint32_t untouched = 77;
    const uint32_t key = 5;
    const float fkey = -2.0f;
    // A count of zero must return before any pointer is used; the queue call even passes null
    // entries. The 77 shows that no index was written.
    RadixLongSorter(0, &key, &untouched, 0);
    RadixFloatSorter(0, &fkey, &untouched);
    RadixQueueSorter(0, nullptr, &untouched);
    ResetRadixSort(0, &untouched);
    EXPECT_EQ(untouched, 77u);

    uint32_t one = 0;
    RadixLongSorter(1, &key, &one, 1);
    RadixFloatSorter(1, &fkey, &one);
    EXPECT_EQ(one, 0u);
    // The wrapper fills the order with an invalid index first, so this shows that a single entry
    // gets its index written and not just skipped.
    EXPECT_EQ(SortQueue({-2.0f}), Indices{0});
    EXPECT_EQ(SortQueue({2.0f}), Indices{0});
}

TEST_F(RadixSortTest, OrderedOrEqualKeysLeaveTheIncomingPermutation) {
    const Indices incoming = {2, 0, 3, 1};
    const std::vector<uint32_t> equal(4, 0x01020304u);
    EXPECT_EQ(SortLong(equal, incoming, false), incoming);
    EXPECT_EQ(SortFloat({-1.5f, -1.5f, -1.5f, -1.5f}, incoming), incoming);
    // Here the queue sorter differs from the float sorter, which leaves the same keys as they
    // came.
    EXPECT_EQ(SortQueue({-1.5f, -1.5f, -1.5f, -1.5f}), (Indices{3, 2, 1, 0}));  // the one pass reverses them
    EXPECT_EQ(SortQueue({1.5f, 1.5f, 1.5f, 1.5f}), Identity(4));

    // Already ascending through a non-identity permutation: nothing moves.
    const std::vector<uint32_t> keys = {10, 40, 0, 30};
    // Read through the permutation, the keys are 0, 10, 30, 40.
    EXPECT_EQ(SortLong(keys, incoming, false), incoming);
    const std::vector<float> fkeys = {-7.0f, 2.0f, -9.0f, -3.0f};
    EXPECT_EQ(SortFloat(fkeys, incoming), incoming);
    // Equal negative keys already in order stay as they came; out of order, they reverse.
    EXPECT_EQ(SortFloat({-1.0f, -1.0f, 5.0f}, Identity(3)), Identity(3));
    // The final -2 breaks the ascending order, so the sort really runs and the two equal keys
    // swap.
    EXPECT_EQ(SortFloat({-1.0f, -1.0f, -2.0f}, Identity(3)), (Indices{2, 1, 0}));
}

TEST_F(RadixSortTest, StatedOrders) {
    struct LongCase {
        std::vector<uint32_t> keys;
        bool signedKeys;
        Indices expected;
    };
    const LongCase longCases[] = {
        {{0xFFFFFFFFu, 1}, false, {1, 0}},
        {{0xFFFFFFFFu, 1}, true, {0, 1}},
        {{uint32_t(-5), 7, uint32_t(-1), 0}, true, {0, 2, 3, 1}},
        {{0x00030000u, 0x00010000u, 0x00020000u, 0x00010000u}, false, {1, 3, 2, 0}},  // one pass, copied back
        {{0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0}, true, {0, 2, 3, 1}},
    };
    // In the fourth case only one byte differs between keys, and the two equal keys, 1 and 3, must
    // keep their order through that pass.
    for (const LongCase &c : longCases) EXPECT_EQ(SortLong(c.keys, Identity(c.keys.size()), c.signedKeys), c.expected);

    struct FloatCase {
        std::vector<float> keys;
        Indices expected;
    };
    const FloatCase floatCases[] = {
        {{2.5f, -1.0f, -3.0f, 0.0f, -0.0f}, {2, 1, 4, 3, 0}},
        {{-1.5f, -1.25f, -1.75f}, {2, 0, 1}},
        {{3.0f, 1.0f, 2.0f}, {1, 2, 0}},
    };
    for (const FloatCase &c : floatCases) {
        // From an identity start the float and queue sorters must agree, down to -0 at index 4
        // coming before +0 at index 3.
        EXPECT_EQ(SortFloat(c.keys, Identity(c.keys.size())), c.expected);
        EXPECT_EQ(SortQueue(c.keys), c.expected);
    }
}

TEST_F(RadixSortTest, EqualDepthKeysNegativeReverseAndPositiveKeepTheirOrder) {
    // The larger keys in front keep the input from being ascending already, which would let the
    // float sorter return without moving the equal keys.
    const std::vector<float> negative = {9.0f, 8.0f, 7.0f, -4.0f, 6.0f, -4.0f};
    const Indices queueNegative = SortQueue(negative);
    EXPECT_EQ(queueNegative, (Indices{5, 3, 4, 2, 1, 0}));
    EXPECT_EQ(SortFloat(negative, Identity(6)), queueNegative);

    const std::vector<float> positive = {9.0f, 8.0f, 7.0f, 4.0f, 6.0f, 4.0f};
    const Indices queuePositive = SortQueue(positive);
    EXPECT_EQ(queuePositive, (Indices{3, 5, 4, 2, 1, 0}));
    EXPECT_EQ(SortFloat(positive, Identity(6)), queuePositive);
}

TEST_F(RadixSortTest, QueueEntriesAreSteppedByTheirOwnSize) {
    // The depth key is read from each whole entry, whatever the entry's size on this machine.
    std::vector<RenderQueueEntry> entries(5);
    const float depths[] = {3.0f, -1.0f, 2.0f, 0.5f, -7.0f};
    // The last field is the same in each entry, so the result can only be made of entry positions.
    for (int i = 0; i < 5; ++i) entries[i] = RenderQueueEntry{depths[i], nullptr, nullptr, 0xFFFFFFFFu};
    Indices order(5);
    RadixQueueSorter(5, entries.data(), order.data());
    EXPECT_EQ(order, (Indices{4, 1, 3, 2, 0}));
}

TEST_F(RadixSortTest, ScratchBufferGrowsToExactlyTheLargestCountAndNeverShrinks) {
    EXPECT_EQ(GetRadixScratchCapacity(), 0);
    Indices indices(100);
    // The reset does two things, both checked below: it sizes the scratch buffer to the count and
    // writes the identity order into the indices.
    ResetRadixSort(10, indices.data());
    EXPECT_EQ(GetRadixScratchCapacity(), 10);
    EXPECT_EQ(Indices(indices.begin(), indices.begin() + 10), Identity(10));
    std::vector<uint32_t> keys(100);
    for (auto &k : keys) k = rng();
    ResetRadixSort(100, indices.data());
    RadixLongSorter(100, keys.data(), indices.data(), 0);
    EXPECT_EQ(GetRadixScratchCapacity(), 100);
    std::vector<float> few = {3, 2, 1};
    Indices three = Identity(3);
    // A sort of three keys must work within the larger buffer and leave its capacity at 100.
    RadixFloatSorter(3, few.data(), three.data());
    EXPECT_EQ(GetRadixScratchCapacity(), 100);
    ReleaseRadixSort();
    EXPECT_EQ(GetRadixScratchCapacity(), 0);
    std::vector<RenderQueueEntry> entries(40);
    Indices order(40);
    // The sorter runs straight after a release, without a new initialisation, and must allocate
    // the buffer by itself.
    RadixQueueSorter(40, entries.data(), order.data());
    EXPECT_EQ(GetRadixScratchCapacity(), 40);
    InitRadixSort();
    EXPECT_EQ(GetRadixScratchCapacity(), 0);
}

}  // namespace
