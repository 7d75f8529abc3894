// The host SDK stand-in's Tab: appending one value at a time grows the storage geometrically, and the
// table's operations keep their values and order whatever the growth.
#include <gtest/gtest.h>

#include <vector>

#include <tab.h>

namespace {

TEST(HostTab, AppendingOneAtATimeGrowsGeometrically) {
    Tab<int> tab;
    int growths = 0, capacity = tab.Capacity();
    const int count = 200000;
    for (int i = 0; i < count; ++i) {
        const int value = i * 3;
        EXPECT_EQ(tab.Append(1, &value), i);
        if (tab.Capacity() != capacity) {
            EXPECT_GE(tab.Capacity(), capacity + capacity / 2) << "grown by half of itself at least";
            capacity = tab.Capacity();
            ++growths;
        }
    }
    ASSERT_EQ(tab.Count(), count);
    // Growing by half each time, 200000 values take some thirty growths, not one per value.
    EXPECT_LE(growths, 40);
    for (int i = 0; i < count; i += 997) EXPECT_EQ(tab[i], i * 3);
}

TEST(HostTab, InsertDeleteAndCountKeepTheValues) {
    Tab<int> tab;
    const int first[] = {1, 2, 3, 4};
    tab.Append(4, first);
    const int middle[] = {9, 8};
    EXPECT_EQ(tab.Insert(2, 2, middle), 2);
    tab.Append(3, nullptr);  // zero values
    EXPECT_EQ(tab.Delete(0, 1), 8);
    std::vector<int> values;
    for (int i = 0; i < tab.Count(); ++i) values.push_back(tab[i]);
    EXPECT_EQ(values, (std::vector<int>{2, 9, 8, 3, 4, 0, 0, 0}));
    tab.SetCount(10);
    EXPECT_EQ(tab[9], 0);
    tab.SetCount(2);
    EXPECT_EQ(tab.Count(), 2);
    Tab<int> copy = tab;
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[1], 9);
    // A count that would pass the table's limit appends nothing.
    EXPECT_EQ(tab.Append(0x7FFFFFFF, nullptr), 2);
    EXPECT_EQ(tab.Count(), 2);
}

}  // namespace
