// Routines the keyframer's units call in one another (not exported).
#pragma once

#include <cstdint>

#include "keyframer/kf_records.h"

// Update order of the playing sequences.
void SortKfPriorities(KfGlobals *globals);
void ReleaseKfPriorityBuffers(KfGlobals *globals, int32_t newSize);

// Key channels.
int32_t InsertKeyFrame(KfSequence *sequence, int32_t channelIndex, float time, uint32_t flags);  // key index or -1
int32_t PrepareKeyChannel(KfKeyChannel *channel);
int32_t EvaluateKeyChannel(KfKeyChannel *channel, float time);
bool CloneKeyChannel(const KfKeyChannel *channel, KfKeyChannel *clone);  // false when out of memory
void FreeKeyChannelKeys(KfKeyChannel *channel);
int32_t GetKeyChannelIndex(const KfKeyChannel *channel);
int32_t AddKfKeyValues(KfSequence *sequence, int32_t channelIndex, int32_t keyIndex, const void *values);

// Sequences.
// Called before a sequence is freed: the tick's open walks take the ids of the sequences they list.
void ReadKfWalkIds();
KfSequence *FindKfSequence(KfSequence *sequence);  // registered, or null
// Tells the sequence's state callbacks; false when one of them freed the sequence.
bool SendKfSequenceState(KfSequence *sequence, int32_t state, float time);
// Stores a sequence's pre, update and post callbacks, keeping the count of sequences that have any.
void SetKfSequenceCallbacks(KfSequence *sequence, const KfCallBackBlock &block);
inline bool HasKfCallbacks(const KfCallBackBlock &block) {
    return block.pre != nullptr || block.update != nullptr || block.post != nullptr;
}
void UpdateKfSequence(KfSequence *sequence);  // KfSequenceUpdate of a sequence known to be registered
int32_t AppendKfChannelCopies(KfSequence *destination, const KfSequence *source);

// Contexts.
// True when the context's first four bytes are the tag "QVO" and a zero byte, read as bytes: a context
// is any client value, on any boundary, until the tag says it is a QvObject.
bool IsQvObjectContext(const void *context);

// Groups.
KfGroup *FindKfGroup(KfGroup *group);  // registered, or null

// The time rule shared by groups and sequences: the time folded onto the range's 1/4800-second ticks.
// Returns false when the span is too short to fold (the time stays).
bool FoldKfTime(float *time, float rangeStart, float rangeEnd);

// Allocates count zero-filled elements; null when the size does not fit the allocator or on no memory.
void *AllocateKfArray(int64_t count, size_t elementSize);
void CopyKfBlock(void *destination, const void *source, size_t bytes);
