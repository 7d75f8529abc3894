/* Renders one textured cube, lit by an omni light and turned by the keyframer, into a 320 x 240 picture
 * and writes it as a PNG file: a whole frame of the engine's C interface, from InitEngine3D to
 * ReleaseEngine3D, in the order docs/engine.md walks through it.
 *
 *   lit_cube [output.png]        (default: lit_cube.png in the current folder)
 */
#include <stdio.h>
#include <stdlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "kiro/engine.h"

enum { kWidth = 320, kHeight = 240 };

/* The keyframer's clock: seconds that this program sets itself, so that the picture is the same on
 * every run. A client that plays in real time leaves the engine's own clock in place instead. */
static float clock_seconds = 0.0f;
static float read_clock(void) { return clock_seconds; }

/* Binds the one channel of the turning sequence: its context is the Vector3 of angles to animate. */
static int32_t bind_angles(void **target, KfSequence *sequence, int32_t channel, void *context) {
    (void)sequence;
    (void)channel;
    *target = context;
    return 1;
}

/* A 64 x 64 texture in the client's memory: a brick pattern of 0x00RRGGBB texels, pitch in bytes. */
static Texture *make_bricks(void) {
    Texture *texture = calloc(1, sizeof *texture);
    uint32_t *texels = calloc(64 * 64, sizeof *texels);
    int x, y;
    if (texture == NULL || texels == NULL) {
        free(texture);
        free(texels);
        return NULL;
    }
    for (y = 0; y < 64; ++y) {
        for (x = 0; x < 64; ++x) {
            const int shifted = (y / 16) % 2 ? (x + 16) % 64 : x; /* every other row of bricks half a brick on */
            const int mortar = y % 16 == 0 || shifted % 32 == 0;
            texels[y * 64 + x] = mortar ? 0x00D8D0C0u : 0x00B04828u + (uint32_t)((x * 7 + y * 13) % 24) * 0x10100u;
        }
    }
    texture->pixels = texels;
    texture->width = texture->imageWidth = 64; /* the engine draws with width and height */
    texture->height = texture->imageHeight = 64;
    texture->pitch = 64 * 4; /* bytes from one row to the next */
    return texture;
}

static void free_bricks(Texture *texture) {
    if (texture == NULL) return;
    free(texture->pixels);
    free(texture);
}

/* The viewport's 0x00RRGGBB pixels as an 8-bit RGB PNG file; the viewport's pitch counts pixels. */
static int write_png(const char *path, const Viewport *viewport) {
    unsigned char *rgb = malloc((size_t)kWidth * kHeight * 3);
    int x, y, written;
    if (rgb == NULL) return 0;
    for (y = 0; y < kHeight; ++y) {
        const TrueColorPixel *row = viewport->frameBuffer + (size_t)y * viewport->pitch;
        for (x = 0; x < kWidth; ++x) {
            unsigned char *out = rgb + ((size_t)y * kWidth + x) * 3;
            out[0] = (unsigned char)(row[x] >> 16);
            out[1] = (unsigned char)(row[x] >> 8);
            out[2] = (unsigned char)row[x];
        }
    }
    written = stbi_write_png(path, kWidth, kHeight, 3, rgb, kWidth * 3) != 0;
    free(rgb);
    return written;
}

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "lit_cube.png";
    const Vector3 eye = {0.0f, 90.0f, -240.0f}, origin = {0.0f, 0.0f, 0.0f};
    const Vector3 lamp = {-60.0f, 220.0f, -200.0f};
    const float warm_white[4] = {1.0f, 0.95f, 0.85f, 0.0f};
    const float start[3] = {-20.0f, 0.0f, 0.0f}, end[3] = {-20.0f, 360.0f, 0.0f};
    Vector3 angles = {0.0f, 0.0f, 0.0f};
    Texture target = {0};
    Texture *bricks = make_bricks();
    Viewport *viewport = NULL;
    Scene *scene = NULL;
    Camera *camera = NULL;
    Mesh *cube = NULL;
    Light *light = NULL;
    Material *material;
    KfGroup *group = NULL;
    KfSequence *turn;
    int32_t channel;
    const char *problem = "out of memory"; /* what went wrong, when something does */
    int status = 1;

    /* 1. Start the engine, and the keyframer on a clock of our own. */
    InitEngine3D();
    TimerSetCustom(read_clock);
    if (!KfInit()) goto done;

    /* 2. The picture: our pixels in a Texture record (pitch in bytes), and a viewport with a depth
     *    buffer on it. Nothing is drawn into a viewport until its drawable bit is set. */
    target.pixels = calloc((size_t)kWidth * kHeight, sizeof(TrueColorPixel));
    target.width = target.imageWidth = kWidth;
    target.height = target.imageHeight = kHeight;
    target.pitch = kWidth * 4;
    if (target.pixels == NULL || bricks == NULL) goto done;
    viewport = CreateViewport(&target, kWidth, kHeight, 1, 0);
    if (viewport == NULL) goto done;
    viewport->flags |= VIEWPORT_DRAWABLE;
    viewport->clearColor = 0x00283040u;

    /* 3. The scene, drawn into that viewport, seen by its active camera. */
    scene = CreateScene();
    if (scene == NULL) goto done;
    SetSceneViewport(scene, viewport);
    camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    if (camera == NULL) goto done;
    AssignCameraToScene(scene, camera);
    SetActiveSceneCamera(scene, camera);

    /* 4. The cube: a generated mesh, textured in slot 0 of its default material and shaded Gouraud.
     *    The generators' meshes must be activated before a scene takes them. */
    cube = CubeCreate(90.0f, NULL, 0x00FFFFFFu);
    if (cube == NULL) goto done;
    SetMeshShadeMode(cube, MeshShadeGouraud);
    material = GetMeshDefaultMaterial(cube);
    SetMaterialTexture(material, 0, bricks, 0);
    SetMaterialColor(material, MaterialColorAmbient, 40.0f, 40.0f, 48.0f);
    ActivateMesh(cube);
    if (AssignMeshToScene(scene, cube, 0) == NULL) {
        DeleteMesh(cube);
        goto done;
    }

    /* 5. An omni light: lights are created off. Assigned with SceneBindLights it shines on the meshes
     *    that the scene holds now (a mesh assigned later needs SceneBindLights of its own). */
    light = CreateOmniLight(&lamp, warm_white, 1.0f, 0.0f, 0.0f, 0);
    if (light == NULL) goto done;
    SetLightStatus(light, 1, 0, 1, 1);
    AssignLightToScene(scene, light, SceneBindLights);

    /* 6. The keyframer turns the cube once about y in 4 seconds: a group plays one sequence whose one
     *    channel animates our Vector3 of angles. */
    group = KfGroupCreate();
    turn = KfSequenceCreate();
    if (group == NULL || turn == NULL) goto done;
    channel = KfCreateKey(turn, KfFormatVector3, bind_angles);
    KfAddKey(turn, channel, start, 0.0f, 0);
    KfAddKey(turn, channel, end, 4.0f, 0);
    KfSequenceSetContext(turn, &angles, KfContextNotQvObject);
    KfGroupAssignSequence(group, turn, KfAssignItself);
    KfGroupPlay(group);

    /* 7. One frame at 0.4 s: tick the keyframer, place the cube, clear both buffers and draw. */
    clock_seconds = 0.4f;
    KfFlush(KfFlushNow);
    SetMeshModelAngles(cube, angles.x, angles.y, angles.z);
    ClearViewportAABuffer(viewport);
    ClearViewportDepthBuffer(viewport, 0);
    DrawScene(scene);
    if (scene->queuedPolygonCount == 0) {
        problem = "the frame drew nothing";
        goto done;
    }
    if (!write_png(path, viewport)) {
        problem = "could not write the picture";
        goto done;
    }
    printf("wrote %s (%d triangles queued, cube turned %.1f degrees)\n", path, (int)scene->queuedPolygonCount,
           (double)angles.y);
    status = 0;

done:
    if (status != 0) fprintf(stderr, "lit_cube: %s\n", problem);
    /* 8. Release: the keyframer's group with its sequence, the scene with its members (cube, camera,
     *    light), then the viewport, then the engine. Our own pixels and texture are ours to free. */
    if (group != NULL) KfGroupFree(group);
    KfRelease();
    TimerSetCustom(NULL);
    if (scene != NULL) DeleteWholeScene(scene);
    if (viewport != NULL) DeleteViewport(viewport);
    ReleaseEngine3D();
    free_bricks(bricks);
    free(target.pixels);
    return status;
}
