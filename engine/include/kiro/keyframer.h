/* Kiro engine: the keyframer. Groups play sequences on one clock; sequences hold key channels that
   animate a client's values; KfUpdate (or KfFlush) advances everything that plays. */
#ifndef KIRO_KEYFRAMER_H
#define KIRO_KEYFRAMER_H

#include "kiro/api.h"
#include "kiro/kf_types.h"
#include "kiro/qvobject.h"

KIRO_BEGIN_DECLS

/* State and update loop */
KIRO_API int32_t KfInit(void);                 /* creates the keyframer once; 1, or 0 without memory */
KIRO_API void KfRelease(void);                 /* frees every group and sequence and the keyframer */
KIRO_API void KfUpdate(void);                  /* the tick: at most once per refresh interval */
KIRO_API void KfFlush(uint32_t flags);         /* runs KfUpdate; KfFlushNow lets it run whatever the interval */
KIRO_API int32_t KfRefreshSet(float interval); /* minimum seconds between two ticks; 0 when not initialised */
KIRO_API float KfRefreshGet(void);             /* the refresh interval */
KIRO_API float KfGetLastRefreshTime(void);     /* seconds the last tick took */
KIRO_API void KfStop(void);                    /* sets the keyframer's stopped flag */
KIRO_API void KfPause(void);                   /* sets the keyframer's paused flag */
KIRO_API void KfResume(void);                  /* clears both flags; after a stop the throttle restarts now */

/* Sequences and contexts */
KIRO_API KfSequence *KfSequenceCreate(void);                                                                 /* a new sequence without channels */
KIRO_API KfSequence *KfCheckSequence(KfSequence *sequence);                                                  /* the sequence when registered, else null */
KIRO_API int32_t KfSequenceFree(KfSequence *sequence);                                                       /* frees the sequence with its channels */
KIRO_API int32_t KfSequenceSetCallBack(KfSequence *sequence, const KfCallBackBlock *block);                  /* copies the pre, update and post callbacks */
KIRO_API KfSequence *KfSequencePlay(KfSequence *sequence, void *context, uint32_t flags);                    /* binds, prepares and plays (KfPlayInPlace: in place) */
KIRO_API uint32_t KfSequenceGetState(KfSequence *sequence);                                                  /* the KfSequenceState bits */
KIRO_API int32_t KfSequenceSetLoop(KfSequence *sequence, int32_t on);                                        /* loops the sequence over its range when on */
KIRO_API int32_t KfSequenceGetLoop(KfSequence *sequence);                                                    /* 1 when looping */
KIRO_API int32_t KfSequenceStop(KfSequence *sequence);                                                       /* stops the sequence's own clock */
KIRO_API int32_t KfSequencePause(KfSequence *sequence);                                                      /* pauses the sequence's own clock */
KIRO_API int32_t KfSequenceResume(KfSequence *sequence);                                                     /* continues; restarts from 0 after a stop */
KIRO_API float KfSequenceSeek(KfSequence *sequence, float time, int32_t mode);                               /* KfSeekMode: absolute, relative or from the end */
KIRO_API void KfSequenceUpdate(KfSequence *sequence);                                                        /* evaluates the channels and applies the time rule */
KIRO_API void KfSetLastSequence(KfSequence *sequence);                                                       /* remembers the sequence under construction */
KIRO_API KfSequence *KfGetLastSequence(void);                                                                /* the sequence last remembered */
KIRO_API float KfSequenceGetCurrentTime(KfSequence *sequence);                                               /* the sequence clock */
KIRO_API float KfSequenceGetTotalTime(KfSequence *sequence);                                                 /* range end minus range start */
KIRO_API int32_t KfSequenceSetPriority(KfSequence *sequence, uint32_t priority);                             /* update order; low 16 bits sort */
KIRO_API uint32_t KfSequenceGetPriority(KfSequence *sequence);                                               /* the priority */
KIRO_API int32_t KfSequenceSetPriorityPointer(KfSequence *sequence, const uint32_t *priority);               /* follows a priority word */
KIRO_API KfSequence *KfSequenceCreateByFramesPerSec(int32_t framesPerSecond);                                /* animates a QvObject's frame counter */
KIRO_API KfSequence *KfSequenceDuplicate(KfSequence *sequence, uint32_t flags);                              /* a copy with its own keys (KfDuplicateWithoutGroup: no group) */
KIRO_API int32_t KfSequenceMerge(KfSequence *destination, KfSequence *source);                               /* appends copies of the source's channels */
KIRO_API int32_t KfSequenceSetRange(KfSequence *sequence, float start, float end);                           /* 0 unless end > start */
KIRO_API int32_t KfSequenceFreeFromContext(void *context);                                                   /* frees every sequence bound to the context */
KIRO_API KfSequence *KfSequenceGetFromContext(void *context);                                                /* the first sequence bound to the context */
KIRO_API void KfSequenceSetContext(KfSequence *sequence, void *context, uint32_t flags);                     /* KfContextNotQvObject, KfContextKeepOthers */
KIRO_API void *KfSequenceGetContext(KfSequence *sequence, uint32_t flags);                                   /* KfContextUnchecked skips the handle check */
KIRO_API int32_t KfSequenceSetStateCallBack(KfSequence *sequence, KfSequenceStateFunc function, void *data); /* adds a state callback */
KIRO_API KfGroup *KfSequenceGetGroup(KfSequence *sequence);                                                  /* the group the sequence belongs to */

/* Key channels and keys (a channel is addressed by its sequence and a 1-based number k) */
KIRO_API int32_t KfCreateKey(KfSequence *sequence, int32_t format, KfBindFunc bind);                              /* appends a channel; its k, or 0 */
KIRO_API int32_t KfAddKey(KfSequence *sequence, int32_t channel, const void *values, float time, uint32_t flags); /* inserts or updates a key */
KIRO_API KfKeyValue *KfGetKey(KfSequence *sequence, int32_t channel, float time);                                 /* the values of the key at exactly time */
KIRO_API int32_t KfSetKeyInfo(KfSequence *sequence, int32_t channel, KfKeyInfo *info, float time);                /* hands TCB parameters to a key */
KIRO_API int32_t KfGetKeyInfo(KfSequence *sequence, int32_t channel);                                             /* reports no key information: 0 */
KIRO_API int32_t KfGetKeyFormat(KfSequence *sequence, int32_t channel);                                           /* the channel's KfKeyFormat */
KIRO_API int32_t KfChangeKeyFormat(KfSequence *sequence, int32_t channel, int32_t format);                        /* 2 <-> 3 and 4 <-> 5 only */
KIRO_API int32_t KfSetInterpolationType(KfSequence *sequence, int32_t channel, uint32_t type);                    /* low 16 bits type, high bits options (KfInterpolationTypeBits) */
KIRO_API int32_t KfGetInterpolationType(KfSequence *sequence, int32_t channel);                                   /* the KfInterpolationType */
KIRO_API int32_t KfSetKeyExtrapolator(KfSequence *sequence, int32_t channel, uint32_t modes);                     /* the KfExtrapolation word */
KIRO_API uint32_t KfGetKeyExtrapolator(KfSequence *sequence, int32_t channel);                                    /* the KfExtrapolation word */
KIRO_API int32_t KfSetKeyReleaseKey(KfSequence *sequence, int32_t channel, KfReleaseKeyFunc function);            /* event key release */
KIRO_API int32_t KfEnumKey(KfSequence *sequence, KfEnumKeyFunc function, void *data);                             /* calls function for every channel */
KIRO_API void KfKeySetLastTime(float time);                                                                       /* sets the keyframer-wide last key time */
KIRO_API float KfKeyGetLastTime(void);                                                                            /* the keyframer-wide last key time */

/* Groups and chapters */
KIRO_API KfGroup *KfGroupCreate(void);                                                            /* a new, stopped group */
KIRO_API KfGroup *KfGroupDuplicate(KfGroup *group);                                               /* an unplayed copy with copies of the members */
KIRO_API KfGroup *KfCheckGroup(KfGroup *group);                                                   /* the group when registered, else null */
KIRO_API int32_t KfGroupFree(KfGroup *group);                                                     /* frees the group with its member sequences */
KIRO_API KfSequence *KfGroupAssignSequence(KfGroup *group, KfSequence *sequence, uint32_t flags); /* adds a member (KfAssignItself: itself) */
KIRO_API int32_t KfGroupReleaseSequence(KfGroup *group, KfSequence *sequence);                    /* removes a member from the group */
KIRO_API int32_t KfGroupAssignGroup(KfGroup *parent, KfGroup *child);                             /* the child takes the parent's time */
KIRO_API int32_t KfGroupReleaseGroup(KfGroup *parent, KfGroup *child);                            /* the child runs on its own again */
KIRO_API int32_t KfGroupPlay(KfGroup *group);                                                     /* starts or continues playback */
KIRO_API int32_t KfGroupStop(KfGroup *group);                                                     /* stops the group's clock */
KIRO_API int32_t KfGroupPause(KfGroup *group);                                                    /* pauses the group's clock */
KIRO_API int32_t KfGroupResume(KfGroup *group);                                                   /* continues; from 0 after a stop */
KIRO_API float KfGroupSeek(KfGroup *group, float time, int32_t mode);                             /* KfSeekMode: absolute, relative or from the end */
KIRO_API int32_t KfGroupUpdate(KfGroup *group);                                                   /* applies the range and loop rules */
KIRO_API uint32_t KfGroupGetState(KfGroup *group);                                                /* playing 1, paused 2, stopped 4, end 8, loop 16 */
KIRO_API int32_t KfGroupSetLoop(KfGroup *group, int32_t on);                                      /* loops the group over its range when on */
KIRO_API int32_t KfGroupGetLoop(KfGroup *group);                                                  /* 1 when looping */
KIRO_API int32_t KfGroupAttachTimer(KfGroup *group, const KfTimer *timer);                        /* drives the group by a client clock */
KIRO_API KfTimerReadFunc KfGroupGetTimerRead(KfGroup *group);                                     /* the attached clock's read function */
KIRO_API int32_t KfGroupAddChapter(KfGroup *group, const KfChapter *chapter);                     /* adds or replaces a time mark */
KIRO_API int32_t KfGroupGetNumberChapter(KfGroup *group);                                         /* number of chapters */
KIRO_API int32_t KfGroupGetCurrentChapter(KfGroup *group);                                        /* index of the chapter at the current time */
KIRO_API KfChapter *KfGroupGetCurrentChapterInfo(KfGroup *group);                                 /* the chapter at the current time */
KIRO_API KfChapter *KfGroupGetChapterInfo(KfGroup *group, int32_t index);                         /* chapter index, or null */
KIRO_API int32_t KfGroupSetCurrentChapter(KfGroup *group, int32_t index);                         /* seeks to a chapter */
KIRO_API float KfGroupGetCurrentTime(KfGroup *group);                                             /* the members' time */
KIRO_API float KfGroupGetTotalTime(KfGroup *group);                                               /* range end minus range start */
KIRO_API int32_t KfGroupSetRange(KfGroup *group, float start, float end);                         /* 0 unless start < end */
KIRO_API int32_t KfGroupSetTimeScale(KfGroup *group, float scale);                                /* local time to group time; 0 refused */
KIRO_API float KfGroupGetTimeScale(KfGroup *group);                                               /* the time scale */
KIRO_API int32_t KfGroupSetStateCallBack(KfGroup *group, KfGroupStateFunc function, void *data);  /* adds a state callback */
KIRO_API void KfGroupSetCallbackGroupPlay(KfGroupPlayFunc function);                              /* told which top-level group plays */
KIRO_API void KfSetLastGroup(KfGroup *group);                                                     /* remembers a group */
KIRO_API KfGroup *KfGetLastGroup(void);                                                           /* the group last remembered */

KIRO_END_DECLS

#endif /* KIRO_KEYFRAMER_H */
