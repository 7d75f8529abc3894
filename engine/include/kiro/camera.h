/* Kiro engine: cameras looking from an eye point at a target point. */
#ifndef KIRO_CAMERA_H
#define KIRO_CAMERA_H

#include "kiro/node.h"
#include "kiro/types.h"

struct Camera {
    NodeHeader node;       /* type NodeTypeCamera */
    NodeHeader targetNode; /* type NodeTypeCameraTarget; may hang in a hierarchy apart from the camera */
    Vector3 eye;
    Vector3 eyeWorking;  /* eye of the current frame (moved by a mesh parent) */
    Vector3 eyeLighting; /* eye in the lighting space of the mesh being lit */
    Vector3 target;
    Vector3 targetWorking; /* target of the current frame */
    Vector3 direction;     /* unit vector from the working eye toward the working target */
    float clientAngleX;    /* client's; zero at creation, never read by the engine */
    float clientAngleY;    /* client's; zero at creation, never read by the engine */
    float roll;            /* degrees */
    float fov;             /* field of view, degrees */
    float focal;           /* focal length in pixels */
    float nearPlane;
    float farPlane;             /* 1e8 at creation */
    Matrix3x4 viewMatrix;       /* rows right, up, direction after the roll; translation = the working eye */
    char name[32];              /* terminated */
    QvObject *userObject;       /* client object of the camera */
    QvObject *targetUserObject; /* client object of the target node */
};

KIRO_BEGIN_DECLS

KIRO_API Camera *CreateCamera(const Vector3 *eye, const Vector3 *target, float roll, float fov, float nearPlane); /* named CameraNN, far plane 1e8; NULL when out of memory */
KIRO_API void DeleteCamera(Camera *camera);                                                                       /* out of every scene and hierarchy, then freed */
KIRO_API char *SetCameraName(Camera *camera, const char *name);                                                   /* copies at most 31 characters; the stored name */
KIRO_API void SetCameraPosition(Camera *camera, const Vector3 *position, int32_t which);                          /* which 0: the eye, else the target */
KIRO_API void GetCameraPosition(Camera *camera, Vector3 *out, int32_t which);                                     /* writes the eye (0) or the target (other) */
KIRO_API void SetCameraRoll(Camera *camera, float degrees);                                                       /* stores the roll */
KIRO_API float GetCameraRoll(Camera *camera);                                                                     /* the roll in degrees */
KIRO_API void SetCameraFov(Camera *camera, float degrees);                                                        /* (0, 180] stored, anything else gives 60 */
KIRO_API float GetCameraFov(Camera *camera);                                                                      /* the field of view in degrees */
KIRO_API void SetCameraNear(Camera *camera, float nearPlane);                                                     /* stored when at least 10 and not above the far plane */
KIRO_API void SetCameraFar(Camera *camera, float farPlane);                                                       /* stored when not below the near plane */
KIRO_API float GetCameraNear(Camera *camera);                                                                     /* the near plane */
KIRO_API float GetCameraFar(Camera *camera);                                                                      /* the far plane */
KIRO_API void SetCameraQvObject(Camera *camera, QvObject *object, int32_t which);                                 /* which 1: the target's user object, else the camera's */
KIRO_API QvObject *GetCameraQvObject(Camera *camera, int32_t which);                                              /* the target's user object for 1, else the camera's */
KIRO_API void AdjustCameraFocale(Viewport *viewport, Camera *camera);                                             /* focal length for the viewport's size and the fov */

KIRO_END_DECLS

#endif /* KIRO_CAMERA_H */
