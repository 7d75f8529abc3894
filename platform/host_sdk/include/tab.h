// Host SDK: Tab, the host's growable table of plain values (pointers, numbers, small records).
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class Tab {
    static_assert(std::is_trivially_copyable_v<T>, "a Tab holds plain values that are moved bytewise");

public:
    Tab() = default;
    Tab(const Tab &o) { *this = o; }
    Tab &operator=(const Tab &o) {
        if (this != &o) {
            SetCount(o.count);
            if (o.count > 0) std::memcpy(items, o.items, sizeof(T) * static_cast<size_t>(o.count));
        }
        return *this;
    }
    ~Tab() { std::free(items); }

    int Count() const { return count; }
    T &operator[](int i) { return items[i]; }
    const T &operator[](int i) const { return items[i]; }
    T *Addr(int i) { return items + i; }

    // Appends num values (copied from el when given); returns the index of the first.
    int Append(int num, const T *el, int allocExtra = 0) {
        int at = count;
        if (num <= 0 || num > 0x7FFFFFFF - count || !Grow(count + num, allocExtra)) return at;
        if (el) std::memcpy(items + at, el, sizeof(T) * static_cast<size_t>(num));
        else std::memset(static_cast<void *>(items + at), 0, sizeof(T) * static_cast<size_t>(num));
        count += num;
        return at;
    }
    // Inserts num values before index at; returns at.
    int Insert(int at, int num, const T *el) {
        if (at < 0 || at > count || num <= 0 || num > 0x7FFFFFFF - count || !Grow(count + num, 0)) return at;
        std::memmove(static_cast<void *>(items + at + num), items + at, sizeof(T) * static_cast<size_t>(count - at));
        if (el) std::memcpy(items + at, el, sizeof(T) * static_cast<size_t>(num));
        count += num;
        return at;
    }
    // Removes num values from index start; returns the new count.
    int Delete(int start, int num) {
        if (start < 0 || num <= 0 || start >= count) return count;
        if (start + num > count) num = count - start;
        std::memmove(static_cast<void *>(items + start), items + start + num,
                     sizeof(T) * static_cast<size_t>(count - start - num));
        count -= num;
        return count;
    }
    // Sets the count; new values are zero.
    void SetCount(int n) {
        if (n < 0) n = 0;
        if (n > count && !Grow(n, 0)) return;
        if (n > count) std::memset(static_cast<void *>(items + count), 0, sizeof(T) * static_cast<size_t>(n - count));
        count = n;
    }
    void ZeroCount() { count = 0; }
    void Resize(int n) {
        if (n > capacity) Grow(n, 0);
    }
    // Host side: the slots held, used or not.
    int Capacity() const { return capacity; }
    // Gives back all storage.
    void Shrink() {
        if (count == 0) {
            std::free(items);
            items = nullptr;
            capacity = 0;
        }
    }

private:
    // Room for wanted values (and extra more when asked). Storage grows by half of itself at least, so
    // that appending one value at a time costs amortised constant time.
    bool Grow(int wanted, int extra) {
        if (wanted <= capacity) return true;
        const size_t most = static_cast<size_t>(0x7FFFFFFF) / sizeof(T);
        size_t slots = static_cast<size_t>(wanted) + static_cast<size_t>(extra > 0 ? extra : 0);
        const size_t geometric = static_cast<size_t>(capacity) + static_cast<size_t>(capacity) / 2 + 4;
        if (slots < geometric) slots = geometric < most ? geometric : most;
        if (static_cast<size_t>(wanted) > most) return false;
        if (slots > most) slots = most;
        void *grown = std::realloc(static_cast<void *>(items), slots * sizeof(T));
        if (!grown) return false;
        items = static_cast<T *>(grown);
        capacity = static_cast<int>(slots);
        return true;
    }

    int count = 0;
    int capacity = 0;
    T *items = nullptr;
};
