/* A C11 client whose hierarchies are deeper than a stack holds the frames of a walk by recursion: a chain of
 * a million cameras, each the parent of the chain so far, hung below a listed cube (attached, drawn,
 * deleted and freed, with the time each step takes), and a chain of a hundred thousand meshes with two
 * cubes in it, walked by every call that walks a hierarchy on a thread of a 1 MiB stack. Each call ends and
 * gives what a shallow hierarchy gives: the frame the cube draws without the chain, the world position
 * of a double-precision model of the chain, the pick, the node count, the modes, lights and materials set
 * down the hierarchy, and the delete that keeps the mesh a client holds. */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kiro/engine.h"

enum { kWidth = 96, kHeight = 72, kCameraChain = 1000000, kMeshChain = 100000 };
enum { kChainStackBytes = 1 << 20 };

static int failures = 0;

static void expect(int ok, const char *what) {
    if (!ok) {
        printf("FAIL %s\n", what);
        ++failures;
    }
}

static double seconds_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* A viewport on pixels of our own, a scene drawn into it and a camera looking at a point. */
typedef struct Stage {
    Texture target;
    Viewport *viewport;
    Scene *scene;
    Camera *camera;
} Stage;

static int open_stage(Stage *s, Vector3 eye, Vector3 at) {
    memset(s, 0, sizeof *s);
    s->target.pixels = calloc((size_t)kWidth * kHeight, sizeof(TrueColorPixel));
    s->target.width = s->target.imageWidth = kWidth;
    s->target.height = s->target.imageHeight = kHeight;
    s->target.pitch = kWidth * 4;
    if (s->target.pixels == NULL) return 0;
    s->viewport = CreateViewport(&s->target, kWidth, kHeight, 0, 0);
    s->scene = CreateScene();
    s->camera = CreateCamera(&eye, &at, 0.0f, 60.0f, 10.0f);
    if (s->viewport == NULL || s->scene == NULL || s->camera == NULL) return 0;
    s->viewport->flags |= VIEWPORT_DRAWABLE;
    s->viewport->clearColor = 0x00102030u;
    SetSceneViewport(s->scene, s->viewport);
    AssignCameraToScene(s->scene, s->camera);
    SetActiveSceneCamera(s->scene, s->camera);
    return 1;
}

/* The scene's frame, cleared first, into a copy of our own (null without memory). */
static TrueColorPixel *draw_frame(Stage *s, Scene *scene) {
    TrueColorPixel *copy = malloc((size_t)kWidth * kHeight * sizeof *copy);
    SetSceneViewport(scene, s->viewport);
    ClearViewportAABuffer(s->viewport);
    DrawScene(scene);
    if (copy != NULL) memcpy(copy, s->target.pixels, (size_t)kWidth * kHeight * sizeof *copy);
    return copy;
}

static int frames_equal(const TrueColorPixel *a, const TrueColorPixel *b) {
    return a != NULL && b != NULL && memcmp(a, b, (size_t)kWidth * kHeight * sizeof *a) == 0;
}

static int frame_shows_something(const Stage *s, const TrueColorPixel *frame) {
    int i;
    for (i = 0; frame != NULL && i < kWidth * kHeight; ++i) {
        if (frame[i] != s->viewport->clearColor) return 1;
    }
    return 0;
}

static void close_stage(Stage *s) {
    if (s->scene != NULL) DeleteWholeScene(s->scene); /* with its camera */
    if (s->viewport != NULL) DeleteViewport(s->viewport);
    free(s->target.pixels);
}

/* ---- a million cameras below a cube ---- */

static void camera_chain(void) {
    const Vector3 eye = {0.0f, 40.0f, -120.0f}, origin = {0.0f, 0.0f, 0.0f};
    const Vector3 chainEye = {3.0f, 4.0f, 5.0f};
    const Quaternion halfTurnY = {0.0f, 1.0f, 0.0f, 0.0f};
    Camera **cameras = calloc(kCameraChain, sizeof *cameras);
    TrueColorPixel *alone = NULL, *chained = NULL;
    double t0, t1, t2, t3, t4;
    Vector3 deepest;
    Stage s;
    Mesh *cube;
    long wrong = 0;
    int i;
    if (cameras == NULL || !open_stage(&s, eye, origin) || (cube = CubeCreate(40.0f, NULL, 0x00C08040u)) == NULL) {
        printf("FAIL camera chain: out of memory\n");
        ++failures;
        free(cameras);
        return;
    }
    /* A cube turned half about y at (7, 0, 2): a camera below it sees its eye turned about that point. */
    SetMeshModelOrientation(cube, &halfTurnY, 0);
    SetMeshModelPosition(cube, 7.0f, 0.0f, 2.0f);
    ActivateMesh(cube);
    AssignMeshToScene(s.scene, cube, 0);
    alone = draw_frame(&s, s.scene);

    t0 = seconds_now();
    for (i = 0; i < kCameraChain; ++i) {
        cameras[i] = CreateCamera(&chainEye, &origin, 0.0f, 60.0f, 10.0f);
        if (cameras[i] == NULL) break;
        if (i > 0) wrong += AttachChildToNode(&cameras[i]->node, &cameras[i - 1]->node) != 1;
    }
    if (i < kCameraChain) {
        printf("FAIL camera chain: out of memory at %d\n", i);
        ++failures;
        while (--i >= 0) DeleteCamera(cameras[i]);
        free(cameras);
        free(alone);
        close_stage(&s);
        return;
    }
    wrong += AttachChildToNode(&cube->node, &cameras[kCameraChain - 1]->node) != 1;
    t1 = seconds_now();
    deepest = cameras[0]->eyeWorking;
    chained = draw_frame(&s, s.scene);
    t2 = seconds_now();
    expect(wrong == 0, "camera chain: every attach returns 1");
    expect(frame_shows_something(&s, alone), "camera chain: the cube is in view");
    expect(frames_equal(alone, chained), "camera chain: the frame is the cube's alone");
    /* P.W.R (eye - P.m) + P.W.t, with the half turn about y: x and z mirrored about the cube's place. */
    expect(cameras[kCameraChain - 1]->eyeWorking.x == 7.0f - (3.0f - 7.0f) &&
               cameras[kCameraChain - 1]->eyeWorking.y == 4.0f &&
               cameras[kCameraChain - 1]->eyeWorking.z == 2.0f - (5.0f - 2.0f),
           "camera chain: the camera below the cube follows it");
    expect(memcmp(&deepest, &cameras[0]->eyeWorking, sizeof deepest) == 0,
           "camera chain: a camera below a camera is not moved");
    expect(GetSceneTotalNumberOfMeshes(s.scene) == 2, "camera chain: the cube and the camera below it are counted");

    DeleteMesh(cube); /* the cameras below are only detached */
    t3 = seconds_now();
    for (i = 0; i < kCameraChain; ++i) {
        wrong +=
            cameras[i]->node.parent != NULL || cameras[i]->node.childCount != 0 || cameras[i]->node.children != NULL;
    }
    expect(wrong == 0, "camera chain: every camera is left alone and whole");
    t4 = seconds_now();
    for (i = 0; i < kCameraChain; ++i) DeleteCamera(cameras[i]);
    t4 = seconds_now() - t4;
    printf(
        "a chain of %d cameras below a cube: attached in %.3f s, drawn in %.3f s, deleted in %.3f s, freed in "
        "%.3f s\n",
        kCameraChain, t1 - t0, t2 - t1, t3 - t2, t4);
    free(alone);
    free(chained);
    free(cameras);
    close_stage(&s);
}

/* ---- a hundred thousand meshes in one chain ---- */

/* The host's half turns: about x, z and y, and none, by link. Products of them are exact in single
   precision, so the model below gives the engine's values to the bit. */
static const Quaternion kTurns[4] = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
static const double kTurnDiagonal[4][3] = {{1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, 1, 1}};

/* The links' places; the middle one's lies far off, so that its cube is never in the foot's picture. */
static Vector3 link_position(int k) {
    Vector3 p;
    if (k == kMeshChain / 2) {
        p.x = p.z = 0.0f;
        p.y = 1000.0f;
        return p;
    }
    p.x = (float)(k % 3);
    p.y = (float)(k % 5) - 2.0f;
    p.z = (float)(1 + k % 2);
    return p;
}

/* The world place of a chain of diagonal turns, in doubles: W.R = P.W.R M.R and W.t = P.W.R (m - P.m) + P.W.t. */
typedef struct Placement {
    double diagonal[3];
    double t[3];
    double m[3];
} Placement;

static void place_below(Placement *p, const double turn[3], Vector3 model, int root) {
    const double m[3] = {model.x, model.y, model.z};
    int a;
    for (a = 0; a < 3; ++a) {
        p->t[a] = root ? m[a] : p->diagonal[a] * (m[a] - p->m[a]) + p->t[a];
        p->diagonal[a] = root ? turn[a] : p->diagonal[a] * turn[a];
        p->m[a] = m[a];
    }
}

static Quaternion turn_of(const double diagonal[3]) {
    int k;
    for (k = 0; k < 4; ++k) {
        if (kTurnDiagonal[k][0] == diagonal[0] && kTurnDiagonal[k][1] == diagonal[1] &&
            kTurnDiagonal[k][2] == diagonal[2]) {
            return kTurns[k];
        }
    }
    return kTurns[3];
}

static void *mesh_chain(void *unused) {
    const int middle = kMeshChain / 2;
    Mesh **links = calloc(kMeshChain, sizeof *links);
    Mesh *foot = CubeCreate(20.0f, NULL, 0x0040A0E0u), *reference = CubeCreate(20.0f, NULL, 0x0040A0E0u);
    Material *painted = CreateMaterial(NULL);
    QvObject holder;
    Placement place;
    Vector3 at, eye, got;
    Quaternion footTurn;
    Stage s;
    Scene *referenceScene = NULL;
    TrueColorPixel *expected = NULL, *chained = NULL;
    Light *lamp;
    Rayon ray;
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    long wrong = 0;
    int k;
    (void)unused;
    memset(&holder, 0, sizeof holder);
    memcpy(holder.tag, "QVO", 4);
    if (links == NULL || foot == NULL || reference == NULL || painted == NULL) {
        printf("FAIL mesh chain: out of memory\n");
        ++failures;
        return NULL;
    }
    /* Link k of the chain is an empty mesh, but for a cube held by a client in the middle; the foot is
       a cube too. Each link is turned and placed by its own model matrix. */
    for (k = 0; k < kMeshChain; ++k) {
        const Vector3 p = link_position(k);
        links[k] = k == middle ? CubeCreate(10.0f, NULL, 0x00FFFFFFu) : CreateMesh(0, 0, 0);
        if (links[k] == NULL) break;
        SetMeshModelOrientation(links[k], &kTurns[k % 4], 0);
        SetMeshModelPosition(links[k], p.x, p.y, p.z);
        place_below(&place, kTurnDiagonal[k % 4], p, k == 0);
    }
    if (k < kMeshChain) {
        printf("FAIL mesh chain: out of memory at %d\n", k);
        ++failures;
        return NULL;
    }
    SetMeshQvObject(links[middle], &holder);
    SetMeshModelPosition(foot, 4.0f, -3.0f, 6.0f);
    place_below(&place, kTurnDiagonal[3], (Vector3){4.0f, -3.0f, 6.0f}, 0);
    /* Each new link the parent of the chain below it, the foot first. */
    wrong += AttachChildToNode(&links[kMeshChain - 1]->node, &foot->node) != 1;
    for (k = kMeshChain - 1; k > 0; --k) wrong += AttachChildToNode(&links[k - 1]->node, &links[k]->node) != 1;
    expect(wrong == 0, "mesh chain: every attach returns 1");

    at.x = (float)place.t[0];
    at.y = (float)place.t[1];
    at.z = (float)place.t[2];
    eye = at;
    eye.y += 30.0f;
    eye.z -= 90.0f;
    if (!open_stage(&s, eye, at) || (referenceScene = CreateScene()) == NULL) {
        printf("FAIL mesh chain: out of memory\n");
        ++failures;
        return NULL;
    }
    ActivateMesh(links[0]);
    expect(AssignMeshToScene(s.scene, links[0], 0) == links[0], "mesh chain: the top is listed");
    expect(GetSceneTotalNumberOfMeshes(s.scene) == kMeshChain + 1, "mesh chain: every mesh is a node of the scene");
    expect(s.scene->totalPolygonCount == 24, "mesh chain: the scene queues the polygons of both cubes");

    GetMeshPosition(foot, &got);
    expect(got.x == at.x && got.y == at.y && got.z == at.z, "mesh chain: the foot's world position is the model's");

    /* The same cube placed by hand where the chain puts it draws the same frame. */
    footTurn = turn_of(place.diagonal);
    SetMeshModelOrientation(reference, &footTurn, 0);
    SetMeshModelPosition(reference, at.x, at.y, at.z);
    ActivateMesh(reference);
    AssignMeshToScene(referenceScene, reference, 0);
    AssignCameraToScene(referenceScene, s.camera);
    SetActiveSceneCamera(referenceScene, s.camera);
    expected = draw_frame(&s, referenceScene);
    chained = draw_frame(&s, s.scene);
    expect(frame_shows_something(&s, expected), "mesh chain: the foot is in view");
    expect(frames_equal(expected, chained), "mesh chain: the chain draws the foot where the model places it");

    /* A pick straight along the camera's view reaches the foot through the whole chain. */
    SetMeshPickable(links[0], 1);
    ray.origin = eye;
    ray.direction.x = 0.0f;
    ray.direction.y = -30.0f / 94.86833f;
    ray.direction.z = 90.0f / 94.86833f;
    expect(PickSceneMesh(s.scene, &ray) == foot, "mesh chain: the pick finds the foot");

    /* Modes, lights and materials set at the top reach the foot. */
    SetMeshRenderMode(links[0], MeshRenderWire);
    expect(GetMeshRenderMode(foot) == MeshRenderWire, "mesh chain: the render mode reaches the foot");
    SetMeshRenderMode(links[0], MeshRenderSolid);
    HideMesh(links[0]);
    expect(IsHiddenMesh(foot) != 0, "mesh chain: hiding the top hides the foot");
    ShowMesh(links[0]);
    expect(IsHiddenMesh(foot) == 0, "mesh chain: showing the top shows the foot");
    lamp = CreateOmniLight(&eye, white, 1.0f, 0.0f, 0.0f, 0);
    AssignLightToMesh(lamp, links[0]);
    expect(GetMeshLightList(foot) != NULL && GetMeshLightList(foot)[0] == lamp,
           "mesh chain: the light reaches the foot");
    RemoveLightFromMesh(lamp, links[0]);
    expect(GetMeshLightList(foot) == NULL, "mesh chain: the light leaves the foot");
    DeleteLight(lamp);
    SetMaterial(links[0], painted, 2, 1);
    expect(GetMaterial(foot, 0) == painted && GetMaterial(links[middle], 1) == painted,
           "mesh chain: the material reaches the foot");
    SetMaterial(links[0], NULL, 2, 1);
    expect(GetMaterial(foot, 0) == GetMeshDefaultMaterial(foot), "mesh chain: the foot takes its own material back");

    /* The scene goes with the chain; the cube a client holds is left alone with its own polygons. */
    DeleteWholeScene(s.scene);
    s.scene = NULL;
    expect(links[middle]->node.parent == NULL && links[middle]->node.childCount == 0 &&
               links[middle]->subtreePolygonCount == 12 && links[middle]->renderBuffer != NULL,
           "mesh chain: the held cube is left whole and alone");
    DeleteMesh(links[middle]);
    DeleteWholeScene(referenceScene);
    DeleteMaterial(painted);
    free(expected);
    free(chained);
    free(links);
    close_stage(&s);
    return NULL;
}

int main(void) {
    pthread_attr_t attributes;
    pthread_t thread;
    int started;
    setvbuf(stdout, NULL, _IONBF, 0);
    InitEngine3D();
    camera_chain();
    started = pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, kChainStackBytes) == 0 &&
              pthread_create(&thread, &attributes, mesh_chain, NULL) == 0;
    expect(started, "a thread of a small stack starts");
    if (started) pthread_join(thread, NULL);
    ReleaseEngine3D();
    if (failures != 0) return 1;
    printf("deep hierarchies: all cases passed\n");
    return 0;
}
