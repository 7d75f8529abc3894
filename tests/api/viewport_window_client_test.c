/* A C11 client whose render targets are windows of a larger image: the window's first pixel, its
 * width and height, and the image's pitch. Everything the engine draws or clears in a viewport on
 * such a window (the clears, a scene with and without depth buffer and supersampled, the layers, 2D
 * triangles and lines reaching past the window) lands in the window and nowhere else of the image,
 * and gives the window the picture a packed target of the window's size gets. Bare targets of one or
 * two rows with pitches of 2^28 bytes and more, whose buffers end with their last row's pixels, are
 * drawn the same way. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kImageWidth = 640, kImageHeight = 480, kWidth = 64, kHeight = 48 };

static const uint32_t kPattern = 0xA5C3E187u;

static int failures = 0;

static void fail(const char *which, const char *what) {
    printf("FAIL %s: %s\n", which, what);
    ++failures;
}

/* What a client draws into a viewport; the same for the window and for the packed target. */
typedef struct Drawing {
    const char *name;
    int32_t depth, superSample;
    void (*draw)(Viewport *viewport, Texture *texture);
} Drawing;

static void clear_repeated_byte(Viewport *viewport, Texture *texture) {
    (void)texture;
    viewport->clearColor = 0x00404040u; /* one byte repeated: cleared byte-wise */
    ClearViewportAABuffer(viewport);
}

static void clear_colour(Viewport *viewport, Texture *texture) {
    (void)texture;
    viewport->clearColor = 0x00123456u;
    ClearViewportAABuffer(viewport);
}

/* A scissor band of fractional rows: the rows in it, over the whole width. */
static void clear_band(Viewport *viewport, Texture *texture) {
    (void)texture;
    SetViewportScissor(viewport, 10.0f, 30.0f, 7.0f, 19.5f);
    viewport->clearColor = 0x00654321u;
    ClearViewportAABuffer(viewport);
    if (viewport->depthBuffer != NULL) ClearViewportDepthBuffer(viewport, 0x01020304u);
}

/* A cube that fills the window and reaches past it on every side, seen from the front and turned. */
static void draw_scene(Viewport *viewport, Texture *texture) {
    const Vector3 eye = {10.0f, 20.0f, -90.0f}, origin = {0.0f, 0.0f, 0.0f};
    Scene *scene = CreateScene();
    Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    Mesh *cube = CubeCreate(120.0f, NULL, 0x00C08040u);
    Material *material;
    (void)texture;
    if (scene == NULL || camera == NULL || cube == NULL) {
        fail("scene", "no scene");
        DeleteMesh(cube);
        DeleteCamera(camera);
        DeleteScene(scene);
        return;
    }
    SetMeshModelAngles(cube, 20.0f, 35.0f, 0.0f);
    SetMeshCullMode(cube, MeshCullBoth);
    material = GetMeshDefaultMaterial(cube);
    SetMaterialAlphaMode(material, AlphaModeAdd);
    viewport->flags |= VIEWPORT_DRAWABLE;
    viewport->clearColor = 0x00101010u;
    SetSceneViewport(scene, viewport);
    AssignCameraToScene(scene, camera);
    SetActiveSceneCamera(scene, camera);
    ActivateMesh(cube);
    AssignMeshToScene(scene, cube, 0);
    ClearViewportAABuffer(viewport);
    if (viewport->depthBuffer != NULL) ClearViewportDepthBuffer(viewport, 0);
    DrawScene(scene);
    if ((viewport->flags & VIEWPORT_SUPERSAMPLED) != 0) DownSampleAAViewport(viewport);
    DeleteWholeScene(scene);
}

/* The background and a blended foreground over the whole viewport, and over a scissor inside it. */
static void draw_layers(Viewport *viewport, Texture *texture) {
    Material *background = CreateMaterial(NULL), *foreground = CreateMaterial(NULL);
    (void)texture;
    if (background == NULL || foreground == NULL) {
        fail("layers", "no material");
    } else {
        SetMaterialColor(background, MaterialColorAmbient, 200.0f, 30.0f, 60.0f);
        SetMaterialColor(foreground, MaterialColorAmbient, 20.0f, 90.0f, 10.0f);
        SetMaterialAlphaMode(foreground, AlphaModeAdd);
        SetViewportMaterial(viewport, background, 0);
        SetViewportMaterial(viewport, foreground, 1);
        DrawViewportPreFX(viewport);
        DrawViewportPostFX(viewport);
        SetViewportScissor(viewport, 5.0f, 50.0f, 3.0f, 40.0f);
        SetMaterialColor(background, MaterialColorAmbient, 0.0f, 0.0f, 250.0f);
        DrawViewportPreFX(viewport);
        SetViewportMaterial(viewport, NULL, 0);
        SetViewportMaterial(viewport, NULL, 1);
    }
    DeleteMaterial(background);
    DeleteMaterial(foreground);
}

/* 2D triangles and lines whose corners lie far beyond the window on every side. */
static void draw_2d(Viewport *viewport, Texture *texture) {
    static const float corners[][2] = {{-40.0f, -30.0f}, {200.0f, 10.0f}, {30.0f, 150.0f}, {-100.0f, 60.0f}};
    Material *material = CreateMaterial(NULL);
    MeshVertex vertices[3];
    MeshPolygon polygon;
    int k, i;
    (void)texture;
    if (material == NULL) {
        fail("2d", "no material");
        return;
    }
    for (i = 0; i < 2; ++i) {
        memset(vertices, 0, sizeof vertices);
        memset(&polygon, 0, sizeof polygon);
        for (k = 0; k < 3; ++k) {
            MeshVertex *v = &vertices[k];
            v->screenX = corners[(i + k) % 4][0];
            v->screenY = corners[(i + k) % 4][1];
            v->inverseZ = 0.5f;
            if (v->screenX < viewport->scissorX0) v->word |= ClipOutcodeLeft;
            if (v->screenX > viewport->scissorX1) v->word |= ClipOutcodeRight;
            if (v->screenY < viewport->scissorY0) v->word |= ClipOutcodeAbove;
            if (v->screenY > viewport->scissorY1) v->word |= ClipOutcodeBelow;
            polygon.vertexIndex[k] = (uint32_t)k;
        }
        polygon.flags = MeshRenderSolid | MeshShadeUnlit | (i == 1 ? PolygonFlagBackSide : 0u);
        polygon.frontMaterial = polygon.backMaterial = material;
        polygon.colors[0] = i == 0 ? 0x00E0C0A0u : 0x0030A0F0u;
        DrawTriangle2D(&polygon, vertices, viewport);
    }
    for (i = 0; i < 4; ++i) {
        const Vector3 a = {corners[i][0], corners[i][1], 0.5f};
        const Vector3 b = {corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0.5f};
        DrawLine2D(&a, &b, 0x00FF00FFu, viewport, 1 + i % 3, NULL, i % 2);
    }
    DeleteMaterial(material);
}

static const Drawing kDrawings[] = {
    {"clear, one byte repeated", 0, 0, clear_repeated_byte},
    {"clear", 1, 0, clear_colour},
    {"clear of a band", 1, 0, clear_band},
    {"scene, depth-sorted", 0, 0, draw_scene},
    {"scene, depth-buffered", 1, 0, draw_scene},
    {"scene, supersampled", 0, 2, draw_scene},
    {"scene, depth-buffered and supersampled", 1, 1, draw_scene},
    {"layers", 0, 0, draw_layers},
    {"2d triangles and lines", 0, 0, draw_2d},
};

/* Runs a drawing on a viewport of width x height over the target; 0 when the viewport was refused.
 * The band cleared into the depth buffer, over the viewport's width, goes to depthOut when given. */
static int run(const Drawing *d, Texture *target, int32_t width, int32_t height, uint32_t *depthOut) {
    Viewport *viewport = CreateViewport(target, width, height, d->depth, d->superSample);
    int32_t x, y;
    if (viewport == NULL) return 0;
    d->draw(viewport, target);
    if (depthOut != NULL && viewport->depthBuffer != NULL) {
        for (y = 0; y < height; ++y) {
            for (x = 0; x < width; ++x)
                depthOut[y * width + x] = viewport->depthBuffer[y * viewport->depthRowLength + x];
        }
    }
    DeleteViewport(viewport);
    return 1;
}

/* The drawing on a packed kWidth x kHeight target: the picture a window must get. */
static void packed_picture(const Drawing *d, uint32_t *picture, uint32_t *depth) {
    Texture target;
    int i;
    memset(&target, 0, sizeof target);
    for (i = 0; i < kWidth * kHeight; ++i) picture[i] = kPattern;
    target.pixels = picture;
    target.width = kWidth;
    target.height = kHeight;
    target.pitch = kWidth * 4;
    if (!run(d, &target, kWidth, kHeight, depth)) fail(d->name, "no viewport on the packed target");
}

/* The image with a guard row past its end, every word the pattern. */
static uint32_t *make_image(void) {
    const size_t words = (size_t)kImageWidth * (kImageHeight + 1);
    uint32_t *image = malloc(words * sizeof(uint32_t));
    size_t i;
    if (image != NULL) {
        for (i = 0; i < words; ++i) image[i] = kPattern;
    }
    return image;
}

static void window_of_a_larger_image(const Drawing *d, int32_t left, int32_t top) {
    uint32_t expected[kWidth * kHeight], expectedDepth[kWidth * kHeight], depth[kWidth * kHeight];
    uint32_t *image = make_image();
    Texture window;
    char which[128];
    long outside = 0, wrong = 0;
    int32_t x, y;
    snprintf(which, sizeof which, "%s, window at (%d, %d)", d->name, (int)left, (int)top);
    if (image == NULL) {
        fail(which, "out of memory");
        return;
    }
    memset(expectedDepth, 0, sizeof expectedDepth);
    memset(depth, 0, sizeof depth);
    packed_picture(d, expected, expectedDepth);
    memset(&window, 0, sizeof window);
    window.pixels = image + (size_t)top * kImageWidth + (size_t)left;
    window.width = kWidth;
    window.height = kHeight;
    window.pitch = kImageWidth * 4;
    if (!run(d, &window, kWidth, kHeight, depth)) {
        fail(which, "no viewport on the window");
    } else {
        for (y = 0; y <= kImageHeight; ++y) {
            for (x = 0; x < kImageWidth; ++x) {
                const uint32_t word = image[(size_t)y * kImageWidth + (size_t)x];
                const int inside = x >= left && x < left + kWidth && y >= top && y < top + kHeight;
                if (!inside) outside += word != kPattern;
                else wrong += word != expected[(y - top) * kWidth + (x - left)];
            }
        }
        if (outside != 0) {
            printf("FAIL %s: %ld words outside the window written\n", which, outside);
            ++failures;
        }
        if (wrong != 0) {
            printf("FAIL %s: %ld pixels differ from the packed target's\n", which, wrong);
            ++failures;
        }
        if (memcmp(depth, expectedDepth, sizeof depth) != 0)
            fail(which, "the depth buffer differs from the packed target's");
    }
    free(image);
}

/* A bare target of rows rows at pitch bytes, its buffer ending with the last row's kWidth pixels (and a
 * guard word after them). The drawing gives every row the packed target's row. */
static void huge_pitch(const Drawing *d, int32_t rows, int32_t pitch) {
    uint32_t expected[kWidth * kHeight];
    const size_t last = (size_t)(rows - 1) * ((size_t)pitch / 4u);
    const size_t words = last + kWidth + 1;
    uint32_t *buffer = calloc(words, sizeof(uint32_t));
    Drawing packed = *d;
    Texture target;
    char which[128];
    int32_t x, y;
    snprintf(which, sizeof which, "%s, %d rows of pitch %ld", d->name, (int)rows, (long)pitch);
    if (buffer == NULL) {
        fail(which, "out of memory");
        return;
    }
    packed.depth = 0;
    {
        /* The packed picture of a viewport of these rows. */
        Texture small;
        int i;
        memset(&small, 0, sizeof small);
        for (i = 0; i < kWidth * kHeight; ++i) expected[i] = kPattern;
        small.pixels = expected;
        small.pitch = kWidth * 4;
        if (!run(&packed, &small, kWidth, rows, NULL)) fail(which, "no viewport on the packed target");
    }
    for (y = 0; y < rows; ++y) {
        for (x = 0; x < kWidth; ++x) buffer[(size_t)y * ((size_t)pitch / 4u) + (size_t)x] = kPattern;
    }
    buffer[words - 1] = kPattern;
    memset(&target, 0, sizeof target);
    target.pixels = buffer;
    target.pitch = pitch;
    if (!run(&packed, &target, kWidth, rows, NULL)) {
        fail(which, "no viewport on the bare target");
    } else {
        for (y = 0; y < rows; ++y) {
            if (memcmp(buffer + (size_t)y * ((size_t)pitch / 4u), expected + y * kWidth, kWidth * sizeof(uint32_t)) !=
                0) {
                printf("FAIL %s: row %d differs from the packed target's\n", which, (int)y);
                ++failures;
            }
        }
        if (buffer[words - 1] != kPattern) fail(which, "written past the last row's pixels");
        if (rows == 2 && buffer[kWidth] != 0) fail(which, "written between the rows");
    }
    free(buffer);
}

int main(void) {
    static const int32_t windows[][2] = {{0, 0}, {kImageWidth - kWidth, kImageHeight - kHeight}, {300, 200}};
    static const int32_t pitches[] = {1 << 28, 1 << 29, 1 << 30, 0x7FFFFFFC};
    size_t d, w, p;
    int32_t rows;
    setvbuf(stdout, NULL, _IONBF, 0); /* what was printed survives a sanitizer's abort */
    InitEngine3D();
    for (d = 0; d < sizeof kDrawings / sizeof kDrawings[0]; ++d) {
        for (w = 0; w < sizeof windows / sizeof windows[0]; ++w)
            window_of_a_larger_image(&kDrawings[d], windows[w][0], windows[w][1]);
    }
    for (d = 0; d < sizeof kDrawings / sizeof kDrawings[0]; ++d) {
        for (p = 0; p < sizeof pitches / sizeof pitches[0]; ++p) {
            for (rows = 1; rows <= 2; ++rows) huge_pitch(&kDrawings[d], rows, pitches[p]);
        }
    }
    ReleaseEngine3D();
    if (failures != 0) {
        printf("viewport window client: %d failures\n", failures);
        return 1;
    }
    printf("viewport window client ok\n");
    return 0;
}
