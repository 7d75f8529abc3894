/* Kiro engine: scenes, the sets of meshes, cameras, lights, materials and skeletons drawn together. */
#ifndef KIRO_SCENE_H
#define KIRO_SCENE_H

#include "kiro/list.h"
#include "kiro/render_queue.h"
#include "kiro/types.h"

/* Scene flag bits. */
enum SceneFlags {
    SceneFlagReady = 0x1 /* buffers consistent with the members: the scene may be drawn */
};

/* Options of AssignMeshToScene, RemoveMeshFromScene and AssignLightToScene. */
enum SceneAssignOptions {
    SceneBindLights = 0x1 /* also bind (or unbind) the lights to the meshes */
};

/* A client's hook kept in the scene; the engine never calls it. */
typedef void (*SceneHook)(void *argument, int32_t index, Scene *scene);
/* The user callback that the default hook forwards to. */
typedef void (*SceneUserCallback)(void *argument, int32_t index, int32_t value);

/* One entry of a scene's value table. */
typedef struct SceneValuePair {
    float first;
    float second; /* the value the default hook forwards */
} SceneValuePair;

struct Scene {
    uint32_t flags; /* SceneFlags */
    List meshes;    /* top-level meshes (roots of mesh hierarchies) only */
    List cameras;
    List lights;
    List materials;
    List skeletons;
    float *nodeDepthKeys;         /* one per node of the mesh hierarchies, written by the scene pass */
    uint32_t *nodeOrder;          /* one per node; identity after every rebuild */
    int32_t visibleMeshCount;     /* counted by the scene pass */
    int32_t activeCamera;         /* index into cameras, -1 for none */
    uint32_t *polygonBuffer;      /* order array then one queue slot per polygon, one block */
    RenderQueueEntry *queueStart; /* first queue slot of the polygon buffer */
    int32_t queuedPolygonCount;   /* written by the scene pass */
    int32_t totalVertexCount;     /* own vertices of the top-level meshes */
    int32_t totalPolygonCount;    /* subtree polygons of the top-level meshes: the queue slots */
    Viewport *viewport;           /* null by default */
    Scene *previous;              /* global scene list */
    Scene *next;
    SceneHook hook;                 /* the default hook at creation */
    SceneUserCallback userCallback; /* null by default */
    SceneValuePair *valueTable;     /* client-allocated (AllocateMemory); freed with the scene */
    void *clientData;               /* the client's; zero at creation, never read or freed by the engine */
};

KIRO_BEGIN_DECLS

/* Every call below that takes a scene, and DrawScene, RenderSceneDepthSorted, RenderSceneDepthBuffered
 * and the scene picking calls, refuses a record CreateScene did not make (NULL, one the client made
 * itself, one already deleted): it gives its result for failure (0, NULL, or nothing done) and reads
 * and writes nothing of the record. A NULL scene given to a Remove...FromScene call other than
 * RemoveMaterialFromScene is a value: every scene of the global list. A scene made before a second
 * InitEngine3D or a ReleaseEngine3D is out of that list but no less the engine's: every call takes it,
 * and links and deletes of its members keep it right. */
KIRO_API Scene *CreateScene(void);                                                 /* empty scene appended to the global list */
KIRO_API void DeleteScene(Scene *scene);                                           /* frees it, deleting members no client holds */
KIRO_API void DeleteWholeScene(Scene *scene);                                      /* frees it with its members (client meshes only removed) */
KIRO_API Mesh *AssignMeshToScene(Scene *scene, Mesh *mesh, uint32_t options);      /* adds the mesh's root; the root, or null */
KIRO_API int32_t RemoveMeshFromScene(Scene *scene, Mesh *mesh, int32_t options);   /* 1, or 0 when not a top-level mesh; null scene: all listed */
KIRO_API int32_t IsMeshAssigned(Mesh *mesh);                                       /* 1 when a top-level mesh of a scene of the global list */
KIRO_API int32_t IsMeshAssignedToScene(Mesh *mesh);                                /* same as IsMeshAssigned */
KIRO_API int32_t AssignSkeletonToScene(Scene *scene, Skeleton *skeleton);          /* 1, or 0 when already there */
KIRO_API int32_t RemoveSkeletonFromScene(Scene *scene, Skeleton *skeleton);        /* 1, or 0 when absent; null scene: all listed */
KIRO_API int32_t AssignCameraToScene(Scene *scene, Camera *camera);                /* 1, or 0 when already there */
KIRO_API int32_t RemoveCameraFromScene(Scene *scene, Camera *camera);              /* 1, or 0 when absent; null scene: all listed */
KIRO_API void SetActiveSceneCamera(Scene *scene, Camera *camera);                  /* a camera of the scene, or null for none */
KIRO_API Camera *GetActiveSceneCamera(Scene *scene);                               /* the active camera or null */
KIRO_API int32_t AssignLightToScene(Scene *scene, Light *light, uint32_t options); /* 1, or 0 when already there */
KIRO_API int32_t RemoveLightFromScene(Scene *scene, Light *light);                 /* 1, or 0 when absent; null scene: all listed */
KIRO_API int32_t AssignMaterialToScene(Scene *scene, Material *material);          /* 1, or 0 when already there */
KIRO_API int32_t RemoveMaterialFromScene(Scene *scene, Material *material);        /* 1, or 0 when absent */
KIRO_API void SetSceneViewport(Scene *scene, Viewport *viewport);                  /* stores it; may adopt its camera */
KIRO_API Viewport *GetSceneViewport(Scene *scene);                                 /* the scene's viewport */
KIRO_API int32_t GetSceneNumberOfMeshes(Scene *scene);                             /* top-level meshes */
KIRO_API int32_t GetSceneNumberOfCameras(Scene *scene);                            /* cameras */
KIRO_API int32_t GetSceneNumberOfLights(Scene *scene);                             /* lights */
KIRO_API int32_t GetSceneNumberOfMaterials(Scene *scene);                          /* materials */
KIRO_API int32_t GetSceneNumberOfVisibleMeshes(Scene *scene);                      /* visible meshes of the last frame */
KIRO_API int32_t GetSceneTotalNumberOfMeshes(Scene *scene);                        /* nodes of the mesh hierarchies */
KIRO_API Mesh *SearchMeshByIndex(Scene *scene, int32_t index);                     /* top-level mesh at index, or null */
KIRO_API Camera *SearchCameraByIndex(Scene *scene, int32_t index);                 /* camera at index, or null */
KIRO_API Light *SearchLightByIndex(Scene *scene, int32_t index);                   /* light at index, or null */
KIRO_API Material *SearchMaterialByIndex(Scene *scene, int32_t index);             /* material at index, or null */
KIRO_API Mesh *SearchMeshByName(Scene *scene, const char *name);                   /* first top-level mesh of that name */
KIRO_API Camera *SearchCameraByName(Scene *scene, const char *name);               /* first camera of that name */
KIRO_API Light *SearchLightByName(Scene *scene, const char *name);                 /* first light of that name */
KIRO_API Material *SearchMaterialByName(Scene *scene, const char *name);           /* first material of that name */
KIRO_API Skeleton *SearchSkeletonByName(Scene *scene, const char *name);           /* first skeleton whose root bone has that name */

KIRO_END_DECLS

#endif /* KIRO_SCENE_H */
