// The demo's scenes, frame by frame: what scene_sample, textured_sample and lit_cube draw.
#include "wasm/demo_frames.h"

#include <string>
#include <vector>

#include "kiro/engine.h"
#include "kiro/keyframer.h"
#include "kiro/timer.h"
#include "scenes/primitives_scene.h"
#include "scenes/sample_lit_scene.h"
#include "scenes/sample_scene.h"

namespace {

// A mesh placed, drawn from both sides and added to the scene; null when it could not be built.
Mesh *AddPlaced(Scene *scene, Mesh *mesh, Vector3 position, Vector3 angles) {
    // Callers pass a shape function's result straight in, so a shape that failed ends here and
    // their chain of conditions turns false.
    if (mesh == nullptr) return nullptr;
    SetMeshModelPosition(mesh, position.x, position.y, position.z);
    SetMeshModelAngles(mesh, angles.x, angles.y, angles.z);
    SetMeshCullMode(mesh, MeshCullBoth);
    ActivateMesh(mesh);
    // Until the scene takes the mesh it belongs to this function, which deletes it on failure.
    // Afterwards DeleteWholeScene releases it, and the caller must not.
    if (AssignMeshToScene(scene, mesh, 0) == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    return mesh;
}

// The target and the viewport are shared by all the scenes, so a setting left on the viewport
// carries over to the next one. The visitor is held by reference and must outlive this struct.
struct Frames {
    SampleTarget target;
    Viewport *viewport;
    const DemoFrameVisitor &visit;

    void Show(const std::string &name, Scene *scene) {
        // The closure holds plain pointers to this struct and the scene, and draws the scene as it
        // stands when called. A visitor may repeat it during the visit but must not keep it: the
        // scene changes for the next frame and is then deleted.
        const auto draw = [this, scene] {
            // Clearing belongs to the draw, so that a repeated call starts from the same
            // background and not from the frame before.
            SampleClear(viewport);
            DrawScene(scene);
        };
        draw();
        visit(name.c_str(), target.pixels, target.texture.width, draw);
    }
};

// scene_sample's first scene: the cube hierarchy, the billboard, the skinned strip and a plate, depth
// sorted, depth buffered, as lines and as antialiased lines; the strip also at other bends, set on its
// joint by unit quaternions of exact floats.
bool SampleScene(Frames &f) {
    Scene *scene = CreateScene();
    if (scene == nullptr) return false;
    SetSceneViewport(scene, f.viewport);
    Skeleton *skeleton = nullptr;
    // The chain stops at the first part that fails, and what was already added goes with the
    // scene. The skeleton is set by SampleSkinnedStrip and is read only when the whole chain held.
    bool built = SampleCamera(scene, 400.0f) != nullptr && SampleCubeHierarchy(scene, -110.0f, 1) != nullptr &&
                 SampleBillboard(scene, 110.0f, 70.0f) != nullptr &&
                 SampleSkinnedStrip(scene, 20.0f, -70.0f, 50.0f, &skeleton) != nullptr &&
                 AddPlaced(scene, GridCreate(110.0f, nullptr, 1, 1, 0xB8C0D0), {-110.0f, 0.0f, 0.0f},
                           {60.0f, -30.0f, 15.0f}) != nullptr;
    if (built) {
        SetViewportDepthState(f.viewport, 0);
        f.Show("scene_depth_sorted", scene);
        SetViewportDepthState(f.viewport, 1);
        f.Show("scene_depth_buffered", scene);
        // The squares of each sum to 1, as 0.36 + 0.64 and 0.0784 + 0.9216, so the bends need no
        // normalising.
        const Quaternion bends[] = {{0.0f, 0.0f, 0.6f, 0.8f}, {0.0f, 0.0f, -0.28f, 0.96f}, {0.0f, 0.0f, 0.8f, 0.6f}};
        for (int i = 0; i < 3; ++i) {
            SetBoneOrientation(skeleton->bones[1], &bends[i], 0);
            f.Show("scene_strip_bend" + std::to_string(i), scene);
        }
        // The line frames are drawn without the depth buffer, and with the strip still at the last
        // of the three bends.
        SetViewportDepthState(f.viewport, 0);
        // The casts to uint32_t give both pairs one type, which the braced list needs in order to
        // be deduced.
        for (const auto &[mode, name] :
             {std::pair{uint32_t{MeshRenderWire}, "scene_wire"},
              std::pair{uint32_t{MeshRenderWire | MeshFlagAntialiasedWire}, "scene_wire_antialiased"}}) {
            // The mode belongs to a mesh, not to the scene, so all of them are switched before the
            // frame is shown. Nothing is switched back, as the scene is deleted next.
            for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i)
                SetMeshRenderMode(SearchMeshByIndex(scene, i), mode);
            f.Show(name, scene);
        }
    }
    DeleteWholeScene(scene);
    // The viewport outlives the scene, so it is left depth buffered whether or not the scene was
    // built.
    SetViewportDepthState(f.viewport, 1);
    return built;
}

// Every generated shape textured through the mappers, half sunk in a pool, in both depth modes.
bool PrimitiveRows(Frames &f) {
    Scene *scene = CreateScene();
    Texture *checker = SampleChecker();
    bool built = scene != nullptr && checker != nullptr;
    if (built) {
        SetSceneViewport(scene, f.viewport);
        built = SampleCamera(scene, 420.0f) != nullptr && SamplePrimitiveRows(scene, checker, 72.0f);
        // The pool is made only after the camera and the rows succeeded; otherwise it stays null
        // and the condition below never reaches AddPlaced.
        Mesh *pool = built ? GridCreate(520.0f, nullptr, 1, 1, 0x2E5A7E) : nullptr;
        if (pool != nullptr) SetMeshShadeMode(pool, MeshShadeUnlit);
        built = built && AddPlaced(scene, pool, {0.0f, -45.0f, 0.0f}, {90.0f, 0.0f, 0.0f}) != nullptr;
    }
    if (built) {
        SetViewportDepthState(f.viewport, 0);
        f.Show("primitives_depth_sorted", scene);
        SetViewportDepthState(f.viewport, 1);
        f.Show("primitives_depth_buffered", scene);
    }
    // The scene goes first, because its materials still refer to the checker until then.
    if (scene != nullptr) DeleteWholeScene(scene);
    SampleCheckerRelease(checker);
    return built;
}

// A Gouraud sphere with a highlight and a flat cube under an attenuated omni light and a directional
// light; then point clouds of a geosphere, a torus and a grid.
bool LitAndPoints(Frames &f) {
    Scene *lit = CreateScene();
    bool built = lit != nullptr && SampleCamera(lit, 260.0f) != nullptr && SampleLitScene(lit, 60.0f);
    if (built) {
        SetSceneViewport(lit, f.viewport);
        // No depth state is set in this function: its frames use the depth buffering that
        // PrimitiveRows leaves on the viewport.
        f.Show("scene_lit", lit);
    }
    if (lit != nullptr) DeleteWholeScene(lit);
    // The second scene is created only if the first was built, so the null test below stands for a
    // failure of either.
    Scene *points = built ? CreateScene() : nullptr;
    built = points != nullptr;
    if (built) {
        SetSceneViewport(points, f.viewport);
        built = SampleCamera(points, 330.0f) != nullptr &&
                AddPlaced(points, GeoSphereCreate(75.0f, nullptr, 12, 0xFFD070, GeoSphereIcosahedron),
                          {-95.0f, 15.0f, 0.0f}, {0.0f, 0.0f, 0.0f}) != nullptr &&
                AddPlaced(points, TorusCreate(58.0f, 24.0f, nullptr, 24, 64, 0x70E0FF), {100.0f, 15.0f, 0.0f},
                          {-60.0f, 0.0f, 0.0f}) != nullptr &&
                AddPlaced(points, GridCreate(420.0f, nullptr, 28, 28, 0xA0F0A0), {0.0f, -85.0f, 0.0f},
                          {90.0f, 0.0f, 0.0f}) != nullptr;
    }
    if (built) {
        // The shapes are built as ordinary meshes and turned into points together here, unlit so
        // that they show their own colours and need no light in the scene.
        for (int32_t i = 0; i < GetSceneNumberOfMeshes(points); ++i) {
            SetMeshRenderMode(SearchMeshByIndex(points, i), MeshRenderPoints);
            SetMeshShadeMode(SearchMeshByIndex(points, i), MeshShadeUnlit);
        }
        f.Show("scene_points", points);
    }
    if (points != nullptr) DeleteWholeScene(points);
    return built;
}

// Takes null for a checker that was never created, so the scene can release all three on any path.
// The pixels go first, since their address is read from the texture.
void ReleaseChecker(Texture *texture) {
    if (texture == nullptr) return;
    FreeMemory(texture->pixels);
    FreeMemory(texture);
}

// textured_sample: lit cubes under clamped and wrapped checkers and a specular sphere in a tiled floor.
bool TexturedScene(Frames &f) {
    Scene *scene = CreateScene();
    // The clamped checker has sides that are no powers of two, 120 by 100, and is laid on once;
    // the two 64 by 64 ones are repeated 2, 3 or 8 times.
    Texture *clamped = CreateCheckerTexture(120, 100, 6, 0x00E0D0B0u, 0x00804020u);
    Texture *wrapped = CreateCheckerTexture(64, 64, 4, 0x0030A0E0u, 0x00F0F0F0u);
    Texture *tiles = CreateCheckerTexture(64, 64, 2, 0x00505860u, 0x00889098u);
    bool built = scene != nullptr && clamped != nullptr && wrapped != nullptr && tiles != nullptr;
    Mesh *left = nullptr, *right = nullptr, *sphere = nullptr, *floor = nullptr;
    if (built) {
        SetSceneViewport(scene, f.viewport);
        left = CubeCreate(70.0f, nullptr, 0xC0C0C0);
        right = CubeCreate(70.0f, nullptr, 0xC0C0C0);
        sphere = SphereCreate(35.0f, nullptr, 16, 24, 0xC0C0C0);
        floor = GridCreate(400.0f, nullptr, 1, 1, 0xFFFFFF);
        built = SampleCamera(scene, 300.0f) != nullptr && left != nullptr && right != nullptr && sphere != nullptr &&
                floor != nullptr;
    }
    if (built) {
        SetMeshModelPosition(left, -95.0f, 10.0f, 0.0f);
        SetMeshModelAngles(left, 25.0f, 40.0f, 0.0f);
        SetMeshModelPosition(right, 95.0f, 10.0f, 0.0f);
        SetMeshModelAngles(right, -15.0f, 30.0f, 10.0f);
        // The sphere's centre lies 5 below the floor, at -30 against -25, so the two surfaces cut
        // through each other and the depth modes have something to differ in.
        SetMeshModelPosition(sphere, 0.0f, -30.0f, -40.0f);
        SetMeshModelPosition(floor, 0.0f, -25.0f, 0.0f);
        SetMeshModelAngles(floor, 90.0f, 0.0f, 0.0f);
        SetMeshCullMode(floor, MeshCullBoth);
        // TextureMesh is the only call here given both the scene and a mesh, so without it the
        // shapes would not be drawn.
        built = TextureMesh(scene, left, UVMapperBox, 7, clamped, 1.0f) &&
                TextureMesh(scene, right, UVMapperBox, 3, wrapped, 3.0f) &&
                TextureMesh(scene, sphere, UVMapperSpherical, 7, wrapped, 2.0f) &&
                TextureMesh(scene, floor, UVMapperPlanar, 1, tiles, 8.0f);
    }
    if (built) {
        // Fetched after TextureMesh, so that the highlight is set on the material the sphere is
        // drawn with.
        Material *shiny = GetMaterial(sphere, 0);
        SetMaterialShininess(shiny, 40.0f);
        SetMaterialSpecularLevel(shiny, 1.0f);
        SetMaterialColor(shiny, MaterialColorSpecular, 255.0f, 255.0f, 255.0f);
        SetViewportDepthState(f.viewport, 0);
        f.Show("textured_depth_sorted", scene);
        SetViewportDepthState(f.viewport, 1);
        f.Show("textured_depth_buffered", scene);
    }
    if (scene != nullptr) DeleteWholeScene(scene);
    ReleaseChecker(clamped);
    ReleaseChecker(wrapped);
    ReleaseChecker(tiles);
    return built;
}

// The clock is a global because TimerSetCustom takes a plain function, which can carry no state.
// LitCube moves it by hand, so its frames do not depend on how fast the machine runs.
float clockSeconds = 0.0f;
float ReadClock() { return clockSeconds; }

// Called by the keyframer to learn where a channel's value goes. The context is the address
// LitCube gave to KfSequenceSetContext, so the values land in its angles.
int32_t BindAngles(void **target, KfSequence *, int32_t, void *context) {
    *target = context;
    return 1;
}

// lit_cube: a brick-textured cube under an omni light, turned once about y in 4 s by the keyframer;
// here at times before its first key, at it, between the keys and after the last.
bool LitCube(Frames &f) {
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Odd courses are shifted by half a brick. At x = 16 a texel of the first course (y =
            // 4) is brick, while one of the second (y = 20) is shifted to 32 and becomes mortar.
            const int shifted = (y / 16) % 2 ? (x + 16) % 64 : x;
            const bool mortar = y % 16 == 0 || shifted % 32 == 0;
            // The factor 0x10100 adds the same step, 0 to 23, to red and green. At x = 1, y = 1
            // the step is 20, which gives 0xC45C28; even 23 reaches only 0xC7 and 0x5F, so no
            // channel carries into the next.
            texels[y * 64 + x] =
                mortar ? 0x00D8D0C0u : 0x00B04828u + static_cast<uint32_t>((x * 7 + y * 13) % 24) * 0x10100u;
        }
    }
    // The texture borrows the pixels of the local vector, so the scene has to be deleted before
    // this function returns, and the texture is not freed.
    Texture bricks{};
    bricks.pixels = texels.data();
    bricks.width = bricks.imageWidth = 64;
    bricks.height = bricks.imageHeight = 64;
    // The pitch here is in bytes, 256 a row, unlike the pitch in pixels that the visitor gets.
    bricks.pitch = 64 * 4;
    const Vector3 eye = {0.0f, 90.0f, -240.0f}, origin = {0.0f, 0.0f, 0.0f}, lamp = {-60.0f, 220.0f, -200.0f};
    const float warmWhite[4] = {1.0f, 0.95f, 0.85f, 0.0f};
    const float start[3] = {-20.0f, 0.0f, 0.0f}, end[3] = {-20.0f, 360.0f, 0.0f};
    Vector3 angles = {0.0f, 0.0f, 0.0f};
    // The clock is replaced and set to zero before KfInit, so the keyframer never sees real time.
    TimerSetCustom(ReadClock);
    clockSeconds = 0.0f;
    bool built = KfInit() != 0;
    Scene *scene = built ? CreateScene() : nullptr;
    Camera *camera = scene != nullptr ? CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f) : nullptr;
    Mesh *cube = camera != nullptr ? CubeCreate(90.0f, nullptr, 0x00FFFFFFu) : nullptr;
    // The cube is the last link of the chain, so a cube that exists proves that the keyframer, the
    // scene and the camera do too.
    built = cube != nullptr;
    KfGroup *group = nullptr;
    if (built) {
        f.viewport->clearColor = 0x00283040u;
        SetSceneViewport(scene, f.viewport);
        AssignCameraToScene(scene, camera);
        SetActiveSceneCamera(scene, camera);
        SetMeshShadeMode(cube, MeshShadeGouraud);
        Material *material = GetMeshDefaultMaterial(cube);
        SetMaterialTexture(material, 0, &bricks, 0);
        SetMaterialColor(material, MaterialColorAmbient, 40.0f, 40.0f, 48.0f);
        ActivateMesh(cube);
        built = AssignMeshToScene(scene, cube, 0) != nullptr;
        if (!built) DeleteMesh(cube);
    }
    Light *light = built ? CreateOmniLight(&lamp, warmWhite, 1.0f, 0.0f, 0.0f, 0) : nullptr;
    built = light != nullptr;
    if (built) {
        SetLightStatus(light, 1, 0, 1, 1);
        AssignLightToScene(scene, light, SceneBindLights);
        group = KfGroupCreate();
        KfSequence *turn = KfSequenceCreate();
        built = group != nullptr && turn != nullptr;
        if (built) {
            const int32_t channel = KfCreateKey(turn, KfFormatVector3, BindAngles);
            KfAddKey(turn, channel, start, 0.0f, 0);
            KfAddKey(turn, channel, end, 4.0f, 0);
            // The sequence keeps the address of a local variable, so the group must be freed
            // before the function ends.
            KfSequenceSetContext(turn, &angles, KfContextNotQvObject);
            KfGroupAssignSequence(group, turn, KfAssignItself);
            KfGroupPlay(group);
        }
    }
    if (built) {
        for (const float seconds : {0.4f, 0.0f, 1.3f, 2.71828f, 3.99f, 5.5f}) {
            clockSeconds = seconds;
            // The order matters: the flush evaluates the keys at the clock just set and writes
            // angles, which are then copied to the cube. Without the copy the cube would not turn.
            KfFlush(KfFlushNow);
            SetMeshModelAngles(cube, angles.x, angles.y, angles.z);
            // The cast drops the fraction, so 2.71828 s is named lit_cube_2718ms.
            f.Show("lit_cube_" + std::to_string(static_cast<int>(seconds * 1000.0f)) + "ms", scene);
        }
    }
    if (group != nullptr) KfGroupFree(group);
    // The keyframer is released before the clock is changed, so one clock serves it from start to
    // end.
    KfRelease();
    TimerSetCustom(nullptr);
    if (scene != nullptr) DeleteWholeScene(scene);
    // The viewport is not this scene's own, so the cube's background does not stay on it, even
    // after a failure.
    f.viewport->clearColor = 0x202838;
    return built;
}

}  // namespace

bool ForEachDemoFrame(int32_t width, int32_t height, const DemoFrameVisitor &visit) {
    InitEngine3D();
    // The target starts zeroed and the viewport null, so the tests at the end can tell what was
    // made if a step fails.
    Frames f{{}, nullptr, visit};
    bool built = SampleTargetInit(&f.target, width, height) != 0;
    f.viewport = built ? SampleViewport(&f.target, 1) : nullptr;
    // The scenes run in this order and the first failure ends them, so the visitor may have had
    // frames before false is returned.
    built = f.viewport != nullptr && SampleScene(f) && PrimitiveRows(f) && LitAndPoints(f) && TexturedScene(f) &&
            LitCube(f);
    // Released in the reverse order of creation: the viewport draws into the target, and both go
    // before the engine.
    if (f.viewport != nullptr) DeleteViewport(f.viewport);
    if (f.target.pixels != nullptr) SampleTargetRelease(&f.target);
    ReleaseEngine3D();
    return built;
}
