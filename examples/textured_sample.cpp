// Renders a textured, lit scene into a 512 x 384 viewport, depth-sorted and depth-buffered, and writes
// both frames as PNG files: a Gouraud-lit cube under a checker texture that is clamped (its size is
// no power of two), a flat-lit cube under a wrapping checker texture tiled three times, and a
// Gouraud-lit sphere with a specular highlight under the wrapping texture, all lit by the head light,
// standing in an unlit floor tiled with a third checker. The floor cuts through the three, which only
// the depth buffer draws right.
//
//   textured_sample [output directory]
#include <cstdio>
#include <string>

#include "sample_output.h"
#include "scenes/sample_scene.h"

int main(int argc, char **argv) {
    const std::string directory = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    const int width = 512, height = 384;
    InitEngine3D();
    SampleTarget target;
    if (!SampleTargetInit(&target, width, height)) return 1;
    Viewport *viewport = SampleViewport(&target, 1);
    Scene *scene = CreateScene();
    Texture *clamped = CreateCheckerTexture(120, 100, 6, 0x00E0D0B0u, 0x00804020u);
    Texture *wrapped = CreateCheckerTexture(64, 64, 4, 0x0030A0E0u, 0x00F0F0F0u);
    Texture *tiles = CreateCheckerTexture(64, 64, 2, 0x00505860u, 0x00889098u);
    if (viewport == nullptr || scene == nullptr || clamped == nullptr || wrapped == nullptr || tiles == nullptr) {
        return 1;
    }
    SetSceneViewport(scene, viewport);

    Mesh *left = CubeCreate(70.0f, nullptr, 0xC0C0C0);
    Mesh *right = CubeCreate(70.0f, nullptr, 0xC0C0C0);
    Mesh *sphere = SphereCreate(35.0f, nullptr, 16, 24, 0xC0C0C0);
    Mesh *floor = GridCreate(400.0f, nullptr, 1, 1, 0xFFFFFF);
    bool built = SampleCamera(scene, 300.0f) != nullptr && left != nullptr && right != nullptr && sphere != nullptr &&
                 floor != nullptr;
    if (built) {
        SetMeshModelPosition(left, -95.0f, 10.0f, 0.0f);
        SetMeshModelAngles(left, 25.0f, 40.0f, 0.0f);
        SetMeshModelPosition(right, 95.0f, 10.0f, 0.0f);
        SetMeshModelAngles(right, -15.0f, 30.0f, 10.0f);
        SetMeshModelPosition(sphere, 0.0f, -30.0f, -40.0f);
        SetMeshModelPosition(floor, 0.0f, -25.0f, 0.0f);
        SetMeshModelAngles(floor, 90.0f, 0.0f, 0.0f);
        SetMeshCullMode(floor, MeshCullBoth);
        built = TextureMesh(scene, left, UVMapperBox, 7, clamped, 1.0f) &&
                TextureMesh(scene, right, UVMapperBox, 3, wrapped, 3.0f) &&
                TextureMesh(scene, sphere, UVMapperSpherical, 7, wrapped, 2.0f) &&
                TextureMesh(scene, floor, UVMapperPlanar, 1, tiles, 8.0f);
    }
    if (built) {
        Material *shiny = GetMaterial(sphere, 0);
        SetMaterialShininess(shiny, 40.0f);
        SetMaterialSpecularLevel(shiny, 1.0f);
        SetMaterialColor(shiny, MaterialColorSpecular, 255.0f, 255.0f, 255.0f);
    }
    if (!built) {
        std::fprintf(stderr, "textured_sample: could not build the scene\n");
        return 1;
    }

    int status = 0;
    struct Frame {
        int32_t depth;
        const char *name;
    };
    for (const Frame frame : {Frame{0, "textured_depth_sorted.png"}, Frame{1, "textured_depth_buffered.png"}}) {
        SetViewportDepthState(viewport, frame.depth);
        SampleClear(viewport);
        DrawScene(scene);
        const std::string path = directory + frame.name;
        if (WritePng(path, target.pixels, width, height)) {
            std::printf("wrote %s (%d triangles queued)\n", path.c_str(), scene->queuedPolygonCount);
        } else {
            std::fprintf(stderr, "textured_sample: could not write %s\n", path.c_str());
            status = 1;
        }
    }
    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();
    FreeMemory(clamped->pixels);
    FreeMemory(clamped);
    FreeMemory(wrapped->pixels);
    FreeMemory(wrapped);
    FreeMemory(tiles->pixels);
    FreeMemory(tiles);
    return status;
}
