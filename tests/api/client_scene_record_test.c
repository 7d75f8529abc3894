/* A C11 client that hands the scene calls Scene records CreateScene did not make: one it zeroed itself,
 * one it filled in as a drawn scene looks (members listed by hand, a viewport, an active camera, the
 * ready bit and a queue of its own), NULL, and a scene already deleted. Every scene call must give each
 * of them its result for failure and write nothing: not the record, not the members it lists, not the
 * target. The same members then live and die as if the records were not there. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kWidth = 64, kHeight = 48 };

static int failures = 0;

static void expect_int(const char *what, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %ld, expected %ld\n", what, actual, expected);
        ++failures;
    }
}

/* What the calls are given besides the record. */
typedef struct Members {
    Mesh *cube;
    Camera *camera, *otherCamera;
    Light *light;
    Material *material;
    Skeleton *skeleton;
    Viewport *viewport;
    Rayon ray;
} Members;

/* Each call of the scene family, its result as a number (0 for a call without one). */
typedef long (*SceneCall)(Scene *scene, Members *m);

static long delete_scene(Scene *s, Members *m) {
    (void)m;
    DeleteScene(s);
    return 0;
}
static long delete_whole_scene(Scene *s, Members *m) {
    (void)m;
    DeleteWholeScene(s);
    return 0;
}
static long assign_mesh(Scene *s, Members *m) { return AssignMeshToScene(s, m->cube, SceneBindLights) != NULL; }
static long remove_mesh(Scene *s, Members *m) { return RemoveMeshFromScene(s, m->cube, 1); }
static long assign_skeleton(Scene *s, Members *m) { return AssignSkeletonToScene(s, m->skeleton); }
static long remove_skeleton(Scene *s, Members *m) { return RemoveSkeletonFromScene(s, m->skeleton); }
static long assign_camera(Scene *s, Members *m) { return AssignCameraToScene(s, m->otherCamera); }
static long remove_camera(Scene *s, Members *m) { return RemoveCameraFromScene(s, m->camera); }
static long set_active_camera(Scene *s, Members *m) {
    SetActiveSceneCamera(s, m->camera);
    return 0;
}
static long clear_active_camera(Scene *s, Members *m) {
    (void)m;
    SetActiveSceneCamera(s, NULL);
    return 0;
}
static long get_active_camera(Scene *s, Members *m) {
    (void)m;
    return GetActiveSceneCamera(s) != NULL;
}
static long assign_light(Scene *s, Members *m) { return AssignLightToScene(s, m->light, SceneBindLights); }
static long remove_light(Scene *s, Members *m) { return RemoveLightFromScene(s, m->light); }
static long assign_material(Scene *s, Members *m) { return AssignMaterialToScene(s, m->material); }
static long remove_material(Scene *s, Members *m) { return RemoveMaterialFromScene(s, m->material); }
static long set_viewport(Scene *s, Members *m) {
    SetSceneViewport(s, m->viewport);
    return 0;
}
static long clear_viewport(Scene *s, Members *m) {
    (void)m;
    SetSceneViewport(s, NULL);
    return 0;
}
static long get_viewport(Scene *s, Members *m) {
    (void)m;
    return GetSceneViewport(s) != NULL;
}
static long count_meshes(Scene *s, Members *m) {
    (void)m;
    return GetSceneNumberOfMeshes(s);
}
static long count_cameras(Scene *s, Members *m) {
    (void)m;
    return GetSceneNumberOfCameras(s);
}
static long count_lights(Scene *s, Members *m) {
    (void)m;
    return GetSceneNumberOfLights(s);
}
static long count_materials(Scene *s, Members *m) {
    (void)m;
    return GetSceneNumberOfMaterials(s);
}
static long count_visible(Scene *s, Members *m) {
    (void)m;
    return GetSceneNumberOfVisibleMeshes(s);
}
static long count_nodes(Scene *s, Members *m) {
    (void)m;
    return GetSceneTotalNumberOfMeshes(s);
}
static long mesh_by_index(Scene *s, Members *m) {
    (void)m;
    return SearchMeshByIndex(s, 0) != NULL;
}
static long camera_by_index(Scene *s, Members *m) {
    (void)m;
    return SearchCameraByIndex(s, 0) != NULL;
}
static long light_by_index(Scene *s, Members *m) {
    (void)m;
    return SearchLightByIndex(s, 0) != NULL;
}
static long material_by_index(Scene *s, Members *m) {
    (void)m;
    return SearchMaterialByIndex(s, 0) != NULL;
}
static long mesh_by_name(Scene *s, Members *m) { return SearchMeshByName(s, m->cube->name) != NULL; }
static long camera_by_name(Scene *s, Members *m) { return SearchCameraByName(s, m->camera->name) != NULL; }
static long light_by_name(Scene *s, Members *m) { return SearchLightByName(s, m->light->name) != NULL; }
static long material_by_name(Scene *s, Members *m) { return SearchMaterialByName(s, m->material->name) != NULL; }
static long skeleton_by_name(Scene *s, Members *m) {
    (void)m;
    return SearchSkeletonByName(s, "Root") != NULL;
}
static long draw_scene(Scene *s, Members *m) {
    (void)m;
    DrawScene(s);
    return 0;
}
static long render_sorted(Scene *s, Members *m) {
    (void)m;
    RenderSceneDepthSorted(s);
    return 0;
}
static long render_buffered(Scene *s, Members *m) {
    (void)m;
    RenderSceneDepthBuffered(s, 12, 12);
    return 0;
}
static long pick_mesh(Scene *s, Members *m) { return PickSceneMesh(s, &m->ray) != NULL; }
static long pick_polygon(Scene *s, Members *m) { return PickSceneMeshPolygon(s, &m->ray) != NULL; }
static long pick_target(Scene *s, Members *m) { return PickMeshPolygon(s, m->cube, &m->ray) != NULL; }

/* Every call, and whether NULL means every scene of the global list to it (then it answers 1). */
static const struct {
    const char *name;
    SceneCall call;
    int nullIsEveryScene;
} kCalls[] = {
    {"AssignMeshToScene", assign_mesh, 0},
    {"RemoveMeshFromScene", remove_mesh, 1},
    {"AssignSkeletonToScene", assign_skeleton, 0},
    {"RemoveSkeletonFromScene", remove_skeleton, 1},
    {"AssignCameraToScene", assign_camera, 0},
    {"RemoveCameraFromScene", remove_camera, 1},
    {"SetActiveSceneCamera", set_active_camera, 0},
    {"SetActiveSceneCamera (NULL)", clear_active_camera, 0},
    {"GetActiveSceneCamera", get_active_camera, 0},
    {"AssignLightToScene", assign_light, 0},
    {"RemoveLightFromScene", remove_light, 1},
    {"AssignMaterialToScene", assign_material, 0},
    {"RemoveMaterialFromScene", remove_material, 0},
    {"SetSceneViewport", set_viewport, 0},
    {"SetSceneViewport (NULL)", clear_viewport, 0},
    {"GetSceneViewport", get_viewport, 0},
    {"GetSceneNumberOfMeshes", count_meshes, 0},
    {"GetSceneNumberOfCameras", count_cameras, 0},
    {"GetSceneNumberOfLights", count_lights, 0},
    {"GetSceneNumberOfMaterials", count_materials, 0},
    {"GetSceneNumberOfVisibleMeshes", count_visible, 0},
    {"GetSceneTotalNumberOfMeshes", count_nodes, 0},
    {"SearchMeshByIndex", mesh_by_index, 0},
    {"SearchCameraByIndex", camera_by_index, 0},
    {"SearchLightByIndex", light_by_index, 0},
    {"SearchMaterialByIndex", material_by_index, 0},
    {"SearchMeshByName", mesh_by_name, 0},
    {"SearchCameraByName", camera_by_name, 0},
    {"SearchLightByName", light_by_name, 0},
    {"SearchMaterialByName", material_by_name, 0},
    {"SearchSkeletonByName", skeleton_by_name, 0},
    {"DrawScene", draw_scene, 0},
    {"RenderSceneDepthSorted", render_sorted, 0},
    {"RenderSceneDepthBuffered", render_buffered, 0},
    {"PickSceneMesh", pick_mesh, 0},
    {"PickSceneMeshPolygon", pick_polygon, 0},
    {"PickMeshPolygon", pick_target, 0},
    {"DeleteScene", delete_scene, 0},
    {"DeleteWholeScene", delete_whole_scene, 0},
};

/* The bytes a refused call must leave as they were. */
typedef struct Snapshot {
    Scene record;
    Mesh cube;
    Camera camera;
    Light light;
    uint32_t pixels[kWidth * kHeight];
} Snapshot;

static void take(Snapshot *shot, const Scene *record, const Members *m, const uint32_t *pixels) {
    if (record != NULL) memcpy(&shot->record, record, sizeof *record);
    memcpy(&shot->cube, m->cube, sizeof shot->cube);
    memcpy(&shot->camera, m->camera, sizeof shot->camera);
    memcpy(&shot->light, m->light, sizeof shot->light);
    memcpy(shot->pixels, pixels, sizeof shot->pixels);
}

/* Every call on a record that is not one of the engine's: the failure result, nothing written. */
static void refused_by_every_call(const char *title, Scene *record, int readable, Members *m, const uint32_t *pixels) {
    static Snapshot before, after;
    char what[160];
    size_t i;
    for (i = 0; i < sizeof kCalls / sizeof kCalls[0]; ++i) {
        long result;
        if (record == NULL && kCalls[i].nullIsEveryScene) continue; /* NULL is a value to these: every scene */
        take(&before, readable ? record : NULL, m, pixels);
        result = kCalls[i].call(record, m);
        take(&after, readable ? record : NULL, m, pixels);
        sprintf(what, "%s: %s answers", title, kCalls[i].name);
        expect_int(what, result, 0);
        if (memcmp(&before, &after, sizeof before) != 0) {
            printf("FAIL %s: %s wrote the record, a member or the target\n", title, kCalls[i].name);
            ++failures;
        }
    }
}

int main(void) {
    const Vector3 eye = {0.0f, 0.0f, -150.0f}, origin = {0.0f, 0.0f, 0.0f}, lamp = {0.0f, 90.0f, -90.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const float middle[2] = {kWidth / 2.0f, kHeight / 2.0f};
    Texture target;
    Members m;
    Scene zeroed, filled;
    Scene *deleted, *scene;
    uint32_t order[12];
    RenderQueueEntry queue[12];
    float nodeKeys[1];
    uint32_t nodeOrder[1] = {0};
    char cameraName[32];
    Bone *root;

    setvbuf(stdout, NULL, _IONBF, 0); /* what was printed survives a sanitizer's abort */
    InitEngine3D();
    memset(&target, 0, sizeof target);
    memset(&m, 0, sizeof m);
    target.pixels = calloc((size_t)kWidth * kHeight, sizeof(uint32_t));
    target.pitch = kWidth * 4;
    m.viewport = CreateViewport(&target, kWidth, kHeight, 1, 0);
    m.cube = CubeCreate(40.0f, NULL, 0x00C08040u);
    m.camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    m.otherCamera = CreateCamera(&origin, &eye, 0.0f, 60.0f, 10.0f);
    m.light = CreateOmniLight(&lamp, white, 1.0f, 0.0f, 0.0f, 0);
    m.material = CreateMaterial(NULL);
    m.skeleton = CreateSkeleton();
    root = CreateBone();
    if (target.pixels == NULL || !m.viewport || !m.cube || !m.camera || !m.otherCamera || !m.light || !m.material ||
        !m.skeleton || !root) {
        printf("FAIL out of memory\n");
        return 1;
    }
    SetBoneRoot(root);
    AttachBoneToSkeleton(m.skeleton, NULL, root, "Root");
    ActivateMesh(m.cube);
    SetLightStatus(m.light, 1, 0, 1, 1);
    m.viewport->flags |= VIEWPORT_DRAWABLE;
    SetViewportCamera(m.viewport, m.otherCamera);
    CreateRayonFromMouse(&m.ray, middle, m.viewport, m.camera);

    /* A record zeroed as C zeroes it. */
    memset(&zeroed, 0, sizeof zeroed);
    refused_by_every_call("zeroed record", &zeroed, 1, &m, target.pixels);

    /* A record filled in as a drawn scene looks, its members listed by hand. */
    memset(&filled, 0, sizeof filled);
    memset(order, 0, sizeof order);
    memset(queue, 0, sizeof queue);
    AddListElement(&filled.meshes, m.cube);
    AddListElement(&filled.cameras, m.camera);
    AddListElement(&filled.lights, m.light);
    AddListElement(&filled.materials, m.material);
    AddListElement(&filled.skeletons, m.skeleton);
    filled.flags = SceneFlagReady;
    filled.activeCamera = 0;
    filled.viewport = m.viewport;
    filled.polygonBuffer = order;
    filled.queueStart = queue;
    filled.totalPolygonCount = 12;
    filled.totalVertexCount = 8;
    filled.queuedPolygonCount = 12;
    filled.nodeDepthKeys = nodeKeys;
    filled.nodeOrder = nodeOrder;
    refused_by_every_call("filled record", &filled, 1, &m, target.pixels);

    refused_by_every_call("NULL", NULL, 0, &m, target.pixels);

    /* A scene already deleted: its address is not read. */
    deleted = CreateScene();
    if (deleted == NULL) return 1;
    DeleteScene(deleted);
    refused_by_every_call("deleted scene", deleted, 0, &m, target.pixels);

    /* The members live and die as if the records were not there: a camera the client's record lists
     * by hand is deleted, and no call reads it through the record. */
    strcpy(cameraName, m.camera->name);
    scene = CreateScene();
    if (scene == NULL) return 1;
    expect_int("an engine scene takes the camera", AssignCameraToScene(scene, m.camera), 1);
    expect_int("the client's record takes no camera", AssignCameraToScene(&zeroed, m.camera), 0);
    DeleteCamera(m.camera);
    m.camera = NULL;
    expect_int("the deleted camera found in the engine scene", SearchCameraByName(scene, cameraName) != NULL, 0);
    expect_int("the zeroed record's cameras", GetSceneNumberOfCameras(&zeroed), 0);
    expect_int("a camera found in the zeroed record", SearchCameraByName(&zeroed, cameraName) != NULL, 0);
    expect_int("a camera found in the filled record", SearchCameraByName(&filled, cameraName) != NULL, 0);
    expect_int("the filled record's active camera", GetActiveSceneCamera(&filled) != NULL, 0);
    DeleteScene(scene);

    /* The hand-made lists are the client's to empty; the members are then deleted as usual. */
    FreeMemory(filled.meshes.items);
    FreeMemory(filled.cameras.items);
    FreeMemory(filled.lights.items);
    FreeMemory(filled.materials.items);
    FreeMemory(filled.skeletons.items);
    DeleteMesh(m.cube);
    DeleteCamera(m.otherCamera);
    DeleteLight(m.light);
    DeleteMaterial(m.material);
    DeleteSkeleton(m.skeleton);
    DeleteViewport(m.viewport);
    free(target.pixels);
    ReleaseEngine3D();
    if (failures != 0) {
        printf("client scene record: %d failures\n", failures);
        return 1;
    }
    printf("client scene record ok\n");
    return 0;
}
