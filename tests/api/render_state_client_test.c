/* A C11 client that sets the render state itself and calls the two queue routines in it: the queue a
 * frame left is drawn through the viewport, camera and clip rectangle the client made current (a second
 * target, a narrower scissor), and that state stays current afterwards; with no camera, no drawable
 * viewport, or a viewport or camera that was deleted while current, nothing is drawn. A deleted viewport
 * or camera leaves the state naming none, and every call that reads it (the queue routines, the wire
 * triangles) draws nothing. A clip rectangle left by a 2D call on a larger viewport, or a current
 * viewport made smaller since, never lets a call write past the current target. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kRsWidth = 64, kRsHeight = 48, kRsClear = 0x00102030, kRsGuard = 0x5A5A5A5A, kRsWire = 0x00FF00FF };

static int rs_failures = 0;

static void rs_expect(const char *what, const char *which, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %s: %ld, expected %ld\n", which, what, actual, expected);
        ++rs_failures;
    }
}

/* A 64 x 48 target whose pixels are followed by a guard band, and its viewport. */
typedef struct RsTarget {
    uint32_t pixels[kRsWidth * kRsHeight + 2 * kRsWidth];
    Texture texture;
    Viewport *viewport;
} RsTarget;

static int rs_make_target(RsTarget *t, int32_t depth) {
    int i;
    memset(t, 0, sizeof *t);
    for (i = 0; i < kRsWidth * kRsHeight + 2 * kRsWidth; ++i) t->pixels[i] = kRsGuard;
    t->texture.pixels = t->pixels;
    t->texture.width = kRsWidth;
    t->texture.height = kRsHeight;
    t->texture.pitch = kRsWidth * 4;
    t->viewport = CreateViewport(&t->texture, kRsWidth, kRsHeight, depth, 0);
    if (t->viewport == NULL) return 0;
    t->viewport->flags |= VIEWPORT_DRAWABLE;
    t->viewport->clearColor = kRsClear;
    return 1;
}

static void rs_clear(RsTarget *t) {
    ClearViewportAABuffer(t->viewport);
    if (t->viewport->depthBuffer != NULL) ClearViewportDepthBuffer(t->viewport, 0);
}

static long rs_drawn(const RsTarget *t) {
    long n = 0;
    int i;
    for (i = 0; i < kRsWidth * kRsHeight; ++i) n += t->pixels[i] != (uint32_t)kRsClear;
    return n;
}

static int rs_guards_hold(const RsTarget *t) {
    int i;
    for (i = kRsWidth * kRsHeight; i < kRsWidth * kRsHeight + 2 * kRsWidth; ++i) {
        if (t->pixels[i] != (uint32_t)kRsGuard) return 0;
    }
    return 1;
}

/* A wire triangle across the whole picture, edges visible, in kRsWire: it lands in the current viewport. */
static void rs_draw_wire(void) {
    MeshVertex v[3];
    MeshPolygon p;
    memset(v, 0, sizeof v);
    memset(&p, 0, sizeof p);
    v[0].screenX = 2.0f, v[0].screenY = 2.0f;
    v[1].screenX = 60.0f, v[1].screenY = 3.0f;
    v[2].screenX = 30.0f, v[2].screenY = 44.0f;
    v[0].inverseZ = v[1].inverseZ = v[2].inverseZ = 0.01f;
    p.vertexIndex[0] = 0, p.vertexIndex[1] = 1, p.vertexIndex[2] = 2;
    p.flags = MeshRenderWire | PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
    p.colors[0] = p.colors[1] = p.colors[2] = kRsWire;
    FlatWireTriangle(&p, v);
}

static long rs_wire_pixels(const RsTarget *t) {
    long n = 0;
    int i;
    for (i = 0; i < kRsWidth * kRsHeight; ++i) n += t->pixels[i] == (uint32_t)kRsWire;
    return n;
}

/* The scene: a cube and a sphere drawn into a viewport of their own. */
typedef struct RsScene {
    RsTarget own, second, reference;
    Scene *scene;
    Camera *camera, *spare;
    Mesh *cube, *sphere;
} RsScene;

static Mesh *rs_place(Mesh *mesh, float x) {
    if (mesh == NULL) return NULL;
    SetMeshModelPosition(mesh, x, 0.0f, 0.0f);
    ActivateMesh(mesh);
    return mesh;
}

static int rs_make_scene(RsScene *s, int32_t depth) {
    const Vector3 eye = {20.0f, 30.0f, -200.0f}, origin = {0.0f, 0.0f, 0.0f};
    memset(s, 0, sizeof *s);
    if (!rs_make_target(&s->own, depth) || !rs_make_target(&s->second, depth) || !rs_make_target(&s->reference, depth))
        return 0;
    s->scene = CreateScene();
    s->camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    s->spare = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    s->cube = rs_place(CubeCreate(60.0f, NULL, 0x00C08040u), -30.0f);
    s->sphere = rs_place(SphereCreate(30.0f, NULL, 6, 8, 0x004080C0u), 40.0f);
    if (s->scene == NULL || s->camera == NULL || s->spare == NULL || s->cube == NULL || s->sphere == NULL) return 0;
    SetSceneViewport(s->scene, s->own.viewport);
    AssignCameraToScene(s->scene, s->camera);
    SetActiveSceneCamera(s->scene, s->camera);
    return AssignMeshToScene(s->scene, s->cube, 0) != NULL && AssignMeshToScene(s->scene, s->sphere, 0) != NULL;
}

static void rs_release_scene(RsScene *s) {
    if (s->scene != NULL) DeleteWholeScene(s->scene); /* with its meshes and camera */
    DeleteCamera(s->spare);
    DeleteViewport(s->own.viewport);
    DeleteViewport(s->second.viewport);
    DeleteViewport(s->reference.viewport);
}

/* The queue routine of the frame's kind, with every count the queue holds. */
static void rs_draw_queue(RsScene *s, int32_t depth) {
    if (depth) {
        RenderSceneDepthBuffered(s->scene, s->scene->totalPolygonCount, s->scene->totalPolygonCount);
    } else {
        RenderSceneDepthSorted(s->scene);
    }
}

/* The render state a client sets before it calls a queue routine. */
typedef enum RsLands { RsInOwn, RsInSecond, RsNowhere } RsLands;

static void rs_as_the_frame_left_it(RsScene *s) { (void)s; }
static void rs_second_with_camera(RsScene *s) { SetRenderInfos(s->second.viewport, s->camera); }
static void rs_second_narrowed(RsScene *s) {
    SetViewportScissor(s->second.viewport, 0.0f, 32.0f, 0.0f, 48.0f);
    SetRenderInfos(s->second.viewport, s->camera);
}
static void rs_second_without_camera(RsScene *s) { SetRenderInfos(s->second.viewport, NULL); }
static void rs_second_not_drawable(RsScene *s) {
    s->second.viewport->flags &= ~VIEWPORT_DRAWABLE;
    SetRenderInfos(s->second.viewport, s->camera);
}
static void rs_current_camera_deleted(RsScene *s) {
    SetRenderInfos(s->second.viewport, s->spare);
    DeleteCamera(s->spare);
    s->spare = NULL;
}
static void rs_current_viewport_deleted(RsScene *s) {
    SetRenderInfos(s->second.viewport, s->camera);
    DeleteViewport(s->second.viewport);
    s->second.viewport = NULL;
}
static void rs_second_supersampling_dropped(RsScene *s) {
    /* Made current while twice as large: the clip rectangle is still that size. */
    SetViewportSuperSampleState(s->second.viewport, 2);
    SetRenderInfos(s->second.viewport, s->camera);
    SetViewportSuperSampleState(s->second.viewport, 0);
}
static void rs_after_a_2d_triangle(RsScene *s) {
    /* A 2D call on another viewport leaves the previous viewport current, with no camera. */
    MeshVertex v[3];
    MeshPolygon p;
    memset(v, 0, sizeof v);
    memset(&p, 0, sizeof p);
    v[1].screenX = 4.0f, v[2].screenY = 4.0f;
    p.vertexIndex[0] = 0, p.vertexIndex[1] = 1, p.vertexIndex[2] = 2;
    p.flags = MeshRenderSolid | MeshShadeUnlit;
    p.frontMaterial = p.backMaterial = GetMeshDefaultMaterial(s->cube);
    SetRenderInfos(s->second.viewport, s->camera);
    DrawTriangle2D(&p, v, s->reference.viewport);
}

static const struct {
    const char *name;
    void (*set)(RsScene *s);
    RsLands queueLands; /* where the queue is drawn */
    RsLands stateNames; /* the viewport current afterwards, where a wire triangle lands */
    int narrowed;       /* the picture is the frame's through a scissor of half the width */
} kRsStates[] = {
    {"as the frame left it", rs_as_the_frame_left_it, RsInOwn, RsInOwn, 0},
    {"a second viewport with the camera", rs_second_with_camera, RsInSecond, RsInSecond, 0},
    {"a second viewport with half the width as scissor", rs_second_narrowed, RsInSecond, RsInSecond, 1},
    {"a second viewport without a camera", rs_second_without_camera, RsNowhere, RsInSecond, 0},
    {"a second viewport not drawable", rs_second_not_drawable, RsNowhere, RsInSecond, 0},
    {"a current camera deleted", rs_current_camera_deleted, RsNowhere, RsInSecond, 0},
    {"a current viewport deleted", rs_current_viewport_deleted, RsNowhere, RsNowhere, 0},
    {"a 2D triangle drawn into another viewport", rs_after_a_2d_triangle, RsNowhere, RsInSecond, 0},
    {"a second viewport made current, then its supersampling switched off", rs_second_supersampling_dropped, RsInSecond,
     RsInSecond, 0},
};

/* The picture DrawScene gives into the reference viewport with the scissor of the state (the whole
   picture, or its left half): the queue routines draw the same through that state. */
static void rs_reference_picture(RsScene *s, int narrowed, uint32_t *out) {
    if (narrowed) SetViewportScissor(s->reference.viewport, 0.0f, 32.0f, 0.0f, 48.0f);
    SetSceneViewport(s->scene, s->reference.viewport);
    rs_clear(&s->reference);
    DrawScene(s->scene);
    memcpy(out, s->reference.pixels, sizeof s->reference.pixels[0] * kRsWidth * kRsHeight);
    SetViewportScissor(s->reference.viewport, 0.0f, 64.0f, 0.0f, 48.0f);
    SetSceneViewport(s->scene, s->own.viewport);
}

static void rs_queue_routines_in_the_client_state(void) {
    size_t c;
    int32_t depth;
    for (c = 0; c < sizeof kRsStates / sizeof kRsStates[0]; ++c) {
        for (depth = 0; depth <= 1; ++depth) {
            RsScene s;
            char which[128];
            uint32_t expected[kRsWidth * kRsHeight];
            float before[4], after[4];
            int i;
            snprintf(which, sizeof which, "%s, %s", kRsStates[c].name, depth ? "depth-buffered" : "depth-sorted");
            if (!rs_make_scene(&s, depth)) {
                printf("FAIL %s: no fixture\n", which);
                ++rs_failures;
                rs_release_scene(&s);
                continue;
            }
            rs_reference_picture(&s, kRsStates[c].narrowed, expected);
            rs_clear(&s.own);
            DrawScene(s.scene);
            rs_clear(&s.own);
            rs_clear(&s.second);
            kRsStates[c].set(&s);
            GetClipperInfos(&before[0], &before[1], &before[2], &before[3]);
            rs_draw_queue(&s, depth);
            GetClipperInfos(&after[0], &after[1], &after[2], &after[3]);
            for (i = 0; i < 4; ++i) rs_expect("the clip rectangle afterwards", which, after[i] == before[i], 1);
            {
                const RsTarget *drawn = kRsStates[c].queueLands == RsInOwn ? &s.own : &s.second;
                const RsTarget *other = kRsStates[c].queueLands == RsInOwn ? &s.second : &s.own;
                if (kRsStates[c].queueLands != RsNowhere) {
                    rs_expect("the frame's picture through the state", which,
                              memcmp(drawn->pixels, expected, sizeof expected) == 0, 1);
                    if (s.second.viewport != NULL || other != &s.second)
                        rs_expect("pixels in the other target", which, rs_drawn(other), 0);
                } else {
                    rs_expect("pixels in the scene's target", which, rs_drawn(&s.own), 0);
                    if (s.second.viewport != NULL)
                        rs_expect("pixels in the second target", which, rs_drawn(&s.second), 0);
                }
            }
            /* The state the client set is still current: a wire triangle lands there. */
            if (s.second.viewport != NULL) rs_clear(&s.second);
            rs_clear(&s.own);
            rs_draw_wire();
            rs_expect("wire in the scene's target", which, rs_wire_pixels(&s.own) > 0,
                      kRsStates[c].stateNames == RsInOwn);
            if (s.second.viewport != NULL)
                rs_expect("wire in the second target", which, rs_wire_pixels(&s.second) > 0,
                          kRsStates[c].stateNames == RsInSecond);
            rs_expect("guards of the scene's target", which, rs_guards_hold(&s.own), 1);
            rs_expect("guards of the second target", which, rs_guards_hold(&s.second), 1);
            rs_release_scene(&s);
        }
    }
}

/* Every call that reads the render state, after the viewport or camera it names was deleted: the
   state names none, nothing is drawn and nothing freed is read (the sanitizers watch). */
static void rs_calls_after_deletes(void) {
    int round;
    for (round = 0; round < 4; ++round) {
        RsScene s;
        static const char *const names[] = {"viewport deleted", "camera deleted", "deleted after a frame",
                                            "deleted after a 2D call"};
        const char *which = names[round];
        const Vector3 a = {0.0f, 0.0f, 0.02f}, b = {63.0f, 47.0f, 0.02f};
        if (!rs_make_scene(&s, 1)) {
            printf("FAIL %s: no fixture\n", which);
            ++rs_failures;
            rs_release_scene(&s);
            continue;
        }
        switch (round) {
        case 0:
            SetRenderInfos(s.second.viewport, s.camera);
            DeleteViewport(s.second.viewport);
            s.second.viewport = NULL;
            break;
        case 1:
            SetRenderInfos(s.second.viewport, s.spare);
            DeleteCamera(s.spare);
            s.spare = NULL;
            break;
        case 2:
            DrawScene(s.scene); /* the scene's viewport and camera are current */
            SetSceneViewport(s.scene, NULL);
            DeleteViewport(s.own.viewport);
            s.own.viewport = NULL;
            break;
        default:
            SetRenderInfos(s.second.viewport, s.camera);
            DrawViewportPreFX(s.reference.viewport); /* the second one is current again afterwards */
            DeleteViewport(s.second.viewport);
            s.second.viewport = NULL;
            break;
        }
        if (s.own.viewport != NULL) rs_clear(&s.own);
        rs_clear(&s.reference);
        rs_draw_wire();
        {
            MeshVertex v[3];
            MeshPolygon p;
            memset(v, 0, sizeof v);
            memset(&p, 0, sizeof p);
            v[1].screenX = 40.0f, v[2].screenY = 40.0f;
            p.vertexIndex[0] = 0, p.vertexIndex[1] = 1, p.vertexIndex[2] = 2;
            p.flags = MeshRenderWire | PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
            GouraudWireTriangle(&p, v);
        }
        RenderSceneDepthSorted(s.scene);
        RenderSceneDepthBuffered(s.scene, s.scene->totalPolygonCount, s.scene->totalPolygonCount);
        if (s.own.viewport != NULL) rs_expect("pixels in the scene's target", which, rs_drawn(&s.own), 0);
        rs_expect("pixels in the other target", which, rs_drawn(&s.reference), 0);
        /* The calls that take their own viewport still draw, and leave the state naming none. */
        DrawLine2D(&a, &b, 0x00FFFFFFu, s.reference.viewport, 1, NULL, 0);
        rs_expect("the 2D line drawn", which, rs_drawn(&s.reference) > 0, 1);
        rs_clear(&s.reference);
        DrawViewportPostFX(s.reference.viewport);
        rs_draw_wire();
        rs_expect("pixels after a layer call", which, rs_drawn(&s.reference), 0);
        rs_release_scene(&s);
    }
}

/* A scene drawn into the larger viewport, its sphere across most of the picture: its queue holds
   corners far beyond the small target. */
typedef struct RsLargeScene {
    Scene *scene;
    Camera *camera;
    Mesh *sphere;
} RsLargeScene;

static int rs_make_large_scene(RsLargeScene *l, Viewport *large) {
    const Vector3 eye = {0.0f, 0.0f, -120.0f}, origin = {0.0f, 0.0f, 0.0f};
    memset(l, 0, sizeof *l);
    l->scene = CreateScene();
    l->camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    l->sphere = rs_place(SphereCreate(40.0f, NULL, 8, 12, 0x00C0C0C0u), 0.0f);
    if (l->scene == NULL || l->camera == NULL || l->sphere == NULL) return 0;
    SetSceneViewport(l->scene, large);
    AssignCameraToScene(l->scene, l->camera);
    SetActiveSceneCamera(l->scene, l->camera);
    if (AssignMeshToScene(l->scene, l->sphere, 0) == NULL) return 0;
    DrawScene(l->scene);
    return l->scene->queuedPolygonCount > 0;
}

/* A clip rectangle that no longer fits the current viewport: the wire triangles and the queue routines
   clip inside the current target all the same. */
static void rs_stale_clip_rectangles(void) {
    int round;
    for (round = 0; round < 3; ++round) {
        static const char *const names[] = {"after a 2D line into a larger viewport",
                                            "after a 2D triangle into a larger viewport",
                                            "the current viewport's supersampling switched off"};
        const char *which = names[round];
        RsTarget small;
        RsLargeScene largeScene;
        uint32_t *large = calloc((size_t)4 * kRsWidth * 4 * kRsHeight, sizeof(uint32_t));
        Texture largeTarget;
        Viewport *largeViewport = NULL;
        MeshVertex v[3];
        MeshPolygon p;
        memset(&largeTarget, 0, sizeof largeTarget);
        largeTarget.pixels = large;
        largeTarget.pitch = 4 * kRsWidth * 4;
        if (large == NULL || !rs_make_target(&small, 0) ||
            (largeViewport = CreateViewport(&largeTarget, 4 * kRsWidth, 4 * kRsHeight, 0, 0)) == NULL) {
            printf("FAIL %s: no fixture\n", which);
            ++rs_failures;
            DeleteViewport(small.viewport);
            free(large);
            continue;
        }
        largeViewport->flags |= VIEWPORT_DRAWABLE;
        if (!rs_make_large_scene(&largeScene, largeViewport)) {
            printf("FAIL %s: no frame in the larger viewport\n", which);
            ++rs_failures;
        }
        memset(v, 0, sizeof v);
        memset(&p, 0, sizeof p);
        v[0].screenX = 1.0f, v[0].screenY = 1.0f;
        v[1].screenX = 250.0f, v[1].screenY = 20.0f;
        v[2].screenX = 120.0f, v[2].screenY = 180.0f;
        p.vertexIndex[0] = 0, p.vertexIndex[1] = 1, p.vertexIndex[2] = 2;
        p.flags = MeshRenderWire | PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
        p.colors[0] = p.colors[1] = p.colors[2] = kRsWire;
        if (round == 0) {
            const Vector3 a = {0.0f, 0.0f, 1.0f}, b = {3.0f, 3.0f, 1.0f};
            SetRenderInfos(small.viewport, largeScene.camera);
            DrawLine2D(&a, &b, 0x00FFFFFFu, largeViewport, 1, NULL, 0);
        } else if (round == 1) {
            MeshPolygon tri;
            MeshVertex corners[3];
            memset(&tri, 0, sizeof tri);
            memset(corners, 0, sizeof corners);
            corners[1].screenX = 4.0f, corners[2].screenY = 4.0f;
            tri.vertexIndex[0] = 0, tri.vertexIndex[1] = 1, tri.vertexIndex[2] = 2;
            tri.flags = MeshRenderSolid | MeshShadeUnlit;
            tri.frontMaterial = tri.backMaterial = CreateMaterial(NULL);
            SetRenderInfos(small.viewport, NULL);
            DrawTriangle2D(&tri, corners, largeViewport);
            DeleteMaterial(tri.frontMaterial);
        } else {
            SetViewportSuperSampleState(small.viewport, 2); /* 128 x 96 pixels while supersampled */
            SetRenderInfos(small.viewport, largeScene.camera);
            SetViewportSuperSampleState(small.viewport, 0);
        }
        ClearViewportAABuffer(small.viewport);
        FlatWireTriangle(&p, v);
        GouraudWireTriangle(&p, v);
        rs_expect("drawn inside the small target", which, rs_wire_pixels(&small) > 0, 1);
        /* The larger frame's queue through the small target: its triangles reach far past it. */
        if (largeScene.scene != NULL) {
            RenderSceneDepthSorted(largeScene.scene);
            RenderSceneDepthBuffered(largeScene.scene, largeScene.scene->totalPolygonCount,
                                     largeScene.scene->totalPolygonCount);
        }
        rs_expect("guards of the small target", which, rs_guards_hold(&small), 1);
        if (largeScene.scene != NULL) DeleteWholeScene(largeScene.scene);
        DeleteViewport(small.viewport);
        DeleteViewport(largeViewport);
        free(large);
    }
}

/* A null viewport given to SetRenderInfos makes the state name none, as a deleted one leaves it. */
static void rs_no_viewport_made_current(void) {
    RsTarget t;
    if (!rs_make_target(&t, 0)) {
        printf("FAIL no viewport made current: no fixture\n");
        ++rs_failures;
        return;
    }
    SetRenderInfos(t.viewport, NULL);
    SetRenderInfos(NULL, NULL);
    ClearViewportAABuffer(t.viewport);
    rs_draw_wire();
    rs_expect("pixels after SetRenderInfos (NULL, NULL)", "no viewport made current", rs_drawn(&t), 0);
    DeleteViewport(t.viewport);
}

int main(void) {
    InitEngine3D();
    rs_queue_routines_in_the_client_state();
    rs_calls_after_deletes();
    rs_stale_clip_rectangles();
    rs_no_viewport_made_current();
    ReleaseEngine3D();
    if (rs_failures != 0) return 1;
    printf("render state: all cases passed\n");
    return 0;
}
