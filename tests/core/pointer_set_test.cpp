// The pointer set against a reference set over random insertions, removals and look-ups, with members
// packed closely in memory so that their home slots collide and removals must move probe chains.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/pointer_set.h"

namespace {

TEST(PointerSet, RandomCallsMatchAReferenceSet) {
    struct Case {
        const char *what;
        uint32_t seed;
        size_t pool;  // distinct items the calls pick from
        int steps;
    };
    const Case cases[] = {
        {"a few items", 3u, 5, 500},
        {"tens of items", 11u, 40, 4000},
        {"thousands of items, mostly growing", 12345u, 3000, 20000},
        {"thousands of items, churning", 777u, 1200, 30000},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<uint64_t> storage(test.pool);  // neighbouring 8-byte items
        PointerSet set{};
        std::set<void *> reference;
        uint32_t state = test.seed;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % range;
        };
        for (int step = 0; step < test.steps && !HasFailure(); ++step) {
            void *item = &storage[next(static_cast<uint32_t>(test.pool))];
            const uint32_t op = next(test.steps > 10000 && step < test.steps / 2 ? 4 : 3);
            if (op == 0 || op == 3) {
                if (reference.count(item) == 0) {
                    ASSERT_TRUE(ReservePointerSet(&set, set.count + 1));
                    InsertPointer(&set, item);
                    reference.insert(item);
                }
            } else if (op == 1) {
                ErasePointer(&set, item);
                reference.erase(item);
            }
            ASSERT_EQ(ContainsPointer(&set, item), reference.count(item) == 1) << "step " << step;
            ASSERT_EQ(set.count, reference.size());
            ASSERT_LE(static_cast<uint64_t>(set.count) * 2, set.capacity);  // at most half full
        }
        for (uint64_t &slot : storage) ASSERT_EQ(ContainsPointer(&set, &slot), reference.count(&slot) == 1);
        EXPECT_FALSE(ContainsPointer(&set, nullptr));
        ReleasePointerSet(&set);
        EXPECT_EQ(set.count, 0u);
        EXPECT_FALSE(ContainsPointer(&set, storage.data()));
    }
}

}  // namespace
