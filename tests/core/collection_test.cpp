// Collections against a reference model, plus the orderings and walks that clients rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/collection.h"

namespace {

// Runs the four kinds of collection against a plain vector model, then pins down single behaviours
// with small hand-made cases. The random test sends the same adds and removals to both sides and
// compares return values, counts, lookups and, at intervals, the whole visiting order. Walks go
// through ForEachCollectionElement, whose callbacks receive a key and a context pointer and return
// nonzero to go on. Keys are chosen for the bucket they land in, which is (key >> 3) masked with
// capacity - 1.
struct ModelEntry {
    uintptr_t key;
    uintptr_t value;
};

// What a collection of each kind must hold, kept as plain vectors.
class CollectionModel {
public:
    CollectionModel(uint32_t kind, int32_t capacity) : kind_(kind), capacity_(capacity) {}

    // The two sorted kinds refuse a key they already hold and keep the old entry; the other two
    // accept duplicates, so the result here must match what AddCollectionElement returns.
    bool Add(uintptr_t key, uintptr_t value) {
        if ((kind_ == CollectionSortedArray || kind_ == CollectionSortedHash) && Contains(key)) return false;
        entries_.push_back({key, value});
        return true;
    }

    // Drops only the oldest entry with this key, which matters for the kinds that hold duplicates.
    bool Remove(uintptr_t key) {
        const auto at =
            std::find_if(entries_.begin(), entries_.end(), [&](const ModelEntry &e) { return e.key == key; });
        if (at == entries_.end()) return false;
        entries_.erase(at);
        return true;
    }

    bool Contains(uintptr_t key) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const ModelEntry &e) { return e.key == key; });
    }

    // The order a for-each must visit the keys in.
    std::vector<uintptr_t> Order() const {
        // The entries are in insertion order, and the stable sorts below keep that order between
        // entries that compare equal.
        std::vector<ModelEntry> sorted = entries_;
        // The low three bits do not count: with 8 buckets, keys 8 and 11 both give bucket 1, and
        // key 64 gives 8 & 7 = 0.
        const auto bucket = [&](uintptr_t key) { return (key >> 3) & static_cast<uintptr_t>(capacity_ - 1); };
        switch (kind_) {
        case CollectionSortedArray:
            std::stable_sort(sorted.begin(), sorted.end(), [](const ModelEntry &a, const ModelEntry &b) {
                // The cast makes a key with its top bit set negative, so it sorts before the small
                // keys; the sorted hash below compares unsigned and puts it last in its bucket.
                return static_cast<intptr_t>(a.key) < static_cast<intptr_t>(b.key);
            });
            break;
        case CollectionHash:
            // Only buckets are compared, so a chain is expected in insertion order.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&](const ModelEntry &a, const ModelEntry &b) { return bucket(a.key) < bucket(b.key); });
            break;
        case CollectionSortedHash:
            std::stable_sort(sorted.begin(), sorted.end(), [&](const ModelEntry &a, const ModelEntry &b) {
                return bucket(a.key) != bucket(b.key) ? bucket(a.key) < bucket(b.key) : a.key < b.key;
            });
            break;
        // A plain array is visited in insertion order, so nothing is sorted.
        default: break;
        }
        std::vector<uintptr_t> keys;
        for (const ModelEntry &e : sorted) keys.push_back(e.key);
        return keys;
    }

    size_t Count() const { return entries_.size(); }

private:
    uint32_t kind_;
    int32_t capacity_;
    std::vector<ModelEntry> entries_;
};

// Returns 1 so that the walk carries on to the end.
int32_t CollectKey(uintptr_t key, void *context) {
    static_cast<std::vector<uintptr_t> *>(context)->push_back(key);
    return 1;
}

std::vector<uintptr_t> VisitAll(Collection *collection) {
    std::vector<uintptr_t> keys;
    ForEachCollectionElement(collection, CollectKey, &keys);
    return keys;
}

struct KindCase {
    uint32_t kind;
    int32_t capacity;  // hash capacities are powers of two so that every bucket is reachable
};

class CollectionModelTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CollectionModelTest, RandomOperationsMatchTheModel) {
    const KindCase param = GetParam();
    // The seed is fixed for each kind, so a failing step number can be reproduced.
    std::mt19937 random(1234u + param.kind);
    // Keys from a small pool, so that duplicates and removals of present keys are frequent; some have
    // the top bit set to tell signed from unsigned ordering.
    std::vector<uintptr_t> pool;
    for (uintptr_t i = 1; i <= 40; ++i) pool.push_back(i * 8);
    for (uintptr_t i = 1; i <= 8; ++i) pool.push_back(static_cast<uintptr_t>(INTPTR_MIN) + i * 24);
    // These keys, 11 to 67, share their buckets with the multiples of 8 from 8 to 64, which tests
    // that lookups compare the whole key and not just the bucket.
    for (uintptr_t i = 1; i <= 8; ++i) pool.push_back(i * 8 + 3);

    Collection *collection = CreateCollection(param.capacity, param.kind);
    ASSERT_NE(collection, nullptr);
    CollectionModel model(param.kind, param.capacity);
    for (int step = 0; step < 4000; ++step) {
        const uintptr_t key = pool[random() % pool.size()];
        const uintptr_t value = random();
        switch (random() % 3) {
        // Two of three operations add, so the kinds that allow duplicates keep growing well past
        // their starting capacity, while the sorted kinds cannot pass the 56 keys of the pool.
        case 0:
        case 1:
            ASSERT_EQ(AddCollectionElement(collection, key, value), model.Add(key, value) ? 1 : 0) << "step " << step;
            break;
        default:
            ASSERT_EQ(RemoveCollectionElement(collection, key), model.Remove(key) ? 1 : 0) << "step " << step;
            break;
        }
        ASSERT_EQ(collection->count, static_cast<int32_t>(model.Count()));
        // A lookup returns the key itself or 0 for a miss; the pool has no key 0, so the two
        // cannot be confused.
        ASSERT_EQ(FindCollectionElement(collection, key), model.Contains(key) ? key : 0);
        if (step % 50 == 0) {
            ASSERT_EQ(VisitAll(collection), model.Order()) << "step " << step;
        }
    }
    EXPECT_EQ(VisitAll(collection), model.Order());
    EXPECT_EQ(DeleteCollection(collection), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CollectionModelTest,
                         ::testing::Values(KindCase{CollectionArray, 4}, KindCase{CollectionSortedArray, 3},
                                           KindCase{CollectionHash, 8}, KindCase{CollectionSortedHash, 4}));

TEST(Collection, CreationRefusesBadCapacitiesAndKinds) {
    const struct {
        int32_t capacity;
        // Capacities below 2 are refused whatever the kind; {16, 4} has a usable capacity and
        // fails for its kind alone.
        uint32_t kind;
    } refused[] = {{1, 0}, {0, 1}, {-5, 2}, {16, 4}, {INT32_MIN, 3}};
    for (const auto &c : refused)
        EXPECT_EQ(CreateCollection(c.capacity, c.kind), nullptr) << c.capacity << " " << c.kind;
}

TEST(Collection, NullCollectionOrBadKindDoesNothing) {
    EXPECT_EQ(AddCollectionElement(nullptr, 8, 1), 0);
    EXPECT_EQ(FindCollectionElement(nullptr, 8), 0u);
    EXPECT_EQ(RemoveCollectionElement(nullptr, 8), 0);
    EXPECT_EQ(DeleteCollection(nullptr), 0);
    Collection *collection = CreateCollection(4, CollectionArray);
    collection->kind = 7;
    EXPECT_EQ(AddCollectionElement(collection, 8, 1), 0);
    EXPECT_EQ(DeleteCollection(collection), 0);
    // The failed deletion left the collection allocated, so its real kind is put back to let it be
    // deleted.
    collection->kind = CollectionArray;
    EXPECT_EQ(DeleteCollection(collection), 1);
}

TEST(Collection, SortedArrayComparesSignedAndSortedHashUnsigned) {
    const uintptr_t high = static_cast<uintptr_t>(INTPTR_MIN) + 8;
    Collection *sorted = CreateCollection(4, CollectionSortedArray);
    AddCollectionElement(sorted, 8, 0);
    // The larger unsigned key goes in second and must still come out first; the hash below inserts
    // in the opposite order for the same reason.
    AddCollectionElement(sorted, high, 0);
    EXPECT_EQ(VisitAll(sorted), (std::vector<uintptr_t>{high, 8}));
    EXPECT_EQ(AddCollectionElement(sorted, 8, 5), 0);
    EXPECT_EQ(sorted->count, 2);
    DeleteCollection(sorted);

    // Both keys fall in bucket 1 of a two-bucket table.
    Collection *hash = CreateCollection(2, CollectionSortedHash);
    AddCollectionElement(hash, high, 0);
    AddCollectionElement(hash, 8, 0);
    EXPECT_EQ(VisitAll(hash), (std::vector<uintptr_t>{8, high}));
    DeleteCollection(hash);
}

TEST(Collection, SortedHashOrderDoesNotDependOnInsertionOrder) {
    Collection *ascending = CreateCollection(2, CollectionSortedHash);
    Collection *descending = CreateCollection(2, CollectionSortedHash);
    // Multiples of 16 give an even number after the shift, so all 20 keys land in bucket 0 and
    // form one chain.
    for (uintptr_t k = 1; k <= 20; ++k) AddCollectionElement(ascending, k * 16, 0);
    for (uintptr_t k = 20; k >= 1; --k) AddCollectionElement(descending, k * 16, 0);
    EXPECT_EQ(VisitAll(ascending), VisitAll(descending));
    EXPECT_EQ(ascending->count, descending->count);
    DeleteCollection(ascending);
    DeleteCollection(descending);
}

TEST(Collection, HashWithChainsKeepsDuplicatesAndActsOnTheFirst) {
    Collection *hash = CreateCollection(8, CollectionHash);
    AddCollectionElement(hash, 64, 1);
    AddCollectionElement(hash, 64, 2);
    EXPECT_EQ(VisitAll(hash), (std::vector<uintptr_t>{64, 64}));
    EXPECT_EQ(RemoveCollectionElement(hash, 64), 1);
    // The first of the two equal entries is gone, so the second must now head the chain, with no
    // link back to the removed one.
    const CollectionNode *left = hash->buckets[GetCollectionBucket(hash, 64)];
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->value, 2u);
    EXPECT_EQ(left->previous, nullptr);
    DeleteCollection(hash);
}

// Since 0 is also the answer for a miss, looking up key 0 gives 0 even after it has been added.
TEST(Collection, KeyZeroIsNeverFound) {
    for (uint32_t kind = 0; kind <= 3; ++kind) {
        Collection *collection = CreateCollection(4, kind);
        EXPECT_EQ(FindCollectionElement(collection, 0), 0u);
        AddCollectionElement(collection, 0, 9);
        EXPECT_EQ(FindCollectionElement(collection, 0), 0u) << "kind " << kind;
        DeleteCollection(collection);
    }
}

TEST(Collection, ArrayGrowsByItsCreationCapacity) {
    Collection *array = CreateCollection(512, CollectionArray);
    for (uintptr_t k = 1; k <= 513; ++k) ASSERT_EQ(AddCollectionElement(array, k * 8, k), 1);
    // Growth is by a fixed step, not by doubling: entry 513 takes the capacity from 512 to 1024,
    // and entry 1025 takes it to 1536.
    EXPECT_EQ(array->capacity, 1024);
    for (uintptr_t k = 514; k <= 1025; ++k) AddCollectionElement(array, k * 8, k);
    EXPECT_EQ(array->capacity, 1536);
    EXPECT_EQ(array->entries[1024].value, 1025u);
    DeleteCollection(array);
}

TEST(Collection, NonPowerOfTwoHashStaysInItsBuckets) {
    Collection *hash = CreateCollection(6, CollectionHash);  // mask 5: buckets 2 and 3 are never used
    // The bucket is k & 5, which can only be 0, 1, 4 or 5, so each of those four chains gets 16
    // keys.
    for (uintptr_t k = 0; k < 64; ++k) AddCollectionElement(hash, k * 8, 0);
    EXPECT_EQ(hash->count, 64);
    EXPECT_EQ(hash->buckets[2], nullptr);
    EXPECT_EQ(hash->buckets[3], nullptr);
    EXPECT_EQ(VisitAll(hash).size(), 64u);
    DeleteCollection(hash);
}

TEST(Collection, RemovingTheOnlyEntryEmptiesItsBucket) {
    Collection *hash = CreateCollection(4, CollectionSortedHash);
    AddCollectionElement(hash, 8, 1);
    RemoveCollectionElement(hash, 8);
    // The bucket head must be cleared; otherwise the next add would link to a removed entry.
    EXPECT_EQ(hash->buckets[1], nullptr);
    AddCollectionElement(hash, 8, 2);
    ASSERT_NE(hash->buckets[1], nullptr);
    EXPECT_EQ(hash->buckets[1]->value, 2u);
    DeleteCollection(hash);
}

// A walk whose callback removes the entry it is given.
struct RemovingWalk {
    // The callback gets only a key and one context pointer, so the collection to remove from
    // travels in the context.
    Collection *collection;
    std::vector<uintptr_t> seen;
};

int32_t RemoveVisited(uintptr_t key, void *context) {
    auto *walk = static_cast<RemovingWalk *>(context);
    walk->seen.push_back(key);
    RemoveCollectionElement(walk->collection, key);
    return 1;
}

TEST(Collection, RemovalDuringAWalkSkipsInArraysButNotInHashes) {
    RemovingWalk array{CreateCollection(4, CollectionArray), {}};
    for (uintptr_t k = 1; k <= 4; ++k) AddCollectionElement(array.collection, k * 8, 0);
    ForEachCollectionElement(array.collection, RemoveVisited, &array);
    // Removing 8 moves 16 into slot 0 while the walk goes on to slot 1, now 24. Removing 24 leaves
    // two entries, so slot 2 is past the end and 16 and 32 are not visited.
    EXPECT_EQ(array.seen, (std::vector<uintptr_t>{8, 24}));
    DeleteCollection(array.collection);

    RemovingWalk hash{CreateCollection(2, CollectionHash), {}};
    // All four keys share bucket 0, so the walk has to get past an entry that its own callback has
    // just removed from the chain.
    for (uintptr_t k = 1; k <= 4; ++k) AddCollectionElement(hash.collection, k * 16, 0);
    ForEachCollectionElement(hash.collection, RemoveVisited, &hash);
    EXPECT_EQ(hash.seen.size(), 4u);
    EXPECT_EQ(hash.collection->count, 0);
    DeleteCollection(hash.collection);
}

int32_t StopAtSecond(uintptr_t, void *context) { return ++*static_cast<int *>(context) < 2 ? 1 : 0; }

TEST(Collection, WalkStopsWhenTheCallbackReturnsZero) {
    for (uint32_t kind = 0; kind <= 3; ++kind) {
        Collection *collection = CreateCollection(4, kind);
        // In the hash kinds the first visit is key 32 in bucket 0 and the second is key 8 in
        // bucket 1, so a stop must end the walk over the buckets as well as over the chain.
        for (uintptr_t k = 1; k <= 5; ++k) AddCollectionElement(collection, k * 8, 0);
        int calls = 0;
        ForEachCollectionElement(collection, StopAtSecond, &calls);
        EXPECT_EQ(calls, 2) << "kind " << kind;
        DeleteCollection(collection);
    }
}

// A release callback receives no context, so the keys are recorded in a global, which has to be
// cleared before each use.
std::vector<uintptr_t> g_released;
void RecordRelease(uintptr_t key) { g_released.push_back(key); }

TEST(Collection, ReleaseCallbackSeesDroppedKeys) {
    g_released.clear();
    Collection *array = CreateCollection(4, CollectionArray);
    array->release = RecordRelease;
    AddCollectionElement(array, 8, 0);
    AddCollectionElement(array, 16, 0);
    RemoveCollectionElement(array, 8);  // array removals do not release
    EXPECT_TRUE(g_released.empty());
    DeleteCollection(array);
    EXPECT_EQ(g_released, (std::vector<uintptr_t>{16}));

    g_released.clear();
    Collection *hash = CreateCollection(4, CollectionHash);
    hash->release = RecordRelease;
    AddCollectionElement(hash, 8, 0);
    AddCollectionElement(hash, 16, 0);
    RemoveCollectionElement(hash, 8);
    EXPECT_EQ(g_released, (std::vector<uintptr_t>{8}));
    DeleteCollection(hash);
    // Removal already released 8, so deletion adds only 16 and no key is released twice.
    EXPECT_EQ(g_released, (std::vector<uintptr_t>{8, 16}));
}

}  // namespace
