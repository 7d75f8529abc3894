/* A C11 client with many scenes that share one member: a cube every scene lists, a mesh below it, a
 * cube linked below a mesh no scene lists, and the same cube removed from every scene with a NULL
 * scene. Taking the shared member out leaves every scene right (its counts and its queue), and costs
 * time in proportion to the scenes that list it: eight times the scenes take about eight times as
 * long, nowhere near the sixty-four times of a walk over every scene for each scene left. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "kiro/engine.h"

enum { kFew = 2500, kMany = 20000, kCubePolygons = 12 };

static int failures = 0;

static void expect_int(const char *what, const char *which, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %s: %ld, expected %ld\n", which, what, actual, expected);
        ++failures;
    }
}

/* Processor time, not the wall clock's: a machine busy with other work takes the processor away for
 * whole time slices, which would fall on the longer runs more often than on the shorter. */
static double now(void) { return (double)clock() / CLOCKS_PER_SEC; }

/* Both sizes timed from cold caches: the few scenes, just listed, would otherwise still be in the
 * caches that the many overflow, and the ratio would measure the caches rather than the walk. */
enum { kMemberDeleteChillBytes = 96 << 20 };
static unsigned char *g_member_delete_chill = NULL;

static double cold_start(void) {
    size_t i;
    if (g_member_delete_chill == NULL) g_member_delete_chill = calloc(kMemberDeleteChillBytes, 1);
    if (g_member_delete_chill != NULL) {
        for (i = 0; i < kMemberDeleteChillBytes; i += 64) g_member_delete_chill[i] += 1;
    }
    return now();
}

static Mesh *make_cube(void) {
    Mesh *cube = CubeCreate(10.0f, NULL, 0x00808080u);
    if (cube != NULL) ActivateMesh(cube);
    return cube;
}

/* One way to take a member out of every scene: lists it (and what it needs) in all of them, then
 * takes it out; the time of that one call, and the meshes and polygons each scene keeps. */
typedef struct Case {
    const char *name;
    double (*take)(Scene **scenes, int count);
    long meshesLeft, polygonsLeft;
} Case;

static void list_everywhere(Scene **scenes, int count, Mesh *mesh) {
    int i;
    for (i = 0; i < count; ++i) AssignMeshToScene(scenes[i], mesh, 0);
}

static double delete_listed_cube(Scene **scenes, int count) {
    Mesh *cube = make_cube();
    double start;
    list_everywhere(scenes, count, cube);
    start = cold_start();
    DeleteMesh(cube);
    return now() - start;
}

static Mesh *g_root = NULL; /* the cube the child case leaves in every scene */

static double delete_child_of_listed_cube(Scene **scenes, int count) {
    Mesh *child = make_cube();
    double start;
    g_root = make_cube();
    AttachChildToNode(&g_root->node, &child->node);
    list_everywhere(scenes, count, g_root);
    start = cold_start();
    DeleteMesh(child);
    return now() - start;
}

static double remove_from_every_scene(Scene **scenes, int count) {
    Mesh *cube = make_cube();
    double start, seconds;
    list_everywhere(scenes, count, cube);
    start = cold_start();
    RemoveMeshFromScene(NULL, cube, 1);
    seconds = now() - start;
    DeleteMesh(cube);
    return seconds;
}

static double link_listed_cube_below_another(Scene **scenes, int count) {
    Mesh *cube = make_cube(), *parent = make_cube();
    double start, seconds;
    list_everywhere(scenes, count, cube);
    start = cold_start();
    AttachChildToNode(&parent->node, &cube->node);
    seconds = now() - start;
    DeleteMesh(parent);
    return seconds;
}

static const Case kCases[] = {
    {"DeleteMesh of a listed cube", delete_listed_cube, 0, 0},
    {"DeleteMesh below a listed cube", delete_child_of_listed_cube, 1, kCubePolygons},
    {"RemoveMeshFromScene (NULL, ...)", remove_from_every_scene, 0, 0},
    {"AttachChildToNode of a listed cube", link_listed_cube_below_another, 0, 0},
};

/* One run over count scenes, timed; every scene checked afterwards. */
static double run(const Case *c, Scene **scenes, int count) {
    const double seconds = c->take(scenes, count);
    long wrong = 0;
    int i;
    for (i = 0; i < count; ++i) {
        wrong += GetSceneNumberOfMeshes(scenes[i]) != c->meshesLeft;
        wrong += scenes[i]->totalPolygonCount != c->polygonsLeft;
        wrong += scenes[i]->queuedPolygonCount != 0;
    }
    expect_int("scenes left wrong", c->name, wrong, 0);
    if (g_root != NULL) {
        RemoveMeshFromScene(NULL, g_root, 0);
        DeleteMesh(g_root);
        g_root = NULL;
    }
    return seconds;
}

int main(void) {
    Scene **scenes = malloc(sizeof(Scene *) * kMany);
    size_t c;
    int i;
    setvbuf(stdout, NULL, _IONBF, 0);
    if (scenes == NULL) return 1;
    InitEngine3D();
    for (i = 0; i < kMany; ++i) {
        scenes[i] = CreateScene();
        if (scenes[i] == NULL) {
            printf("FAIL out of memory\n");
            return 1;
        }
    }
    for (c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
        /* The least of five runs at each size, taken in turn, so that a busy spell of the machine
           weighs on both sizes alike; a first run at the larger size, not counted, has the allocator
           take from the system the memory the others reuse. */
        double few = 1e9, many = 1e9, ratio;
        int r;
        run(&kCases[c], scenes, kMany);
        for (r = 0; r < 5; ++r) {
            const double fewRun = run(&kCases[c], scenes, kFew), manyRun = run(&kCases[c], scenes, kMany);
            if (fewRun < few) few = fewRun;
            if (manyRun < many) many = manyRun;
        }
        /* Linear: 8 to about 12, as the larger set of scenes outgrows the caches, and up to 20 on a
         * machine busy with other work; a walk per scene left: 64 and more. The few-scene time is
         * floored so that a clock's grain cannot make the ratio. */
        ratio = many / (few > 2e-5 ? few : 2e-5);
        printf("%s: %.3f ms at %d scenes, %.3f ms at %d (x%.1f)\n", kCases[c].name, few * 1e3, kFew, many * 1e3, kMany,
               ratio);
        if (ratio > 32.0) {
            printf("FAIL %s: eight times the scenes took %.1f times as long\n", kCases[c].name, ratio);
            ++failures;
        }
    }
    for (i = 0; i < kMany; ++i) DeleteScene(scenes[i]);
    free(scenes);
    free(g_member_delete_chill);
    ReleaseEngine3D();
    if (failures != 0) return 1;
    printf("member deletes among many scenes: all cases passed\n");
    return 0;
}
