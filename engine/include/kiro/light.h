/* Kiro engine: omni and directional lights. */
#ifndef KIRO_LIGHT_H
#define KIRO_LIGHT_H

#include "kiro/node.h"
#include "kiro/types.h"

/* Light types, in the low 5 bits of the flag word. */
typedef enum LightType {
    LightTypeOmni = 2,
    LightTypeOmniAttenuated = 3,
    LightTypeDirect = 4,
    LightTypeDirectAttenuated = 5, /* the attenuation bit is ignored by directional lighting */
    LightTypeSided = 16,           /* added to a directional type: lights only faces with the light in front */
    LightTypeMask = 31
} LightType;

enum LightFlagBits {
    LightFlagAttenuation = 0x1,    /* near and far attenuation of an omni light */
    LightFlagDiffuse = 0x20000000, /* lights the diffuse sum */
    LightFlagSpecular = 0x40000000 /* lights the specular sum */
};
/* Bit 31 stays a macro: an ISO C enumerator is an int. */
#define LightFlagOn 0x80000000u /* the light shines */

struct Light {
    NodeHeader node;       /* type NodeTypeLight */
    NodeHeader targetNode; /* type NodeTypeLightTarget for a directional light, all zero for an omni light */
    uint32_t flags;        /* LightType and the LightFlag bits */
    Vector3 position;
    Vector3 positionWorking;   /* position of the current frame */
    Vector3 target;            /* directional lights */
    Vector3 targetWorking;     /* target of the current frame */
    Vector3 lightingPosition;  /* in the lighting space of the mesh being lit */
    Vector3 lightingDirection; /* unit direction in that space (directional lights) */
    float color[4];            /* red, green, blue from 0 to 1, and a fourth component */
    float intensity;
    float nearAttenuation;
    float farAttenuation;
    char name[32];              /* terminated */
    QvObject *userObject;       /* client object of the light */
    QvObject *targetUserObject; /* client object of the target node */
};

KIRO_BEGIN_DECLS

KIRO_API Light *CreateOmniLight(const Vector3 *position, const float *color, float intensity, float nearAttenuation, float farAttenuation, uint32_t flags); /* named OmniNN, off; NULL when out of memory */
KIRO_API Light *CreateDirectLight(const Vector3 *position, const Vector3 *target, const float *color, float intensity, uint32_t flags);                     /* named DirectNN, off; NULL when out of memory */
KIRO_API void DeleteLight(Light *light);                                                                                                                    /* out of every scene, light table and hierarchy, then freed */
KIRO_API int32_t AssignLightToMesh(Light *light, Mesh *mesh);                                                                                               /* into the light tables of the mesh's hierarchy; 0 */
KIRO_API int32_t RemoveLightFromMesh(Light *light, Mesh *mesh);                                                                                             /* out of the light tables of the mesh's hierarchy; 0 */
KIRO_API void SetLightColor(Light *light, float red, float green, float blue);                                                                              /* 0..255 each, stored scaled to 0..1 */
KIRO_API void GetLightColor(Light *light, float *out);                                                                                                      /* the four colour components times 255 */
KIRO_API void SetLightIntensity(Light *light, float intensity);                                                                                             /* stores the intensity */
KIRO_API float GetLightIntensity(Light *light);                                                                                                             /* the intensity */
KIRO_API void SetLightAttenuation(Light *light, float nearAttenuation, float farAttenuation);                                                               /* stores both distances */
KIRO_API float GetLightNearAttenuation(Light *light);                                                                                                       /* the near attenuation distance */
KIRO_API float GetLightFarAttenuation(Light *light);                                                                                                        /* the far attenuation distance */
KIRO_API void SetLightStatus(Light *light, int32_t on, int32_t attenuation, int32_t diffuse, int32_t specular);                                             /* each switch on when non-zero */
KIRO_API void SetLightPosition(Light *light, const Vector3 *position, int32_t which);                                                                       /* which 0: the position, else the target */
KIRO_API void GetLightPosition(Light *light, Vector3 *out, int32_t which);                                                                                  /* writes the position (0) or the target (other) */
KIRO_API char *SetLightName(Light *light, const char *name);                                                                                                /* copies at most 31 characters; the stored name */
KIRO_API void SetLightQvObject(Light *light, QvObject *object, int32_t which);                                                                              /* which 1: the target's user object, else the light's */
KIRO_API QvObject *GetLightQvObject(Light *light, int32_t which);                                                                                           /* the target's user object for 1, else the light's */

KIRO_END_DECLS

#endif /* KIRO_LIGHT_H */
