// One frame: the group sought to the tick on the player's clock, the keyframer's values copied onto the
// engine objects as the preview copies them, and the scene drawn through the chosen camera.
#include <algorithm>
#include <map>

#include <kiro/player.h>

#include "player/playback.h"
#include "reader/format_error.h"

namespace kiro::player {

namespace {

// Writes the keyed pose straight into the mesh's animation matrix: the rotation, transposed, in
// the first three columns and the position in the fourth. A mesh without a sequence is left alone
// and keeps its matrix and visibility.
void SyncMesh(const MeshNode &node) {
    if (node.sequence == nullptr || node.mesh == nullptr) return;
    Matrix3x4 &m = node.mesh->animationMatrix;
    TransposedRotationOf(node.values.rotation, m);
    m.m[0][3] = node.values.position.x;
    m.m[1][3] = node.values.position.y;
    m.m[2][3] = node.values.position.z;
    // Only exactly 1 hides the mesh; any other value shows it.
    if (node.values.hidden == 1) HideMesh(node.mesh);
    else ShowMesh(node.mesh);
}

// The last argument of SetCameraPosition picks the point: 1 for the target, 0 for the eye. Roll
// and field of view go with the eye's sequence, so a camera with keys on its target alone keeps
// the ones it has.
void SyncCamera(const CameraNode &node) {
    if (node.target != nullptr) SetCameraPosition(node.camera, &node.values.targetPosition, 1);
    if (node.eye != nullptr) {
        SetCameraPosition(node.camera, &node.values.position, 0);
        SetCameraRoll(node.camera, node.values.cameraRoll);
        SetCameraFov(node.camera, node.values.cameraFov);
    }
}

void SyncLight(const LightNode &node) {
    Light *light = node.light;
    const NodeValues &v = node.values;
    if (node.target != nullptr) SetLightPosition(light, &v.targetPosition, 1);
    if (node.own != nullptr) SetLightPosition(light, &v.position, 0);
    // Colour, intensity and range are written even when neither sequence exists, so node.values
    // must hold usable ones for an unkeyed light too.
    SetLightColor(light, v.lightColor[0], v.lightColor[1], v.lightColor[2]);
    SetLightIntensity(light, v.lightMultiplier);
    SetLightAttenuation(light, v.attenuationNear, v.attenuationFar);
}

// Copies all values without a test of its own; Sync calls it just for materials that have a
// sequence.
void SyncMaterial(const MaterialNode &node) {
    Material *material = node.material;
    const MaterialValues &v = node.values;
    SetMaterialColor(material, MaterialColorAmbient, v.ambient[0], v.ambient[1], v.ambient[2]);
    SetMaterialColor(material, MaterialColorDiffuse, v.diffuse[0], v.diffuse[1], v.diffuse[2]);
    SetMaterialColor(material, MaterialColorSpecular, v.specular[0], v.specular[1], v.specular[2]);
    SetMaterialColor(material, MaterialColorEmissive, v.selfIllumination[0], v.selfIllumination[1],
                     v.selfIllumination[2]);
    SetMaterialAlphaLevel(material, RoundToInt(v.opacity));
    SetMaterialShininess(material, v.shininess);
    SetMaterialSpecularLevel(material, v.specularLevel);
    // Additive and subtractive materials keep their mode, as blending would change their look. The
    // others follow the opacity: 128 gives level 128 and blending, exactly 255 turns blending off.
    const uint32_t mode = GetMaterialAlphaMode(material);
    if (mode != AlphaModeAdd && mode != AlphaModeSub)
        SetMaterialAlphaMode(material, v.opacity != 255.0f ? AlphaModeBlend : AlphaModeNone);
}

}  // namespace

// Moves only the keyframer: the group is sought first, then each sequence is updated for that
// time. The engine objects keep their old pose until Sync copies the values over.
void Playback::Evaluate(int32_t tick) {
    seconds_ = TicksToSeconds(tick);
    KfGroupSeek(group_, seconds_, KfSeekAbsolute);
    for (KfSequence *sequence : sequences_) KfSequenceUpdate(sequence);
}

void Playback::Sync() {
    // In the preview's order: nodes as they were recorded (meshes, dummies, cameras and lights by their
    // records, bones before them), then the materials.
    for (const std::unique_ptr<BoneNode> &node : bones_) {
        // A bone without a sequence is skipped and so keeps the rest pose that RebuildAnimation
        // gave it.
        if (node->sequence == nullptr || node->bone == nullptr) continue;
        SetBoneOrientation(node->bone, &node->values.rotation, 2);
        SetBonePosition(node->bone, &node->values.position, 2);
    }
    for (const std::unique_ptr<MeshNode> &node : meshes_) SyncMesh(*node);
    for (const std::unique_ptr<CameraNode> &node : cameras_) SyncCamera(*node);
    for (const std::unique_ptr<LightNode> &node : lights_) SyncLight(*node);
    for (const std::unique_ptr<MaterialNode> &node : materials_) {
        if (node->sequence != nullptr) SyncMaterial(*node);
    }
}

// Keeps the viewport while the size stays the same, so drawing many frames of one size allocates
// once. On a new size the old one is taken from the scene before it is deleted, leaving the scene
// no dangling pointer.
void Playback::PrepareViewport(int32_t width, int32_t height) {
    if (viewport_ != nullptr && width == viewportWidth_ && height == viewportHeight_) return;
    if (viewport_ != nullptr) {
        SetSceneViewport(scene_, nullptr);
        DeleteViewport(viewport_);
        viewport_ = nullptr;
    }
    // The sizes stay zero until the new viewport is complete. If creation fails, View then falls
    // back to 64 by 48 instead of repeating the size that failed.
    viewportWidth_ = viewportHeight_ = 0;
    // May move the pixels, so it must come after the old viewport, which pointed at them, is gone.
    // The new one draws directly into frame_.
    frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    Texture target{};
    target.pixels = frame_.data();
    target.imageWidth = target.width = width;
    target.imageHeight = target.height = height;
    // The pitch counts bytes, four to a pixel: a width of 640 gives 2560.
    target.pitch = width * 4;
    viewport_ = CreateViewport(&target, width, height, 1, 0);
    if (viewport_ == nullptr) throw Failure{PlayerStatusOutOfMemory, "out of memory for a viewport of that size"};
    viewport_->flags |= VIEWPORT_DRAWABLE;
    // The band the preview draws: the rows that the image's aspect fills, here the viewport's own.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The aspect is the viewport's own, so the margin comes to zero: at 640 by 480, 640 / (640 /
    // 480) is 480, and the band covers all rows.
    const float margin = (h - w / (w / h)) * 0.5f;
    SetViewportScissor(viewport_, 0.0f, w, margin, h - margin);
    viewport_->clearColor = clearColor_;
    SetViewportCamera(viewport_, framingCamera_);
    SetSceneViewport(scene_, viewport_);
    viewportWidth_ = width;
    viewportHeight_ = height;
}

Camera *Playback::ChosenCamera(int32_t camera) const {
    // Default means the settings' camera where it applies, then the file's first camera, then the
    // framing camera, so a file without cameras can still be drawn.
    if (camera == PlayerCameraDefault) {
        // A page's settings give a mesh file its camera, and a scene whose own the page gave up.
        const bool settingsCamera =
            hasSettings_ && settingsCamera_ != nullptr && (Kind() != reader::FileKind::Scene || settings_.freeCamera);
        if (settingsCamera) return settingsCamera_;
        return cameras_.empty() ? framingCamera_ : cameras_.front()->camera;
    }
    if (camera == PlayerCameraFraming) return framingCamera_;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With two cameras, 0 and 1 are valid and 2 throws.
    if (camera >= 0 && static_cast<size_t>(camera) < cameras_.size())
        return cameras_[static_cast<size_t>(camera)]->camera;
    throw Failure{PlayerStatusOutOfRange, "the file has no camera " + std::to_string(camera) + " (it holds " +
                                              std::to_string(cameras_.size()) + ")"};
}

// Draws one picture into frame_. The file kind, tick and camera are checked before the viewport is
// touched, so a refused request leaves the last picture standing.
void Playback::Draw(int32_t tick, int32_t camera, int32_t width, int32_t height) {
    if (Kind() == reader::FileKind::Motion)
        throw Failure{PlayerStatusWrongKind, "a bone motion file has nothing to draw: attach it to a skinned mesh"};
    int32_t loopFirst = 0, loopLast = 0;
    LoopTicks(loopFirst, loopLast);
    if (tick < loopFirst || tick > loopLast) {
        throw Failure{PlayerStatusOutOfRange, "the tick " + std::to_string(tick) + " is outside the file's range " +
                                                  std::to_string(loopFirst) + " to " + std::to_string(loopLast)};
    }
    Camera *through = ChosenCamera(camera);
    PrepareViewport(width, height);
    ApplyViewportSettings();
    SetActiveSceneCamera(scene_, through);
    Unturn();
    // Past the time range (a loop of whole turns) the animation holds its last values.
    Evaluate(std::min(tick, lastTick_));
    Sync();
    // Gets the tick as asked, not the limited one. With lastTick_ at 100 and a loop running to
    // 200, tick 150 evaluates the keys at 100 but turns the meshes for 150.
    TurnMeshes(tick);
    if (through == framingCamera_) PlaceOnOrbit(*framingCamera_, framing_);
    std::fill(frame_.begin(), frame_.end(), viewport_->clearColor);
    // Read after ApplyViewportSettings, like the clear colour above, so both are those of this
    // frame.
    const bool superSampled = (viewport_->flags & VIEWPORT_SUPERSAMPLED) != 0;
    if (superSampled) ClearViewportAABuffer(viewport_);
    if (viewport_->depthBuffer != nullptr) {
        // Rows of the buffer being drawn: twice the picture's while supersampled.
        const size_t rows = static_cast<size_t>(viewport_->height);
        std::fill_n(viewport_->depthBuffer, static_cast<size_t>(viewport_->depthRowLength) * rows, DepthBufferValue{});
    }
    DrawScene(scene_);
    // Supersampling draws into a larger buffer, so the picture is complete only after this step.
    if (superSampled) DownSampleAAViewport(viewport_);
}

// Has a side effect for all but the settings' camera: it draws the frame, replacing the picture in
// frame_. The present viewport size is reused so that asking does not rebuild the viewport.
void Playback::View(int32_t tick, int32_t camera, Vector3 &eye, Vector3 &target, float &fov) {
    Camera *through = ChosenCamera(camera);
    if (through != settingsCamera_) {
        // Where a file's camera stands at a tick is known once its frame is drawn: its keys, its parents.
        Draw(tick, camera, viewportWidth_ > 0 ? viewportWidth_ : 64, viewportHeight_ > 0 ? viewportHeight_ : 48);
        eye = through->eyeWorking;
        target = through->targetWorking;
    } else {
        // The settings' camera is not keyed by the file, so its stored points serve at any tick;
        // here the tick is not checked against the range.
        eye = through->eye;
        target = through->target;
    }
    fov = GetCameraFov(through);
}

void Playback::AttachMotion(std::span<const uint8_t> bytes) {
    if (Kind() != reader::FileKind::SkinnedMesh)
        throw Failure{PlayerStatusWrongKind, "a bone motion is played only with a skinned mesh file"};
    // Read into a local object first, so a file that fails any check below leaves the current
    // motion playing.
    auto motion = std::make_unique<reader::FileContents>();
    try {
        *motion = reader::ReadContents(bytes);
    } catch (const reader::FormatError &error) {
        throw Failure{PlayerStatusBadFile, error.what()};
    }
    if (motion->frame.kind != reader::FileKind::Motion)
        throw Failure{PlayerStatusWrongKind, "the file to attach is no bone motion file"};
    // The motion's bones by the names the engine keeps, the first of a name taken.
    std::map<std::string, const reader::Chunk *> byName;
    for (const reader::Chunk &chunk : motion->frame.chunks) {
        const reader::BoneBody *body = reader::BoneOf(*motion, chunk);
        if (body != nullptr) byName.emplace(EngineBoneName(body->name), &chunk);
    }
    // Matches are counted in a pass of their own, before any bone is changed, so that a motion for
    // some other skeleton can be refused without half replacing the keys.
    size_t matched = 0;
    for (const std::unique_ptr<BoneNode> &node : bones_) {
        const auto found = byName.find(node->name);
        if (found != byName.end() && node->bone != nullptr) ++matched;
    }
    if (matched == 0) throw Failure{PlayerStatusWrongKind, "no bone of the motion is a bone of the skinned mesh"};
    for (const std::unique_ptr<BoneNode> &node : bones_) {
        node->motionKeys = nullptr;
        const auto found = byName.find(node->name);
        if (found == byName.end() || node->bone == nullptr) continue;
        const reader::BoneBody *body = reader::BoneOf(*motion, *found->second);
        // Points into the contents that motion owns. Moving the unique_ptr below does not move
        // those contents, so the pointer stays good as long as motion_ holds them.
        node->motionKeys = body->hasKeys ? &body->keys : nullptr;
        // Both low bits are required: flags of 0x3 or 0x7 make a root, 0x1 or 0x2 do not.
        node->motionRoot = (found->second->object.flags & 0x3) == 0x3;
    }
    // Frees the previous motion, which is possible only now that the loop has replaced or cleared
    // each bone's pointer into it.
    motion_ = std::move(motion);
    RebuildAnimation();
}

void Playback::DetachMotion() {
    if (Kind() != reader::FileKind::SkinnedMesh)
        throw Failure{PlayerStatusWrongKind, "only a skinned mesh file plays a bone motion"};
    // The key pointers are cleared before the contents they point into are freed.
    for (const std::unique_ptr<BoneNode> &node : bones_) node->motionKeys = nullptr;
    motion_.reset();
    RebuildAnimation();
}

// Drops the group and its sequences and builds them anew from the keys the nodes hold now. Call it
// after motionKeys has changed, as both attaching and detaching do.
void Playback::RebuildAnimation() {
    if (group_ != nullptr) KfGroupFree(group_);
    group_ = nullptr;
    sequences_.clear();
    // Bones the motion no longer moves stand at rest again.
    for (const std::unique_ptr<BoneNode> &node : bones_) {
        if (node->bone == nullptr) continue;
        SetBoneOrientation(node->bone, &node->restRotation, 2);
        SetBonePosition(node->bone, &node->restPosition, 2);
    }
    BuildAnimation();
    // Comes last because the keys just built may span other ticks than the old ones.
    FindTimeRange();
}

}  // namespace kiro::player
