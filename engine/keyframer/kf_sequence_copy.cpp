// Copies of sequences: duplicate, merge, and the frame-counter sequence.
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"

namespace {

int32_t BindFrameCounter(void **target, KfSequence *, int32_t, void *context) {
    // Only a client object carries a frame counter; any other context is left alone.
    if (IsQvObjectContext(context)) *target = &static_cast<QvObject *>(context)->frameCounter;
    return 1;
}

}  // namespace

// The copies go into a new array and are read from the source's array as it stood before the call:
// a sequence merged into itself gains exactly one copy of each channel it had, and never reads what
// it is writing.
int32_t AppendKfChannelCopies(KfSequence *destination, const KfSequence *source) {
    const int32_t added = source->channelCount;
    if (added == 0) return 1;
    const int64_t total = static_cast<int64_t>(destination->channelCount) + added;
    auto *channels = static_cast<KfKeyChannel *>(AllocateKfArray(total, sizeof(KfKeyChannel)));
    if (channels == nullptr) return 0;
    for (int32_t i = 0; i < added; ++i) {
        KfKeyChannel *clone = &channels[destination->channelCount + i];
        if (!CloneKeyChannel(&source->channels[i], clone)) {
            for (int32_t j = 0; j < i; ++j) FreeMemory(channels[destination->channelCount + j].keys);
            FreeMemory(channels);
            return 0;
        }
        clone->sequence = destination;
    }
    CopyKfBlock(channels, destination->channels, static_cast<size_t>(destination->channelCount) * sizeof(KfKeyChannel));
    FreeMemory(destination->channels);
    destination->channels = channels;
    destination->channelCount = static_cast<int32_t>(total);
    return 1;
}

extern "C" {

KIRO_API KfSequence *KfSequenceDuplicate(KfSequence *sequence, uint32_t flags) {
    if (FindKfSequence(sequence) == nullptr) return nullptr;
    KfSequence *copy = KfSequenceCreate();
    if (copy == nullptr) return nullptr;
    copy->state = sequence->state;
    copy->priority = sequence->priority;
    copy->context = sequence->context;
    copy->latestKeyTime = sequence->latestKeyTime;
    copy->rangeStart = sequence->rangeStart;
    copy->rangeEnd = sequence->rangeEnd;
    SetKfSequenceCallbacks(copy, sequence->callbacks);
    if (!(flags & KfDuplicateWithoutGroup) && sequence->group != nullptr) {
        KfGroupAssignSequence(sequence->group, copy, KfAssignItself);
    }
    if (AppendKfChannelCopies(copy, sequence) == 0) {
        KfSequenceFree(copy);
        return nullptr;
    }
    return copy;
}

KIRO_API int32_t KfSequenceMerge(KfSequence *destination, KfSequence *source) {
    if (FindKfSequence(destination) == nullptr || FindKfSequence(source) == nullptr) return 0;
    return AppendKfChannelCopies(destination, source);
}

KIRO_API KfSequence *KfSequenceCreateByFramesPerSec(int32_t framesPerSecond) {
    KfSequence *const lastSequence = g_kf.lastSequence;
    const void *const avoided = g_kf.avoidedSequenceAddress;
    KfSequence *sequence = KfSequenceCreate();
    if (sequence == nullptr) return nullptr;
    const int32_t start = 0;
    const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(framesPerSecond) * 60u);  // wraps, never overflows
    const int32_t k = KfCreateKey(sequence, KfFormatInt, BindFrameCounter);
    const bool built = k != 0 && KfAddKey(sequence, k, &start, 0.0f, KfKeyOffsets) != 0 &&
                       KfAddKey(sequence, k, &end, 60.0f, KfKeyOffsets) != 0;
    if (!built) {
        KfSequenceFree(sequence);
        sequence = nullptr;
    } else {
        sequence->state |= KfSequenceLoop;
    }
    g_kf.avoidedSequenceAddress = avoided;
    g_kf.lastSequence = FindKfSequence(lastSequence);
    return sequence;
}
}
