/* A C11 client that describes its render targets as little as a viewport needs: the pixels and the
 * pitch, the sizes left 0. Such a target draws the picture a target that states its sizes draws; a
 * viewport larger than a size the target does state, or a target whose rows run backwards, is
 * refused. Every buffer is allocated at exactly its rows times its pitch, so that the sanitizer build
 * sees any write past it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

static int failures = 0;

static void expect_int(const char *what, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %ld, expected %ld\n", what, actual, expected);
        ++failures;
    }
}

static void expect_float(const char *what, float actual, float expected) {
    if (actual != expected) {
        printf("FAIL %s: %g, expected %g\n", what, (double)actual, (double)expected);
        ++failures;
    }
}

/* A target holding rows of pitch bytes; only pixels and pitch are filled in, and the sizes when given. */
static Texture make_target(int32_t rows, int32_t pitch, int32_t width, int32_t height) {
    Texture target;
    memset(&target, 0, sizeof target);
    target.pixels = calloc((size_t)rows * (size_t)pitch / 4u, sizeof(uint32_t));
    target.pitch = pitch;
    target.width = width;
    target.height = height;
    return target;
}

/* Draws a cube seen by a camera from the front into a width x height viewport on the target, cleared to
 * a grey first, and returns how many pixels the cube covers (0 when the viewport was refused). */
static long draw_cube(Texture *target, int32_t width, int32_t height, int32_t depth, int32_t superSample) {
    const Vector3 eye = {30.0f, 40.0f, -160.0f}, origin = {0.0f, 0.0f, 0.0f};
    Viewport *viewport = CreateViewport(target, width, height, depth, superSample);
    Scene *scene = CreateScene();
    Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    Mesh *cube = CubeCreate(60.0f, NULL, 0x00C08040u);
    long covered = 0;
    int32_t x, y;
    if (viewport == NULL || scene == NULL || camera == NULL || cube == NULL) {
        printf("FAIL no viewport (or scene) of %d x %d on a target of pitch %d\n", (int)width, (int)height,
               (int)target->pitch);
        DeleteMesh(cube);
        DeleteCamera(camera);
        DeleteScene(scene);
        DeleteViewport(viewport);
        ++failures;
        return 0;
    }
    viewport->flags |= VIEWPORT_DRAWABLE;
    viewport->clearColor = 0x00404040u;
    SetSceneViewport(scene, viewport);
    AssignCameraToScene(scene, camera);
    SetActiveSceneCamera(scene, camera);
    ActivateMesh(cube);
    AssignMeshToScene(scene, cube, 0);
    ClearViewportAABuffer(viewport);
    if (depth == 1) ClearViewportDepthBuffer(viewport, 0);
    DrawScene(scene);
    if (superSample != 0) DownSampleAAViewport(viewport);
    for (y = 0; y < height; ++y) {
        const uint32_t *row =
            (const uint32_t *)((const unsigned char *)target->pixels + (size_t)y * (size_t)target->pitch);
        for (x = 0; x < width; ++x) covered += (row[x] & 0x00FFFFFFu) != 0x00404040u;
    }
    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    return covered;
}

/* The same picture, whether or not the target states its sizes. */
static void compare_pictures(int32_t width, int32_t height, int32_t pitch, int32_t depth, int32_t superSample) {
    Texture stated = make_target(height, pitch, width, height);
    Texture bare = make_target(height, pitch, 0, 0);
    long covered;
    int32_t y;
    if (stated.pixels == NULL || bare.pixels == NULL) {
        printf("FAIL out of memory\n");
        ++failures;
    } else {
        covered = draw_cube(&stated, width, height, depth, superSample);
        expect_int("pixels drawn in the bare target", draw_cube(&bare, width, height, depth, superSample), covered);
        if (covered == 0) {
            printf("FAIL the cube covers no pixel of %d x %d\n", (int)width, (int)height);
            ++failures;
        }
        for (y = 0; y < height; ++y) {
            const size_t row = (size_t)y * (size_t)pitch / 4u;
            if (memcmp(stated.pixels + row, bare.pixels + row, (size_t)width * 4u) != 0) {
                printf("FAIL row %d of %d x %d (pitch %d, depth %d, supersampling %d) differs\n", (int)y, (int)width,
                       (int)height, (int)pitch, (int)depth, (int)superSample);
                ++failures;
                break;
            }
        }
    }
    free(stated.pixels);
    free(bare.pixels);
}

/* The numbers of a viewport made on a target of pitch 2048 bytes that states no size. */
static void viewport_on_a_bare_target(void) {
    Texture target = make_target(384, 2048, 0, 0);
    Viewport *viewport = CreateViewport(&target, 512, 384, 1, 0);
    int32_t i;
    long nonZero = 0;
    if (viewport == NULL) {
        printf("FAIL a bare target of pitch 2048 is refused\n");
        ++failures;
        free(target.pixels);
        return;
    }
    expect_float("width", viewport->width, 512.0f);
    expect_float("height", viewport->height, 384.0f);
    expect_float("centre x", viewport->centreX, 256.0f);
    expect_float("centre y", viewport->centreY, 192.0f);
    expect_float("aspect", viewport->aspect, -1.0f);
    expect_int("pitch", (long)viewport->pitch, 512);
    expect_int("clear colour", (long)viewport->clearColor, 0x80000000L);
    expect_int("flags", (long)viewport->flags, 0x1C);
    expect_float("scissor x1", viewport->scissorX1, 512.0f);
    expect_float("scissor y1", viewport->scissorY1, 384.0f);
    expect_int("frame buffer is the target", viewport->frameBuffer == target.pixels, 1);
    for (i = 0; i < 196608; ++i) nonZero += viewport->depthBuffer[i] != 0;
    expect_int("non-zero depth words", nonZero, 0);
    DeleteViewport(viewport);

    /* Supersampled on the same target: the doubled buffer is the viewport's, the target is kept. */
    viewport = CreateViewport(&target, 512, 384, 1, 2);
    if (viewport == NULL) {
        printf("FAIL a bare target is refused for supersampling\n");
        ++failures;
    } else {
        expect_float("supersampled width", viewport->width, 1024.0f);
        expect_int("supersampled pitch", (long)viewport->pitch, 1024);
        expect_int("kept pitch", (long)viewport->keptPitch, 512);
        expect_int("supersampled flags", (long)viewport->flags, 0x11C);
        DeleteViewport(viewport);
    }
    free(target.pixels);
}

/* Which requests are refused: a size beyond one the target states, a negative size, a negative pitch. */
static void refusals(void) {
    static const struct {
        int32_t targetWidth, targetHeight, pitch, width, height, superSample;
        int made;
    } cases[] = {
        {0, 0, 256, 64, 64, 0, 1},   /* the client's 64 x 64 target of pitch 256, sizes left 0 */
        {0, 0, 256, 64, 64, 2, 1},   /* the same, supersampled */
        {64, 64, 256, 64, 64, 0, 1}, /* both sizes stated and met */
        {64, 0, 256, 65, 64, 0, 0},  /* wider than the stated width */
        {64, 0, 256, 64, 200, 0, 1}, /* only the width is stated: the height is the client's */
        {0, 64, 256, 64, 65, 1, 0},  /* taller than the stated height */
        {0, 0, 256, -1, 64, 0, 0},   /* a negative size */
        {0, 0, -256, 64, 64, 0, 0},  /* rows that run backwards cannot be drawn into */
        {0, 0, 0, 0, 0, 0, 1},       /* nothing at all */
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Room for the rows the viewport may draw, at the pitch's length (at least one pixel a row). */
        const int32_t rows = cases[i].height > 0 ? cases[i].height : 1;
        const int32_t rowBytes = cases[i].pitch > 0 ? cases[i].pitch : 4;
        Texture target = make_target(rows, rowBytes, cases[i].targetWidth, cases[i].targetHeight);
        Viewport *viewport;
        char what[96];
        target.pitch = cases[i].pitch;
        viewport = CreateViewport(&target, cases[i].width, cases[i].height, 1, cases[i].superSample);
        sprintf(what, "case %d: viewport made", (int)i);
        expect_int(what, viewport != NULL, cases[i].made);
        if (viewport != NULL && target.pitch > 0) {
            viewport->clearColor = 0x00123456u;
            ClearViewportAABuffer(viewport);
            if (cases[i].superSample != 0) DownSampleAAViewport(viewport);
        }
        DeleteViewport(viewport);
        free(target.pixels);
    }
}

int main(void) {
    setvbuf(stdout, NULL, _IONBF, 0); /* what was printed survives a sanitizer's abort */
    InitEngine3D();
    viewport_on_a_bare_target();
    refusals();
    compare_pictures(64, 64, 256, 1, 0);
    compare_pictures(512, 384, 2048, 1, 0);
    compare_pictures(512, 384, 2048, 0, 0);
    compare_pictures(96, 72, 96 * 4 + 36, 0, 2); /* rows wider than the picture, supersampled */
    compare_pictures(96, 72, 96 * 4 + 36, 1, 1);
    ReleaseEngine3D();
    if (failures != 0) {
        printf("viewport target client: %d failures\n", failures);
        return 1;
    }
    printf("viewport target client ok\n");
    return 0;
}
