/* Kiro engine: the keyframer's records and callback types as a client sees them. */
#ifndef KIRO_KF_TYPES_H
#define KIRO_KF_TYPES_H

#include "kiro/api.h"
#include "kiro/maths.h"

/* Handles: groups carry negative ids, sequences positive ones; both are checked on every call. */
typedef struct KfGroup KfGroup;
typedef struct KfSequence KfSequence;

/* The code passed to group and sequence state callbacks. */
enum KfState {
    KfStatePlay = 1,
    KfStateStop = 2,
    KfStatePause = 3,
    KfStateResume = 4,
    KfStateSeek = 5
};

/* The bits of a sequence's state word (KfSequenceGetState). */
enum KfSequenceState {
    KfSequencePaused = 2,
    KfSequenceEndReached = 4,
    KfSequenceStopped = 8,
    KfSequenceLoop = 16,
    KfSequenceQvContext = 0x20000000
};

/* The value kind of a channel's keys and target. */
enum KfKeyFormat {
    KfFormatEvent = 1,      /* a function and its arguments; no target */
    KfFormatInt = 2,        /* 1 float key value, 32-bit integer target */
    KfFormatFloat = 3,      /* 1 float */
    KfFormatIntVector3 = 4, /* 3 floats, three 32-bit integer targets */
    KfFormatVector3 = 5,    /* 3 floats */
    KfFormatVector3b = 6,   /* 3 floats, like format 5 */
    KfFormatVector4 = 7,    /* 4 floats */
    KfFormatQuaternion = 8  /* a Quaternion */
};

/* The flags of KfAddKey; the offset, increment and rate bits are also the options of KfSetInterpolationType. */
enum KfKeyFlags {
    KfKeyRelativeTime = 1,     /* the time is added to the sequence's latest key time */
    KfKeyOffsets = 0x10000,    /* at play, the target's value is added to every key */
    KfKeyIncrements = 0x20000, /* at play, every key adds the previous one */
    KfKeyRates = 0x40000       /* every key is a rate per second until the next key */
};

/* The word of KfSetInterpolationType: the interpolation type in the low 16 bits (0 keeps the channel's),
   options in the high 16 (the KfKeyFlags offset, increment and rate bits), collected into the channel's. */
enum KfInterpolationType {
    KfInterpolationTypeBits = 0xFFFF, /* the low 16 bits: the type */
    KfInterpolateEvent = 1,
    KfInterpolateLinear = 2,
    KfInterpolateTcb = 3,
    KfInterpolateStep = 6
};

/* Extrapolation modes: the low nibble applies before the first key, bits 16 to 19 after the last. */
enum KfExtrapolation {
    KfExtrapolateNone = 0,
    KfExtrapolateRestore = 1,
    KfExtrapolateHold = 2,
    KfExtrapolateRepeat = 3,
    KfExtrapolateCycle = 4,
    KfExtrapolatePingPong = 5,
    KfExtrapolateRepeatClosed = 8
};

/* The option words of the keyframer's calls, each named for the call that reads it. */
enum KfCallOption {
    KfFlushNow = 2,              /* KfFlush: run the tick whatever the refresh interval */
    KfPlayInPlace = 1,           /* KfSequencePlay: play the sequence itself, not a copy of it */
    KfDuplicateWithoutGroup = 1, /* KfSequenceDuplicate: the copy joins no group */
    KfContextNotQvObject = 2,    /* KfSequenceSetContext: take no callbacks from the context as a QvObject */
    KfContextKeepOthers = 0x80,  /* KfSequenceSetContext: other sequences of the context are not freed */
    KfContextUnchecked = 1,      /* KfSequenceGetContext: no handle check */
    KfAssignItself = 1           /* KfGroupAssignSequence: the sequence itself joins, not a copy of it */
};

/* The mode of KfSequenceSeek and KfGroupSeek: where the time counts from. */
enum KfSeekMode {
    KfSeekAbsolute = 0,
    KfSeekRelative = 1, /* from the current time */
    KfSeekFromEnd = 2   /* from the end of the range */
};

/* Per-key parameters of the TCB interpolator. */
typedef struct KfKeyInfo {
    float tension;    /* -1 to 1 */
    float continuity; /* -1 to 1 */
    float bias;       /* -1 to 1 */
    float easeIn;     /* 0 to 1, towards the key */
    float easeOut;    /* 0 to 1, away from the key */
} KfKeyInfo;

/* An event key's function, called as playback passes the key; its result is ignored. */
typedef int32_t (*KfEventFunc)(KfSequence *sequence, uintptr_t argument1, uintptr_t argument2);

/* The value of an event key (format 1), as KfAddKey takes it. */
typedef struct KfEventRecord {
    uintptr_t word0; /* not read */
    KfEventFunc function;
    uintptr_t argument1;
    uintptr_t argument2;
} KfEventRecord;

/* The value words of a key: floats for the value formats, the event record for format 1. */
typedef union KfKeyValue {
    float f[4];
    int32_t i[4];
    KfEventRecord event;
} KfKeyValue;

/* Sequence callbacks: pre, update and post, each called as function(context, data). */
typedef void (*KfSequenceFunc)(void *context, void *data);

typedef struct KfCallBackBlock {
    void *preData;
    KfSequenceFunc pre;
    void *updateData;
    KfSequenceFunc update;
    void *postData;
    KfSequenceFunc post;
} KfCallBackBlock;

/* Told a sequence's state changes (KfState code) and the time they happened at. */
typedef void (*KfSequenceStateFunc)(KfSequence *sequence, int32_t state, float time, void *data);
typedef void (*KfGroupStateFunc)(KfGroup *group, int32_t state, float time, void *data);

/* Binds channel k of a sequence being played: stores the address of the animated value in *target. */
typedef int32_t (*KfBindFunc)(void **target, KfSequence *sequence, int32_t channel, void *context);

/* Called for every key of an event channel when its keys are freed, with the event's two arguments. */
typedef void (*KfReleaseKeyFunc)(KfSequence *sequence, uintptr_t argument1, uintptr_t argument2);

/* Called with every channel number of a sequence by KfEnumKey while it returns non-zero. */
typedef int32_t (*KfEnumKeyFunc)(KfSequence *sequence, int32_t channel, void *data);

/* Told which top-level group starts playing, and null when that group is freed. */
typedef void (*KfGroupPlayFunc)(KfGroup *group);

/* A client's clock attached to a group in place of the engine's. Any function may be null. */
typedef float (*KfTimerReadFunc)(uintptr_t user1, uintptr_t user2);
/* The code a client's clock is told when its group starts or resumes, pauses or stops. */
enum KfTimerNotifyCode {
    KfTimerNotifyStart = 1, /* play or resume */
    KfTimerNotifyPause = 3,
    KfTimerNotifyStop = 4
};
typedef void (*KfTimerNotifyFunc)(int32_t code, uintptr_t user1, uintptr_t user2);            /* a KfTimerNotifyCode */
typedef float (*KfTimerSeekFunc)(float time, int32_t mode, uintptr_t user1, uintptr_t user2); /* the new local time */

typedef struct KfTimer {
    KfTimerReadFunc read;
    KfTimerNotifyFunc notify;
    KfTimerSeekFunc seek;
    uintptr_t user1;
    uintptr_t user2;
} KfTimer;

/* A named time mark of a group. */
typedef struct KfChapter {
    uint32_t kind; /* 1 for the default chapter a first play creates */
    float time;
    char name[128];
} KfChapter;

#endif /* KIRO_KF_TYPES_H */
