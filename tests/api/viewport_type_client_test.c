/* A C11 client that hands SetViewportType every kind of word: the types 1, 2 and 3 are stored and
 * nothing else of the flags changes; any other word changes nothing at all, so that a word with the
 * supersampling bits never makes the viewport free its target's pixels (a window of the client's image,
 * a texture CreateCheckerTexture made) when it is deleted, switched out of supersampling or cleared. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kiro/engine.h"

enum { kVtImageWidth = 100, kVtImageHeight = 80, kVtWidth = 64, kVtHeight = 48, kVtGuard = 0x5A5A5A5A };

static int vt_failures = 0;

static void vt_expect(const char *what, long which, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL type word %ld: %s: %ld, expected %ld\n", which, what, actual, expected);
        ++vt_failures;
    }
}

static const int32_t kVtWords[] = {0,    1,     2,         3,         4,          5,       7,       0x80,
                                   0x81, 0x100, 0x101,     0x181,     0x183,      0x18,    0x19,    0x80000001,
                                   -1,   -3,    INT32_MIN, INT32_MAX, 0x7FFFFF01, 0x10001, 0x180000};

/* A viewport on a window of the client's own image, with or without a depth buffer: every word, then
   the delete, which must leave the image and everything around the window as it was. */
static void vt_words_on_a_window(int32_t depth) {
    size_t w;
    for (w = 0; w < sizeof kVtWords / sizeof kVtWords[0]; ++w) {
        const int32_t word = kVtWords[w];
        uint32_t *image = malloc((size_t)kVtImageWidth * kVtImageHeight * sizeof(uint32_t));
        Texture window;
        Viewport *viewport;
        uint32_t before;
        int i, x, y, outside = 1;
        if (image == NULL) {
            ++vt_failures;
            continue;
        }
        for (i = 0; i < kVtImageWidth * kVtImageHeight; ++i) image[i] = kVtGuard;
        memset(&window, 0, sizeof window);
        window.pixels = image + 10 * kVtImageWidth + 10;
        window.width = kVtWidth;
        window.height = kVtHeight;
        window.pitch = kVtImageWidth * 4;
        viewport = CreateViewport(&window, kVtWidth, kVtHeight, depth, 0);
        if (viewport == NULL) {
            ++vt_failures;
            free(image);
            continue;
        }
        viewport->flags |= VIEWPORT_DRAWABLE;
        viewport->clearColor = 0x00112233u;
        before = viewport->flags;
        SetViewportType(viewport, word);
        if (word >= 1 && word <= 3) {
            vt_expect("flags", word, (long)viewport->flags, (long)((before & ~3u) | (uint32_t)word));
            vt_expect("GetViewportType", word, GetViewportType(viewport), word);
        } else {
            vt_expect("flags", word, (long)viewport->flags, (long)before);
        }
        /* The calls that act on the flags: none may free or write what the viewport does not own. */
        vt_expect("SetViewportSuperSampleState (0)", word, SetViewportSuperSampleState(viewport, 0), 0);
        ClearViewportAABuffer(viewport);
        if (viewport->depthBuffer != NULL) ClearViewportDepthBuffer(viewport, 7);
        DownSampleAAViewport(viewport);
        for (y = 0; y < kVtImageHeight; ++y) {
            for (x = 0; x < kVtImageWidth; ++x) {
                const int inside = x >= 10 && x < 10 + kVtWidth && y >= 10 && y < 10 + kVtHeight;
                const uint32_t pixel = image[y * kVtImageWidth + x];
                if (inside ? pixel != 0x00112233u : pixel != (uint32_t)kVtGuard) outside = 0;
            }
        }
        vt_expect("window cleared, image around it untouched", word, outside, 1);
        DeleteViewport(viewport); /* frees the viewport's own buffers, never the image */
        free(image);
    }
}

/* A viewport on a texture the engine made: the clear after the word writes the texture's live pixels. */
static void vt_words_on_a_checker(void) {
    size_t w;
    for (w = 0; w < sizeof kVtWords / sizeof kVtWords[0]; ++w) {
        const int32_t word = kVtWords[w];
        Texture *checker = CreateCheckerTexture(kVtWidth, kVtHeight, 4, 0x00FF0000u, 0x000000FFu);
        Viewport *viewport;
        int i, cleared = 1;
        if (checker == NULL) {
            ++vt_failures;
            continue;
        }
        viewport = CreateViewport(checker, kVtWidth, kVtHeight, 0, 0);
        if (viewport == NULL) {
            ++vt_failures;
        } else {
            viewport->clearColor = 0x00445566u;
            SetViewportType(viewport, word);
            SetViewportSuperSampleState(viewport, 0);
            ClearViewportAABuffer(viewport);
            for (i = 0; i < kVtWidth * kVtHeight; ++i) cleared &= checker->pixels[i] == 0x00445566u;
            vt_expect("checker cleared", word, cleared, 1);
            DeleteViewport(viewport);
        }
        FreeMemory(checker->pixels);
        FreeMemory(checker);
    }
}

/* A supersampled viewport keeps its own buffer and its filter under any word. */
static void vt_words_on_a_supersampled_viewport(void) {
    size_t w;
    for (w = 0; w < sizeof kVtWords / sizeof kVtWords[0]; ++w) {
        const int32_t word = kVtWords[w];
        uint32_t pixels[kVtWidth * kVtHeight];
        Texture target;
        Viewport *viewport;
        uint32_t supersampling;
        memset(&target, 0, sizeof target);
        target.pixels = pixels;
        target.pitch = kVtWidth * 4;
        viewport = CreateViewport(&target, kVtWidth, kVtHeight, 1, 2);
        if (viewport == NULL) {
            ++vt_failures;
            continue;
        }
        supersampling = viewport->flags & VIEWPORT_SUPERSAMPLED;
        SetViewportType(viewport, word);
        vt_expect("supersampling bits", word, (long)(viewport->flags & VIEWPORT_SUPERSAMPLED), (long)supersampling);
        vt_expect("switched off", word, SetViewportSuperSampleState(viewport, 0), 0);
        vt_expect("target back as the frame buffer", word, viewport->frameBuffer == pixels, 1);
        DeleteViewport(viewport);
    }
}

int main(void) {
    InitEngine3D();
    vt_words_on_a_window(0);
    vt_words_on_a_window(1);
    vt_words_on_a_checker();
    vt_words_on_a_supersampled_viewport();
    ReleaseEngine3D();
    if (vt_failures != 0) return 1;
    printf("viewport type: all cases passed\n");
    return 0;
}
