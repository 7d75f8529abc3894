// Renders the sample scene (a cube hierarchy, a billboard and a skinned strip, lit by the head light)
// into a 512 x 384 viewport, depth-sorted and depth-buffered, and writes both frames as PNG files;
// then two rows of every generated shape, textured through the texture-coordinate mappers, in both
// depth modes; then a lit scene (an omni and a directional light) as scene_lit.png.
//
//   scene_sample [output directory]
#include <cstdio>
#include <string>
#include <utility>

#include "scenes/primitives_scene.h"
#include "scenes/sample_lit_scene.h"
#include "sample_output.h"
#include "scenes/sample_scene.h"

namespace {

// Every generated shape, textured through the mappers, in both depth modes, on a target of its own.
bool RenderPrimitiveRows(const std::string &directory, int width, int height) {
    SampleTarget target;
    if (!SampleTargetInit(&target, width, height)) return false;
    Viewport *viewport = SampleViewport(&target, 1);
    Scene *scene = CreateScene();
    Texture *checker = SampleChecker();
    bool written = viewport != nullptr && scene != nullptr && checker != nullptr;
    if (written) {
        SetSceneViewport(scene, viewport);
        written = SampleCamera(scene, 420.0f) != nullptr && SamplePrimitiveRows(scene, checker, 72.0f);
        if (!written) std::fprintf(stderr, "scene_sample: could not build the primitives\n");
    }
    for (const auto &[depth, name] :
         {std::pair{0, "primitives_depth_sorted.png"}, std::pair{1, "primitives_depth_buffered.png"}}) {
        if (!written) break;
        SetViewportDepthState(viewport, depth);
        SampleClear(viewport);
        DrawScene(scene);
        const std::string path = directory + name;
        written = WritePng(path, target.pixels, width, height);
        if (written) {
            std::printf("wrote %s (%d meshes visible, %d triangles queued)\n", path.c_str(),
                        GetSceneNumberOfVisibleMeshes(scene), scene->queuedPolygonCount);
        } else {
            std::fprintf(stderr, "scene_sample: could not write %s\n", path.c_str());
        }
    }
    if (scene != nullptr) DeleteWholeScene(scene);
    if (viewport != nullptr) DeleteViewport(viewport);
    SampleCheckerRelease(checker);
    SampleTargetRelease(&target);
    return written;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string directory = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    const int width = 512, height = 384;
    InitEngine3D();
    SampleTarget target;
    if (!SampleTargetInit(&target, width, height)) return 1;
    Viewport *viewport = SampleViewport(&target, 1);
    Scene *scene = CreateScene();
    if (viewport == nullptr || scene == nullptr) return 1;
    SetSceneViewport(scene, viewport);
    if (SampleCamera(scene, 400.0f) == nullptr || SampleCubeHierarchy(scene, -110.0f, 1) == nullptr ||
        SampleBillboard(scene, 110.0f, 70.0f) == nullptr ||
        SampleSkinnedStrip(scene, 20.0f, -70.0f, 50.0f, nullptr) == nullptr) {
        std::fprintf(stderr, "scene_sample: could not build the scene\n");
        return 1;
    }

    int status = 0;
    struct Frame {
        int32_t depth;
        const char *name;
    };
    for (const Frame frame : {Frame{0, "scene_depth_sorted.png"}, Frame{1, "scene_depth_buffered.png"}}) {
        SetViewportDepthState(viewport, frame.depth);
        SampleClear(viewport);
        DrawScene(scene);
        const std::string path = directory + frame.name;
        if (WritePng(path, target.pixels, width, height)) {
            std::printf("wrote %s (%d meshes visible, %d triangles queued)\n", path.c_str(),
                        GetSceneNumberOfVisibleMeshes(scene), scene->queuedPolygonCount);
        } else {
            std::fprintf(stderr, "scene_sample: could not write %s\n", path.c_str());
            status = 1;
        }
    }

    if (!RenderPrimitiveRows(directory, width, height)) status = 1;

    // The same viewport on a second scene: a Gouraud sphere with a highlight and a flat cube under an
    // attenuated omni light and a directional light.
    Scene *lit = CreateScene();
    if (lit == nullptr || SampleCamera(lit, 260.0f) == nullptr || !SampleLitScene(lit, 60.0f)) {
        std::fprintf(stderr, "scene_sample: could not build the lit scene\n");
        status = 1;
    } else {
        SetSceneViewport(lit, viewport);
        SampleClear(viewport);
        DrawScene(lit);
        const std::string path = directory + "scene_lit.png";
        if (WritePng(path, target.pixels, width, height)) {
            std::printf("wrote %s (%d triangles queued)\n", path.c_str(), lit->queuedPolygonCount);
        } else {
            std::fprintf(stderr, "scene_sample: could not write %s\n", path.c_str());
            status = 1;
        }
    }
    if (lit != nullptr) DeleteWholeScene(lit);

    // The first scene again in wireframe, depth-sorted: its corners as points, its edges as lines and
    // as antialiased lines.
    struct WireFrame {
        uint32_t mode;
        const char *name;
    };
    SetViewportDepthState(viewport, 0);
    for (const WireFrame frame : {WireFrame{MeshRenderPoints, "scene_points.png"},
                                  WireFrame{MeshRenderWire, "scene_wire.png"},
                                  WireFrame{MeshRenderWire | MeshFlagAntialiasedWire, "scene_wire_antialiased.png"}}) {
        for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i) SetMeshRenderMode(SearchMeshByIndex(scene, i), frame.mode);
        SampleClear(viewport);
        DrawScene(scene);
        const std::string path = directory + frame.name;
        if (WritePng(path, target.pixels, width, height)) {
            std::printf("wrote %s (%d triangles queued)\n", path.c_str(), scene->queuedPolygonCount);
        } else {
            std::fprintf(stderr, "scene_sample: could not write %s\n", path.c_str());
            status = 1;
        }
    }

    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();
    return status;
}
