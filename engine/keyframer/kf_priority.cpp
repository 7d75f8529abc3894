// The update order of the playing sequences: a stable two-pass radix sort on the low 16 bits of
// their priorities, cached until a sequence starts playing, is freed or changes priority.
#include <cstring>

#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"

namespace {

// One counting pass on a byte of the sort words; skipped when every entry falls in one bucket.
bool RunPass(KfPrioritySorter *sorter, int32_t shift, const uint32_t *histogram) {
    const int32_t count = sorter->entryCount;
    for (int32_t b = 0; b < 256; ++b) {
        if (histogram[b] == 0) continue;
        if (histogram[b] == static_cast<uint32_t>(count)) return false;
        break;
    }
    sorter->offsets[0] = 0;
    for (int32_t b = 1; b < 256; ++b) sorter->offsets[b] = sorter->offsets[b - 1] + histogram[b - 1];
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = sorter->order[i];
        const uint32_t byte = (sorter->entries[index].sortWord >> shift) & 0xFFu;
        sorter->work[sorter->offsets[byte]++] = index;
    }
    int32_t *sorted = sorter->work;
    sorter->work = sorter->order;
    sorter->order = sorted;  // the order buffer always holds the latest result
    return true;
}

}  // namespace

void ReleaseKfPriorityBuffers(KfGlobals *globals, int32_t newSize) {
    KfPrioritySorter &sorter = globals->sorter;
    FreeMemory(sorter.work);
    FreeMemory(sorter.order);
    sorter.work = nullptr;
    sorter.order = nullptr;
    sorter.size = newSize;
}

void SortKfPriorities(KfGlobals *globals) {
    KfPrioritySorter *sorter = &globals->sorter;
    sorter->dirty = 0;
    sorter->entryCount = sorter->playing->count;
    sorter->entries = sorter->playing->entries;
    const int32_t count = sorter->entryCount;
    if (sorter->size < count) {
        ReleaseKfPriorityBuffers(globals, 0);
        sorter->work = static_cast<int32_t *>(AllocateKfArray(count, sizeof(int32_t)));
        sorter->order = static_cast<int32_t *>(AllocateKfArray(count, sizeof(int32_t)));
        if (sorter->work == nullptr || sorter->order == nullptr) {
            ReleaseKfPriorityBuffers(globals, 0);  // no memory: the tick visits nobody's callbacks
            sorter->entryCount = 0;
            return;
        }
        for (int32_t i = 0; i < count; ++i) sorter->order[i] = i;
        sorter->size = count;
    }
    std::memset(sorter->histograms, 0, sizeof sorter->histograms);
    for (int32_t i = 0; i < count; ++i) {
        sorter->order[i] = i;
        const auto *sequence = reinterpret_cast<const KfSequence *>(sorter->entries[i].key);
        const uint32_t priority = sequence->priority;
        sorter->entries[i].sortWord = priority;
        sorter->histograms[0][priority & 0xFFu] += 1;
        sorter->histograms[1][(priority >> 8) & 0xFFu] += 1;
    }
    RunPass(sorter, 0, sorter->histograms[0]);
    RunPass(sorter, 8, sorter->histograms[1]);
}
