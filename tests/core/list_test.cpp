// The engine's pointer list: one-slot growth, removal rules and lookups.
#include <gtest/gtest.h>

#include <vector>

#include "kiro/list.h"
#include "kiro/memory.h"

namespace {

// Checks how the pointer list grows, removes and finds items, using the addresses of these four
// integers as items; their values play no part. Each list is a local whose fields start undefined,
// so InitList has to come before any other call. The array belongs to the list: a test gives it
// back through FreeMemory or through a removal that releases it.
int a, b, c, d;

std::vector<void *> Items(const List &list) { return std::vector<void *>(list.items, list.items + list.count); }

// Starts with InitList, which forgets any array the list already has, so pass only a list that
// owns none.
void Fill(List *list, std::initializer_list<void *> items) {
    InitList(list);
    for (void *item : items) AddListElement(list, item);
}

TEST(List, InitEmptiesAndReturnsTheList) {
    // The array pointer here is no heap block, so InitList must overwrite the fields without
    // freeing anything.
    List list{7, 9, reinterpret_cast<void **>(&a)};
    EXPECT_EQ(InitList(&list), &list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
}

TEST(List, GrowsOneSlotAtATimeKeepingOrderAndDuplicates) {
    List list;
    InitList(&list);
    for (int i = 1; i <= 4; ++i) {
        AddListElement(&list, &a);
        EXPECT_EQ(list.count, i);
        EXPECT_EQ(list.capacity, i);
    }
    RemoveListElement(&list, &a);  // every copy goes; a list of several keeps its array
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 4);
    RemoveListElement(&list, &a);  // an empty list gives its array up
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.capacity, 0);
}

TEST(List, RemovalRules) {
    struct Case {
        const char *what;
        std::vector<void *> before;
        void *removed;
        std::vector<void *> after;
        // Capacity falls only when a list of one loses its item or when the list is already empty.
        // Removing both copies from three items leaves one item in three slots.
        int32_t capacityAfter;
    };
    const Case cases[] = {
        {"absent from three", {&a, &b, &c}, &d, {&a, &b, &c}, 3},   {"held twice in three", {&a, &b, &a}, &a, {&b}, 3},
        {"middle of three", {&a, &b, &c}, &b, {&a, &c}, 3},         {"the only item", {&a}, &a, {}, 0},
        {"a different item from a list of one", {&a}, &b, {&a}, 1}, {"from an empty list", {}, &a, {}, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        List list;
        InitList(&list);
        for (void *item : test.before) AddListElement(&list, item);
        RemoveListElement(&list, test.removed);
        EXPECT_EQ(Items(list), test.after);
        EXPECT_EQ(list.capacity, test.capacityAfter);
        if (test.capacityAfter == 0) {
            EXPECT_EQ(list.items, nullptr);
        }
        // In the cases that end with capacity 0 this passes null.
        FreeMemory(list.items);
    }
}

TEST(List, RemovingTheLastItemFreesTheArrayAndAddingAgainAllocatesOneSlot) {
    List list;
    Fill(&list, {&a});
    RemoveListElement(&list, &a);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
    AddListElement(&list, &b);
    EXPECT_EQ(list.capacity, 1);
    EXPECT_EQ(Items(list), std::vector<void *>{&b});
    // Also the cleanup: removing the only item frees the array.
    RemoveListElement(&list, &b);
}

TEST(List, RemovedSlotsAreReusedBeforeGrowing) {
    List list;
    Fill(&list, {&a, &b, &c});
    RemoveListElement(&list, &b);
    // Removing b moves c down and leaves the third slot spare. The next item must land there, in
    // the same array and with capacity still 3.
    void **array = list.items;
    AddListElement(&list, &d);
    EXPECT_EQ(list.items, array);
    EXPECT_EQ(list.capacity, 3);
    EXPECT_EQ(Items(list), (std::vector<void *>{&a, &c, &d}));
    FreeMemory(list.items);
}

TEST(List, IndexOfTheFirstMatchOrMinusOne) {
    List list;
    InitList(&list);
    EXPECT_EQ(GetListElementIndex(&list, &a), -1);  // empty: the array is not read
    Fill(&list, {&a, &b, &a});
    EXPECT_EQ(GetListElementIndex(&list, &a), 0);
    EXPECT_EQ(GetListElementIndex(&list, &b), 1);
    EXPECT_EQ(GetListElementIndex(&list, &c), -1);
    FreeMemory(list.items);
}

}  // namespace
