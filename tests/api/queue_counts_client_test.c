/* A C11 client that redraws the depth-buffered frame DrawScene has just drawn with RenderSceneDepthBuffered,
 * taking the two counts from the queue as docs/engine.md shows (queue_counts below is that example, word for
 * word): opaque and blended meshes, added and subtracted materials, antialiased wire, a blended back side, a
 * blended child below an opaque parent, and a queue that every polygon fills, with no empty slot between its
 * two parts. Each redraw gives the frame's pixels and depths exactly. */
#include <stdio.h>
#include <string.h>

#include "kiro/engine.h"

enum { kWidth = 64, kHeight = 48, kPixels = kWidth * kHeight, kClear = 0x00203040 };

static int failures = 0;

static void fail(const char *which, const char *what) {
    printf("FAIL %s: %s\n", which, what);
    ++failures;
}

/* The two counts of the depth-buffered frame DrawScene has just drawn of this scene. */
static void queue_counts(const Scene *scene, int32_t *opaque, int32_t *sorted) {
    int32_t n = 0;
    while (n < scene->queuedPolygonCount) {
        const RenderQueueEntry *entry = &scene->queueStart[n];
        const MeshPolygon *polygon = entry->polygon;
        const Material *material;
        if (entry->mesh == NULL) break; /* an empty slot: the sorted part ends before it */
        material = (polygon->flags & PolygonFlagBackSide) ? polygon->backMaterial : polygon->frontMaterial;
        if (!(polygon->flags & MeshFlagAntialiasedWire) && material->alphaMode != AlphaModeAdd &&
            material->alphaMode != AlphaModeSub &&
            !(material->alphaMode == AlphaModeBlend && material->alphaLevel != 255))
            break; /* an opaque triangle: the first of the opaque part */
        ++n;
    }
    *sorted = n;
    *opaque = scene->queuedPolygonCount - n;
}

typedef struct Fixture {
    TrueColorPixel pixels[kPixels];
    Texture target;
    Viewport *viewport;
    Scene *scene;
    Camera *camera;
    Mesh *cube, *sphere;
    Material *blended;
} Fixture;

static int make_fixture(Fixture *f) {
    const Vector3 eye = {20.0f, 30.0f, -200.0f}, origin = {0.0f, 0.0f, 0.0f};
    memset(f, 0, sizeof *f);
    f->target.pixels = f->pixels;
    f->target.pitch = kWidth * 4;
    f->viewport = CreateViewport(&f->target, kWidth, kHeight, 1, 0);
    f->scene = CreateScene();
    f->camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    f->cube = CubeCreate(80.0f, NULL, 0x00C08040u);
    f->sphere = SphereCreate(35.0f, NULL, 6, 8, 0x004080C0u);
    if (!f->viewport || !f->scene || !f->camera || !f->cube || !f->sphere) return 0;
    f->blended = CreateMaterial(GetMeshDefaultMaterial(f->cube)); /* drawn as the cube's own, but blended */
    if (!f->blended) return 0;
    f->viewport->flags |= VIEWPORT_DRAWABLE;
    f->viewport->clearColor = kClear;
    SetSceneViewport(f->scene, f->viewport);
    AssignCameraToScene(f->scene, f->camera);
    SetActiveSceneCamera(f->scene, f->camera);
    SetMeshModelPosition(f->cube, -20.0f, 0.0f, 0.0f);
    SetMeshModelAngles(f->cube, 20.0f, 30.0f, 0.0f);
    SetMeshModelPosition(f->sphere, 20.0f, 5.0f, -30.0f);
    ActivateMesh(f->cube);
    ActivateMesh(f->sphere);
    SetMaterialColor(f->blended, MaterialColorDiffuse, 40.0f, 220.0f, 90.0f);
    SetMaterialAlphaMode(f->blended, AlphaModeBlend);
    SetMaterialAlphaLevel(f->blended, 96);
    return 1;
}

static void release_fixture(Fixture *f) {
    /* The meshes go with the scene (which lists them, or the hierarchy of one), the camera with it too. */
    if (f->cube && f->scene && !IsMeshAssigned(f->cube)) DeleteMesh(f->cube);
    if (f->sphere && f->scene && !IsMeshAssigned(f->sphere) && f->sphere->node.parent == NULL) DeleteMesh(f->sphere);
    if (f->scene) DeleteWholeScene(f->scene);
    DeleteMaterial(f->blended);
    DeleteViewport(f->viewport);
}

static void clear(Fixture *f) {
    ClearViewportAABuffer(f->viewport);
    ClearViewportDepthBuffer(f->viewport, 0);
}

static void blend_default(Mesh *mesh, uint32_t mode, int32_t level) {
    SetMaterialAlphaMode(GetMeshDefaultMaterial(mesh), mode);
    SetMaterialAlphaLevel(GetMeshDefaultMaterial(mesh), level);
}

static void both_listed(Fixture *f) {
    AssignMeshToScene(f->scene, f->cube, 0);
    AssignMeshToScene(f->scene, f->sphere, 0);
}

static void opaque_only(Fixture *f) { both_listed(f); }

static void blended_sphere(Fixture *f) {
    both_listed(f);
    blend_default(f->sphere, AlphaModeBlend, 128);
}

static void added_and_subtracted(Fixture *f) {
    both_listed(f);
    blend_default(f->cube, AlphaModeAdd, 255);
    blend_default(f->sphere, AlphaModeSub, 255);
}

static void antialiased_wire(Fixture *f) {
    both_listed(f);
    SetMeshRenderMode(f->sphere, MeshRenderWire | MeshFlagAntialiasedWire);
    SetMaterialRenderMode(GetMeshDefaultMaterial(f->sphere), MeshRenderWire | MeshFlagAntialiasedWire);
}

static void blended_back_sides(Fixture *f) {
    /* The cube seen from both sides, every back side blended: front sides opaque, back sides sorted. */
    AssignMeshToScene(f->scene, f->cube, 0);
    SetMeshCullMode(f->cube, MeshCullBoth);
    SetMaterial(f->cube, f->blended, 1, 0);
}

static void full_queue(Fixture *f) {
    /* Every polygon of the scene queued (both sides drawn), every other one blended: no slot is left empty. */
    int32_t i;
    AssignMeshToScene(f->scene, f->cube, 0);
    SetMeshCullMode(f->cube, MeshCullBoth);
    for (i = 0; i < f->cube->polygonCount; i += 2) SetFaceMaterial(f->cube, i, f->blended, 0, 2);
}

static void blended_child(Fixture *f) {
    AttachChildToNode(&f->cube->node, &f->sphere->node);
    AssignMeshToScene(f->scene, f->cube, 0);
    blend_default(f->sphere, AlphaModeBlend, 100);
}

typedef struct Case {
    const char *name;
    void (*build)(Fixture *f);
    int blended; /* some triangles are sorted */
    int full;    /* every slot of the queue is filled */
    int shows;   /* the sorted triangles show: drawn as opaque ones, they give another picture */
} Case;

static const Case kCases[] = {
    {"opaque meshes", opaque_only, 0, 0, 0},
    {"a blended sphere before an opaque cube", blended_sphere, 1, 0, 1},
    {"added and subtracted materials", added_and_subtracted, 1, 0, 1},
    {"an antialiased wire sphere", antialiased_wire, 1, 0, 1},
    {"blended back sides, hidden by the front sides", blended_back_sides, 1, 1, 0},
    {"every polygon queued, every other one blended", full_queue, 1, 1, 1},
    {"a blended child below an opaque cube", blended_child, 1, 0, 1},
};

static TrueColorPixel framePixels[kPixels];
static DepthBufferValue frameDepths[kPixels];

static void keep_frame(const Fixture *f) {
    int y;
    for (y = 0; y < kHeight; ++y) {
        memcpy(&framePixels[y * kWidth], &f->pixels[y * kWidth], kWidth * sizeof(TrueColorPixel));
        memcpy(&frameDepths[y * kWidth], &f->viewport->depthBuffer[y * f->viewport->depthRowLength],
               kWidth * sizeof(DepthBufferValue));
    }
}

static int same_as_frame(const Fixture *f) {
    int y;
    for (y = 0; y < kHeight; ++y) {
        if (memcmp(&framePixels[y * kWidth], &f->pixels[y * kWidth], kWidth * sizeof(TrueColorPixel)) != 0) return 0;
        if (memcmp(&frameDepths[y * kWidth], &f->viewport->depthBuffer[y * f->viewport->depthRowLength],
                   kWidth * sizeof(DepthBufferValue)) != 0)
            return 0;
    }
    return 1;
}

int main(void) {
    size_t c;
    for (c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
        static Fixture f;
        int32_t opaque = -1, sorted = -1;
        const char *which = kCases[c].name;
        InitEngine3D();
        if (!make_fixture(&f)) {
            fail(which, "the fixture could not be made");
            release_fixture(&f);
            ReleaseEngine3D();
            continue;
        }
        kCases[c].build(&f);
        clear(&f);
        DrawScene(f.scene);
        keep_frame(&f);
        queue_counts(f.scene, &opaque, &sorted);

        if (f.scene->queuedPolygonCount == 0) fail(which, "the frame queued nothing");
        if (opaque < 0 || sorted < 0 || opaque + sorted != f.scene->queuedPolygonCount)
            fail(which, "the counts do not add up to the queued count");
        if (kCases[c].blended != (sorted > 0))
            fail(which, kCases[c].blended ? "no triangle sorted" : "a triangle sorted");
        if (kCases[c].full != (f.scene->queuedPolygonCount == f.scene->totalPolygonCount))
            fail(which, kCases[c].full ? "the queue has an empty slot" : "the queue is full");

        clear(&f);
        RenderSceneDepthBuffered(f.scene, opaque, sorted);
        if (!same_as_frame(&f)) fail(which, "the redraw with the counts differs from the frame");

        /* The blended triangles are what the counts are for: taken all as opaque, they draw another picture. */
        if (kCases[c].shows) {
            clear(&f);
            RenderSceneDepthBuffered(f.scene, f.scene->queuedPolygonCount, 0);
            if (same_as_frame(&f)) fail(which, "every triangle drawn as opaque gives the frame too");
        }
        printf("%s: opaque %d, sorted %d of %d slots\n", which, (int)opaque, (int)sorted,
               (int)f.scene->totalPolygonCount);
        release_fixture(&f);
        ReleaseEngine3D();
    }
    if (failures == 0) printf("queue counts: all cases redraw their frame\n");
    return failures == 0 ? 0 : 1;
}
