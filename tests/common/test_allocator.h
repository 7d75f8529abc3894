// A memory source for the engine under test: it can fail the n-th allocation, counts the blocks still
// held, and keeps guard bytes before and after every block so that a write past an engine-owned buffer
// is seen in any build, not only under AddressSanitizer.
//
// Once installed it stays for the rest of the program (blocks it handed out must come back to it);
// blocks the system source handed out before are given back to the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/allocation_source.h"

class TestAllocator {
public:
    static constexpr size_t Head = 32;  // size word, then 16 guard bytes; keeps 16-byte alignment
    static constexpr size_t Tail = 16;
    static constexpr uint8_t Pattern = 0xFD;

    static void Install() {
        static const AllocationSource source{Allocate, Release};
        if (!State().installed) SetAllocationSource(&source);
        State().installed = true;
    }
    // The n-th allocation from now fails (1: the next one); 0: none fails.
    static void FailAt(uint64_t n) { State().failAt = n == 0 ? 0 : State().count + n; }
    static uint64_t Count() { return State().count; }
    static uint64_t Failed() { return State().failed; }
    static size_t Live() { return State().blocks.size(); }
    // Guard bytes written over all blocks held, and those found written when blocks were freed.
    static int SpoiltGuards() {
        int spoilt = State().spoiltOnRelease;
        for (const auto &entry : State().blocks) spoilt += Spoilt(Base(entry.first), entry.second);
        return spoilt;
    }

private:
    struct Data {
        bool installed = false;
        uint64_t count = 0;
        uint64_t failAt = 0;
        uint64_t failed = 0;
        int spoiltOnRelease = 0;
        // Keys are the blocks' addresses masked, so that a block the engine lost is still a leak to
        // the leak checker instead of being reachable from here.
        std::unordered_map<uintptr_t, uint32_t> blocks;
    };
    static constexpr uintptr_t Mask = static_cast<uintptr_t>(0x5A5A5A5A5A5A5A5Aull);

    static Data &State() {
        static Data data;
        return data;
    }
    static uint8_t *Base(uintptr_t key) { return reinterpret_cast<uint8_t *>(key ^ Mask) - Head; }
    static int Spoilt(const uint8_t *base, uint32_t size) {
        int spoilt = 0;
        for (size_t i = sizeof(uint64_t); i < Head; ++i) spoilt += base[i] != Pattern ? 1 : 0;
        for (size_t i = 0; i < Tail; ++i) spoilt += base[Head + size + i] != Pattern ? 1 : 0;
        return spoilt;
    }
    static void *Allocate(uint32_t size) {
        Data &d = State();
        ++d.count;
        if (d.failAt != 0 && d.count == d.failAt) {
            ++d.failed;
            return nullptr;
        }
        auto *base = static_cast<uint8_t *>(std::calloc(1, Head + size_t(size) + Tail));
        if (base == nullptr) return nullptr;
        const uint64_t size64 = size;
        std::memcpy(base, &size64, sizeof size64);
        std::memset(base + sizeof size64, Pattern, Head - sizeof size64);
        std::memset(base + Head + size, Pattern, Tail);
        uint8_t *block = base + Head;
        d.blocks[reinterpret_cast<uintptr_t>(block) ^ Mask] = size;
        return block;
    }
    static void Release(void *block) {
        if (block == nullptr) return;
        Data &d = State();
        const auto found = d.blocks.find(reinterpret_cast<uintptr_t>(block) ^ Mask);
        if (found == d.blocks.end()) {
            std::free(block);  // from the system source, before this one was installed
            return;
        }
        uint8_t *base = Base(found->first);
        d.spoiltOnRelease += Spoilt(base, found->second);
        d.blocks.erase(found);
        std::free(base);
    }
};
