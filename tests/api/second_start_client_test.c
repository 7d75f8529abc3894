/* A C11 client whose scenes outlive an engine start or release. A second InitEngine3D, or a
 * ReleaseEngine3D, empties the engine's scene list but deletes no scene: the scenes made before it stay
 * the client's and are used on. Each case builds one scene before such a start and an identical one
 * after it, changes the same members of both (links a mesh below a listed mesh, deletes a mesh, a
 * light, a camera, a material or a skeleton, ...), draws both, and compares them: the scene left out
 * of the list must hold, count and draw exactly what the listed one does. The sanitizer build sees any
 * freed member or too short buffer the changes leave behind. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kWidth = 96, kHeight = 72 };

static int failures = 0;

static void expect_int(const char *what, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %ld, expected %ld\n", what, actual, expected);
        ++failures;
    }
}

/* One scene with what a client puts in it: two cameras (the first active), a cube, a light, a material
 * and a skeleton, drawn into a viewport of its own; a sphere, a second light and a mesh built vertex by
 * vertex wait beside it for the changes. A member the engine deleted is set to NULL here. */
typedef struct Fixture {
    Texture target;
    Viewport *viewport;
    Scene *scene;
    Camera *cameras[2];
    Mesh *cube, *sphere, *handmade;
    Light *light, *spare;
    Material *material;
    Skeleton *skeleton;
    char cameraName[32], lightName[32], materialName[32];
} Fixture;

static Mesh *make_handmade(void) {
    Mesh *mesh = CreateMesh(0, 0, 0x0060A0E0u);
    if (mesh == NULL) return NULL;
    AddMeshVertex(mesh, -20.0f, -35.0f, -40.0f);
    AddMeshVertex(mesh, 20.0f, -35.0f, -40.0f);
    AddMeshVertex(mesh, 0.0f, -5.0f, -40.0f);
    AddMeshTriPolygon(mesh, 0, 1, 2, 0x0060A0E0u, 0);
    return mesh;
}

static int make_fixture(Fixture *f) {
    const Vector3 eye = {20.0f, 30.0f, -160.0f}, side = {-120.0f, 10.0f, -90.0f}, origin = {0.0f, 0.0f, 0.0f};
    const Vector3 lamp = {-60.0f, 120.0f, -120.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    Bone *root;
    memset(f, 0, sizeof *f);
    f->target.pixels = calloc((size_t)kWidth * kHeight, sizeof(uint32_t));
    f->target.pitch = kWidth * 4;
    if (f->target.pixels == NULL) return 0;
    f->viewport = CreateViewport(&f->target, kWidth, kHeight, 1, 0);
    f->scene = CreateScene();
    f->cameras[0] = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    f->cameras[1] = CreateCamera(&side, &origin, 0.0f, 60.0f, 10.0f);
    f->cube = CubeCreate(50.0f, NULL, 0x00C08040u);
    f->sphere = SphereCreate(15.0f, NULL, 6, 8, 0x0040C080u);
    f->handmade = make_handmade();
    f->light = CreateOmniLight(&lamp, white, 1.0f, 0.0f, 0.0f, 0);
    f->spare = CreateOmniLight(&eye, white, 0.5f, 0.0f, 0.0f, 0);
    f->material = CreateMaterial(NULL);
    f->skeleton = CreateSkeleton();
    root = CreateBone();
    if (!f->viewport || !f->scene || !f->cameras[0] || !f->cameras[1] || !f->cube || !f->sphere || !f->handmade ||
        !f->light || !f->spare || !f->material || !f->skeleton || !root) {
        return 0;
    }
    SetBoneRoot(root);
    AttachBoneToSkeleton(f->skeleton, NULL, root, "Root");
    f->viewport->flags |= VIEWPORT_DRAWABLE;
    f->viewport->clearColor = 0x00202020u;
    SetSceneViewport(f->scene, f->viewport);
    AssignCameraToScene(f->scene, f->cameras[0]);
    AssignCameraToScene(f->scene, f->cameras[1]);
    SetActiveSceneCamera(f->scene, f->cameras[0]);
    SetMeshModelPosition(f->sphere, 45.0f, 20.0f, -30.0f);
    ActivateMesh(f->cube);
    ActivateMesh(f->sphere);
    AssignMeshToScene(f->scene, f->cube, 0);
    SetLightStatus(f->light, 1, 0, 1, 1);
    SetLightStatus(f->spare, 1, 0, 1, 1);
    AssignLightToScene(f->scene, f->light, SceneBindLights);
    AssignMaterialToScene(f->scene, f->material);
    AssignSkeletonToScene(f->scene, f->skeleton);
    strcpy(f->cameraName, f->cameras[0]->name);
    strcpy(f->lightName, f->light->name);
    strcpy(f->materialName, f->material->name);
    return 1;
}

static void draw(Fixture *f) {
    ClearViewportAABuffer(f->viewport);
    ClearViewportDepthBuffer(f->viewport, 0);
    DrawScene(f->scene);
}

/* The changes, made the same way to both scenes. */
enum Change {
    ChangeNothing,
    LinkSphereBelowCube,
    LinkAndUnlinkSphere,
    DeleteLinkedSphere,
    DeleteCubeWithSphereBelow,
    DeleteCube,
    DeleteSceneLight,
    DeleteActiveCamera,
    DeleteSceneMaterial,
    DeleteSceneSkeleton,
    LinkCameraBelowCube,
    DeleteCameraBelowCube,
    LinkLightBelowCube,
    LightTheCube,
    ValidateListedHandmadeMesh,
    ChangeCount
};

static const char *const kChangeNames[ChangeCount] = {
    "nothing",
    "sphere linked below the cube",
    "sphere linked and unlinked",
    "linked sphere deleted",
    "cube deleted with the sphere below it",
    "cube deleted",
    "light deleted",
    "active camera deleted",
    "material deleted",
    "skeleton deleted",
    "camera linked below the cube",
    "camera below the cube deleted",
    "light linked below the cube",
    "second light put on the cube",
    "listed mesh built by hand validated",
};

static void change(Fixture *f, int which) {
    switch (which) {
    case LinkSphereBelowCube: AttachChildToNode(&f->cube->node, &f->sphere->node); break;
    case LinkAndUnlinkSphere:
        AttachChildToNode(&f->cube->node, &f->sphere->node);
        draw(f);
        DetachChildFromNode(&f->cube->node, &f->sphere->node); /* the sphere joins the scene on its own */
        break;
    case DeleteLinkedSphere:
        AttachChildToNode(&f->cube->node, &f->sphere->node);
        draw(f);
        DeleteMesh(f->sphere);
        f->sphere = NULL;
        break;
    case DeleteCubeWithSphereBelow:
        AttachChildToNode(&f->cube->node, &f->sphere->node);
        draw(f);
        DeleteMesh(f->cube); /* the meshes below it go with it */
        f->cube = f->sphere = NULL;
        break;
    case DeleteCube:
        DeleteMesh(f->cube);
        f->cube = NULL;
        break;
    case DeleteSceneLight:
        DeleteLight(f->light);
        f->light = NULL;
        break;
    case DeleteActiveCamera:
        DeleteCamera(f->cameras[0]);
        f->cameras[0] = NULL;
        break;
    case DeleteSceneMaterial:
        DeleteMaterial(f->material);
        f->material = NULL;
        break;
    case DeleteSceneSkeleton:
        DeleteSkeleton(f->skeleton);
        f->skeleton = NULL;
        break;
    case LinkCameraBelowCube: AttachChildToNode(&f->cube->node, &f->cameras[1]->node); break;
    case DeleteCameraBelowCube:
        AttachChildToNode(&f->cube->node, &f->cameras[1]->node);
        draw(f);
        DeleteCamera(f->cameras[1]);
        f->cameras[1] = NULL;
        break;
    case LinkLightBelowCube: AttachChildToNode(&f->cube->node, &f->light->node); break;
    case LightTheCube: AssignLightToMesh(f->spare, f->cube); break; /* the scenes of the cube list it too */
    case ValidateListedHandmadeMesh:
        ActivateMesh(f->handmade);
        AssignMeshToScene(f->scene, f->handmade, 0);
        draw(f);
        f->handmade = ValidateMesh(f->handmade); /* a new record replaces the old in every scene */
        break;
    default: break;
    }
}

/* The lights in a mesh's light table; -1 for a mesh that was deleted. */
static int count_lights(Mesh *mesh) {
    Light **lights;
    int count = 0;
    if (mesh == NULL) return -1;
    lights = GetMeshLightList(mesh);
    while (lights != NULL && lights[count] != NULL) ++count;
    return count;
}

/* What the scene left out of the list shows must be what the listed one shows. */
static void compare(const char *title, Fixture *left, Fixture *listed) {
    char what[160];
    int32_t y;
#define SAME(label, expr_left, expr_listed)                       \
    do {                                                          \
        sprintf(what, "%s: %s", title, label);                    \
        expect_int(what, (long)(expr_left), (long)(expr_listed)); \
    } while (0)
    SAME("meshes", GetSceneNumberOfMeshes(left->scene), GetSceneNumberOfMeshes(listed->scene));
    SAME("nodes", GetSceneTotalNumberOfMeshes(left->scene), GetSceneTotalNumberOfMeshes(listed->scene));
    SAME("polygons", left->scene->totalPolygonCount, listed->scene->totalPolygonCount);
    SAME("vertices", left->scene->totalVertexCount, listed->scene->totalVertexCount);
    SAME("cameras", GetSceneNumberOfCameras(left->scene), GetSceneNumberOfCameras(listed->scene));
    SAME("lights", GetSceneNumberOfLights(left->scene), GetSceneNumberOfLights(listed->scene));
    SAME("materials", GetSceneNumberOfMaterials(left->scene), GetSceneNumberOfMaterials(listed->scene));
    SAME("skeletons", left->scene->skeletons.count, listed->scene->skeletons.count);
    SAME("active camera", left->scene->activeCamera, listed->scene->activeCamera);
    SAME("ready", left->scene->flags & SceneFlagReady, listed->scene->flags & SceneFlagReady);
    SAME("camera found", SearchCameraByName(left->scene, left->cameraName) != NULL,
         SearchCameraByName(listed->scene, listed->cameraName) != NULL);
    SAME("light found", SearchLightByName(left->scene, left->lightName) != NULL,
         SearchLightByName(listed->scene, listed->lightName) != NULL);
    SAME("material found", SearchMaterialByName(left->scene, left->materialName) != NULL,
         SearchMaterialByName(listed->scene, listed->materialName) != NULL);
    SAME("skeleton found", SearchSkeletonByName(left->scene, "Root") != NULL,
         SearchSkeletonByName(listed->scene, "Root") != NULL);
    SAME("lights on the cube", count_lights(left->cube), count_lights(listed->cube));
    draw(left);
    draw(listed);
    SAME("queued polygons", left->scene->queuedPolygonCount, listed->scene->queuedPolygonCount);
    SAME("visible meshes", GetSceneNumberOfVisibleMeshes(left->scene), GetSceneNumberOfVisibleMeshes(listed->scene));
    for (y = 0; y < kHeight; ++y) {
        if (memcmp(left->target.pixels + y * kWidth, listed->target.pixels + y * kWidth, kWidth * 4) != 0) {
            printf("FAIL %s: row %d of the pictures differs\n", title, (int)y);
            ++failures;
            break;
        }
    }
#undef SAME
}

/* Hands back what the scene's delete does not take: the members it no longer lists. */
static void free_fixture(Fixture *f) {
    if (f->sphere != NULL && f->sphere->node.parent == NULL && GetListElementIndex(&f->scene->meshes, f->sphere) < 0) {
        DeleteMesh(f->sphere);
    }
    if (f->handmade != NULL && GetListElementIndex(&f->scene->meshes, f->handmade) < 0) DeleteMesh(f->handmade);
    if (f->spare != NULL && GetListElementIndex(&f->scene->lights, f->spare) < 0) DeleteLight(f->spare);
    DeleteWholeScene(f->scene);
    DeleteViewport(f->viewport);
    free(f->target.pixels);
}

/* The ways a scene is left out of the engine's list while it lives on. */
enum Restart { SecondStart, ReleaseAndStart, ReleaseOnly, RestartCount };
static const char *const kRestartNames[RestartCount] = {"second start", "release and start", "release"};

static void restart(int how) {
    if (how != SecondStart) ReleaseEngine3D();
    if (how != ReleaseOnly) InitEngine3D();
}

/* A skeleton made after a second start is the engine's again: the release deletes it, also out of a
 * scene made before that start. */
static void release_deletes_a_skeleton_of_a_scene_left_out(void) {
    Scene *scene;
    Skeleton *skeleton;
    Bone *root;
    InitEngine3D();
    scene = CreateScene();
    InitEngine3D();
    skeleton = CreateSkeleton();
    root = CreateBone();
    if (scene == NULL || skeleton == NULL || root == NULL) {
        printf("FAIL out of memory\n");
        ++failures;
        return;
    }
    SetBoneRoot(root);
    AttachBoneToSkeleton(skeleton, NULL, root, "Pelvis");
    AssignSkeletonToScene(scene, skeleton);
    ReleaseEngine3D();
    expect_int("skeletons left in the scene after the release", scene->skeletons.count, 0);
    expect_int("the deleted skeleton found", SearchSkeletonByName(scene, "Pelvis") != NULL, 0);
    InitEngine3D();
    DeleteScene(scene);
    ReleaseEngine3D();
}

int main(void) {
    int how, which;
    setvbuf(stdout, NULL, _IONBF, 0); /* what was printed survives a sanitizer's abort */
    for (how = 0; how < RestartCount; ++how) {
        for (which = 0; which < ChangeCount; ++which) {
            Fixture left, listed;
            char title[128];
            sprintf(title, "%s, %s", kRestartNames[how], kChangeNames[which]);
            InitEngine3D();
            if (!make_fixture(&left)) {
                printf("FAIL out of memory\n");
                return 1;
            }
            draw(&left);
            restart(how);
            if (!make_fixture(&listed)) {
                printf("FAIL out of memory\n");
                return 1;
            }
            draw(&listed);
            if (how != SecondStart) {
                /* The release deleted the skeletons of the first start, out of the first scene too: the
                 * second scene goes without its own, so that the two hold the same. */
                left.skeleton = NULL;
                DeleteSkeleton(listed.skeleton);
                listed.skeleton = NULL;
            }
            change(&left, which);
            change(&listed, which);
            compare(title, &left, &listed);
            free_fixture(&left);
            free_fixture(&listed);
            ReleaseEngine3D();
        }
    }
    release_deletes_a_skeleton_of_a_scene_left_out();
    if (failures != 0) {
        printf("second start client: %d failures\n", failures);
        return 1;
    }
    printf("second start client ok\n");
    return 0;
}
