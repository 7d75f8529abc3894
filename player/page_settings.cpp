// A published page's settings on the player's scene: the camera and the omni light of a mesh file, the modes
// of its meshes, its turn about the pivot, and the viewport's background, depth buffer and supersampling.
#include <kiro/player.h>

#include "player/playback.h"
#include "settings/frame_settings.h"

namespace kiro::player {

namespace {

constexpr uint32_t kModeBits = MeshRenderMask | MeshShadeMask | MeshCullMask | MeshFlagAntialiasedWire;
constexpr uint32_t kLightOnAttenuated = 0x80000000u | 1u;  // as the file's lights are created: on, attenuated

// a times b, rotation parts only, in one order of operations in every build.
void MultiplyRotation(const float a[3][3], const Matrix3x4 &b, Matrix3x4 &out) {
    Matrix3x4 product = b;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = a[i][0] * b.m[0][j];
            sum += a[i][1] * b.m[1][j];
            sum += a[i][2] * b.m[2][j];
            product.m[i][j] = sum;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = product.m[i][j];
    }
}

Vector3 Rotate(const float r[3][3], const Vector3 &v) {
    float out[3];
    for (int i = 0; i < 3; ++i) {
        float sum = r[i][0] * v.x;
        sum += r[i][1] * v.y;
        sum += r[i][2] * v.z;
        out[i] = sum;
    }
    return Vector3{out[0], out[1], out[2]};
}

Vector3 VectorOf(const float v[3]) { return Vector3{v[0], v[1], v[2]}; }

float Red(uint32_t colour) { return static_cast<float>((colour >> 16) & 0xFF); }
float Green(uint32_t colour) { return static_cast<float>((colour >> 8) & 0xFF); }
float Blue(uint32_t colour) { return static_cast<float>(colour & 0xFF); }

int32_t KindOf(const Playback &playback) { return static_cast<int32_t>(playback.Kind()) + PlayerFileMesh; }

}  // namespace

void Playback::UseSettings(const PlayerSettings *settings) {
    hasSettings_ = settings != nullptr;
    if (settings != nullptr) settings_ = *settings;
    if (scene_ == nullptr) return;  // a motion file: nothing to draw
    const bool meshKeys = hasSettings_ && MeshSettingsApply(KindOf(*this));

    if (hasSettings_) {
        const Vector3 eye = VectorOf(settings_.cameraPosition);
        const Vector3 target = VectorOf(settings_.cameraTarget);
        if (settingsCamera_ == nullptr) {
            Camera *camera = CreateCamera(&eye, &target, 0.0f, settings_.fieldOfView, 10.0f);
            if (camera == nullptr) throw Failure{PlayerStatusOutOfMemory, "out of memory for the page's camera"};
            if (AssignCameraToScene(scene_, camera) != 1) {
                DeleteCamera(camera);
                throw Failure{PlayerStatusOutOfMemory, "out of memory for the page's camera"};
            }
            settingsCamera_ = camera;
        }
        SetCameraPosition(settingsCamera_, &eye, 0);
        SetCameraPosition(settingsCamera_, &target, 1);
        SetCameraFov(settingsCamera_, settings_.fieldOfView);
    }

    if (meshKeys && settingsLight_ == nullptr) {
        const Vector3 position = VectorOf(settings_.lightPosition);
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        Light *light = CreateOmniLight(&position, white, 1.0f, 0.0f, 0.0f, kLightOnAttenuated);
        if (light == nullptr) throw Failure{PlayerStatusOutOfMemory, "out of memory for the page's light"};
        if (AssignLightToScene(scene_, light, SceneBindLights) != 1) {
            DeleteLight(light);
            throw Failure{PlayerStatusOutOfMemory, "out of memory for the page's light"};
        }
        SetLightStatus(light, 1, 1, 1, 1);
        settingsLight_ = light;
    }
    if (meshKeys) {
        const Vector3 position = VectorOf(settings_.lightPosition);
        SetLightPosition(settingsLight_, &position, 0);
        SetLightColor(settingsLight_, Red(settings_.lightColor), Green(settings_.lightColor),
                      Blue(settings_.lightColor));
        SetLightIntensity(settingsLight_, settings_.intensity);
        SetLightAttenuation(settingsLight_, settings_.nearAttenuation, settings_.farAttenuation);
    } else if (settingsLight_ != nullptr) {
        RemoveLightFromScene(scene_, settingsLight_);
        DeleteLight(settingsLight_);
        settingsLight_ = nullptr;
    }
    ApplySettingsModes();
}

void Playback::RestoreOwnModes() {
    for (const OwnModes &own : ownModes_) {
        own.mesh->flags = (own.mesh->flags & ~kModeBits) | own.meshBits;
        own.mesh->defaultMaterial.flags = own.materialFlags;
    }
    ownModes_.clear();
}

void Playback::ApplySettingsModes() {
    RestoreOwnModes();
    if (!hasSettings_) return;
    if (!MeshSettingsApply(KindOf(*this)) && settings_.sceneModes == 0) return;
    for (const std::unique_ptr<MeshNode> &node : meshes_) {
        if (node->mesh != nullptr)
            ownModes_.push_back(OwnModes{node->mesh, node->mesh->flags & kModeBits, node->mesh->defaultMaterial.flags});
    }
    const uint32_t cull = CullModeOf(settings_.cullMode);
    for (const std::unique_ptr<MeshNode> &node : meshes_) {
        Mesh *mesh = node->mesh;
        if (mesh == nullptr || node->dummy) continue;
        SetMeshRenderMode(mesh, RenderModeOf(settings_.renderMode));
        SetMeshShadeMode(mesh, ShadeModeOf(settings_.shadeMode));
        // The engine's cull setter changes rigid meshes only, yet every kind's processor reads the bits.
        if (mesh->kind == MeshKindRigid) SetMeshCullMode(mesh, cull);
        else mesh->flags = (mesh->flags & ~static_cast<uint32_t>(MeshCullMask)) | cull;
    }
}

void Playback::LoopTicks(int32_t &first, int32_t &last) const {
    if (!hasSettings_) {
        first = firstTick_;
        last = lastTick_;
        return;
    }
    LoopRange(settings_, KindOf(*this), firstTick_, lastTick_, first, last);
}

void Playback::Unturn() {
    // Each frame starts from the matrices the animation left, so that a turn is never turned again.
    for (const auto &[mesh, matrix] : unturned_) mesh->animationMatrix = matrix;
    unturned_.clear();
}

void Playback::TurnMeshes(int32_t tick) {
    const int32_t kind = KindOf(*this);
    if (!hasSettings_ || !MeshSettingsApply(kind)) return;
    int32_t loopFirst = 0, loopLast = 0;
    LoopTicks(loopFirst, loopLast);
    float angles[3];
    TurnAt(settings_, kind, tick, loopFirst, angles);
    if (angles[0] == 0.0f && angles[1] == 0.0f && angles[2] == 0.0f) return;  // the identity: nothing moves
    if (angles_ == nullptr) {
        angles_ = CreateMesh(0, 0, 0);
        if (angles_ == nullptr) throw Failure{PlayerStatusOutOfMemory, "out of memory for the mesh's turn"};
    }
    // The engine's own sine and cosine, the same bits in every build, through the one call that takes angles.
    SetMeshModelAngles(angles_, angles[0], angles[1], angles[2]);
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = angles_->modelMatrix.m[i][j];
    }
    // A root's world point p = A v + a + m (A its animation rotation, a and m the animation's and the model's
    // translations) becomes R (p - P) + P about the pivot P: the animation matrix takes R A and R (a + m - P) + P - m.
    const Vector3 pivot = VectorOf(settings_.pivot);
    for (const std::unique_ptr<MeshNode> &node : meshes_) {
        Mesh *mesh = node->mesh;
        if (mesh == nullptr || mesh->node.parent != nullptr) continue;
        unturned_.emplace_back(mesh, mesh->animationMatrix);
        Matrix3x4 &a = mesh->animationMatrix;
        const Matrix3x4 &m = mesh->modelMatrix;
        const Vector3 offset = {a.m[0][3] + m.m[0][3] - pivot.x, a.m[1][3] + m.m[1][3] - pivot.y,
                                a.m[2][3] + m.m[2][3] - pivot.z};
        const Vector3 turned = Rotate(r, offset);
        MultiplyRotation(r, a, a);
        a.m[0][3] = turned.x + pivot.x - m.m[0][3];
        a.m[1][3] = turned.y + pivot.y - m.m[1][3];
        a.m[2][3] = turned.z + pivot.z - m.m[2][3];
    }
}

void Playback::ApplyViewportSettings() {
    const int32_t kind = KindOf(*this);
    viewport_->clearColor = hasSettings_ && MeshSettingsApply(kind) ? settings_.viewportColor : clearColor_;
    SetViewportDepthState(viewport_, hasSettings_ ? settings_.depthBuffer : 1);
    const bool wanted = hasSettings_ && SuperSampled(settings_, kind, motion_ != nullptr);
    const bool superSampled = (viewport_->flags & VIEWPORT_SUPERSAMPLED) != 0;
    if (wanted != superSampled && SetViewportSuperSampleState(viewport_, wanted ? 2 : 0) != (wanted ? 1 : 0))
        throw Failure{PlayerStatusOutOfMemory, "out of memory for the supersampled picture"};
}

}  // namespace kiro::player
