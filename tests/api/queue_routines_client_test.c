/* A C11 client that calls the two queue-drawing routines itself, as their export allows, on scenes
 * CreateScene made: never drawn, drawn and then changed (a mesh more, a mesh fewer, its only mesh
 * hidden, another viewport), with counts up to the queue's capacity and beyond. A slot the last frame
 * did not fill holds no triangle and draws nothing; a change of the scene's meshes empties its queue and
 * leaves a queued count of 0. What the scene pass did queue is drawn again exactly as DrawScene drew it,
 * and whatever the client changed since the frame (corners, scissor, the render state, the camera), it
 * is drawn inside the current viewport alone, or not at all when the render state names no camera. */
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
        const char *which = depth ? "depth-buffered, after a frame into a larger viewport"
                                  : "depth-sorted, after a frame into a larger viewport";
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

static int guards_hold(const uint32_t *canvas, int canvasWidth, int canvasHeight, int windowWidth, int windowHeight,
                       uint32_t guard) {
    int x, y;
    for (y = 0; y < canvasHeight; ++y) {
        for (x = 0; x < canvasWidth; ++x) {
            if ((x >= windowWidth || y >= windowHeight) && canvas[(size_t)y * canvasWidth + x] != guard) return 0;
        }
    }
    return 1;
}

/* What a client may do between a frame and its own call of the routines, each on a fresh scene whose
 * viewport is the top-left window of a larger image. The frame leaves that window and the scene's
 * camera current: whatever the client changed since, the routines draw inside that window alone. */
typedef void (*Between)(Fixture *f, Viewport *other);

/* The top-left kWidth x kHeight window of an image of the given width. */
static void copy_window(uint32_t *window, const uint32_t *image, int imageWidth) {
    int y;
    for (y = 0; y < kHeight; ++y) memcpy(window + y * kWidth, image + (size_t)y * imageWidth, kWidth * 4);
}
static int window_holds(const uint32_t *image, int imageWidth, const uint32_t *window) {
    int y, same = 1;
    for (y = 0; y < kHeight; ++y) same &= memcmp(window + y * kWidth, image + (size_t)y * imageWidth, kWidth * 4) == 0;
    return same;
}
enum { kQueueAnyPicture, kQueueSamePicture, kQueueNothingDrawn };

/* Every triangle of the sphere given the corners of the one most nearly opposite it: corners the frame
   into the larger viewport placed, seen from the other side then, which this frame's lazy projection
   passed over as facing away. */
static void corners_changed(Fixture *f, Viewport *other) {
    Mesh *sphere = f->sphere;
    const int32_t n = sphere->polygonCount;
    int32_t i, j, k;
    uint32_t(*corners)[3] = malloc((size_t)n * sizeof *corners);
    (void)other;
    if (corners == NULL) return;
    for (i = 0; i < n; ++i) {
        float best = 1e30f, ci[3] = {0, 0, 0};
        int32_t opposite = i;
        for (k = 0; k < 3; ++k) {
            const Vector3 *p = &sphere->vertices[sphere->polygons[i].vertexIndex[k]].modelPosition;
            ci[0] += p->x, ci[1] += p->y, ci[2] += p->z;
        }
        for (j = 0; j < n; ++j) {
            float cj[3] = {0, 0, 0}, dot;
            for (k = 0; k < 3; ++k) {
                const Vector3 *p = &sphere->vertices[sphere->polygons[j].vertexIndex[k]].modelPosition;
                cj[0] += p->x, cj[1] += p->y, cj[2] += p->z;
            }
            dot = ci[0] * cj[0] + ci[1] * cj[1] + ci[2] * cj[2];
            if (dot < best) best = dot, opposite = j;
        }
        for (k = 0; k < 3; ++k) corners[i][k] = sphere->polygons[opposite].vertexIndex[k];
    }
    for (i = 0; i < n; ++i) {
        SetMeshTriPolygon(sphere, i, (int32_t)corners[i][2], (int32_t)corners[i][1], (int32_t)corners[i][0],
                          0x00FFFFFFu, 0);
    }
    free(corners);
}
/* A 2D call leaves no current camera and its own viewport's clip rectangle. */
static void line_drawn_2d(Fixture *f, Viewport *other) {
    const Vector3 a = {0.0f, 0.0f, 1.0f}, b = {100.0f, 70.0f, 1.0f};
    (void)f;
    DrawLine2D(&a, &b, 0x00FFFFFFu, other, 1, NULL, 0);
}
static void other_state_made_current(Fixture *f, Viewport *other) {
    (void)f;
    SetRenderInfos(other, NULL);
}
static void scissor_narrowed(Fixture *f, Viewport *other) {
    (void)other;
    SetViewportScissor(f->viewport, 8.0f, 24.0f, 4.0f, 20.0f);
}

static const struct {
    const char *name;
    Between between;
    int picture; /* kQueueAnyPicture, or what the routines leave in the window */
} kBetweens[] = {
    {"corners given after the frame", corners_changed, kQueueAnyPicture},
    {"a 2D line drawn into another viewport", line_drawn_2d, kQueueSamePicture},
    {"another viewport and no camera made current", other_state_made_current, kQueueNothingDrawn},
    {"the scissor narrowed", scissor_narrowed, kQueueAnyPicture},
};

static void changes_after_the_frame_stay_inside(void) {
    enum { kImageWidth = 200, kImageHeight = 150, kLargeWidth = 160, kLargeHeight = 120 };
    const uint32_t guard = 0x5A5A5A5Au;
    size_t c;
    int32_t depth;
    for (c = 0; c < sizeof kBetweens / sizeof kBetweens[0]; ++c) {
        for (depth = 0; depth <= 1; ++depth) {
            Fixture f;
            char which[128];
            uint32_t *image = malloc((size_t)kImageWidth * kImageHeight * sizeof(uint32_t));
            uint32_t *large = calloc((size_t)kLargeWidth * kLargeHeight, sizeof(uint32_t));
            uint32_t frame[kWidth * kHeight], cleared[kWidth * kHeight];
            Texture windowTarget, largeTarget;
            Viewport *window = NULL, *largeViewport = NULL;
            const Vector3 nearEye = {0.0f, 0.0f, 35.0f}, origin = {0.0f, 0.0f, 0.0f};
            int i;
            snprintf(which, sizeof which, "%s, %s", kBetweens[c].name, depth ? "depth-buffered" : "depth-sorted");
            memset(&windowTarget, 0, sizeof windowTarget);
            memset(&largeTarget, 0, sizeof largeTarget);
            if (image != NULL) {
                for (i = 0; i < kImageWidth * kImageHeight; ++i) image[i] = guard;
            }
            windowTarget.pixels = image;
            windowTarget.pitch = kImageWidth * 4;
            largeTarget.pixels = large;
            largeTarget.pitch = kLargeWidth * 4;
            if (image == NULL || large == NULL || !make_fixture(&f, depth) ||
                (window = CreateViewport(&windowTarget, kWidth, kHeight, depth, 0)) == NULL ||
                (largeViewport = CreateViewport(&largeTarget, kLargeWidth, kLargeHeight, depth, 0)) == NULL) {
                printf("FAIL %s: no fixture\n", which);
                ++failures;
            } else {
                window->flags |= VIEWPORT_DRAWABLE;
                window->clearColor = kClear;
                largeViewport->flags |= VIEWPORT_DRAWABLE;
                AssignMeshToScene(f.scene, f.sphere, 0);
                /* The larger frame sees the meshes from the far side; this frame from so near that they
                   cross the camera's near plane, and those triangles are clipped. */
                SetSceneViewport(f.scene, largeViewport);
                DrawScene(f.scene);
                SetCameraPosition(f.camera, &nearEye, 0);
                SetCameraPosition(f.camera, &origin, 1);
                SetSceneViewport(f.scene, window);
                ClearViewportAABuffer(window);
                if (depth) ClearViewportDepthBuffer(window, 0);
                DrawScene(f.scene);
                copy_window(frame, image, kImageWidth);
                kBetweens[c].between(&f, largeViewport);
                ClearViewportAABuffer(window);
                if (depth) ClearViewportDepthBuffer(window, 0);
                copy_window(cleared, image, kImageWidth);
                if (depth) {
                    RenderSceneDepthBuffered(f.scene, f.scene->totalPolygonCount, f.scene->totalPolygonCount);
                } else {
                    RenderSceneDepthSorted(f.scene);
                }
                /* The frame's render state still current: the queue is drawn again as the frame drew it.
                   No camera current: there is nothing to draw the queue with. */
                if (kBetweens[c].picture == kQueueSamePicture) {
                    expect_int("the frame's picture again", which, window_holds(image, kImageWidth, frame), 1);
                }
                if (kBetweens[c].picture == kQueueNothingDrawn) {
                    expect_int("the cleared window untouched", which, window_holds(image, kImageWidth, cleared), 1);
                }
                expect_int("image outside the window untouched", which,
                           guards_hold(image, kImageWidth, kImageHeight, kWidth, kHeight, guard), 1);
            }
            if (f.scene != NULL) SetSceneViewport(f.scene, f.viewport);
            release_fixture(&f);
            DeleteViewport(window);
            DeleteViewport(largeViewport);
            free(image);
            free(large);
        }
    }
}

/* The scene's camera deleted after the frame: the queue has no camera to be drawn with, and nothing is
 * read of the freed one. */
static void camera_deleted_after_the_frame(void) {
    int32_t depth;
    for (depth = 0; depth <= 1; ++depth) {
        Fixture f;
        const char *which = depth ? "camera deleted, depth-buffered" : "camera deleted, depth-sorted";
        if (!make_fixture(&f, depth)) {
            printf("FAIL %s: no fixture\n", which);
            ++failures;
            release_fixture(&f);
            continue;
        }
        DrawScene(f.scene);
        DeleteCamera(f.camera);
        f.camera = NULL;
        clear(&f);
        RenderSceneDepthSorted(f.scene);
        RenderSceneDepthBuffered(f.scene, f.scene->totalPolygonCount, f.scene->totalPolygonCount);
        expect_int("pixels drawn", which, changed_pixels(&f), 0);
        release_fixture(&f);
    }
}

int main(void) {
    InitEngine3D();
    empty_queues_draw_nothing();
    queued_triangles_draw_as_the_frame_did();
    earlier_frames_stay_out();
    changes_after_the_frame_stay_inside();
    camera_deleted_after_the_frame();
    ReleaseEngine3D();
    if (failures != 0) return 1;
    printf("queue routines: all cases passed\n");
    return 0;
}
