/* Kiro engine: the object of a client that embeds the engine, as the engine reads it. */
#ifndef KIRO_QVOBJECT_H
#define KIRO_QVOBJECT_H

#include "kiro/api.h"
#include "kiro/kf_types.h"

/* The class record of a QvObject. The keyframer copies the three callback pairs into the callback block
   of a sequence bound to the object; the client words belong to the client. */
typedef struct QvObjectClass {
    void *clientWords0[4];
    void *updateData;
    KfSequenceFunc update;
    void *clientWords1[4];
    void *preData;
    KfSequenceFunc pre;
    void *clientWords2[1];
    void *postData;
    KfSequenceFunc post;
} QvObjectClass;

/* A client object, recognised by its tag "QVO" and a zero byte. The keyframer reads the tag, the priority
   and the class record of a sequence's context, animates its frame counter and clears its sequence
   pointer when that sequence is freed; everything else belongs to the client. */
typedef struct QvObject {
    char tag[4]; /* "QVO" and a zero byte */
    uint8_t clientBytes0[108];
    int32_t frameCounter; /* the target of KfSequenceCreateByFramesPerSec */
    uint32_t priority;    /* becomes the priority of the object's sequences */
    uint8_t clientBytes1[36];
    QvObjectClass *objectClass;
    uint8_t clientBytes2[256];
    KfSequence *sequence; /* cleared when the sequence it names is freed */
} QvObject;

#endif /* KIRO_QVOBJECT_H */
