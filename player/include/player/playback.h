// The player's core: an exported file's engine scene, built from the reader's values as the exporter's
// preview builds its scene from the host, its animation on a clock of its own, and the frame at a tick
// drawn through a camera. No file system and no threads: bytes in, pixels out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <kiro/engine.h>
#include <kiro/player.h>

#include "player/image_decode.h"
#include "player/key_tracks.h"
#include "player/view_maths.h"
#include "reader/file_contents.h"

namespace kiro::player {

// Why a call failed: a PlayerStatus and the words for the user. Thrown by the core, caught at the C
// interface.
struct Failure {
    int32_t status;
    std::string message;
};

// Reads the image file that a texture of the file names into bytes; false when there is no such file.
using TextureLookup = std::function<bool(const std::string &name, std::vector<uint8_t> &bytes)>;

// The objects a file holds, by the C interface's PlayerObjectKind.
enum class ObjectKind { Mesh = 1, Dummy, Camera, Light, Bone, Material };

struct TextureEntry {
    uint32_t number = 0;
    uint32_t mapKind = 0;  // 0x10000 diffuse, 0x20000 opacity, 0x40000 reflection
    bool embedded = false;
    uint32_t byteSize = 0;
    std::string name;
    std::unique_ptr<OwnedTexture> image;  // null when it could not be found or decoded
};

// A mesh or a dummy: its engine mesh, the values its keys animate and where they start.
struct MeshNode {
    const reader::Chunk *chunk = nullptr;
    Mesh *mesh = nullptr;  // the engine mesh (a cube for a dummy), null when none could be made
    bool dummy = false;
    NodeTrackKind kind = NodeTrackKind::MeshNode;
    const reader::KeyBlockContents *keys = nullptr;  // null: not animated
    NodeValues initial;
    NodeValues values;
    KfSequence *sequence = nullptr;
};

struct CameraNode {
    const reader::Chunk *chunk = nullptr;
    Camera *camera = nullptr;
    const reader::KeyBlockContents *eyeKeys = nullptr;
    const reader::KeyBlockContents *targetKeys = nullptr;
    NodeValues initial;
    NodeValues values;
    KfSequence *eye = nullptr;
    KfSequence *target = nullptr;
};

struct LightNode {
    const reader::Chunk *chunk = nullptr;
    Light *light = nullptr;
    const reader::KeyBlockContents *ownKeys = nullptr;
    const reader::KeyBlockContents *targetKeys = nullptr;
    NodeValues initial;
    NodeValues values;
    KfSequence *own = nullptr;
    KfSequence *target = nullptr;
};

struct BoneNode {
    const reader::Chunk *chunk = nullptr;
    std::string name;              // as the engine keeps it (63 characters)
    Skeleton *skeleton = nullptr;  // the skeleton it went to
    Bone *bone = nullptr;          // null when the skeleton refused it
    bool root = false;
    Vector3 restPosition{};
    Quaternion restRotation{0.0f, 0.0f, 0.0f, 1.0f};
    const reader::KeyBlockContents *keys = nullptr;        // the file's own keys
    const reader::KeyBlockContents *motionKeys = nullptr;  // an attached motion's, in place of them
    bool motionRoot = false;                               // the motion's bone is a root
    NodeValues initial;
    NodeValues values;
    KfSequence *sequence = nullptr;
};

struct MaterialNode {
    Material *material = nullptr;
    const reader::KeyBlockContents *keys = nullptr;
    MaterialValues initial;
    MaterialValues values;
    KfSequence *sequence = nullptr;
};

// A name as the engine keeps a bone's: up to a zero byte in it, at most 63 characters.
std::string EngineBoneName(const std::string &name);

class Playback {
public:
    // Reads the bytes (they are not kept) and builds the scene. Throws Failure.
    static std::unique_ptr<Playback> Open(std::span<const uint8_t> bytes, const TextureLookup &lookup);
    ~Playback();
    Playback(const Playback &) = delete;
    Playback &operator=(const Playback &) = delete;

    reader::FileKind Kind() const { return contents_.frame.kind; }
    int32_t FirstTick() const { return firstTick_; }
    int32_t LastTick() const { return lastTick_; }
    const std::vector<std::string> &Names(ObjectKind kind) const;
    const std::vector<TextureEntry> &Textures() const { return textures_; }
    const std::vector<std::string> &Notes() const { return notes_; }

    // A skinned mesh file's bones take the keys of the motion's bones of the same names. Throws Failure.
    void AttachMotion(std::span<const uint8_t> bytes);
    void DetachMotion();

    // The frame at tick through a camera (a camera's index, -1 the default, -2 the framing) into the
    // player's frame of width x height 0x00RRGGBB pixels. Throws Failure.
    void Draw(int32_t tick, int32_t camera, int32_t width, int32_t height);
    const std::vector<uint32_t> &Frame() const { return frame_; }

    // A published page's settings for every frame from now on (settings/frame_settings.h says what each does);
    // null: none, the preview's picture again. The caller has checked their ranges.
    void UseSettings(const PlayerSettings *settings);
    // The ticks a page plays in a loop: the time range, or while the mesh turns whole turns from its first tick.
    // Draw takes every tick of it; beyond the time range the animation holds its last values.
    void LoopTicks(int32_t &first, int32_t &last) const;
    // Where the frame at tick through the camera looks from and at, and its field of view; for a file's camera
    // the frame is drawn to find it (at the last size drawn). Throws Failure.
    void View(int32_t tick, int32_t camera, Vector3 &eye, Vector3 &target, float &fov);

private:
    Playback() = default;
    void Build(const TextureLookup &lookup);
    void BuildMaterials();
    void KeyMaterial(Material *material, Texture *diffuse, Texture *opacity, const std::string &materialName);
    void BuildTextures(const TextureLookup &lookup);
    void BuildBones();
    bool BindSkin(Mesh *mesh, const reader::MeshBody &body);
    void BuildMesh(const reader::Chunk &chunk, const reader::MeshBody &body);
    void BuildDummy(const reader::Chunk &chunk, const reader::HelperBody &body);
    void BuildCamera(const reader::Chunk &chunk, const reader::CameraBody &body);
    void BuildLight(const reader::Chunk &chunk, const reader::LightBody &body);
    const std::string *NodeName(uint32_t nodeIndex);
    void LinkHierarchy();
    void BuildAnimation();
    void RebuildAnimation();
    void FindTimeRange();
    void Evaluate(int32_t tick);
    void Sync();
    void PrepareViewport(int32_t width, int32_t height);
    Mesh *CarrierOf(uint32_t nodeIndex) const;
    Camera *ChosenCamera(int32_t camera) const;
    void ApplySettingsModes();
    void RestoreOwnModes();
    void Unturn();
    void TurnMeshes(int32_t tick);
    void ApplyViewportSettings();

    reader::FileContents contents_;
    std::unique_ptr<reader::FileContents> motion_;  // the attached motion, whose keys the bones play
    std::vector<std::string> names_[6];
    std::vector<TextureEntry> textures_;
    std::vector<std::unique_ptr<OwnedTexture>> keyedImages_;
    std::vector<std::string> notes_;
    int32_t firstTick_ = 0;
    int32_t lastTick_ = 0;
    bool counted_ = false;  // among the open players that keep the engine started
    uint32_t clearColor_ = 0;

    Scene *scene_ = nullptr;
    Viewport *viewport_ = nullptr;
    int32_t viewportWidth_ = 0;
    int32_t viewportHeight_ = 0;
    std::vector<uint32_t> frame_;
    Camera *framingCamera_ = nullptr;  // the preview's "PCamera"
    Orbit framing_;
    KfGroup *group_ = nullptr;
    float seconds_ = 0.0f;  // the clock the group reads
    float synchroValue_ = 0.0f;

    std::vector<std::unique_ptr<MaterialNode>> materials_;
    std::vector<std::unique_ptr<MeshNode>> meshes_;  // meshes and dummies, in file order
    std::vector<std::unique_ptr<CameraNode>> cameras_;
    std::vector<std::unique_ptr<LightNode>> lights_;
    std::vector<std::unique_ptr<BoneNode>> bones_;
    std::vector<KfSequence *> sequences_;  // every sequence of the group, evaluated at each draw
    SceneBox sceneBox_;

    // The page's settings, while they are given.
    struct OwnModes {
        Mesh *mesh;
        uint32_t meshBits;       // render, shade and cull bits of the mesh's flags
        uint32_t materialFlags;  // its default material's
    };
    bool hasSettings_ = false;
    PlayerSettings settings_{};
    Camera *settingsCamera_ = nullptr;  // in the scene from the first settings on
    Light *settingsLight_ = nullptr;    // in the scene while the mesh keys act
    Mesh *angles_ = nullptr;            // in no scene: the engine's rotation of three angles, read back
    std::vector<OwnModes> ownModes_;    // the file's modes, while the settings' replace them
    std::vector<std::pair<Mesh *, Matrix3x4>> unturned_;  // root meshes' animation matrices before the turn

    // Indexes made as the scene is built, so that no lookup scans the whole file or scene.
    std::map<std::string, Skeleton *> skeletonsByName_;                     // by the root bone's engine name
    std::map<const Skeleton *, std::map<uint32_t, int8_t>> skinNumbering_;  // node index to engine bone index
    std::map<std::string, Mesh *> meshesByName_;                            // the first mesh of an engine name
    std::map<uint32_t, const std::string *> nodeNames_;                     // the first node of an index
};

}  // namespace kiro::player
