/* Kiro engine: cameras looking from an eye point at a target point. */
#ifndef KIRO_CAMERA_H
#define KIRO_CAMERA_H

#include "kiro/types.h"
#include "kiro/node.h"

struct Camera {
    NodeHeader node;            /* type NodeTypeCamera */
    NodeHeader targetNode;      /* type NodeTypeCameraTarget; may hang in a hierarchy apart from the camera */
    Vector3 eye;
    Vector3 eyeWorking;         /* eye of the current frame (moved by a mesh parent) */
    Vector3 eyeLighting;        /* eye in the lighting space of the mesh being lit */
    Vector3 target;
    Vector3 targetWorking;      /* target of the current frame */
    Vector3 direction;          /* unit vector from the working eye toward the working target */
    float clientAngleX;         /* client's; zero at creation, never read by the engine */
    float clientAngleY;         /* client's; zero at creation, never read by the engine */
    float roll;                 /* degrees */
    float fov;                  /* field of view, degrees */
    float focal;                /* focal length in pixels */
    float nearPlane;
    float farPlane;             /* 1e8 at creation */
    Matrix3x4 viewMatrix;       /* rows right, up, direction after the roll; translation = the working eye */
    char name[32];              /* terminated */
    QvObject *userObject;       /* client object of the camera */
    QvObject *targetUserObject; /* client object of the target node */
};

#endif /* KIRO_CAMERA_H */
