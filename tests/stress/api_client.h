// What the careful random client keeps between its calls: pools of the objects it made (with what it
// knows of each), the clock it hands the keyframer, and the families of calls beside the main ones,
// each in a file of its own: the members' getters and setters, the generators and mesh tools, the
// foundation routines, the keyframer's accessors and callbacks, the renderer's queue, projection
// and picking helpers, every setter of a type, mode or flag word given any word, and members that
// scenes of their own list, deleted many at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/guarded_target.h"
#include "kiro/engine.h"
#include "kiro/keyframer.h"
#include "kiro/qvobject.h"
#include "stress/api_calls.h"
#include "stress/seeded_client.h"

// A keyframer context: the animated values between two guard bands.
struct Context {
    static constexpr float Guard = -7777.0f;
    float front[4] = {Guard, Guard, Guard, Guard};
    float values[8] = {};
    float back[4] = {Guard, Guard, Guard, Guard};
    bool Intact() const {
        for (int i = 0; i < 4; ++i) {
            if (front[i] != Guard || back[i] != Guard) return false;
        }
        return true;
    }
};

struct SceneRec {
    Scene *scene;
};
// A mesh belongs to the scenes that list the root of its hierarchy: the client asks the hierarchy and
// the scenes' lists, which links and deletes change behind its back.
struct MeshRec {
    Mesh *mesh;
    Skeleton *skeleton = nullptr;
};
struct MaterialRec {
    Material *material;
    Scene *scene = nullptr;
};
template <typename T>
struct MemberRec {
    T *object;
    Scene *scene = nullptr;
    bool registered = true;  // a skeleton in the engine's list, which ReleaseEngine3D deletes
};
struct ViewportRec {
    Viewport *viewport;
    std::unique_ptr<GuardedTarget> target;
};
// A texture the engine made (CreateCheckerTexture): its pixels and record go back with FreeMemory.
struct CheckerRec {
    Texture *texture;
};

class ApiClient : protected SeededClient {
public:
    // The clock the keyframer reads: the client's own, so that a run is the same every time.
    static float clock_;
    static float ReadClock() { return clock_; }

protected:
    explicit ApiClient(uint32_t seed) : SeededClient(seed) {}

    // ---- random values ----
    // A coordinate: mostly near the picture, sometimes far out, now and then at the ends of float.
    float Coordinate(float size);

    // ---- pools ----
    template <typename V>
    void Drop(V &pool, const void *object) {
        pool.erase(std::remove_if(pool.begin(), pool.end(), [&](const auto &r) { return Handle(r) == object; }),
                   pool.end());
    }
    static const void *Handle(const SceneRec &r) { return r.scene; }
    static const void *Handle(const MeshRec &r) { return r.mesh; }
    static const void *Handle(const MaterialRec &r) { return r.material; }
    template <typename T>
    static const void *Handle(const MemberRec<T> &r) {
        return r.object;
    }
    static const void *Handle(const ViewportRec &r) { return r.viewport; }
    static const void *Handle(const std::unique_ptr<GuardedTarget> &r) { return &r->texture; }
    static const void *Handle(const CheckerRec &r) { return r.texture; }

    // The root of a mesh's hierarchy: the mesh the scenes list for it.
    static Mesh *RootOf(Mesh *mesh);
    static bool IsMeshType(const NodeHeader *node);
    // A client object for a member's user-object slot, made on first use and kept to the end.
    QvObject *ClientObject();
    // Takes a texture out of every material and mesh that binds it (a slot may hold it more than once).
    void UnbindTexture(Texture *texture);
    // Handles the keyframer no longer knows are dropped: it checks its own.
    void Prune();
    // A camera about to be deleted leaves the viewports that keep it (SetSceneViewport would adopt it).
    void ForgetCamera(Camera *camera);

    // ---- families of calls beside the main ones ----
    void MemberQueries();    // getters of meshes, cameras, lights, materials, skeletons, scenes, viewports
    void MemberSettings();   // names, colours, modes, placements and user objects of the same
    void MeshTools();        // the other generators, normals, bounds, mappers, quads, influences, welding
    void CheckerTextures();  // textures the engine makes, used and handed back
    void DropChecker(Texture *texture);
    void Foundation();         // memory, strings, processor, lists, sorters, timer, maths, bounds, rays
    void KeyframerMore();      // the keyframer's accessors, callbacks, clocks and its global switches
    void RenderMore();         // the queue routines after a frame, projection, clip rectangle, tables
    void AnyWords();           // every type, mode, flag and selector setter given any word
    void OwnMembersAtScale();  // members that scenes of their own list, deleted many at a time
    uint32_t AnyWord();        // small values, single bits, all bits but one, high bits beside a type, any
    void HugeGenerator();      // a generator asked for counts no memory holds, which it refuses

    // The scene the last frame drew, which the queue routines favour; forgotten with the scene.
    struct LastFrame {
        Scene *scene = nullptr;
    };
    LastFrame lastFrame_;
    void ForgetFrame() { lastFrame_ = LastFrame{}; }

    bool engineReady_ = true;
    std::vector<SceneRec> scenes_;
    std::vector<MeshRec> meshes_;
    std::vector<MaterialRec> materials_;
    std::vector<std::unique_ptr<GuardedTarget>> textures_;
    std::vector<CheckerRec> checkers_;
    std::vector<MemberRec<Camera>> cameras_;
    std::vector<MemberRec<Light>> lights_;
    std::vector<MemberRec<Skeleton>> skeletons_;
    std::vector<ViewportRec> viewports_;
    std::vector<KfSequence *> sequences_;
    std::vector<KfGroup *> groups_;
    std::vector<std::unique_ptr<Context>> contexts_;
    std::vector<std::unique_ptr<QvObject>> objects_;
    std::deque<uint32_t> priorities_;  // words sequences follow (KfSequenceSetPriorityPointer): kept to the end
};

// The bind function of every channel the client makes: the values of its context.
int32_t BindValues(void **target, KfSequence *, int32_t, void *context);
