/* A C11 client that calls the two queue-drawing routines itself, as their export allows, on scenes
 * CreateScene made: never drawn, drawn and then changed (a mesh more, a mesh fewer, its only mesh
 * hidden, another viewport), with counts up to the queue's capacity and beyond. A slot the last frame
 * did not fill holds no triangle and draws nothing; a change of the scene's meshes empties its queue and
 * leaves a queued count of 0. What the scene pass did queue is drawn again exactly as DrawScene drew it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kWidth = 64, kHeight = 48, kClear = 0x00203040 };

static int failures = 0;

static void expect_int(const char *what, const char *which, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %s: %ld, expected %ld\n", which, what, actual, expected);
        ++failures;
    }
}

typedef struct Fixture {
    uint32_t pixels[kWidth * kHeight];
    Texture target;
    Viewport *viewport;
    Scene *scene;
    Camera *camera;
    Mesh *cube, *sphere;
} Fixture;

static Mesh *make_mesh(Mesh *mesh, float x) {
    if (mesh == NULL) return NULL;
    SetMeshModelPosition(mesh, x, 0.0f, 0.0f);
    ActivateMesh(mesh);
    return mesh;
}

/* A scene with a cube in a viewport of its own (depth-buffered or not); the sphere waits beside it. */
static int make_fixture(Fixture *f, int32_t depth) {
    const Vector3 eye = {20.0f, 30.0f, -200.0f}, origin = {0.0f, 0.0f, 0.0f};
    memset(f, 0, sizeof *f);
    f->target.pixels = f->pixels;
    f->target.pitch = kWidth * 4;
    f->viewport = CreateViewport(&f->target, kWidth, kHeight, depth, 0);
    f->scene = CreateScene();
    f->camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    f->cube = make_mesh(CubeCreate(60.0f, NULL, 0x00C08040u), -30.0f);
    f->sphere = make_mesh(SphereCreate(30.0f, NULL, 6, 8, 0x004080C0u), 40.0f);
    if (f->viewport == NULL || f->scene == NULL || f->camera == NULL || f->cube == NULL || f->sphere == NULL) return 0;
    f->viewport->flags |= VIEWPORT_DRAWABLE;
    f->viewport->clearColor = kClear;
    SetSceneViewport(f->scene, f->viewport);
    AssignCameraToScene(f->scene, f->camera);
    SetActiveSceneCamera(f->scene, f->camera);
    return AssignMeshToScene(f->scene, f->cube, 0) != NULL;
}

static void clear(Fixture *f) {
    ClearViewportAABuffer(f->viewport);
    if (f->viewport->depthBuffer != NULL) ClearViewportDepthBuffer(f->viewport, 0);
}

static void release_fixture(Fixture *f) {
    /* The members leave the scene first: each is deleted once, by its own delete. */
    if (f->scene != NULL) {
        if (f->sphere != NULL) RemoveMeshFromScene(f->scene, f->sphere, 0);
        if (f->cube != NULL) RemoveMeshFromScene(f->scene, f->cube, 0);
        if (f->camera != NULL) RemoveCameraFromScene(f->scene, f->camera);
    }
    DeleteMesh(f->cube);
    DeleteMesh(f->sphere);
    DeleteScene(f->scene);
    DeleteCamera(f->camera);
    DeleteViewport(f->viewport);
}

static long changed_pixels(const Fixture *f) {
    long changed = 0;
    int i;
    for (i = 0; i < kWidth * kHeight; ++i) changed += f->pixels[i] != (uint32_t)kClear;
    return changed;
}

/* What a client does to a scene before it calls the routines on it. */
typedef void (*Prepare)(Fixture *f);

static void never_drawn(Fixture *f) { (void)f; }
static void drawn_then_mesh_added(Fixture *f) {
    DrawScene(f->scene);
    AssignMeshToScene(f->scene, f->sphere, 0);
}
static void drawn_with_only_mesh_hidden(Fixture *f) {
    HideMesh(f->cube);
    DrawScene(f->scene);
}
static void drawn_then_mesh_removed(Fixture *f) {
    AssignMeshToScene(f->scene, f->sphere, 0);
    DrawScene(f->scene);
    RemoveMeshFromScene(f->scene, f->sphere, 0);
}

static const struct {
    const char *name;
    Prepare prepare;
} kEmptyQueues[] = {
    {"never drawn", never_drawn},
    {"drawn, then a mesh added", drawn_then_mesh_added},
    {"drawn with its only mesh hidden", drawn_with_only_mesh_hidden},
    {"drawn with two meshes, then one removed", drawn_then_mesh_removed},
};

/* Every count a client may pass, up to the capacity and past it, draws nothing from an empty queue. */
static void empty_queues_draw_nothing(void) {
    size_t c;
    int32_t depth;
    for (c = 0; c < sizeof kEmptyQueues / sizeof kEmptyQueues[0]; ++c) {
        for (depth = 0; depth <= 1; ++depth) {
            Fixture f;
            char which[96];
            snprintf(which, sizeof which, "%s, %s", kEmptyQueues[c].name, depth ? "depth-buffered" : "depth-sorted");
            if (!make_fixture(&f, depth)) {
                printf("FAIL %s: no fixture\n", which);
                ++failures;
                release_fixture(&f);
                continue;
            }
            kEmptyQueues[c].prepare(&f);
            expect_int("queued count", which, f.scene->queuedPolygonCount, 0);
            clear(&f);
            RenderSceneDepthSorted(f.scene);
            RenderSceneDepthBuffered(f.scene, f.scene->totalPolygonCount, 0);
            RenderSceneDepthBuffered(f.scene, f.scene->totalPolygonCount, f.scene->totalPolygonCount);
            RenderSceneDepthBuffered(f.scene, 0x7FFFFFFF, 0x7FFFFFFF);
            RenderSceneDepthBuffered(f.scene, INT32_MIN, INT32_MIN);
            f.scene->queuedPolygonCount = f.scene->totalPolygonCount; /* a client's own counts */
            RenderSceneDepthSorted(f.scene);
            f.scene->queuedPolygonCount = INT32_MIN;
            RenderSceneDepthSorted(f.scene);
            expect_int("pixels drawn", which, changed_pixels(&f), 0);
            release_fixture(&f);
        }
    }
}

/* The routines draw what the scene pass queued as DrawScene drew it: its own counts give its picture,
 * and counts up to the capacity and past it add nothing (the slots beyond are empty). */
static void queued_triangles_draw_as_the_frame_did(void) {
    int32_t depth;
    for (depth = 0; depth <= 1; ++depth) {
        Fixture f;
        uint32_t frame[kWidth * kHeight];
        const char *which = depth ? "depth-buffered redraw" : "depth-sorted redraw";
        int32_t queued;
        if (!make_fixture(&f, depth)) {
            printf("FAIL %s: no fixture\n", which);
            ++failures;
            release_fixture(&f);
            continue;
        }
        AssignMeshToScene(f.scene, f.sphere, 0);
        clear(&f);
        DrawScene(f.scene);
        memcpy(frame, f.pixels, sizeof frame);
        queued = f.scene->queuedPolygonCount;
        if (queued == 0 || changed_pixels(&f) == 0) {
            printf("FAIL %s: the frame drew nothing\n", which);
            ++failures;
        }
        HideMesh(f.sphere); /* the next frame queues fewer: the rest of the slots keep the last frame's */
        clear(&f);
        DrawScene(f.scene);
        ShowMesh(f.sphere);
        clear(&f);
        DrawScene(f.scene);
        expect_int("frame drawn again", which, memcmp(frame, f.pixels, sizeof frame) == 0, 1);
        clear(&f);
        if (depth) {
            RenderSceneDepthBuffered(f.scene, f.scene->queuedPolygonCount, 0);
        } else {
            RenderSceneDepthSorted(f.scene);
        }
        expect_int("same picture from the routine", which, memcmp(frame, f.pixels, sizeof frame) == 0, 1);
        if (depth) {
            clear(&f);
            RenderSceneDepthBuffered(f.scene, 0x7FFFFFFF, INT32_MIN);
            expect_int("same picture from the whole queue", which, memcmp(frame, f.pixels, sizeof frame) == 0, 1);
        }
        release_fixture(&f);
    }
}

/* A frame that queues fewer triangles than the one before it, into another (smaller) viewport: the
 * slots only the earlier frame filled name vertices projected for the larger viewport. Whatever counts
 * the client passes, the routines draw this frame's triangles alone, inside this frame's target. */
static void earlier_frames_stay_out(void) {
    int32_t depth;
    for (depth = 0; depth <= 1; ++depth) {
        enum { kLargeWidth = 160, kLargeHeight = 120, kGuards = 2 * kWidth };
        const char *which = depth ? "depth-buffered, after a frame into a larger viewport" : "depth-sorted, after a frame into a larger viewport";
        Fixture f;
        uint32_t *large = calloc((size_t)kLargeWidth * kLargeHeight, sizeof(uint32_t));
        uint32_t guarded[kWidth * kHeight + kGuards], frame[kWidth * kHeight];
        Texture largeTarget, smallTarget;
        Viewport *largeViewport = NULL, *smallViewport = NULL;
        int i;
        memset(&largeTarget, 0, sizeof largeTarget);
        memset(&smallTarget, 0, sizeof smallTarget);
        largeTarget.pixels = large;
        largeTarget.pitch = kLargeWidth * 4;
        for (i = 0; i < kWidth * kHeight + kGuards; ++i) guarded[i] = 0x5A5A5A5Au;
        smallTarget.pixels = guarded;
        smallTarget.pitch = kWidth * 4;
        if (large == NULL || !make_fixture(&f, depth) ||
            (largeViewport = CreateViewport(&largeTarget, kLargeWidth, kLargeHeight, depth, 0)) == NULL ||
            (smallViewport = CreateViewport(&smallTarget, kWidth, kHeight, depth, 0)) == NULL) {
            printf("FAIL %s: no fixture\n", which);
            ++failures;
        } else {
            largeViewport->flags |= VIEWPORT_DRAWABLE;
            smallViewport->flags |= VIEWPORT_DRAWABLE;
            smallViewport->clearColor = kClear;
            AssignMeshToScene(f.scene, f.sphere, 0);
            SetMeshModelPosition(f.sphere, 110.0f, 0.0f, 0.0f); /* in the larger picture only */
            SetSceneViewport(f.scene, largeViewport);
            DrawScene(f.scene);
            SetSceneViewport(f.scene, smallViewport);
            HideMesh(f.sphere);
            ClearViewportAABuffer(smallViewport);
            if (depth) ClearViewportDepthBuffer(smallViewport, 0);
            DrawScene(f.scene);
            memcpy(frame, guarded, sizeof frame);
            ClearViewportAABuffer(smallViewport);
            if (depth) ClearViewportDepthBuffer(smallViewport, 0);
            if (depth) {
                RenderSceneDepthBuffered(f.scene, f.scene->totalPolygonCount, f.scene->totalPolygonCount);
            } else {
                f.scene->queuedPolygonCount = f.scene->totalPolygonCount;
                RenderSceneDepthSorted(f.scene);
            }
            expect_int("the frame's picture again", which, memcmp(frame, guarded, sizeof frame) == 0, 1);
            for (i = kWidth * kHeight; i < kWidth * kHeight + kGuards; ++i) {
                if (guarded[i] != 0x5A5A5A5Au) {
                    printf("FAIL %s: written past the target\n", which);
                    ++failures;
                    break;
                }
            }
        }
        if (f.scene != NULL) SetSceneViewport(f.scene, f.viewport);
        release_fixture(&f);
        DeleteViewport(largeViewport);
        DeleteViewport(smallViewport);
        free(large);
    }
}

int main(void) {
    InitEngine3D();
    empty_queues_draw_nothing();
    queued_triangles_draw_as_the_frame_did();
    earlier_frames_stay_out();
    ReleaseEngine3D();
    if (failures != 0) return 1;
    printf("queue routines: all cases passed\n");
    return 0;
}
