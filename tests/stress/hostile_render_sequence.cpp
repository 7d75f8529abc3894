// The hostile client behind the renderer sequences: targets with guard bands, viewports on them (some
// asked larger than their target), scenes with their cameras, meshes, lights and textured materials,
// and one random call at a time whose floats are now and then not numbers, infinite or huge.
#include "stress/hostile_render_sequence.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/frame_hash.h"
#include "common/guarded_target.h"
#include "common/test_allocator.h"
#include "kiro/engine.h"
#include "kiro/picking.h"
#include "kiro/projection.h"
#include "stress/seeded_client.h"

namespace {

// Each comparison with NaN is false, so a NaN coordinate gets no outcode from the tests in
// HostileTriangle, while Inside refuses it, so that Check reports a scissor side left as NaN.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Largest = std::numeric_limits<float>::max();

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A build without threads (WebAssembly) has no watchdog: a call that hangs holds the run, which the
// native build of the same sequence ends.
class CallWatchdog {
public:
    // Takes the same arguments as the threaded class below and ignores them, so Run and Note are
    // written once and call Enter and Leave in either build.
    explicit CallWatchdog(std::chrono::seconds) {}
    void Enter(uint32_t, int, const std::string &) {}
    void Leave() {}
};
#else
// Ends the process when one call runs longer than its bound: an edge walked pixel by pixel across the
// float range, or a count taken from a huge value, would otherwise hold the run for minutes or hours.
class CallWatchdog {
public:
    // The watcher thread starts here and runs until the destructor, across all the calls of a run,
    // so timing a call costs two stores and some text rather than a new thread.
    explicit CallWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
    ~CallWatchdog() {
        {
            // The flag is set under the mutex that Watch holds while it tests it, so the change
            // cannot fall between the test and the wait. The lock is released before the wake-up
            // so that the watcher can take it at once.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        // Waits for Watch to return before the members it reads are destroyed. A std::thread
        // destroyed while still joinable would also end the process.
        thread_.join();
    }
    CallWatchdog(const CallWatchdog &) = delete;
    CallWatchdog &operator=(const CallWatchdog &) = delete;

    // The call about to be made; the text is kept until the next one.
    void Enter(uint32_t seed, int call, const std::string &what) {
        // Zero stops the clock while the text is rewritten, and the new start is stored last: a
        // watcher that reads the new start finds the text that belongs to it. The text is cut at
        // 511 characters by snprintf, so a long list of floats cannot overrun the buffer.
        started_.store(0);
        std::snprintf(what_, sizeof what_, "seed %u, call %d (%s)", seed, call, what.c_str());
        started_.store(Now());
    }
    // Called after each step, so the time Check spends on guard bands is not charged to the last
    // engine call.
    void Leave() { started_.store(0); }

private:
    static int64_t Now() {
        // The steady clock does not move when the system's time is set, so a clock adjustment
        // during a run cannot make a short call look like a long one.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Wakes about every 100 ms, or at once when the destructor notifies, and compares the running
    // call's age with the limit. With a limit of 10 s a call is ended once it is seen past 10000
    // ms, usually within a further 100 ms. A spurious wake-up does no harm, as it only makes the
    // test sooner. The wait releases the mutex, which lets the destructor set the flag.
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(100));
            const int64_t started = started_.load();
            const int64_t limit = std::chrono::duration_cast<std::chrono::milliseconds>(limit_).count();
            if (started != 0 && Now() - started > limit) {
                // A call that hangs cannot be stopped from another thread, so the whole process
                // ends. The message gives the seed and the call first, which is what a repeat of
                // the sequence needs.
                std::fprintf(stderr, "%s ran longer than %lld s\n", what_, static_cast<long long>(limit_.count()));
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::atomic<int64_t> started_{0};  // milliseconds on the steady clock when the running call began; 0 between
    char what_[512] = {};
    std::mutex mutex_;
    std::condition_variable wake_;
    // Read and written under mutex_, unlike started_, which is atomic because Enter and Leave
    // store it without taking the lock.
    bool stop_ = false;
    // Declared last on purpose: members are initialised in the order of declaration, and the
    // thread runs Watch as soon as it is made. Moved further up, it could use the mutex, the
    // condition variable or the flag before they exist.
    std::thread thread_;
};
#endif

// The viewport is deleted through DeleteViewport and the target by this record. The viewport was
// given the address of the target's texture, which stays the same when the vector grows because
// the target is held by pointer. The viewport has to be deleted before the record is erased.
struct ViewportRec {
    Viewport *viewport;
    std::unique_ptr<GuardedTarget> target;  // null for a viewport made without one
};
// A recorded scene has a camera: NewScene records none without one, and ReplaceCamera drops the
// scene if it cannot supply another. The actions therefore use the camera without a null test.
struct SceneRec {
    Scene *scene;
    Camera *camera;
};
struct MeshRec {
    Mesh *mesh;
    Scene *scene;  // the scene that lists it (and deletes it), or null
};
// Only lights that a scene accepted are recorded, so the scene is not null here, and DropScene is
// the one place where these records go.
struct LightRec {
    Light *light;
    Scene *scene;
};

// Run makes one random action after another and checks guard bands, scissors and engine blocks
// after each. The actions share the record vectors below, which must match what the engine holds:
// an object is recorded once it is made, and its record is erased when it, or the scene that owns
// it, is deleted. An action that finds nothing to work on returns without a call.
class HostileClient : SeededClient {
public:
    explicit HostileClient(uint32_t seed) : SeededClient(seed), seed_(seed) {}

    // The allocator is installed before the first engine call, and its counts are taken as a
    // baseline, since they belong to the process and an earlier run may have left them other than
    // zero. The steps end at the first failure, but the objects are still handed back, so that a
    // failed seed does not leave its scenes and viewports to the next run.
    ApiSequenceResult Run(int steps) {
        ApiSequenceResult result;
        TestAllocator::Install();
        const size_t liveBefore = TestAllocator::Live();
        spoiltBefore_ = TestAllocator::SpoiltGuards();
        CallWatchdog watchdog(std::chrono::seconds(10));
        // Note uses this pointer without a test, so actions may run only between this line and the
        // reset near the end of Run. The watchdog is a local of Run and is gone when Run returns.
        watchdog_ = &watchdog;
        InitEngine3D();
        for (int step = 0; step < steps && failure_.empty(); ++step) {
            Step();
            watchdog_->Leave();
            Check();
            // Counts steps, not engine calls: one Draw step makes several calls, and a step that
            // finds no object makes none.
            ++result.calls;
        }
        TearDown();
        watchdog_->Leave();
        // Deleting can write out of bounds too, so the checks run once more. By now the viewport
        // and texture lists are empty, which leaves the guards of the engine's own blocks to look
        // at.
        Check();
        if (!ready_) InitEngine3D();  // released mid-run and used after it: the last release frees
        ReleaseEngine3D();
        // Compared only after the last release, when the engine has had its chance to free what it
        // holds for itself, and only if nothing failed before, since an earlier fault could itself
        // be the reason for a leftover block.
        if (failure_.empty() && TestAllocator::Live() != liveBefore) {
            Fail("blocks still held after everything was handed back: " +
                 std::to_string(TestAllocator::Live() - liveBefore));
        }
        watchdog_ = nullptr;
        result.failure = failure_;
        result.drawnFrames = drawnFrames_;
        result.frameHash = frameHash_;
        return result;
    }

private:
    // ---- values ----
    float Sign() { return Chance(50) ? 1.0f : -1.0f; }
    // The ordinary value most of the time; else one that is not a number, infinite, at or near the
    // ends of the float range, far below 1, or a zero of either sign.
    float Hostile(float ordinary) {
        // Of the 28 outcomes 8 are special, so 20 in 28, about 71%, keep the ordinary value. Were
        // special values much more frequent, few calls would have usable arguments throughout, and
        // hardly a frame would be drawn, which the test also asks for.
        switch (Int(0, 27)) {
        case 0: return NaN;
        case 1: return Inf;
        case 2: return -Inf;
        case 3: return Sign() * Largest;
        // From 2^24 up, neighbouring floats are at least 2 apart, so adding 1 to such a coordinate
        // may leave it as it was. A loop that steps by 1 would then not advance.
        case 4: return Sign() * std::ldexp(1.0f, Int(24, 127));
        // 2^-149 is the smallest float above zero. Values this small are subnormal or near it, and
        // their reciprocals can overflow to infinity.
        case 5: return Sign() * std::ldexp(1.0f, Int(-149, -100));
        // The two zeros compare equal, but dividing 1 by them gives infinities of opposite sign.
        case 6: return Chance(50) ? 0.0f : -0.0f;
        // Scales the ordinary value by 2^8 to 2^40: 3 becomes 768 at the least. An ordinary value
        // of zero stays zero.
        case 7: return ordinary * std::ldexp(1.0f, Int(8, 40));
        default: return ordinary;
        }
    }
    // A screen coordinate for a picture of the given size.
    float Screen(float size) { return Hostile(Real(-0.5f * size, 1.5f * size)); }
    Vector3 HostileVector(float lo, float hi) {
        // Each component is drawn on its own, so about 0.71 cubed, or 36%, of the vectors are
        // ordinary throughout. A braced list is evaluated from left to right, so a seed gives x, y
        // and z the same draws with any compiler.
        return {Hostile(Real(lo, hi)), Hostile(Real(lo, hi)), Hostile(Real(lo, hi))};
    }

    // Names the call about to be made and starts the watchdog's clock on it.
    void Note(const std::string &what) {
        // Hides the base's Note, so that each noted call is timed as well. The clock runs until
        // the next Note or the end of the step; a call made without a Note of its own, such as
        // ActivateMesh after CubeCreate, is timed under the name before it.
        SeededClient::Note(what);
        watchdog_->Enter(seed_, calls_, what);
    }
    static std::string Floats(std::initializer_list<float> values) {
        std::ostringstream out;
        // Nine significant digits are enough to read a float back to the same bits, so the values
        // in a message can be used to repeat a call exactly.
        out.precision(9);
        for (float v : values) out << " " << v;
        return out.str();
    }

    // The bounds are ordered first because a viewport may have been asked for with a negative
    // size: for 64 the range is 0 to 64, for -5 it is -5 to 0, both ends included. NaN fails both
    // comparisons and counts as outside.
    static bool Inside(float v, float size) {
        const float lo = std::min(0.0f, size), hi = std::max(0.0f, size);
        return v >= lo && v <= hi;
    }
    // Runs after a whole step, so what it finds was done by one of that step's calls, not
    // necessarily by the last one noted. The scissor is tested as well as the memory, since a bad
    // one can be seen here before a later call draws with it.
    void Check() {
        for (const ViewportRec &v : viewports_) {
            if (v.target && v.target->SpoiltGuards() != 0) Fail("written outside a viewport's target");
            const Viewport &vp = *v.viewport;
            if (!Inside(vp.scissorX0, vp.width) || !Inside(vp.scissorX1, vp.width) ||
                !Inside(vp.scissorY0, vp.height) || !Inside(vp.scissorY1, vp.height)) {
                Fail("a scissor outside its viewport:" +
                     Floats({vp.scissorX0, vp.scissorX1, vp.scissorY0, vp.scissorY1, vp.width, vp.height}));
            }
        }
        for (const auto &t : textures_) {
            if (t->SpoiltGuards() != 0) Fail("written around a texture's texels");
        }
        // Compared with the count from the start of the run, not with zero, so that damage already
        // counted in an earlier run is not charged to this seed.
        if (TestAllocator::SpoiltGuards() != spoiltBefore_) Fail("written past an engine block");
    }

    // ---- the calls ----
    void Step() {
        using Action = void (HostileClient::*)();
        // An action's share is the number of times it is listed: Draw has 3 of the 31 entries,
        // Restart has 1. Adding, removing or moving an entry changes which action each drawn
        // number selects, so every seed then runs a different sequence, the fixed seeds of the
        // tests included.
        static const Action actions[] = {
            &HostileClient::NewViewport,   &HostileClient::NewViewport,
            &HostileClient::Scissor,       &HostileClient::Scissor,
            &HostileClient::ViewportUse,   &HostileClient::NewScene,
            &HostileClient::CameraUse,     &HostileClient::CameraUse,
            &HostileClient::NewMesh,       &HostileClient::NewMesh,
            &HostileClient::Placement,     &HostileClient::Placement,
            &HostileClient::Vertices,      &HostileClient::MeshModes,
            &HostileClient::NewTexture,    &HostileClient::MaterialUse,
            &HostileClient::MaterialUse,   &HostileClient::LightUse,
            &HostileClient::Draw,          &HostileClient::Draw,
            &HostileClient::Draw,          &HostileClient::Lines,
            &HostileClient::Triangles2D,   &HostileClient::Triangles2D,
            &HostileClient::Wires,         &HostileClient::Layers,
            &HostileClient::Projection,    &HostileClient::DeleteSomething,
            &HostileClient::Restart,       &HostileClient::StateDeletes,
            &HostileClient::QueueRoutines,
        };
        (this->*actions[Int(0, static_cast<int>(std::size(actions)) - 1)])();
    }

    void NewViewport() {
        if (viewports_.size() >= 4) return;
        const int32_t w = Chance(20) ? Int(1, 3) : Int(1, 64), h = Chance(20) ? Int(1, 3) : Int(1, 48);
        // Mostly the target's size; else smaller, larger, empty, negative or far too large.
        auto asked = [&](int32_t size) {
            // For a target 40 wide the first case asks for 0 to 40, the second for 41 to 340, the
            // third for 0 or -1 to -5, and the fourth for the largest int32 or a power of two from
            // 2^16 to 2^30. The other six of the ten outcomes ask for 40. Width and height are
            // drawn separately, so one may be far too large while the other fits.
            switch (Int(0, 9)) {
            case 0: return Int(0, size);
            case 1: return size + Int(1, 300);
            case 2: return Chance(50) ? 0 : -Int(1, 5);
            case 3: return Chance(50) ? std::numeric_limits<int32_t>::max() : (1 << Int(16, 30));
            default: return size;
            }
        };
        ViewportRec rec;
        const bool withTarget = !Chance(10);
        // Without a target: the target's size, or one whose buffers no allocator has (both sides 2^16
        // or more), which the viewport must go on without.
        auto unheld = [&] { return Chance(50) ? std::numeric_limits<int32_t>::max() : (1 << Int(16, 30)); };
        // One flag covers both sides because one huge side is not enough: 65536 by 48 is about
        // three million pixels, which an allocator can supply, while 65536 by 65536 is 2^32.
        const bool huge = !withTarget && Chance(30);
        // A target that states only its pixels and pitch is taken at them: the client answers for its
        // rows, and asks for no more than it holds.
        const bool bare = withTarget && Chance(25);
        int32_t aw = withTarget ? asked(w) : (huge ? unheld() : w), ah = withTarget ? asked(h) : (huge ? unheld() : h);
        if (bare) {
            // Replaces the sizes drawn above, which may be larger than the target. With no size
            // stated in the texture there is nothing to compare a request with, so the client
            // itself has to stay within w and h.
            aw = Chance(70) ? w : Int(0, w);
            ah = Chance(70) ? h : Int(0, h);
        }
        if (withTarget) rec.target = std::make_unique<GuardedTarget>(w, h, 3, Int(0, 3), 0x123456);
        // Must come before CreateViewport, which is given this texture. A bare target implies that
        // there is one, so the pointer is not null here.
        if (bare) rec.target->texture.width = rec.target->texture.height = 0;
        const int32_t depth = Int(0, 1), mode = Int(0, 2);
        Note("CreateViewport " + std::to_string(aw) + " x " + std::to_string(ah) + " on " + std::to_string(w) + " x " +
             std::to_string(h) + (withTarget ? "" : " without target") + (bare ? " stating no size" : "") + " depth " +
             std::to_string(depth) + " mode " + std::to_string(mode));
        rec.viewport = CreateViewport(withTarget ? &rec.target->texture : nullptr, aw, ah, depth, mode);
        // The viewport was refused, so the record goes out of scope and frees its target with it.
        if (rec.viewport == nullptr) return;
        rec.viewport->flags |= VIEWPORT_DRAWABLE;
        viewports_.push_back(std::move(rec));
    }

    void Scissor() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        // In target pixels: halved while supersampled.
        const float scale = (v->viewport->flags & VIEWPORT_SUPERSAMPLED) != 0 ? 0.5f : 1.0f;
        // For a supersampled viewport 128 wide this gives 64, and the sides are drawn from -2 to
        // 65, just past both edges. Each side is drawn on its own, so the left one may lie to the
        // right of the right one.
        const float w = v->viewport->width * scale, h = v->viewport->height * scale;
        const float x0 = Hostile(Real(-2, w + 1)), x1 = Hostile(Real(-2, w + 1));
        const float y0 = Hostile(Real(-2, h + 1)), y1 = Hostile(Real(-2, h + 1));
        Note("SetViewportScissor" + Floats({x0, x1, y0, y1}));
        SetViewportScissor(v->viewport, x0, x1, y0, y1);
    }

    void ViewportUse() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        Viewport *vp = v->viewport;
        switch (Int(0, 5)) {
        case 0:
            Note("SetViewportSuperSampleState");
            SetViewportSuperSampleState(vp, Int(0, 3));
            break;
        case 1:
            Note("SetViewportDepthState");
            SetViewportDepthState(vp, Int(0, 1));
            break;
        case 2:
            Note("ClearViewportAABuffer");
            ClearViewportAABuffer(vp);
            break;
        case 3:
            Note("ClearViewportDepthBuffer");
            ClearViewportDepthBuffer(vp, static_cast<uint32_t>(Int(0, 1000)));
            break;
        case 4:
            Note("DownSampleAAViewport");
            // Called whether or not the viewport is supersampled, unlike in Draw, which tests the
            // flag first.
            DownSampleAAViewport(vp);
            break;
        default:
            if (SceneRec *s = Pick(scenes_)) {
                Note("SetSceneViewport");
                SetSceneViewport(s->scene, vp);
            }
            break;
        }
    }

    void NewScene() {
        if (scenes_.size() >= 3) return;
        Note("CreateScene");
        Scene *scene = CreateScene();
        if (scene == nullptr) return;
        const Vector3 eye = HostileVector(-150, 150);
        // The target is the origin unless a special value is drawn, so most cameras look to where
        // the meshes are placed, and frames get something to draw.
        const Vector3 target = {Hostile(0.0f), Hostile(0.0f), Hostile(0.0f)};
        const float roll = Hostile(Real(-30, 30)), fov = Hostile(Real(20, 100)), nearPlane = Hostile(Real(5, 20));
        Note("CreateCamera" + Floats({eye.x, eye.y, eye.z, target.x, target.y, target.z, roll, fov, nearPlane}));
        Camera *camera = CreateCamera(&eye, &target, roll, fov, nearPlane);
        // Both objects are handed back when either the camera could not be made or the scene
        // refused it. A refused camera is not the scene's, so it is deleted by itself; left alone,
        // it would show up in Run's count of live blocks.
        if (camera == nullptr || AssignCameraToScene(scene, camera) == 0) {
            if (camera != nullptr) DeleteCamera(camera);
            DeleteScene(scene);
            return;
        }
        SetActiveSceneCamera(scene, camera);
        if (ViewportRec *v = Pick(viewports_)) SetSceneViewport(scene, v->viewport);
        scenes_.push_back({scene, camera});
    }

    void CameraUse() {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Camera *camera = s->camera;
        switch (Int(0, 4)) {
        case 0: {
            const Vector3 p = HostileVector(-300, 300);
            Note("SetCameraPosition" + Floats({p.x, p.y, p.z}));
            SetCameraPosition(camera, &p, Int(0, 1));
            break;
        }
        case 1: {
            const float fov = Hostile(Real(-10, 200));
            Note("SetCameraFov" + Floats({fov}));
            SetCameraFov(camera, fov);
            break;
        }
        case 2: {
            const float roll = Hostile(Real(-360, 360));
            Note("SetCameraRoll" + Floats({roll}));
            SetCameraRoll(camera, roll);
            break;
        }
        default: {
            // The two planes are drawn independently, so the near one may lie beyond the far one,
            // as with 80 and 20. This branch takes two of the five outcomes.
            const float nearPlane = Hostile(Real(0, 100)), farPlane = Hostile(Chance(50) ? 1e8f : Real(0, 3000));
            Note("SetCameraNear and Far" + Floats({nearPlane, farPlane}));
            SetCameraNear(camera, nearPlane);
            SetCameraFar(camera, farPlane);
            break;
        }
        }
    }

    void NewMesh() {
        if (meshes_.size() >= 12) return;
        const Vector3 scale = HostileVector(0.2f, 2.0f);
        const float size = Hostile(Real(5, 80));
        const uint32_t color = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        Mesh *mesh = nullptr;
        switch (Int(0, 4)) {
        case 0:
            Note("CubeCreate" + Floats({size, scale.x, scale.y, scale.z}));
            mesh = CubeCreate(size, &scale, color);
            break;
        case 1:
            Note("SphereCreate" + Floats({size, scale.x, scale.y, scale.z}));
            mesh = SphereCreate(size, &scale, Int(2, 6), Int(3, 8), color);
            break;
        case 2:
            Note("BillboardCreate" + Floats({size}));
            mesh = BillboardCreate(size, &scale, color);
            if (mesh != nullptr) SetMeshBillboardMode(mesh, Chance(50) ? 1u : 4u);
            break;
        case 3:
            Note("GridCreate" + Floats({size}));
            mesh = GridCreate(size, &scale, Int(1, 4), Int(1, 4), color);
            break;
        default: mesh = BuildByHand(); break;
        }
        if (mesh == nullptr) return;
        ActivateMesh(mesh);
        SceneRec *s = Pick(scenes_);
        Scene *scene = nullptr;
        if (s != nullptr && Chance(85)) {
            Note("AssignMeshToScene");
            // The scene is recorded only if it took the mesh, because the record decides who
            // deletes it. A scene noted wrongly would leave the mesh undeleted, as DropScene just
            // erases the record; a missing one would have TearDown delete a mesh that had already
            // gone with its scene.
            if (AssignMeshToScene(s->scene, mesh, Chance(50) ? SceneBindLights : 0) != nullptr) scene = s->scene;
        }
        meshes_.push_back({mesh, scene});
    }

    Mesh *BuildByHand() {
        const int vertices = Int(3, 9), polygons = Int(1, 8);
        Note("CreateMesh");
        Mesh *mesh = CreateMesh(vertices, polygons, static_cast<uint32_t>(Int(0, 0xFFFFFF)));
        if (mesh == nullptr) return nullptr;
        for (int i = 0; i < vertices; ++i) {
            const Vector3 p = HostileVector(-60, 60);
            SetMeshVertex(mesh, i, p.x, p.y, p.z);
        }
        for (int i = 0; i < polygons; ++i) {
            const int a = Int(0, vertices - 1);
            // Adding 1 to vertices - 1 before the remainder cannot lead back to a: with 5
            // vertices, a = 3 and an offset of 4, b is 7 % 5 = 2.
            const int b = (a + Int(1, vertices - 1)) % vertices;
            // The loop moves c on until it differs from both: with 5 vertices, a = 3, b = 4 and c
            // = 3, it goes to 4 and then to 0. It ends because there are at least three vertices,
            // so the smallest mesh must not be made any smaller. Only the indices are distinct;
            // the positions may still coincide or be NaN.
            int c = Int(0, vertices - 1);
            while (c == a || c == b) c = (c + 1) % vertices;
            SetMeshTriPolygon(mesh, i, a, b, c, static_cast<uint32_t>(Int(0, 0xFFFFFF)), Int(0, 3));
            SetMeshTriTexCoords(mesh, i, Hostile(Real(-1, 2)), Hostile(Real(-1, 2)), Hostile(Real(-1, 2)),
                                Hostile(Real(-1, 2)), Hostile(Real(-1, 2)), Hostile(Real(-1, 2)));
        }
        Note("ValidateMesh");
        Mesh *valid = ValidateMesh(mesh);
        if (valid == nullptr) DeleteMesh(mesh);  // refused: still the client's
        return valid;
    }

    void Placement() {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        const Vector3 p = HostileVector(-150, 150);
        switch (Int(0, 3)) {
        case 0:
            Note("SetMeshModelPosition" + Floats({p.x, p.y, p.z}));
            SetMeshModelPosition(m->mesh, p.x, p.y, p.z);
            break;
        case 1: {
            const Vector3 a = HostileVector(-720, 720);
            Note("SetMeshModelAngles" + Floats({a.x, a.y, a.z}));
            SetMeshModelAngles(m->mesh, a.x, a.y, a.z);
            break;
        }
        case 2: {
            // The components are drawn separately and not normalised, so the length is seldom 1
            // and may be zero or not finite.
            const Quaternion q = {Hostile(Real(-1, 1)), Hostile(Real(-1, 1)), Hostile(Real(-1, 1)),
                                  Hostile(Real(-1, 1))};
            Note("SetMeshModelOrientation" + Floats({q.x, q.y, q.z, q.w}));
            SetMeshModelOrientation(m->mesh, &q, Int(0, 1));
            break;
        }
        default:
            Note("SetMeshPivot" + Floats({p.x, p.y, p.z}));
            // A tenth of the range used for positions, so an ordinary pivot stays within 15 units
            // on each axis.
            SetMeshPivot(m->mesh, p.x * 0.1f, p.y * 0.1f, p.z * 0.1f);
            break;
        }
    }

    // Vertices moved after validation, past the bounds the mesh was culled by.
    void Vertices() {
        MeshRec *m = Pick(meshes_);
        // A mesh without vertices has no valid index: the range below would run from 0 to -1.
        if (m == nullptr || m->mesh->vertexCount == 0) return;
        const int32_t index = Int(0, m->mesh->vertexCount - 1);
        const Vector3 p = HostileVector(-100, 100);
        Note("SetMeshVertex" + Floats({p.x, p.y, p.z}));
        SetMeshVertex(m->mesh, index, p.x, p.y, p.z);
        if (m->mesh->polygonCount > 0 && Chance(50)) {
            Note("SetMeshTriTexCoords");
            SetMeshTriTexCoords(m->mesh, Int(0, m->mesh->polygonCount - 1), Hostile(Real(-1, 2)), Hostile(Real(-1, 2)),
                                Hostile(Real(-1, 2)), Hostile(Real(-1, 2)), Hostile(Real(-1, 2)), Hostile(Real(-1, 2)));
        }
    }

    void MeshModes() {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        static const uint32_t renders[] = {0x100000, 0x300000, 0x300040, 0x700000, 0xF00000, 0x1700000, 0x2700000};
        static const uint32_t shades[] = {1, 3, 7};
        static const uint32_t culls[] = {0x08, 0x10, 0x20};
        Note("SetMeshRenderMode, ShadeMode and CullMode");
        // The index ranges here and in the next two calls are written out to match the tables'
        // lengths, 7, 3 and 3. An entry added to a table is not used until its range is widened
        // too, and one removed would let the index run past the end.
        SetMeshRenderMode(m->mesh, renders[Int(0, 6)]);
        SetMeshShadeMode(m->mesh, shades[Int(0, 2)]);
        SetMeshCullMode(m->mesh, culls[Int(0, 2)]);
    }

    void NewTexture() {
        if (textures_.size() >= 4) return;
        static const int sizes[] = {1, 2, 3, 5, 8, 16, 64};
        // Width and height are drawn separately, so textures may be oblong, such as 3 by 64, with
        // sides that are not powers of two. Materials are given the address of the texture inside
        // this object, so it is kept until TearDown and not replaced during the run.
        auto t = std::make_unique<GuardedTarget>(sizes[Int(0, 6)], sizes[Int(0, 6)], 2, 2, 0);
        for (int y = 0; y < t->height; ++y) {
            for (int x = 0; x < t->width; ++x) t->At(x, y) = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        }
        textures_.push_back(std::move(t));
    }

    // The material of a mesh's faces (its default one), or a material of the client's.
    Material *AnyMaterial() {
        // Null when no material of the client's is chosen and there is no mesh either, so callers
        // have to test the result. A default material belongs with its mesh, so the pointer is for
        // use within the same step and is not kept.
        if (!materials_.empty() && Chance(40)) return *Pick(materials_);
        MeshRec *m = Pick(meshes_);
        return m != nullptr ? GetMeshDefaultMaterial(m->mesh) : nullptr;
    }

    void MaterialUse() {
        if (materials_.size() < 4 && Chance(10)) {
            Note("CreateMaterial");
            if (Material *material = CreateMaterial(nullptr)) {
                SetMaterialRenderMode(material, 0x700000);
                materials_.push_back(material);
                // Without a mesh the material is simply kept in the list, where AnyMaterial and
                // Layers can still pick it.
                if (MeshRec *m = Pick(meshes_)) SetMaterial(m->mesh, material, Int(0, 2), 1);
            }
            return;
        }
        Material *material = AnyMaterial();
        if (material == nullptr) return;
        switch (Int(0, 5)) {
        case 0:
            if (!textures_.empty()) {
                Note("SetMaterialTexture");
                SetMaterialTexture(material, static_cast<uint32_t>(Int(0, 2)), &Pick(textures_)->get()->texture, 0);
                // Half of the draws give the first mode and a quarter each of the other two.
                SetMaterialRenderMode(material, Chance(50) ? 0xF00000 : (Chance(50) ? 0x1700000 : 0x2700000));
            }
            break;
        case 1: {
            const float r = Hostile(Real(0, 255)), g = Hostile(Real(0, 255)), b = Hostile(Real(0, 255));
            Note("SetMaterialColor" + Floats({r, g, b}));
            SetMaterialColor(material, static_cast<uint32_t>(Int(0, 3)), r, g, b);
            break;
        }
        case 2: {
            const float shininess = Hostile(Real(0, 100)), level = Hostile(Real(0, 100));
            Note("SetMaterialShininess and SpecularLevel" + Floats({shininess, level}));
            SetMaterialShininess(material, shininess);
            SetMaterialSpecularLevel(material, level);
            break;
        }
        case 3:
            Note("SetMaterialAlphaMode and Level");
            SetMaterialAlphaMode(material, static_cast<uint32_t>(Int(0, 3)));
            SetMaterialAlphaLevel(material, Int(0, 255));
            break;
        default:
            Note("SetMaterialShadeMode");
            SetMaterialShadeMode(material, Chance(50) ? 3u : 7u);
            break;
        }
    }

    void LightUse() {
        LightRec *l = Pick(lights_);
        // A new light is made when there is none, and with Chance(30) while there are fewer than
        // four; otherwise an existing one is changed.
        if (l == nullptr || (lights_.size() < 4 && Chance(30))) {
            SceneRec *s = Pick(scenes_);
            if (s == nullptr) return;
            const Vector3 p = HostileVector(-300, 300);
            const Vector3 target = {0, 0, 0};
            const float color[4] = {Hostile(Real(0, 1)), Hostile(Real(0, 1)), Hostile(Real(0, 1)), 1.0f};
            const float intensity = Hostile(Real(0, 2)), nearA = Hostile(Real(0, 100)), farA = Hostile(Real(100, 900));
            // Both attenuation distances are noted although only the omni light takes them. They
            // are drawn before the kind is chosen, so both kinds use up the same draws to this
            // point.
            Note("CreateLight" + Floats({p.x, p.y, p.z, color[0], color[1], color[2], intensity, nearA, farA}));
            Light *light = Chance(50) ? CreateOmniLight(&p, color, intensity, nearA, farA, 0)
                                      : CreateDirectLight(&p, &target, color, intensity, 0);
            if (light == nullptr) return;
            SetLightStatus(light, 1, Int(0, 1), 1, Int(0, 1));
            // A light the scene refused is still the client's and is deleted here. That is why
            // TearDown needs no loop for lights: the recorded ones go with their scenes.
            if (AssignLightToScene(s->scene, light, SceneBindLights) == 0) {
                DeleteLight(light);
                return;
            }
            lights_.push_back({light, s->scene});
            return;
        }
        const Vector3 p = HostileVector(-300, 300);
        switch (Int(0, 2)) {
        case 0:
            Note("SetLightPosition" + Floats({p.x, p.y, p.z}));
            SetLightPosition(l->light, &p, Int(0, 1));
            break;
        case 1:
            Note("SetLightColor and Intensity" + Floats({p.x, p.y, p.z}));
            // The colour uses the vector drawn for a position, so even ordinary components run
            // from -300 to 300, far outside the 0 to 1 of a new light.
            SetLightColor(l->light, p.x, p.y, p.z);
            SetLightIntensity(l->light, Hostile(Real(0, 2)));
            break;
        default: {
            const float nearA = Hostile(Real(0, 100)), farA = Hostile(Real(100, 900));
            Note("SetLightAttenuation" + Floats({nearA, farA}));
            SetLightAttenuation(l->light, nearA, farA);
            break;
        }
        }
    }

    void Draw() {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Viewport *vp = GetSceneViewport(s->scene);
        if (vp == nullptr) return;
        Note("ClearViewportAABuffer and ClearViewportDepthBuffer");
        // Cleared before the scene is drawn, so that depths and pixels of an earlier frame do not
        // decide what is seen in this one.
        ClearViewportAABuffer(vp);
        ClearViewportDepthBuffer(vp, 0);
        Note("DrawScene");
        DrawScene(s->scene);
        // Counts frames for which the scene queued at least one polygon. The tests require this to
        // be above zero, since a seed that draws nothing would pass the guard checks without
        // having tested the renderer.
        if (s->scene->queuedPolygonCount > 0) ++drawnFrames_;
        // Has to come before the hash below: a supersampled frame reaches the target only through
        // this call.
        if ((vp->flags & VIEWPORT_SUPERSAMPLED) != 0) {
            Note("DownSampleAAViewport");
            DownSampleAAViewport(vp);
        }
        for (const ViewportRec &v : viewports_) {
            // The scene names its viewport by pointer, and the target is found through the record.
            // A viewport made without a target has no picture, so its frames leave the hash as it
            // was.
            if (v.viewport != vp || v.target == nullptr) continue;
            const std::vector<uint32_t> picture = v.target->Picture();
            frameHash_ =
                ContinueFrameHash(frameHash_, picture.data(), v.target->width, v.target->height, v.target->width);
        }
    }

    void Lines() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        const float w = v->viewport->width, h = v->viewport->height;
        const Vector3 a = {Screen(w), Screen(h), Hostile(Real(0.01f, 2))};
        const Vector3 b = {Screen(w), Screen(h), Hostile(Real(0.01f, 2))};
        // 60% of the lines are one pixel wide, 32% take a width from -1 to 8, and the remaining 8%
        // take the largest int32 or one below it, where adding even a small margin to the width
        // passes the integer range.
        const int32_t width =
            Chance(60) ? 1 : (Chance(80) ? Int(-1, 8) : std::numeric_limits<int32_t>::max() - Int(0, 1));
        const int32_t kind = Int(-1, 8);
        Note("DrawLine2D" + Floats({a.x, a.y, a.z, b.x, b.y, b.z}) + " width " + std::to_string(width) + " kind " +
             std::to_string(kind));
        DrawLine2D(&a, &b, static_cast<uint32_t>(Int(0, 0xFFFFFF)), v->viewport, width,
                   Chance(50) ? AnyMaterial() : nullptr, kind);
    }

    // Three corners with hostile places, 1/z and texture coordinates, and the outcodes a client works
    // out against the scissor with comparisons (which a value that is not a number passes).
    void HostileTriangle(const Viewport &vp, MeshVertex *vertices, MeshPolygon *polygon) {
        for (int k = 0; k < 3; ++k) {
            MeshVertex &vertex = vertices[k];
            // Clears the outcodes as well, which the lines below only add to. The callers pass
            // arrays they have not initialised.
            vertex = MeshVertex{};
            vertex.screenX = Screen(vp.width);
            vertex.screenY = Screen(vp.height);
            vertex.inverseZ = Hostile(Real(0.01f, 2));
            vertex.viewPosition = {Hostile(Real(-50, 50)), Hostile(Real(-50, 50)), Hostile(Real(-20, 200))};
            // With a scissor from 0 to 64, x = -3 is marked left, 70 and +infinity are marked
            // right, and NaN gets no mark, so the routine receives it as a corner that claims to
            // be inside.
            if (vertex.screenX < vp.scissorX0) vertex.word |= ClipOutcodeLeft;
            if (vertex.screenX > vp.scissorX1) vertex.word |= ClipOutcodeRight;
            if (vertex.screenY < vp.scissorY0) vertex.word |= ClipOutcodeAbove;
            if (vertex.screenY > vp.scissorY1) vertex.word |= ClipOutcodeBelow;
            polygon->vertexIndex[k] = static_cast<uint32_t>(k);
            polygon->corners[k] = {Hostile(Real(-1, 2)), Hostile(Real(-1, 2)), 0, 0};
            polygon->colors[k] = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        }
    }
    std::string Corners(const MeshVertex *vertices) {
        std::string out;
        for (int k = 0; k < 3; ++k) out += Floats({vertices[k].screenX, vertices[k].screenY, vertices[k].inverseZ});
        return out;
    }

    void Triangles2D() {
        ViewportRec *v = Pick(viewports_);
        Material *material = AnyMaterial();
        if (v == nullptr || material == nullptr) return;
        MeshVertex vertices[3];
        MeshPolygon polygon{};
        // The corners are worked out against the same viewport that is passed to the draw call, so
        // the outcodes belong to the scissor in use, which need not be so for the wire triangles.
        HostileTriangle(*v->viewport, vertices, &polygon);
        polygon.flags =
            MeshRenderSolid | MeshShadeUnlit | (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
        polygon.frontMaterial = polygon.backMaterial = material;
        if (Chance(50)) {
            Note("DrawTexturedTriangle2D" + Corners(vertices));
            DrawTexturedTriangle2D(&polygon, vertices, v->viewport);
        } else {
            Note("DrawTriangle2D" + Corners(vertices));
            DrawTriangle2D(&polygon, vertices, v->viewport);
        }
    }

    // Wire triangles draw into the current viewport, with the camera's planes when one is current. Now
    // and then the client leaves the render state as the last call left it, whose clip rectangle may be
    // another viewport's, and whose viewport or camera may have been deleted since (it then names none).
    void Wires() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        if (Chance(70)) {
            SceneRec *s = Pick(scenes_);
            Note("SetRenderInfos");
            SetRenderInfos(v->viewport, s != nullptr && Chance(50) ? s->camera : nullptr);
        }
        // The picked viewport gives only the range of the corners and the scissor for the
        // outcodes. When SetRenderInfos was skipped, the triangle may go to a different viewport,
        // for which those outcodes do not hold.
        WireTriangle(*v->viewport);
    }
    // A hostile wire triangle about a viewport's picture, drawn in the current state.
    void WireTriangle(const Viewport &vp) {
        Material *material = AnyMaterial();
        if (material == nullptr) return;
        MeshVertex vertices[3];
        MeshPolygon polygon{};
        HostileTriangle(vp, vertices, &polygon);
        for (MeshVertex &vertex : vertices) {
            // These two marks are not worked out from a depth but set at random on a fifth of the
            // corners, so nearly half the triangles (1 - 0.8^3 = 48.8%) have at least one, often
            // at odds with the corner's own position.
            if (Chance(20)) vertex.word |= Chance(50) ? ClipOutcodeNear : ClipOutcodeFar;
        }
        polygon.flags = MeshRenderWire | 0xE00u | (Chance(30) ? 0x40u : 0u) |
                        (Chance(50) ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u);
        polygon.frontMaterial = polygon.backMaterial = material;
        if (Chance(50)) {
            Note("FlatWireTriangle" + Corners(vertices));
            FlatWireTriangle(&polygon, vertices);
        } else {
            Note("GouraudWireTriangle" + Corners(vertices));
            GouraudWireTriangle(&polygon, vertices);
        }
    }

    // Both queue routines on every scene, in whatever state the last calls left, with counts a client
    // may pass: up to the queue's capacity, past it, none, or the ends of the integers.
    void QueueRoutines() {
        for (SceneRec &each : scenes_) {
            // Read afresh for each scene. With a capacity of 40 the counts are 40, 41 to 90, -3 to
            // 3, or one of the two ends of int32. The two arguments of the buffered call are drawn
            // separately and need not agree.
            const int32_t capacity = each.scene->totalPolygonCount;
            auto count = [&] {
                switch (Int(0, 3)) {
                case 0: return capacity;
                case 1: return capacity + Int(1, 50);
                case 2: return Int(-3, 3);
                default: return Chance(50) ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
                }
            };
            Note("RenderSceneDepthSorted");
            RenderSceneDepthSorted(each.scene);
            Note("RenderSceneDepthBuffered");
            RenderSceneDepthBuffered(each.scene, count(), count());
        }
    }

    // The viewport or camera the render state names deleted: the client's own state, or a frame's.
    // The state then names none: the queue routines and a wire triangle after it draw nothing.
    void StateDeletes() {
        SceneRec *s = Pick(scenes_);
        ViewportRec *v = Pick(viewports_);
        if (s == nullptr || v == nullptr) return;
        Viewport *viewport = v->viewport;
        // A scene without a viewport cannot supply the state through a frame, so the client then
        // sets it directly. In the other branch the viewport to delete becomes the scene's, which
        // may not be the one picked.
        if (Chance(50) || GetSceneViewport(s->scene) == nullptr) {
            Note("SetRenderInfos");
            SetRenderInfos(viewport, s->camera);
        } else {
            viewport = GetSceneViewport(s->scene);
            Note("DrawScene");
            DrawScene(s->scene);
        }
        // Copied before the deletion, since the wire triangle comes after it. The pointers in the
        // copy may no longer be valid by then; only its sizes and scissor are read.
        const Viewport kept = *viewport;  // its sizes, for the wire triangle's corners
        if (Chance(50)) {
            DropViewport(viewport);
        } else {
            // This may drop the whole scene and erase its record, and DropViewport above erases a
            // viewport's record, so neither s nor v may be used after this point.
            ReplaceCamera(*s);
        }
        QueueRoutines();
        WireTriangle(kept);
    }

    // A scene's camera deleted and a new one made its active camera; without one, the scene goes.
    void ReplaceCamera(SceneRec &s) {
        Note("DeleteCamera");
        DeleteCamera(s.camera);
        const Vector3 eye = HostileVector(-150, 150), target = {0.0f, 0.0f, 0.0f};
        Note("CreateCamera");
        // Only the eye is hostile here; the angle and the near plane are ordinary, so the scene
        // has a fair chance of drawing again.
        s.camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
        if (s.camera == nullptr || AssignCameraToScene(s.scene, s.camera) == 0) {
            if (s.camera != nullptr) DeleteCamera(s.camera);
            // s refers to an element of scenes_, and DropScene erases that element, so the
            // function has to return without touching s again.
            DropScene(s.scene);
            return;
        }
        SetActiveSceneCamera(s.scene, s.camera);
    }

    void Layers() {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        // A layer keeps its material: one of the client's, which outlives the meshes and their defaults.
        Note("SetViewportMaterial");
        SetViewportMaterial(v->viewport, !materials_.empty() && Chance(80) ? *Pick(materials_) : nullptr, Int(0, 1));
        if (Chance(50)) {
            Note("DrawViewportPreFX");
            DrawViewportPreFX(v->viewport);
        } else {
            Note("DrawViewportPostFX");
            DrawViewportPostFX(v->viewport);
        }
    }

    // The camera helpers and picking, from hostile screen points.
    void Projection() {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Viewport *vp = GetSceneViewport(s->scene);
        if (vp == nullptr) return;
        const float screen[2] = {Screen(vp->width), Screen(vp->height)};
        switch (Int(0, 2)) {
        case 0: {
            float out[3];
            Note("UnTransformOneVertex" + Floats({screen[0], screen[1]}));
            UnTransformOneVertex(out, screen, vp, s->camera);
            break;
        }
        case 1: {
            float out[3];
            float in[3] = {Hostile(Real(-50, 50)), Hostile(Real(-50, 50)), Hostile(Real(-50, 300))};
            const float centre[2] = {vp->centreX, vp->centreY};
            int32_t rect[4] = {0, 0, 0, 0};
            Note("ProjectOneVertex" + Floats({in[0], in[1], in[2]}));
            ProjectOneVertex(out, in, centre, vp->width, vp->height, rect, Hostile(Real(10, 500)));
            break;
        }
        default: {
            Rayon ray;
            Note("CreateRayonFromMouse" + Floats({screen[0], screen[1]}));
            // Fills the ray before either pick reads it. The screen point may be NaN or infinite,
            // so the picks can be given a ray that is not finite either.
            CreateRayonFromMouse(&ray, screen, vp, s->camera);
            Note("PickSceneMeshPolygon");
            if (Chance(50)) {
                PickSceneMeshPolygon(s->scene, &ray);
            } else {
                PickSceneMesh(s->scene, &ray);
            }
            break;
        }
        }
    }

    // Engine starts and releases between the calls: the scenes live on out of the global list, and
    // are drawn, changed and deleted as before.
    void Restart() {
        if (!Chance(30)) return;
        // 0 starts the engine again without a release, 1 releases it and leaves it so for the
        // steps that follow, and 2 does both in turn. After the 30% chance above, each comes to
        // about a tenth of these steps.
        const int how = Int(0, 2);
        if (how != 0) {
            Note("ReleaseEngine3D");
            ReleaseEngine3D();
            ready_ = false;
        }
        if (how != 1) {
            Note("InitEngine3D");
            InitEngine3D();
            ready_ = true;
        }
    }

    // ---- handing objects back ----
    void DeleteSomething() {
        switch (Int(0, 2)) {
        case 0:
            if (ViewportRec *v = Pick(viewports_)) DropViewport(v->viewport);
            break;
        case 1:
            if (MeshRec *m = Pick(meshes_)) {
                Note("DeleteMesh");
                // The pointer is copied because m refers to an element of the vector that is
                // erased from below. The deleted mesh is not read again; its address is only
                // compared.
                Mesh *mesh = m->mesh;
                DeleteMesh(mesh);
                std::erase_if(meshes_, [mesh](const MeshRec &r) { return r.mesh == mesh; });
            }
            break;
        default:
            if (SceneRec *s = Pick(scenes_)) DropScene(s->scene);
            break;
        }
    }

    void DropViewport(Viewport *viewport) {
        for (SceneRec &s : scenes_) {
            // Each scene that uses the viewport is unlinked before the deletion. Otherwise
            // GetSceneViewport would go on giving Draw and Projection a pointer to a deleted
            // viewport.
            if (GetSceneViewport(s.scene) == viewport) SetSceneViewport(s.scene, nullptr);
        }
        Note("DeleteViewport");
        DeleteViewport(viewport);
        // Erasing the record frees the target, so it comes after DeleteViewport: until then the
        // viewport still refers to the target's pixels.
        std::erase_if(viewports_, [viewport](const ViewportRec &r) { return r.viewport == viewport; });
    }

    // The scene's members go with it: its camera, its lights and the meshes it lists.
    void DropScene(Scene *scene) {
        Note("DeleteWholeScene");
        DeleteWholeScene(scene);
        // These records are erased without a delete call, as the objects went with the scene.
        // Keeping one would let a later step pick a deleted mesh or light. Meshes with a null
        // scene do not match and stay.
        std::erase_if(meshes_, [scene](const MeshRec &r) { return r.scene == scene; });
        std::erase_if(lights_, [scene](const LightRec &r) { return r.scene == scene; });
        std::erase_if(scenes_, [scene](const SceneRec &r) { return r.scene == scene; });
    }

    // Viewports first (their layers name materials), then the scenes with what they list, the meshes
    // of no scene and the client's materials; the textures, which are the client's, go last.
    void TearDown() {
        while (!viewports_.empty()) DropViewport(viewports_.back().viewport);
        while (!scenes_.empty()) DropScene(scenes_.back().scene);
        // The meshes left here are those that no scene took, since DropScene has already erased
        // the records of the others.
        for (const MeshRec &m : meshes_) {
            Note("DeleteMesh");
            DeleteMesh(m.mesh);
        }
        meshes_.clear();
        // Deleted after the meshes, whose faces may still name these materials, and before the
        // textures they point to.
        for (Material *material : materials_) {
            Note("DeleteMaterial");
            DeleteMaterial(material);
        }
        materials_.clear();
        textures_.clear();
    }

    uint32_t seed_;
    // Points to the local watchdog in Run and is null outside it.
    CallWatchdog *watchdog_ = nullptr;
    // The allocator's count of damaged guards when the run began, against which Check compares.
    int spoiltBefore_ = 0;
    int drawnFrames_ = 0;
    // Each hashed frame continues from the value before it, so the result depends on all the
    // pictures and their order, and two runs can be compared by one number.
    uint64_t frameHash_ = kFrameHashStart;
    bool ready_ = true;  // the engine started and not released since
    std::vector<ViewportRec> viewports_;
    std::vector<SceneRec> scenes_;
    std::vector<MeshRec> meshes_;
    std::vector<LightRec> lights_;
    // Owned by the client through plain pointers: no action deletes one during the run, so a
    // viewport layer may keep naming it, and TearDown deletes them all.
    std::vector<Material *> materials_;
    std::vector<std::unique_ptr<GuardedTarget>> textures_;
};

}  // namespace

// Each run has a client of its own, so records, counters and hash start afresh and the sequence
// depends on the seed and the number of steps, not on an earlier run's objects.
ApiSequenceResult RunHostileRenderSequence(uint32_t seed, int steps) { return HostileClient(seed).Run(steps); }
