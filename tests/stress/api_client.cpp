// The random client's shared helpers: values, the hierarchy, client objects and textures handed back.
#include "stress/api_client.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

float ApiClient::clock_ = 0.0f;

int32_t BindValues(void **target, KfSequence *, int32_t, void *context) {
    if (context != nullptr) *target = static_cast<Context *>(context)->values;
    return 1;
}

float ApiClient::Coordinate(float size) {
    switch (Int(0, 9)) {
    case 0: return Real(-1e4f, 1e4f);
    case 1: return Real(-1.0f, 1.0f) * (Chance(50) ? 3e38f : 1e9f);
    case 2: return std::floor(Real(-2.0f, size + 2.0f)) + 0.5f * static_cast<float>(Int(0, 2));
    default: return Real(-0.5f * size, 1.5f * size);
    }
}

Mesh *ApiClient::RootOf(Mesh *mesh) {
    while (mesh->node.parent != nullptr && IsMeshType(mesh->node.parent))
        mesh = reinterpret_cast<Mesh *>(mesh->node.parent);
    return mesh;
}

bool ApiClient::IsMeshType(const NodeHeader *node) {
    const uint16_t type = node->type & NodeTypeMask;
    return type == NodeTypeMesh || type == NodeTypeMeshLike;
}

namespace {

// The callbacks a client object's class hands the sequences bound to it; they only count.
int classCalls = 0;
void CountClassCall(void *, void *) { ++classCalls; }
QvObjectClass countingClass = {{}, &classCalls, CountClassCall, {}, &classCalls, CountClassCall,
                               {}, &classCalls, CountClassCall};

}  // namespace

QvObject *ApiClient::ClientObject() {
    if (objects_.size() < 4 && (objects_.empty() || Chance(30))) {
        auto object = std::make_unique<QvObject>();
        std::memcpy(object->tag, "QVO", 4);
        object->priority = static_cast<uint32_t>(Int(0, 5));
        if (Chance(50)) object->objectClass = &countingClass;
        objects_.push_back(std::move(object));
    }
    return Pick(objects_)->get();
}

void ApiClient::UnbindTexture(Texture *texture) {
    auto unbind = [texture](Material *material) {
        for (int i = 0; i < 3 && API(RemoveTextureFromMaterial)(texture, material) != nullptr; ++i) {}
        // RemoveTextureFromMaterial takes a texture only from a material that binds no other: a slot
        // still holding it beside another is emptied by hand, before the texture's pixels are freed.
        for (uint32_t slot = 0; slot < 3; ++slot) {
            if (API(GetMaterialTexture)(material, slot)->texture == texture)
                API(SetMaterialTexture)(material, slot, nullptr, 0);
        }
    };
    for (MaterialRec &m : materials_) unbind(m.material);
    for (MeshRec &m : meshes_) unbind(API(GetMeshDefaultMaterial)(m.mesh));
}

void ApiClient::Prune() {
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](KfSequence *s) { return API(KfCheckSequence)(s) == nullptr; }),
                     sequences_.end());
    // Each sequence once, where it first stands: the pool keeps the order the client made it in, not
    // the order of the blocks' addresses, so that a seed draws the same calls whatever the allocator.
    std::vector<KfSequence *> once;
    for (KfSequence *s : sequences_) {
        if (std::find(once.begin(), once.end(), s) == once.end()) once.push_back(s);
    }
    sequences_ = std::move(once);
    groups_.erase(
        std::remove_if(groups_.begin(), groups_.end(), [](KfGroup *g) { return API(KfCheckGroup)(g) == nullptr; }),
        groups_.end());
}

void ApiClient::ForgetCamera(Camera *camera) {
    for (ViewportRec &v : viewports_) {
        if (API(GetViewportCamera)(v.viewport) == camera) API(SetViewportCamera)(v.viewport, nullptr);
    }
}
