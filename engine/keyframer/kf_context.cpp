// Contexts: the client objects sequences animate, and the "QVO" objects that supply callbacks.
#include <cstring>

#include "keyframer/kf_internal.h"

bool IsQvObjectContext(const void *context) {
    // Read as bytes, not through a QvObject: any other context may lie on any boundary.
    return context != nullptr && std::memcmp(context, "QVO", 4) == 0;
}

namespace {

// The first registered sequence bound to the context, other than skip, walking the registry's buckets.
KfSequence *FindSequenceOfContext(const void *context, const KfSequence *skip) {
    const Collection *all = g_kf.globals->allSequences;
    for (int32_t b = 0; b < all->capacity; ++b) {
        for (const CollectionNode *node = all->buckets[b]; node != nullptr; node = node->next) {
            auto *sequence = reinterpret_cast<KfSequence *>(node->key);
            if (sequence != skip && sequence->context == context) return sequence;
        }
    }
    return nullptr;
}

void CopyObjectCallbacks(KfSequence *sequence, QvObject *object) {
    if (const QvObjectClass *objectClass = object->objectClass) {
        KfCallBackBlock block;
        block.preData = objectClass->preData;
        block.pre = objectClass->pre;
        block.updateData = objectClass->updateData;
        block.update = objectClass->update;
        block.postData = objectClass->postData;
        block.post = objectClass->post;
        SetKfSequenceCallbacks(sequence, block);
    }
    sequence->priorityPointer = &object->priority;
    sequence->priority = object->priority;
    sequence->state |= KfSequenceQvContext;
}

}  // namespace

extern "C" {

KIRO_API void KfSequenceSetContext(KfSequence *sequence, void *context, uint32_t flags) {
    if (FindKfSequence(sequence) == nullptr) return;
    sequence->state &= ~static_cast<uint32_t>(KfSequenceQvContext);
    if (!(flags & KfContextNotQvObject) && IsQvObjectContext(context))
        CopyObjectCallbacks(sequence, static_cast<QvObject *>(context));
    if (!(flags & KfContextKeepOthers) && context != nullptr) {
        sequence->context = nullptr;
        const KfSequenceRef ref{sequence, sequence->id};
        // Freed one at a time with a fresh search: the registry changes under every free.
        while (KfSequence *other = FindSequenceOfContext(context, sequence)) {
            KfSequenceFree(other);
            if (!IsSequenceAlive(ref)) return;
        }
    }
    sequence->context = context;
}

KIRO_API void *KfSequenceGetContext(KfSequence *sequence, uint32_t flags) {
    if (sequence == nullptr) return nullptr;
    if (!(flags & KfContextUnchecked) && FindKfSequence(sequence) == nullptr) return nullptr;
    return sequence->context;
}

KIRO_API KfSequence *KfSequenceGetFromContext(void *context) {
    if (g_kf.globals == nullptr) return nullptr;
    return FindSequenceOfContext(context, nullptr);
}

KIRO_API int32_t KfSequenceFreeFromContext(void *context) {
    if (g_kf.globals == nullptr || context == nullptr) return 0;
    while (g_kf.globals != nullptr) {
        KfSequence *sequence = FindSequenceOfContext(context, nullptr);
        if (sequence == nullptr) break;
        KfSequenceFree(sequence);
    }
    return 1;
}
}
