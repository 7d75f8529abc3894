// The random client's keyframer calls: sequences with channels and keys, played, sought and merged,
// groups with their chapters, and the clock ticking.
#include "stress/api_sequence_client.h"

#include <cstdio>
#include <memory>

// Random calls drive the keyframer against objects held as raw pointers in sequences_ and groups_.
// NewSequence builds a sequence with up to three channels of up to five keys, SequenceUse and
// GroupUse each pick a held object and act on it, and Tick moves clock_ on and flushes. Whatever
// new sequence a call hands back joins the list, so later calls can draw it too. Frees leave the
// lists as they are, and Prune follows before the next pick.
void SequenceClient::NewSequence() {
    if (contexts_.size() < 6) contexts_.push_back(std::make_unique<Context>());
    Note("KfSequenceCreate");
    KfSequence *s = API(KfSequenceCreate)();
    if (s == nullptr) return;
    const int channels = Int(0, 3);
    for (int c = 0; c < channels; ++c) {
        Note("KfCreateKey");
        const int32_t k = API(KfCreateKey)(s, Int(2, 8), BindValues);
        // Zero means that no channel was made, so the setters and keys below are skipped.
        if (k == 0) continue;
        API(KfSetInterpolationType)(s, k, static_cast<uint32_t>(Int(0, 3)));
        // Two separate draws are packed into the low and high halves of the word: 2 and 3 give
        // 0x30002.
        API(KfSetKeyExtrapolator)(s, k, static_cast<uint32_t>(Int(0, 3) | (Int(0, 3) << 16)));
        const int keys = Int(0, 5);
        for (int i = 0; i < keys; ++i) {
            const float values[4] = {Real(-100, 100), Real(-100, 100), Real(-100, 100), Real(-1, 1)};
            Note("KfAddKey");
            // Each time is drawn on its own, so keys arrive in no order and some lie before zero.
            API(KfAddKey)(s, k, values, Real(-1, 5), Chance(20) ? 0x10000u : 0u);
        }
    }
    sequences_.push_back(s);
}

void SequenceClient::SequenceUse() {
    KfSequence **pick = Pick(sequences_);
    if (pick == nullptr) return;
    // Copied out of the vector, because a push_back below can move its elements and leave pick
    // dangling.
    KfSequence *s = *pick;
    switch (Int(0, 8)) {
    case 0: {
        Note("KfSequencePlay");
        // Values of the client's, or a client object, whose callbacks the sequence then runs.
        void *context = contexts_.empty() || Chance(15) ? static_cast<void *>(ClientObject()) : Pick(contexts_)->get();
        static const uint32_t flags[] = {0, 1, 2, 0x80, 0x82, 0x81};
        // About one play in ten passes null instead of the sequence.
        if (KfSequence *played = API(KfSequencePlay)(Chance(90) ? s : nullptr, context, flags[Int(0, 5)])) {
            sequences_.push_back(played);
        }
        break;
    }
    case 1:
        Note("KfSequenceSeek");
        API(KfSequenceSeek)(s, Real(-3, 8), Int(0, 2));
        break;
    case 2:
        Note("KfSequenceStop");
        Chance(50) ? API(KfSequenceStop)(s) : API(KfSequencePause)(s);
        break;
    case 3:
        Note("KfSequenceResume");
        API(KfSequenceResume)(s);
        break;
    case 4:
        Note("KfSequenceSetRange");
        // The two bounds are drawn apart, so the first may exceed the second, as with 2.5 and -1.
        API(KfSequenceSetRange)(s, Real(-2, 3), Real(-2, 6));
        API(KfSequenceSetLoop)(s, Int(0, 1));
        break;
    case 5:
        Note("KfSequenceDuplicate");
        if (KfSequence *copy = API(KfSequenceDuplicate)(s, static_cast<uint32_t>(Int(0, 1))))
            sequences_.push_back(copy);
        break;
    case 6:
        Note("KfSequenceMerge");
        // The second pick cannot be null, since s came from the same list. It may also draw s
        // again, so a merge with itself happens in more than 30 of 100 cases.
        API(KfSequenceMerge)(s, Chance(30) ? s : *Pick(sequences_));
        break;
    case 7:
        if (!contexts_.empty()) {
            Note("KfSequenceSetContext");
            API(KfSequenceSetContext)(s, Pick(contexts_)->get(), Chance(50) ? 0x82u : 0x2u);
        }
        break;
    default:
        Note("KfSequenceFree");
        API(KfSequenceFree)(s);
        break;
    }
    Prune();
}

void SequenceClient::GroupUse() {
    // With no group held one is always tried for; with one or two, a fifth of the calls try for
    // another; at three none do.
    if (groups_.size() < 3 && (groups_.empty() || Chance(20))) {
        Note("KfGroupCreate");
        if (KfGroup *g = API(KfGroupCreate)()) groups_.push_back(g);
        return;
    }
    KfGroup **pick = Pick(groups_);
    if (pick == nullptr) return;
    KfGroup *g = *pick;
    switch (Int(0, 7)) {
    case 0:
        if (KfSequence **s = Pick(sequences_)) {
            Note("KfGroupAssignSequence");
            if (KfSequence *member = API(KfGroupAssignSequence)(g, *s, static_cast<uint32_t>(Int(0, 1)))) {
                sequences_.push_back(member);
            }
        }
        break;
    case 1:
        Note("KfGroupPlay");
        API(KfGroupPlay)(g);
        break;
    case 2:
        Note("KfGroupSeek");
        API(KfGroupSeek)(g, Real(-2, 8), Int(0, 2));
        break;
    case 3:
        Note("KfGroupStop");
        Chance(50) ? API(KfGroupStop)(g) : API(KfGroupPause)(g);
        break;
    case 4:
        Note("KfGroupSetRange");
        API(KfGroupSetRange)(g, Real(-1, 2), Real(-1, 6));
        API(KfGroupSetLoop)(g, Int(0, 1));
        break;
    case 5: {
        Note("KfGroupAddChapter");
        KfChapter chapter{};
        chapter.time = Real(-1, 6);
        std::snprintf(chapter.name, sizeof chapter.name, "chapter %d", Int(0, 5));
        API(KfGroupAddChapter)(g, &chapter);
        // The index is drawn without regard to how many chapters the group has, and may be -1.
        API(KfGroupSetCurrentChapter)(g, Int(-1, 4));
        break;
    }
    case 6:
        // A group is never paired with itself, so with a single group nothing happens. Longer
        // loops are not filtered: a into b and later b into a can both be asked for.
        if (KfGroup **child = Pick(groups_); child != nullptr && *child != g) {
            Note("KfGroupAssignGroup");
            Chance(70) ? API(KfGroupAssignGroup)(g, *child) : API(KfGroupReleaseGroup)(g, *child);
        }
        break;
    default:
        Note("KfGroupFree");
        API(KfGroupFree)(g);
        break;
    }
    Prune();
}

void SequenceClient::Tick() {
    // Mostly small steps of at most 0.1, with one tick in ten leaping by up to 20, far enough to
    // pass every key time drawn above. The clock never runs backwards.
    clock_ += Chance(10) ? Real(0, 20) : Real(0, 0.1f);
    Note("KfFlush");
    API(KfFlush)(2);
    Prune();
}
