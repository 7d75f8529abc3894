/* Kiro engine: omni and directional lights. */
#ifndef KIRO_LIGHT_H
#define KIRO_LIGHT_H

#include "kiro/types.h"
#include "kiro/node.h"

/* Light types, in the low 5 bits of the flag word. */
typedef enum LightType {
    LightTypeOmni = 2,
    LightTypeOmniAttenuated = 3,
    LightTypeDirect = 4,
    LightTypeDirectAttenuated = 5,   /* the attenuation bit is ignored by directional lighting */
    LightTypeSided = 16,             /* added to a directional type: lights only faces with the light in front */
    LightTypeMask = 31
} LightType;

#define LightFlagAttenuation 0x1u    /* near and far attenuation of an omni light */
#define LightFlagDiffuse 0x20000000u  /* lights the diffuse sum */
#define LightFlagSpecular 0x40000000u /* lights the specular sum */
#define LightFlagOn 0x80000000u       /* the light shines */

struct Light {
    NodeHeader node;              /* type NodeTypeLight */
    NodeHeader targetNode;        /* type NodeTypeLightTarget for a directional light, all zero for an omni light */
    uint32_t flags;               /* LightType and the LightFlag bits */
    Vector3 position;
    Vector3 positionWorking;      /* position of the current frame */
    Vector3 target;               /* directional lights */
    Vector3 targetWorking;        /* target of the current frame */
    Vector3 lightingPosition;     /* in the lighting space of the mesh being lit */
    Vector3 lightingDirection;    /* unit direction in that space (directional lights) */
    float color[4];               /* red, green, blue from 0 to 1, and a fourth component */
    float intensity;
    float nearAttenuation;
    float farAttenuation;
    char name[32];                /* terminated */
    QvObject *userObject;         /* client object of the light */
    QvObject *targetUserObject;   /* client object of the target node */
};

#endif /* KIRO_LIGHT_H */
