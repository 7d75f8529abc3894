/* A C11 client that repeats one kind of call many times: members deleted that scenes of their own
 * list (cubes, cameras), keyframer groups created and freed oldest first, cubes linked below one cube, a
 * chain of meshes deleted from its top.
 * Each leaves what it always left (every scene's counts, every group's links, the children in their
 * order), and eight times the calls take about eight times as long, nowhere near the sixty-four times
 * of calls that each walk everything made before them. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "kiro/engine.h"

enum { kScaleFew = 1000, kScaleMany = 8000, kScaleCubePolygons = 12 };
/* Children below one node: as many as its 16-bit count allows, near enough, so that copying the
   children array anew at every link shows against the rest of the work. */
enum { kScaleFewChildren = 4000, kScaleManyChildren = 32000 };

static int failures = 0;

static void expect_long(const char *what, const char *which, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %s: %ld, expected %ld\n", which, what, actual, expected);
        ++failures;
    }
}

/* Processor time, not the wall clock's: a machine busy with other work takes the processor away for
 * whole time slices, which would fall on the longer runs more often than on the shorter. */
static double scale_seconds_now(void) { return (double)clock() / CLOCKS_PER_SEC; }

/* Both sizes timed from cold caches: the fewer records, just made, would otherwise still be in the
 * caches that the many overflow, and the ratio would measure the caches rather than the calls. */
enum { kScaleChillBytes = 96 << 20 };
static unsigned char *g_scale_chill = NULL;

static double scale_cold_start(void) {
    size_t i;
    if (g_scale_chill == NULL) g_scale_chill = calloc(kScaleChillBytes, 1);
    if (g_scale_chill != NULL) {
        for (i = 0; i < kScaleChillBytes; i += 64) g_scale_chill[i] += 1;
    }
    return scale_seconds_now();
}

static Mesh *scale_active_cube(void) {
    Mesh *cube = CubeCreate(10.0f, NULL, 0x00808080u);
    if (cube != NULL) ActivateMesh(cube);
    return cube;
}

/* Scenes that each list a cube of their own; the cubes deleted in the order they were made. Halfway,
 * the scenes whose cube is gone are empty and the others keep theirs. */
static double own_cubes_deleted(int n) {
    Scene **scenes = calloc((size_t)n, sizeof *scenes);
    Mesh **cubes = calloc((size_t)n, sizeof *cubes);
    double seconds = 0.0, start;
    long wrong = 0;
    int i;
    for (i = 0; scenes != NULL && cubes != NULL && i < n; ++i) {
        scenes[i] = CreateScene();
        cubes[i] = scale_active_cube();
        AssignMeshToScene(scenes[i], cubes[i], 0);
    }
    if (scenes == NULL || cubes == NULL) {
        printf("FAIL own cubes: out of memory\n");
        ++failures;
    } else {
        start = scale_cold_start();
        for (i = 0; i < n / 2; ++i) DeleteMesh(cubes[i]);
        seconds = scale_seconds_now() - start;
        for (i = 0; i < n; ++i) {
            const int kept = i >= n / 2;
            wrong += GetSceneNumberOfMeshes(scenes[i]) != kept;
            wrong += scenes[i]->totalPolygonCount != (kept ? kScaleCubePolygons : 0);
        }
        start = scale_cold_start();
        for (i = n / 2; i < n; ++i) DeleteMesh(cubes[i]);
        seconds += scale_seconds_now() - start;
        for (i = 0; i < n; ++i) {
            wrong += GetSceneNumberOfMeshes(scenes[i]) != 0 || scenes[i]->totalPolygonCount != 0;
            DeleteScene(scenes[i]);
        }
        expect_long("scenes left wrong", "own cubes deleted", wrong, 0);
    }
    free(scenes);
    free(cubes);
    return seconds;
}

/* The same with cameras, each its scene's active one: a scene whose camera is gone has none. */
static double own_cameras_deleted(int n) {
    const Vector3 eye = {0.0f, 0.0f, -100.0f}, origin = {0.0f, 0.0f, 0.0f};
    Scene **scenes = calloc((size_t)n, sizeof *scenes);
    Camera **cameras = calloc((size_t)n, sizeof *cameras);
    double seconds = 0.0, start;
    long wrong = 0;
    int i;
    for (i = 0; scenes != NULL && cameras != NULL && i < n; ++i) {
        scenes[i] = CreateScene();
        cameras[i] = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
        AssignCameraToScene(scenes[i], cameras[i]);
        SetActiveSceneCamera(scenes[i], cameras[i]);
    }
    if (scenes == NULL || cameras == NULL) {
        printf("FAIL own cameras: out of memory\n");
        ++failures;
    } else {
        start = scale_cold_start();
        for (i = 0; i < n / 2; ++i) DeleteCamera(cameras[i]);
        seconds = scale_seconds_now() - start;
        for (i = 0; i < n; ++i) {
            const int kept = i >= n / 2;
            wrong += GetSceneNumberOfCameras(scenes[i]) != kept;
            wrong += GetActiveSceneCamera(scenes[i]) != (kept ? cameras[i] : NULL);
        }
        start = scale_cold_start();
        for (i = n / 2; i < n; ++i) DeleteCamera(cameras[i]);
        seconds += scale_seconds_now() - start;
        for (i = 0; i < n; ++i) {
            wrong += GetSceneNumberOfCameras(scenes[i]) != 0 || GetActiveSceneCamera(scenes[i]) != NULL;
            DeleteScene(scenes[i]);
        }
        expect_long("scenes left wrong", "own cameras deleted", wrong, 0);
    }
    free(scenes);
    free(cameras);
    return seconds;
}

/* Groups created and freed oldest first; every fourth group takes its time from the one before it,
 * which is freed first: its sub-group runs on its own again, still registered, and may be linked
 * below another. */
static double groups_created_and_freed(int n) {
    KfGroup **groups = calloc((size_t)n, sizeof *groups);
    double seconds = 0.0, start;
    long wrong = 0;
    int i;
    if (groups == NULL || KfInit() == 0) {
        printf("FAIL groups: out of memory\n");
        ++failures;
        free(groups);
        return 0.0;
    }
    for (i = 0; i < n; ++i) groups[i] = KfGroupCreate();
    for (i = 3; i < n; i += 4) wrong += KfGroupAssignGroup(groups[i - 1], groups[i]) != 1;
    /* The frees alone are timed: the creations' cost is the system's, handing out fresh pages. */
    start = scale_cold_start();
    for (i = 0; i < n; ++i) {
        if (i % 4 == 3) {
            wrong += KfCheckGroup(groups[i]) != groups[i];
            wrong += KfGroupReleaseGroup(groups[i - 1], groups[i]) != 0; /* its parent is gone */
            if (i + 1 < n) wrong += KfGroupAssignGroup(groups[i + 1], groups[i]) != 1;
        }
        wrong += KfGroupFree(groups[i]) != 1;
    }
    seconds = scale_seconds_now() - start;
    for (i = 0; i < n; ++i) wrong += KfCheckGroup(groups[i]) != NULL;
    expect_long("groups left wrong", "groups created and freed", wrong, 0);
    KfRelease();
    free(groups);
    return seconds;
}

/* Cubes linked below one cube: they are its children in the order they were linked, every other one
 * taken off again leaves the rest in order, and the polygons of the whole hierarchy are counted. */
static double cubes_attached_below_one(int n) {
    Mesh *parent = scale_active_cube();
    Mesh **cubes = calloc((size_t)n, sizeof *cubes);
    double seconds = 0.0, start;
    long wrong = 0;
    int i;
    for (i = 0; cubes != NULL && i < n; ++i) cubes[i] = scale_active_cube();
    if (parent == NULL || cubes == NULL) {
        printf("FAIL attach: out of memory\n");
        ++failures;
    } else {
        start = scale_cold_start();
        for (i = 0; i < n; ++i) wrong += AttachChildToNode(&parent->node, &cubes[i]->node) != 1;
        seconds = scale_seconds_now() - start;
        wrong += parent->node.childCount != n;
        wrong += parent->subtreePolygonCount != (long)kScaleCubePolygons * (n + 1);
        for (i = 0; i < n && i < parent->node.childCount; ++i) wrong += parent->node.children[i] != &cubes[i]->node;
        for (i = 0; i < n; i += 2) wrong += DetachChildFromNode(&parent->node, &cubes[i]->node) != 1;
        wrong += parent->node.childCount != n / 2;
        for (i = 1; i < n && i / 2 < parent->node.childCount; i += 2) {
            wrong += parent->node.children[i / 2] != &cubes[i]->node;
        }
        wrong += parent->subtreePolygonCount != (long)kScaleCubePolygons * (n / 2 + 1);
        for (i = 0; i < n; i += 2) DeleteMesh(cubes[i]);
        expect_long("children wrong", "cubes attached below one", wrong, 0);
    }
    if (parent != NULL) DeleteMesh(parent);
    free(cubes);
    return seconds;
}

/* A chain of meshes, each the parent of the chain so far, whose top a scene lists, deleted from the top:
 * every mesh of it is freed with the top, each taken off the bottom of what is left, and the scene is left
 * empty. Only the delete is timed. */
static double chain_deleted_from_its_top(int n) {
    Mesh *top = NULL, *below = NULL;
    Scene *scene = CreateScene();
    double seconds = 0.0, start;
    int i;
    for (i = 0; scene != NULL && i < n; ++i) {
        top = CreateMesh(0, 0, 0);
        if (top == NULL) break;
        if (below != NULL) AttachChildToNode(&top->node, &below->node);
        below = top;
    }
    if (scene == NULL || top == NULL || i < n) {
        printf("FAIL chain: out of memory\n");
        ++failures;
        if (top != NULL) DeleteMesh(top);
    } else {
        ActivateMesh(top);
        AssignMeshToScene(scene, top, 0);
        expect_long("nodes listed", "chain deleted from its top", GetSceneTotalNumberOfMeshes(scene), n);
        start = scale_cold_start();
        DeleteMesh(top);
        seconds = scale_seconds_now() - start;
        expect_long("meshes left listed", "chain deleted from its top", GetSceneNumberOfMeshes(scene), 0);
        expect_long("nodes left", "chain deleted from its top", GetSceneTotalNumberOfMeshes(scene), 0);
    }
    if (scene != NULL) DeleteScene(scene);
    return seconds;
}

static const struct {
    const char *name;
    double (*run)(int n);
    int few, many;
} kScaleRows[] = {
    {"own cubes deleted", own_cubes_deleted, kScaleFew, kScaleMany},
    {"own cameras deleted", own_cameras_deleted, kScaleFew, kScaleMany},
    {"groups created and freed", groups_created_and_freed, kScaleFew, kScaleMany},
    {"cubes attached below one", cubes_attached_below_one, kScaleFewChildren, kScaleManyChildren},
    {"chain deleted from its top", chain_deleted_from_its_top, kScaleFewChildren, kScaleManyChildren},
};

int main(void) {
    size_t r;
    int k;
    setvbuf(stdout, NULL, _IONBF, 0);
    InitEngine3D();
    for (r = 0; r < sizeof kScaleRows / sizeof kScaleRows[0]; ++r) {
        /* The least of three runs at each size, taken in turn, after one at the larger size that is not
           counted (it has the allocator take from the system the memory the others reuse). */
        double few = 1e9, many = 1e9, ratio;
        kScaleRows[r].run(kScaleRows[r].many);
        for (k = 0; k < 3; ++k) {
            const double fewRun = kScaleRows[r].run(kScaleRows[r].few), manyRun = kScaleRows[r].run(kScaleRows[r].many);
            if (fewRun < few) few = fewRun;
            if (manyRun < many) many = manyRun;
        }
        /* Linear: 8 to about 12, as the larger sets outgrow the caches, and up to 20 on a busy machine;
           walks over everything made before: 64 and more. The few-call time is floored so that a
           clock's grain cannot make the ratio. */
        ratio = many / (few > 2e-5 ? few : 2e-5);
        printf("%s: %.3f ms at %d, %.3f ms at %d (x%.1f)\n", kScaleRows[r].name, few * 1e3, kScaleRows[r].few,
               many * 1e3, kScaleRows[r].many, ratio);
        if (ratio > 32.0) {
            printf("FAIL %s: eight times the calls took %.1f times as long\n", kScaleRows[r].name, ratio);
            ++failures;
        }
    }
    ReleaseEngine3D();
    free(g_scale_chill);
    if (failures != 0) return 1;
    printf("costs at scale: all cases passed\n");
    return 0;
}
