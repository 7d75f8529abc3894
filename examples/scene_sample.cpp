// Renders the sample scene (a cube hierarchy with a plate stuck through its cube, a billboard and a
// skinned strip, lit by the head light) into a 512 x 384 viewport, depth-sorted and depth-buffered, and
// writes both frames as PNG files: the plate and the cube cross, which only the depth buffer draws
// right. Then two rows of every generated shape, textured through the texture-coordinate mappers and
// half sunk in a pool, in both depth modes; then a lit scene (an omni and a directional light) as
// scene_lit.png; then the first scene's edges as lines (scene_wire*.png) and dense shapes as point
// clouds (scene_points.png).
//
//   scene_sample [output directory]
#include <cstdio>
#include <string>
#include <utility>

#include "sample_output.h"
#include "scenes/primitives_scene.h"
#include "scenes/sample_lit_scene.h"
#include "scenes/sample_scene.h"

namespace {

// A mesh made for this program, placed, drawn from both sides and added to the scene; null when it
// could not be built.
Mesh *AddPlaced(Scene *scene, Mesh *mesh, Vector3 position, Vector3 angles) {
    if (mesh == nullptr) return nullptr;
    SetMeshModelPosition(mesh, position.x, position.y, position.z);
    SetMeshModelAngles(mesh, angles.x, angles.y, angles.z);
    SetMeshCullMode(mesh, MeshCullBoth);
    ActivateMesh(mesh);
    if (AssignMeshToScene(scene, mesh, 0) == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    return mesh;
}

// What the frame drew, and what the engine's visible-mesh count counts: only the top-level meshes
// without children (a hierarchy is drawn through its root but not counted).
void ReportFrame(const std::string &path, Scene *scene) {
    std::printf("wrote %s (%d meshes, %d triangles queued; %d childless top-level meshes visible)\n", path.c_str(),
                GetSceneTotalNumberOfMeshes(scene), scene->queuedPolygonCount, GetSceneNumberOfVisibleMeshes(scene));
}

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
        if (written) {
            // The lower row stands in a pool: a level surface through the middle of its shapes, unlit
            // (the head light grazes it).
            Mesh *pool = GridCreate(520.0f, nullptr, 1, 1, 0x2E5A7E);
            if (pool != nullptr) SetMeshShadeMode(pool, MeshShadeUnlit);
            written = AddPlaced(scene, pool, {0.0f, -45.0f, 0.0f}, {90.0f, 0.0f, 0.0f}) != nullptr;
        }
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
            ReportFrame(path, scene);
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

// Point clouds. The point mode draws one pixel at each corner of every face it queues, so a shape shows
// as points only where it has many vertices: a geosphere and a torus, drawn from both sides so that
// their far halves show through, above a fine grid.
bool RenderPointClouds(const std::string &path, Viewport *viewport, const SampleTarget &target) {
    Scene *scene = CreateScene();
    bool written = scene != nullptr;
    if (written) {
        SetSceneViewport(scene, viewport);
        written = SampleCamera(scene, 330.0f) != nullptr &&
                  AddPlaced(scene, GeoSphereCreate(75.0f, nullptr, 12, 0xFFD070, GeoSphereIcosahedron),
                            {-95.0f, 15.0f, 0.0f}, {0.0f, 0.0f, 0.0f}) != nullptr &&
                  AddPlaced(scene, TorusCreate(58.0f, 24.0f, nullptr, 24, 64, 0x70E0FF), {100.0f, 15.0f, 0.0f},
                            {-60.0f, 0.0f, 0.0f}) != nullptr &&
                  AddPlaced(scene, GridCreate(420.0f, nullptr, 28, 28, 0xA0F0A0), {0.0f, -85.0f, 0.0f},
                            {90.0f, 0.0f, 0.0f}) != nullptr;
        if (!written) std::fprintf(stderr, "scene_sample: could not build the point clouds\n");
    }
    if (written) {
        // Unlit, every point has its mesh's full colour: a lit point takes the shade of one face.
        for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i) {
            SetMeshRenderMode(SearchMeshByIndex(scene, i), MeshRenderPoints);
            SetMeshShadeMode(SearchMeshByIndex(scene, i), MeshShadeUnlit);
        }
        SampleClear(viewport);
        DrawScene(scene);
        written = WritePng(path, target.pixels, static_cast<int>(target.texture.width),
                           static_cast<int>(target.texture.height));
        if (written) {
            ReportFrame(path, scene);
        } else {
            std::fprintf(stderr, "scene_sample: could not write %s\n", path.c_str());
        }
    }
    if (scene != nullptr) DeleteWholeScene(scene);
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
        SampleSkinnedStrip(scene, 20.0f, -70.0f, 50.0f, nullptr) == nullptr ||
        AddPlaced(scene, GridCreate(110.0f, nullptr, 1, 1, 0xB8C0D0), {-110.0f, 0.0f, 0.0f}, {60.0f, -30.0f, 15.0f}) ==
            nullptr) {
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
            ReportFrame(path, scene);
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

    // The first scene again in wireframe, depth-sorted: its edges as lines and as antialiased lines;
    // then point clouds.
    struct WireFrame {
        uint32_t mode;
        const char *name;
    };
    SetViewportDepthState(viewport, 0);
    for (const WireFrame frame : {WireFrame{MeshRenderWire, "scene_wire.png"},
                                  WireFrame{MeshRenderWire | MeshFlagAntialiasedWire, "scene_wire_antialiased.png"}}) {
        for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i)
            SetMeshRenderMode(SearchMeshByIndex(scene, i), frame.mode);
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

    if (!RenderPointClouds(directory + "scene_points.png", viewport, target)) status = 1;

    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();
    return status;
}
