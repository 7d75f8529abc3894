// Building the engine scene from a file's values, piece by piece in the order the preview builds its own:
// materials, textures, the synchronisation track, bones, then meshes, dummies and cameras, lights, and the
// node hierarchy last.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include <kiro/player.h>

#include "player/playback.h"
#include "reader/format_error.h"
#include "support/printable.h"

namespace kiro::player {

namespace {

// How many players are open: the engine is started when the first of them opens.
int32_t gOpenPlaybacks = 0;

// The preview's own camera, which frames the scene when the file has no camera of its own.
constexpr const char *kFramingCameraName = "PCamera";

// Bits given to every polygon BuildMesh makes. Bits 12 to 16 are clear here because the face's
// smoothing value is or-ed in there.
constexpr uint32_t kMeshPolygonFlags = 0x700E47;
constexpr uint32_t kTexturedPolygon = 0x7800000;
// Read from a chunk's object flags. Only the rigid branch of BuildMesh looks at it: a rigid mesh
// without the bit is set to MeshCullBoth.
constexpr uint32_t kMeshBackCull = 0x4;
constexpr uint32_t kMeshTextured = 0x8;
// Compared with the top byte of a face's flags. A face that holds it takes the mesh's default
// material.
constexpr uint32_t kNoMaterial = 0xFF;
// Marks an empty place both in the file's bone bytes and in the engine's packed bone indices, so
// it can never be used as a real bone number.
constexpr uint8_t kNoBone = 0xFF;
constexpr uint32_t kDummyColor = 0x007FFF;
constexpr uint32_t kNotDrawn = 0x2000;  // processed for its children, never drawn
constexpr uint32_t kLocked = 0x10000;
constexpr int32_t kBorrowedSlot = 1;  // the slot reads the player's image and never frees it

// MAT flag bits.
constexpr uint32_t kMatFlat = 0x1;
// Flat is tested before smooth, so a material with both bits is shaded flat.
constexpr uint32_t kMatSmooth = 0x2;
constexpr uint32_t kMatWire = 0x4;
constexpr uint32_t kMatTwoSided = 0x8;
// Where several of the three transparency bits are set, subtractive wins over additive, and
// additive over blended.
constexpr uint32_t kMatAdditive = 0x200000;
constexpr uint32_t kMatSubtractive = 0x400000;
constexpr uint32_t kMatBlended = 0x800000;

// LGT flag bits.
constexpr uint32_t kLightAttenuation = 0x1;
constexpr uint32_t kLightDiffuse = 0x20000000;
constexpr uint32_t kLightSpecular = 0x40000000;
constexpr uint32_t kLightOn = 0x80000000;
// Added to the creation flags of lights that have a target, never to those of omni lights.
constexpr uint32_t kCreateSided = 0x10;

// Throwing out of Build makes Open's unique_ptr run the destructor, which frees the scene and what
// the scene has taken. An object that the scene has not taken yet must be freed by the caller
// before this is called.
[[noreturn]] void OutOfMemory(const std::string &what) {
    throw Failure{PlayerStatusOutOfMemory, "out of memory while building " + what};
}

// A name as a C string: up to a zero byte the file may hold in it.
std::string CName(const std::string &name) { return std::string(name.c_str()); }

// A name in a note: quoted, with what would drive a terminal written as an escape, as the tools print names.
std::string Quoted(const std::string &name) { return "\"" + kiro::support::Printable(CName(name)) + "\""; }

// A packed colour as the engine's whole-number floats, the fourth component 0 as the preview sets it.
void SetColor(float out[4], uint32_t packed) {
    // For example 0xFF8000 becomes 255, 128, 0. The top byte is ignored, and the components stay
    // in 0 to 255: a caller that needs 0 to 1 divides them itself, as BuildLight does.
    out[0] = static_cast<float>((packed >> 16) & 0xFF);
    out[1] = static_cast<float>((packed >> 8) & 0xFF);
    out[2] = static_cast<float>(packed & 0xFF);
    out[3] = 0.0f;
}

// A bone the skeleton did not take is not used again.
void ReleaseRefusedBone(Bone *bone) {
    // The sphere goes first, since its pointer is stored in the bone's own memory.
    DeleteBVSphere(bone->sphere);
    FreeMemory(bone);
}

// The user word carries the address of the player's seconds_, set in BuildAnimation, so the group
// takes its time from the player and not from a clock.
float ReadTimer(uintptr_t user1, uintptr_t) { return *reinterpret_cast<const float *>(user1); }

// Writes the same float that ReadTimer reads, so a seek through the group moves the player's own
// time too.
float SeekTimer(float time, int32_t, uintptr_t user1, uintptr_t) {
    *reinterpret_cast<float *>(user1) = time;
    return time;
}

}  // namespace

// The cut leaves room for the closing zero in KIRO_BONE_NAME_SIZE. Bones, skeleton lookups and a
// skin's root name all pass through here; a name cut any other way would not be found again.
std::string EngineBoneName(const std::string &name) { return CName(name).substr(0, KIRO_BONE_NAME_SIZE - 1); }

// Reads the whole file into contents_ and then builds from it. Nodes keep pointers to chunks and
// key blocks inside contents_, so contents_ must not be changed or replaced while the playback
// lives.
std::unique_ptr<Playback> Playback::Open(std::span<const uint8_t> bytes, const TextureLookup &lookup) {
    std::unique_ptr<Playback> playback(new Playback);
    try {
        // Only a format error becomes a bad-file failure. Build runs outside this try, so its own
        // failures reach the caller as they were thrown.
        playback->contents_ = reader::ReadContents(bytes);
    } catch (const reader::FormatError &error) {
        throw Failure{PlayerStatusBadFile, error.what()};
    }
    playback->Build(lookup);
    return playback;
}

// Also runs for a half-built playback when Build throws, hence the null tests. The animation group
// goes before the scene. Node values, key blocks and the images that texture slots borrow are
// members, so they are destroyed only after this body and outlive both the group and the scene.
Playback::~Playback() {
    if (group_ != nullptr) KfGroupFree(group_);
    if (angles_ != nullptr) DeleteMesh(angles_);
    if (scene_ != nullptr) DeleteWholeScene(scene_);
    if (viewport_ != nullptr) DeleteViewport(viewport_);
    // A motion file, or a build that failed before the engine was started, was never counted and
    // must not lower the count.
    if (counted_) --gOpenPlaybacks;
}

// names_ is indexed by the distance from ObjectKind::Mesh, so the enumerators from Mesh on must
// keep the order in which Build fills the lists: meshes, helpers, cameras, lights, bones,
// materials.
const std::vector<std::string> &Playback::Names(ObjectKind kind) const {
    return names_[static_cast<int>(kind) - static_cast<int>(ObjectKind::Mesh)];
}

// Fills the name lists for every file, then either stops at the time range for a motion file or
// builds the scene. The steps depend on each other: textures look for materials, skins for
// skeletons, lights for meshes, and the hierarchy for every node.
void Playback::Build(const TextureLookup &lookup) {
    const reader::Frame &frame = contents_.frame;
    const reader::FileBodies &bodies = contents_.bodies;
    for (const reader::MeshBody &b : bodies.meshes) names_[0].push_back(CName(b.name));
    for (const reader::HelperBody &b : bodies.helpers) names_[1].push_back(CName(b.name));
    for (const reader::CameraBody &b : bodies.cameras) names_[2].push_back(CName(b.name));
    for (const reader::LightBody &b : bodies.lights) names_[3].push_back(CName(b.name));
    for (const reader::BoneBody &b : bodies.bones) names_[4].push_back(CName(b.name));
    // This list runs parallel to materials_, one entry for each material body; BuildTextures reads
    // both with the same index.
    for (const reader::MaterialBody &b : bodies.materials) names_[5].push_back(CName(b.name));
    if (frame.kind == reader::FileKind::Motion) {
        FindTimeRange();
        return;  // bones and their keys, nothing to draw
    }

    // The engine is started when no player is open; a started keyframer is kept.
    if (gOpenPlaybacks == 0) InitEngine3D();
    // Counted before the first step that can fail, with counted_ set beside it, so that the
    // destructor takes the count back whatever happens later.
    ++gOpenPlaybacks;
    counted_ = true;
    if (!KfInit()) OutOfMemory("the keyframer");

    // A starting place only: the eye and target are replaced at the end of Build, once the scene
    // box is known.
    const Vector3 eye = {0.0f, 0.0f, -1000.0f};
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    framingCamera_ = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    if (framingCamera_ == nullptr) OutOfMemory("the framing camera");
    SetCameraName(framingCamera_, kFramingCameraName);
    scene_ = CreateScene();
    if (scene_ == nullptr) {
        // The destructor deletes the scene but not framingCamera_ itself, so a camera that no
        // scene has taken must be deleted here.
        DeleteCamera(framingCamera_);
        OutOfMemory("the scene");
    }
    if (AssignCameraToScene(scene_, framingCamera_) != 1) {
        DeleteCamera(framingCamera_);
        OutOfMemory("the scene");
    }
    // Only a scene file brings a background colour; the other kinds are cleared to 0.
    clearColor_ = frame.kind == reader::FileKind::Scene ? frame.scene.background : 0;

    BuildMaterials();
    BuildTextures(lookup);
    BuildBones();
    // Bones are done by now, because BuildMesh may bind a skin to a skeleton. Each chunk is
    // offered to all three lookups, and one that matches none is passed over.
    for (const reader::Chunk &chunk : frame.chunks) {
        if (const reader::MeshBody *mesh = reader::MeshOf(contents_, chunk)) BuildMesh(chunk, *mesh);
        if (const reader::HelperBody *helper = reader::HelperOf(contents_, chunk)) BuildDummy(chunk, *helper);
        if (const reader::CameraBody *camera = reader::CameraOf(contents_, chunk)) BuildCamera(chunk, *camera);
    }
    // Lights need a second pass: a light may exclude a mesh that stands later in the file, and
    // meshesByName_ must be complete before the exclusions are looked up.
    for (const reader::Chunk &chunk : frame.chunks) {
        if (const reader::LightBody *light = reader::LightOf(contents_, chunk)) BuildLight(chunk, *light);
    }
    // Links can point forward in the file, so parents are attached only when all nodes exist.
    LinkHierarchy();
    BuildAnimation();
    FindTimeRange();

    // The framing camera stands before the whole scene box, as the preview places it.
    framing_ = FrameBox(sceneBox_);
    // FrameBox supplies only the eye and the target, so the angles and the roll are set to zero
    // beside them.
    framingCamera_->clientAngleX = 0.0f;
    framingCamera_->clientAngleY = 0.0f;
    framingCamera_->roll = 0.0f;
    framingCamera_->eye = framing_.eye;
    framingCamera_->target = framing_.target;
}

// Fills a zeroed template from each body, has the engine create a material from it and hands that
// to the scene. One node is stored for each body, in file order, because faces refer to materials
// by that position.
void Playback::BuildMaterials() {
    for (const reader::MaterialBody &body : contents_.bodies.materials) {
        auto node = std::make_unique<MaterialNode>();
        Material templ{};
        const uint32_t flags = body.flags;
        if (body.standard) {
            // Flat comes first: flags 0x3, with both bits set, give mode 3 and not 7. With neither
            // bit the mode is 1.
            SetMaterialShadeMode(&templ, (flags & kMatFlat) ? 3 : (flags & kMatSmooth) ? 7 : 1);
            SetColor(templ.ambient, body.ambient);
            SetColor(templ.diffuse, body.diffuse);
            SetColor(templ.specular, body.specular);
            SetMaterialShininess(&templ, body.shininess);
            SetMaterialSpecularLevel(&templ, body.shininessStrength);
            if (body.selfIllumination) SetColor(templ.emissive, *body.selfIllumination);
            SetMaterialCullMode(&templ, (flags & kMatTwoSided) ? 0x8 : 0x20);
            // The top byte of the flags is the opacity. For example 0x80800000 gives level 128,
            // and its blended bit selects AlphaModeBlend below.
            templ.alphaLevel = static_cast<uint16_t>(flags >> 24);
            templ.alphaMode = (flags & kMatSubtractive) ? AlphaModeSub
                              : (flags & kMatAdditive)  ? AlphaModeAdd
                              : (flags & kMatBlended)   ? AlphaModeBlend
                                                        : AlphaModeNone;
            SetMaterialRenderMode(&templ, (flags & kMatWire) ? 0x300000 : 0x700000);
            // The starting values are read back from the template, not from the body, so the
            // animation begins with exactly what the setters stored there.
            MaterialValues &v = node->values;
            std::memcpy(v.ambient, templ.ambient, sizeof v.ambient);
            std::memcpy(v.diffuse, templ.diffuse, sizeof v.diffuse);
            std::memcpy(v.selfIllumination, templ.emissive, sizeof v.selfIllumination);
            std::memcpy(v.specular, templ.specular, sizeof v.specular);
            v.opacity = templ.alphaLevel;
            v.shininess = templ.shininess;
            v.specularLevel = templ.specularLevel;
        } else {
            // The generic layout: flat or unlit, solid, back faces culled; its transparency is not shown.
            SetMaterialShadeMode(&templ, (flags & kMatFlat) ? 3 : 1);
            SetColor(templ.ambient, body.ambient);
            SetColor(templ.diffuse, body.diffuse);
            if (body.selfIllumination) SetColor(templ.emissive, *body.selfIllumination);
            SetMaterialRenderMode(&templ, 0x700000);
            SetMaterialCullMode(&templ, 0x20);
        }
        // Three texture numbers, one to a byte: diffuse lowest, then opacity, then the map for
        // slot 2. For example 0x030201 asks for texture 1 in slot 0, 2 in slot 1 and 3 in slot 2.
        // BuildTextures reads the word back from here.
        templ.clientWord = body.textureSlots & 0xFFFFFF;
        node->material = CreateMaterial(&templ);
        if (node->material == nullptr) OutOfMemory("a material");
        SetMaterialName(node->material, CName(body.name).substr(0, 31).c_str());
        if (AssignMaterialToScene(scene_, node->material) != 1) {
            // The scene has not taken the material, so nothing else would free it.
            DeleteMaterial(node->material);
            OutOfMemory("a material");
        }
        // BuildAnimation copies initial back into values before it builds a sequence, so it must
        // hold the state before any key has acted.
        node->initial = node->values;
        // Points into contents_. The generic layout gets no keys, even where the body has some.
        node->keys = body.standard && body.keys ? &*body.keys : nullptr;
        materials_.push_back(std::move(node));
    }
}

// Called when a material has both a diffuse and an opacity map. Images of one size are merged into
// a single keyed image in slot 1, and slot 0 stays empty; otherwise only the diffuse map is shown
// and a note says why.
void Playback::KeyMaterial(Material *material, Texture *diffuse, Texture *opacity, const std::string &materialName) {
    // Both slots are emptied first, since one of them still holds the map that came earlier and
    // neither outcome may leave it beside the new one.
    SetMaterialTexture(material, 0, nullptr, kBorrowedSlot);
    SetMaterialTexture(material, 1, nullptr, kBorrowedSlot);
    if (diffuse->width != opacity->width || diffuse->height != opacity->height) {
        SetMaterialTexture(material, 0, diffuse, kBorrowedSlot);
        notes_.push_back("The material " + Quoted(materialName) +
                         " shows its diffuse map alone: its opacity map's image is not the size of the diffuse "
                         "map's image.");
        return;
    }
    // The slot only borrows the image, so keyedImages_ has to keep it for as long as the material
    // is in use.
    keyedImages_.push_back(KeyedImage(*diffuse, *opacity));
    SetMaterialTexture(material, 1, &keyedImages_.back()->texture, kBorrowedSlot);
}

// Finds and decodes each texture's image, then puts it into every material that names its number.
// A texture that cannot be shown leaves a note and the build goes on; only its slots stay empty.
void Playback::BuildTextures(const TextureLookup &lookup) {
    for (const reader::TextureBody &body : contents_.bodies.textures) {
        TextureEntry entry;
        entry.number = body.number;
        // One bit for each kind of map: 0x10000 goes to slot 0, 0x20000 to slot 1 and 0x40000 to
        // slot 2. The tests below want exact equality, so a texture with two of these bits, or
        // none, is given to no material.
        entry.mapKind = body.flags & 0x70000;
        entry.embedded = body.embedded;
        entry.byteSize = static_cast<uint32_t>(body.file.size());
        entry.name = CName(body.name);
        const std::string what = body.embedded
                                     ? "The embedded texture " + std::to_string(body.number)
                                     : "The texture " + std::to_string(body.number) + " (" + Quoted(body.name) + ")";
        // Holds the bytes that the lookup returns. The span below only points at them, so this
        // must live until DecodeImage is done.
        std::vector<uint8_t> named;
        std::span<const uint8_t> file;
        bool found = true;
        // An embedded texture never asks the lookup, whether its bytes are there or not. A file
        // named by the scene needs a lookup to be set and to succeed.
        if (body.embedded && body.missing) {
            notes_.push_back(what + " is not shown: the exporter found no image file to embed.");
            found = false;
        } else if (body.embedded) {
            file = body.file;
        } else if (lookup && lookup(body.name, named)) {
            file = named;
        } else {
            notes_.push_back(what + " is not shown: its image file was not found.");
            found = false;
        }
        if (found) {
            std::string why;
            entry.image = DecodeImage(file, why);
            if (entry.image == nullptr) notes_.push_back(what + " is not shown: " + why + ".");
        }
        // Stored even without an image, so that the list still has an entry for each texture in
        // the file.
        textures_.push_back(std::move(entry));
        // Taken from the stored entry, because the local one has been moved from. The image is
        // held through a pointer, so the address given to the slots stays good while textures_
        // grows.
        Texture *image = textures_.back().image != nullptr ? &textures_.back().image->texture : nullptr;
        if (image == nullptr) continue;
        // Each material whose slot names the texture takes it; a diffuse and an opacity map meet in one
        // colour-keyed image, in whichever order they come.
        const uint32_t n = body.number;
        // No early exit: several materials may share one texture.
        for (size_t m = 0; m < materials_.size(); ++m) {
            Material *material = materials_[m]->material;
            // The number is compared with one byte of the word. With the word 0x000201, texture 2
            // of kind 0x20000 matches the second byte and goes to the opacity slot. A number above
            // 255 can match nothing.
            const uint32_t word = material->clientWord;
            const std::string &materialName = names_[5][m];
            if (entry.mapKind == 0x10000 && (word & 0xFF) == n) {
                // A filled slot 1 means that the opacity map came first, so the two are merged
                // now. The next branch is its mirror image for a diffuse map that came first.
                Texture *opacity = material->slots[1].texture;
                if (opacity != nullptr) KeyMaterial(material, image, opacity, materialName);
                else SetMaterialTexture(material, 0, image, kBorrowedSlot);
            } else if (entry.mapKind == 0x20000 && ((word >> 8) & 0xFF) == n) {
                Texture *diffuse = material->slots[0].texture;
                if (diffuse != nullptr) KeyMaterial(material, diffuse, image, materialName);
                else SetMaterialTexture(material, 1, image, kBorrowedSlot);
            } else if (entry.mapKind == 0x40000 && ((word >> 16) & 0xFF) == n) {
                SetMaterialTexture(material, 2, image, kBorrowedSlot);
            }
        }
    }
}

// Walks the BON chunks in file order, starting a skeleton at each root and hanging the bones that
// follow under it by name. A second pass then finds each bone's final address and builds the
// numbering that BindSkin uses.
void Playback::BuildBones() {
    Skeleton *current = nullptr;
    std::map<uint32_t, std::string> skeletonBones;  // the current skeleton's bones by index, for the links
    for (const reader::Chunk &chunk : contents_.frame.chunks) {
        const reader::BoneBody *body = reader::BoneOf(contents_, chunk);
        if (body == nullptr) continue;
        auto node = std::make_unique<BoneNode>();
        // The chunk is kept by address, which holds because contents_.frame.chunks is not altered
        // after reading.
        node->chunk = &chunk;
        node->name = EngineBoneName(body->name);
        // Both low bits must be set; a single one does not make a root.
        node->root = (chunk.object.flags & 0x3) == 0x3;
        node->restPosition = Vector3{body->position[0], body->position[1], body->position[2]};
        node->restRotation = Quaternion{body->rotation[0], body->rotation[1], body->rotation[2], body->rotation[3]};
        // The rest pose is also the starting pose, so a bone without keys keeps it.
        node->values.position = node->restPosition;
        node->values.rotation = node->restRotation;
        if (node->root) {
            // Links count within one skeleton. Without this, a bone could find a parent index left
            // over from the skeleton before it.
            skeletonBones.clear();
            // A skeleton of a root's name that the scene holds already takes the bones that follow.
            const auto known = skeletonsByName_.find(node->name);
            // When the name is known, no new root bone is made: the first copy's root stands in
            // for it, and the children find it by the name recorded below.
            current = known != skeletonsByName_.end() ? known->second : nullptr;
            if (current != nullptr) {
                notes_.push_back("The skeleton " + Quoted(node->name) +
                                 " is in the file twice: the bones of its second copy join the first.");
            } else {
                current = CreateSkeleton();
                if (current == nullptr) OutOfMemory("a skeleton");
                AssignSkeletonToScene(scene_, current);
                SetSkeletonXFormState(current, 1);
                if (Bone *bone = CreateBone()) {
                    SetBoneOrientation(bone, &node->restRotation, 1);
                    SetBonePosition(bone, &node->restPosition, 1);
                    SetBoneRoot(bone);
                    if (!AttachBoneToSkeleton(current, nullptr, bone, node->name.c_str())) ReleaseRefusedBone(bone);
                    // The engine knows a skeleton by its root bone's name, the first skeleton of a name first.
                    if (current->boneCount > 0 && current->names != nullptr)
                        skeletonsByName_.emplace(current->names[0].text, current);
                } else {
                    OutOfMemory("a bone");
                }
            }
        } else if (Bone *bone = CreateBone()) {
            SetBoneOrientation(bone, &node->restRotation, 1);
            SetBonePosition(bone, &node->restPosition, 1);
            // Only bones already read can be found, so a parent has to come before its children in
            // the file.
            const auto parent = skeletonBones.find(chunk.object.link);
            // The order of the tests matters: a bone before any root has no skeleton, and an
            // unknown link has no entry to read. Only when both are there is the engine asked to
            // attach the bone.
            if (current == nullptr || parent == skeletonBones.end() ||
                !AttachBoneToSkeleton(current, parent->second.c_str(), bone, node->name.c_str())) {
                ReleaseRefusedBone(bone);
            }
        } else {
            OutOfMemory("a bone");
        }
        // Recorded even for a refused bone or a repeated root. A child then asks to be attached
        // under that name, and the engine decides. A later bone with the same index replaces the
        // earlier one.
        skeletonBones[chunk.object.nodeIndex] = node->name;
        node->skeleton = current;
        node->initial = node->values;
        // A file's own keys; BuildAnimation prefers motionKeys where they are set.
        node->keys = body->hasKeys ? &body->keys : nullptr;
        bones_.push_back(std::move(node));
    }
    // A skeleton's bones move as it grows: each bone is looked up once all are attached. A skin numbers its
    // bones by their nodes within their skeleton's last run of BON chunks from a root of its name: each
    // skeleton's numbering starts again at each of its roots.
    for (const std::unique_ptr<BoneNode> &node : bones_) {
        // Bones that came before any root belong to no skeleton and have nothing to be looked up
        // in.
        if (node->skeleton == nullptr) continue;
        node->bone = GetBonePointerByName(node->skeleton, node->name.c_str());
        // If one skeleton appears as nodes 1 and 2 and again as 7 and 8, with 1 and 7 its roots,
        // the map is emptied at 7 and ends with 7 and 8 alone.
        std::map<uint32_t, int8_t> &numbering = skinNumbering_[node->skeleton];
        if (node->root) numbering.clear();
        // The engine's index may be negative; it is stored as it is, and BindSkin turns it into an
        // empty place.
        numbering[node->chunk->object.nodeIndex] = GetBoneIndexByName(node->skeleton, node->name.c_str());
    }
}

namespace {

// The bone spheres of a skinned mesh from the positions of the vertices each bone moves.
void ComputeBoneSpheres(Mesh *mesh) {
    // Reads the vertices' model positions as they stand, so BuildMesh must have moved them by the
    // mesh's position first. The skeleton must be assigned to the mesh already.
    Skeleton *skeleton = mesh->skeleton;
    const size_t bones = skeleton->boneCount > 0 ? static_cast<size_t>(skeleton->boneCount) : 0;
    const size_t vertices = static_cast<size_t>(mesh->vertexCount);
    if (bones == 0 || vertices == 0) return;
    std::vector<std::vector<Vector3>> points(bones);
    for (size_t i = 0; i < vertices; ++i) {
        const uint32_t packed = mesh->skinWeights[i].boneIndices;
        // Three places only, as many as have a weight; the fourth byte is not read. For example
        // 0xFFFF0200 adds the vertex to bones 0 and 2 and stops at the third place.
        for (int m = 0; m < 3; ++m) {
            const uint32_t bone = packed >> (8 * m) & 0xFF;
            if (bone == kNoBone) break;
            // Keeps an index past the skeleton's bones from reaching outside points.
            if (bone >= bones) continue;
            points[bone].push_back(mesh->vertices[i].modelPosition);
        }
    }
    for (size_t b = 0; b < bones; ++b) {
        // A bone that moves no vertex of this mesh keeps the sphere it has.
        if (skeleton->bones[b] != nullptr && skeleton->bones[b]->sphere != nullptr && !points[b].empty()) {
            ComputeBVSphere(skeleton->bones[b]->sphere, points[b].data(), static_cast<int32_t>(points[b].size()));
        }
    }
}

}  // namespace

// Binds the mesh to the skeleton its skin names, with the file's weights; false when the skin binds
// nothing (no such skeleton, or no vertex on a bone), as the preview then draws the mesh rigid.
bool Playback::BindSkin(Mesh *mesh, const reader::MeshBody &body) {
    // The skin's root name is cut the way bone names are, or a long one would miss its skeleton.
    const auto known = skeletonsByName_.find(EngineBoneName(body.skinRoot));
    if (known == skeletonsByName_.end()) return false;
    Skeleton *skeleton = known->second;
    const std::map<uint32_t, int8_t> &engineIndex = skinNumbering_[skeleton];
    bool anyBound = false;
    // Only the first place of each vertex is looked at. This is settled before the skeleton is
    // assigned, so a skin without any bone leaves the mesh untouched.
    for (const reader::SkinVertex &v : body.skin) anyBound = anyBound || v.bones[0] != kNoBone;
    if (!anyBound) return false;
    if (AssignSkeletonToMesh(mesh, skeleton) != 1 || mesh->skinWeights == nullptr) return false;
    // Skin entries and mesh vertices share one index, so body.skin must not be longer than the
    // mesh's vertex list.
    for (size_t i = 0; i < body.skin.size(); ++i) {
        const reader::SkinVertex &r = body.skin[i];
        SkinWeight &w = mesh->skinWeights[i];
        uint32_t influences = 0;
        uint32_t packed = 0;
        for (int m = 0; m < 4; ++m) {
            uint8_t bone = r.bones[m];
            if (bone != kNoBone) {
                const auto found = engineIndex.find(bone);
                // From the file's node number to the engine's bone index. A number missing from
                // the skeleton, or one whose bone the engine does not hold, becomes an empty
                // place.
                bone = found != engineIndex.end() && found->second >= 0 ? static_cast<uint8_t>(found->second) : kNoBone;
            }
            packed |= uint32_t{bone} << (8 * m);
            // The fourth index is packed but has no weight and does not count. If the file's bones
            // map to 0 and 3 and the other two places are empty, the packed word is 0xFFFF0300 and
            // the vertex has 2 influences.
            if (m < 3) {
                w.weights[m] = r.weights[m];
                if (bone != kNoBone) ++influences;
            }
        }
        w.boneIndices = packed;
        MeshVertex &vertex = mesh->vertices[i];
        // Replaces only the influence count and keeps the word's other bits. The count is or-ed in
        // unshifted, so the mask has to cover the lowest bits.
        vertex.word = (vertex.word & ~static_cast<uint32_t>(VertexInfluenceMask)) | influences;
    }
    return true;
}

// Creates the mesh, fills vertices and polygons, then tries the skin. A rigid mesh keeps its
// vertices local with a position of its own; a skinned one has them moved into the scene and its
// position cleared. The scene takes the mesh near the end, and until then a failure has to delete
// it here.
void Playback::BuildMesh(const reader::Chunk &chunk, const reader::MeshBody &body) {
    auto node = std::make_unique<MeshNode>();
    node->chunk = &chunk;
    Mesh *mesh =
        CreateMesh(static_cast<int32_t>(body.vertexCount), static_cast<int32_t>(body.faceCount), body.wireColor);
    if (mesh == nullptr) OutOfMemory("the mesh " + Quoted(body.name));
    SetMeshName(mesh, CName(body.name).c_str());
    const Vector3 position = {body.position[0], body.position[1], body.position[2]};
    for (uint32_t i = 0; i < body.vertexCount; ++i) {
        const Vector3 v = {body.vertices[i][0], body.vertices[i][1], body.vertices[i][2]};
        mesh->vertices[i].modelPosition = v;
        // The scene box is in scene coordinates, so the mesh's position is added to each vertex.
        // Meshes alone widen it; dummies, cameras and lights do not affect the framing.
        sceneBox_.Widen(Vector3{v.x + position.x, v.y + position.y, v.z + position.z});
    }
    const Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
    SetMeshModelOrientation(mesh, &identity, 1);
    SetMeshModelPosition(mesh, position.x, position.y, position.z);

    // Decides both the polygon bits and whether texture coordinates are read: without the flag,
    // face.texVertices is never followed.
    const bool textured = (chunk.object.flags & kMeshTextured) != 0;
    for (uint32_t f = 0; f < body.faceCount; ++f) {
        const reader::MeshFace &face = body.faces[f];
        MeshPolygon &polygon = mesh->polygons[f];
        // Five bits, moved from bit 3 of the face to bit 12 of the polygon. Face flags 0x02000028
        // give smoothing 5, which adds 0x5000, and material slot 2 from the top byte.
        const uint32_t smoothing = (face.flags >> 3) & 0x1F;
        polygon.flags = kMeshPolygonFlags | (textured ? kTexturedPolygon : 0u) | smoothing << 12;
        for (int c = 0; c < 3; ++c) {
            polygon.vertexIndex[c] = face.vertices[c];
            if (textured) {
                const std::array<float, 2> &uv = body.texVertices[face.texVertices[c]];
                polygon.corners[c].u0 = uv[0];
                polygon.corners[c].v0 = uv[1];
            }
        }
        // A slot of 0xFF, or one past the materials that were built, falls back to the mesh's
        // default material, so materials_ is never read out of range.
        const uint32_t slot = face.flags >> 24;
        Material *material =
            slot != kNoMaterial && slot < materials_.size() ? materials_[slot]->material : GetMeshDefaultMaterial(mesh);
        polygon.frontMaterial = material;
        polygon.backMaterial = material;
    }
    SetMeshRenderMode(mesh, 0x7800000);
    SetMeshShadeMode(mesh, 7);

    // A skin that binds nothing is no failure: the mesh goes on as a rigid one, with its position
    // and its keys.
    const bool skinned = body.hasSkin && BindSkin(mesh, body);
    if (!skinned) {
        mesh->kind = MeshKindRigid;
        if ((chunk.object.flags & kMeshBackCull) == 0) SetMeshCullMode(mesh, MeshCullBoth);
    } else {
        // With the mesh's position going to zero below, it has to be added to the vertices. A
        // vertex at x 2 in a mesh at x 10 becomes 12 with position 0, the same place as before;
        // keeping both would count the 10 twice.
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            Vector3 &p = mesh->vertices[i].modelPosition;
            p = Vector3{p.x + position.x, p.y + position.y, p.z + position.z};
        }
        // Only now are the vertices where the spheres need them.
        ComputeBoneSpheres(mesh);
        SetMeshModelOrientation(mesh, &identity, 1);
        SetMeshModelPosition(mesh, 0.0f, 0.0f, 0.0f);
        mesh->kind = MeshKindSkinned;
    }
    CalcMeshPolygonsNormal(mesh);
    CalcMeshVerticesNormal(mesh);
    // Made after the skinned vertices have been moved, so that it is not a box around their old
    // places.
    mesh->box = CreateAABB(mesh);
    ActivateMesh(mesh);
    if (AssignMeshToScene(scene_, mesh, 0) == nullptr) {
        DeleteMesh(mesh);
        OutOfMemory("the mesh " + Quoted(body.name));
    }
    // The key is the name as the engine kept it. emplace leaves an existing entry alone, so the
    // first mesh of a name is the one found.
    meshesByName_.emplace(mesh->name, mesh);
    node->mesh = mesh;
    node->initial = node->values;
    // A skinned mesh is moved by its bones, so its own keys are left out; playing them too would
    // move it twice.
    node->keys = !skinned && body.hasKeys ? &body.keys : nullptr;
    node->kind = NodeTrackKind::MeshNode;
    meshes_.push_back(std::move(node));
}

// A dummy becomes a cube that is never drawn but can carry children, stored among the meshes so
// that LinkHierarchy treats both alike.
void Playback::BuildDummy(const reader::Chunk &chunk, const reader::HelperBody &body) {
    auto node = std::make_unique<MeshNode>();
    node->chunk = &chunk;
    node->dummy = true;
    node->kind = NodeTrackKind::Dummy;
    // The cube's side is the box's extent along one axis alone: from -5 to 5 it is 10. A box that
    // is flat or turned round there gives no cube.
    const float size = body.box[3] - body.box[0];
    // The engine takes no cube without a side: such a dummy has no object, and no child hangs under it.
    if (size > 0.0f) {
        const Vector3 unit = {1.0f, 1.0f, 1.0f};
        Mesh *cube = CubeCreate(size, &unit, kDummyColor);
        if (cube == nullptr) OutOfMemory("the dummy " + Quoted(body.name));
        SetMeshName(cube, CName(body.name).c_str());
        cube->flags |= kNotDrawn | kLocked;
        SetMeshModelPosition(cube, body.position[0], body.position[1], body.position[2]);
        ActivateMesh(cube);
        if (AssignMeshToScene(scene_, cube, 0) == nullptr) {
            DeleteMesh(cube);
            OutOfMemory("the dummy " + Quoted(body.name));
        }
        // Dummies share the name table with meshes, so a light's exclusion may name one, and a
        // dummy that comes first hides a later mesh of the same name.
        meshesByName_.emplace(cube->name, cube);
        node->mesh = cube;
        node->keys = body.hasKeys ? &body.keys : nullptr;
    }
    node->initial = node->values;
    // Stored with or without a cube; LinkHierarchy tests for the missing mesh.
    meshes_.push_back(std::move(node));
}

void Playback::BuildCamera(const reader::Chunk &chunk, const reader::CameraBody &body) {
    auto node = std::make_unique<CameraNode>();
    node->chunk = &chunk;
    const Vector3 eye = {body.eye[0], body.eye[1], body.eye[2]};
    const Vector3 target = {body.target[0], body.target[1], body.target[2]};
    node->camera = CreateCamera(&eye, &target, 0.0f, body.fov, 10.0f);
    if (node->camera == nullptr) OutOfMemory("the camera " + Quoted(body.name));
    if (AssignCameraToScene(scene_, node->camera) != 1) {
        // The scene refused the camera, so it is still ours to delete.
        DeleteCamera(node->camera);
        OutOfMemory("the camera " + Quoted(body.name));
    }
    // One set of values serves both the eye's and the target's sequence. They start from the
    // file's values, so a part without keys stays where the file put it.
    node->values.position = eye;
    node->values.targetPosition = target;
    node->values.cameraFov = body.fov;
    node->values.cameraRoll = 0.0f;
    SetCameraName(node->camera, CName(body.name).c_str());
    node->initial = node->values;
    node->eyeKeys = body.hasEyeKeys ? &body.eyeKeys : nullptr;
    node->targetKeys = body.hasTargetKeys ? &body.targetKeys : nullptr;
    cameras_.push_back(std::move(node));
}

// The name of the node of that index, as the preview looks an excluded node up: by name. The first node
// of an index in file order names it; the index of every node is made once.
const std::string *Playback::NodeName(uint32_t nodeIndex) {
    // Filled on the first call. It holds pointers to names inside contents_, which must therefore
    // stay as it is.
    if (nodeNames_.empty()) {
        for (const reader::Chunk &chunk : contents_.frame.chunks) {
            // Bone chunks are skipped, as are chunks without an object header, which have no node
            // index to go by.
            if (!chunk.hasObjectHeader || chunk.tag == reader::kTagBone) continue;
            const std::string *name = nullptr;
            if (const reader::MeshBody *b = reader::MeshOf(contents_, chunk)) name = &b->name;
            else if (const reader::HelperBody *h = reader::HelperOf(contents_, chunk)) name = &h->name;
            else if (const reader::CameraBody *c = reader::CameraOf(contents_, chunk)) name = &c->name;
            else if (const reader::LightBody *l = reader::LightOf(contents_, chunk)) name = &l->name;
            if (name != nullptr) nodeNames_.emplace(chunk.object.nodeIndex, name);
        }
    }
    const auto found = nodeNames_.find(nodeIndex);
    // Null for an index that no such node has; BuildLight then skips the exclusion.
    return found != nodeNames_.end() ? found->second : nullptr;
}

// Creates an omni or a direct light, assigns it to the scene, removes it from the meshes it
// excludes, and takes the starting values back from the engine's light.
void Playback::BuildLight(const reader::Chunk &chunk, const reader::LightBody &body) {
    auto node = std::make_unique<LightNode>();
    node->chunk = &chunk;
    const uint32_t flags = chunk.object.flags;
    // Having a target is what makes a light direct. The target values are read either way but
    // reach only CreateDirectLight.
    const bool omni = !body.hasTarget;
    const bool attenuated = (flags & kLightAttenuation) != 0;
    const bool on = (flags & kLightOn) != 0;
    const Vector3 position = {body.position[0], body.position[1], body.position[2]};
    const Vector3 target = {body.target[0], body.target[1], body.target[2]};
    float color[4];
    SetColor(color, body.color);
    // The engine's light takes colours from 0 to 1, so 255 becomes 1. The animated copy in
    // lightColor below is set anew and stays in 0 to 255.
    for (int i = 0; i < 3; ++i) color[i] /= 255.0f;
    // Attenuation is bit 0 and the on state bit 31. A direct light with both is created with
    // 0x80000011, the sided bit included.
    const uint32_t create = (attenuated ? 1u : 0u) | (on ? 0x80000000u : 0u);
    node->light =
        omni ? CreateOmniLight(&position, color, body.multiplier, body.attenuationStart, body.attenuationEnd, create)
             : CreateDirectLight(&position, &target, color, body.multiplier, create | kCreateSided);
    if (node->light == nullptr) OutOfMemory("the light " + Quoted(body.name));
    if (AssignLightToScene(scene_, node->light, 1) != 1) {
        DeleteLight(node->light);
        OutOfMemory("the light " + Quoted(body.name));
    }
    Light *light = node->light;
    SetLightStatus(light, on, attenuated, (flags & kLightDiffuse) != 0, (flags & kLightSpecular) != 0);
    // Exclusions come as node indices but are resolved by name. Where two meshes share a name, the
    // light is removed from the first of them, whichever index was given.
    for (uint32_t index : body.excluded) {
        // Engine mesh names keep 31 characters: a longer name is matched by what the mesh kept of it.
        const std::string *name = NodeName(index);
        if (name == nullptr) continue;
        const auto mesh = meshesByName_.find(CName(*name).substr(0, 31));
        if (mesh != meshesByName_.end()) RemoveLightFromMesh(light, mesh->second);
    }
    SetLightName(light, CName(body.name).c_str());
    NodeValues &v = node->values;
    SetColor(v.lightColor, body.color);
    // Read from the light and not from the body, so the values match what the engine stored when
    // it made the light.
    v.position = light->position;
    v.targetPosition = light->target;
    v.lightMultiplier = light->intensity;
    v.attenuationNear = light->nearAttenuation;
    v.attenuationFar = light->farAttenuation;
    node->initial = node->values;
    node->ownKeys = body.hasLightKeys ? &body.lightKeys : nullptr;
    // An omni light has no target to move, so target keys are dropped for it.
    node->targetKeys = !omni && body.hasTargetKeys ? &body.targetKeys : nullptr;
    lights_.push_back(std::move(node));
}

// Collects every node that can have a parent, sorts them by index and attaches each one to its
// parent. A target is a node of its own and may hang under another parent than its camera or
// light.
void Playback::LinkHierarchy() {
    // In node order, as the preview links its records: a parent's children keep the order of their nodes.
    struct Link {
        uint32_t nodeIndex;
        NodeHeader *node;
        // Null for meshes, dummies and omni lights, which have no target.
        NodeHeader *target;
        // The low half is the parent of the node, the high half the parent of its target.
        // 0xFFFF0003 puts the node under node 3 and leaves the target without a parent.
        uint32_t link;
    };
    std::vector<Link> links;
    for (const std::unique_ptr<MeshNode> &n : meshes_) {
        if (n->mesh != nullptr)
            links.push_back({n->chunk->object.nodeIndex, &n->mesh->node, nullptr, n->chunk->object.link});
    }
    for (const std::unique_ptr<CameraNode> &n : cameras_) {
        links.push_back({n->chunk->object.nodeIndex, &n->camera->node, &n->camera->targetNode, n->chunk->object.link});
    }
    for (const std::unique_ptr<LightNode> &n : lights_) {
        const bool omni = (n->light->flags & LightTypeDirect) == 0;
        links.push_back({n->chunk->object.nodeIndex, &n->light->node, omni ? nullptr : &n->light->targetNode,
                         n->chunk->object.link});
    }
    // The sort is stable, so nodes that share an index stay in the order collected: meshes, then
    // cameras, then lights.
    std::stable_sort(links.begin(), links.end(),
                     [](const Link &a, const Link &b) { return a.nodeIndex < b.nodeIndex; });
    // Parents are looked up by index once: a map of the carriers, so that many nodes cost no scan each.
    std::map<uint32_t, Mesh *> carriers;
    // Only meshes and dummies can be parents. A dummy without a cube is entered with a null mesh,
    // so its children are attached to nothing, even if a later node has the same index.
    for (const std::unique_ptr<MeshNode> &n : meshes_) carriers.emplace(n->chunk->object.nodeIndex, n->mesh);
    auto carrier = [&](uint32_t index) -> Mesh * {
        const auto found = carriers.find(index);
        // 0xFFFF means no parent, whatever the map holds.
        return index == 0xFFFF || found == carriers.end() ? nullptr : found->second;
    };
    for (const Link &l : links) {
        if (Mesh *parent = carrier(l.link & 0xFFFF)) AttachChildToNode(&parent->node, l.node);
        if (l.target != nullptr) {
            if (Mesh *parent = carrier(l.link >> 16)) AttachChildToNode(&parent->node, l.target);
        }
    }
}

// Makes a new group and, for each node with keys, a sequence that writes into that node's values.
// It does not free a group that is already there, so whoever runs it again must free group_ first.
void Playback::BuildAnimation() {
    group_ = KfGroupCreate();
    if (group_ == nullptr) OutOfMemory("the animation");
    KfTimer timer{};
    timer.read = ReadTimer;
    timer.seek = SeekTimer;
    // The timer keeps this address, which stays good because the Playback is made on the heap and
    // not moved, and the destructor frees the group first.
    timer.user1 = reinterpret_cast<uintptr_t>(&seconds_);
    KfGroupAttachTimer(group_, &timer);
    sequences_.clear();
    // Lists the sequences that were made and passes a null through, so a node whose sequence could
    // not be made is treated like one without keys.
    auto keep = [&](KfSequence *sequence) {
        if (sequence != nullptr) sequences_.push_back(sequence);
        return sequence;
    };
    for (const std::unique_ptr<MaterialNode> &n : materials_) {
        // Reset before the sequence is built, here and in each loop below, so that nothing an
        // earlier animation wrote remains in the values.
        n->values = n->initial;
        n->sequence = n->keys != nullptr ? keep(BuildMaterialSequence(group_, &n->values, *n->keys)) : nullptr;
    }
    const reader::Frame &frame = contents_.frame;
    synchroValue_ = 0.0f;
    if (frame.hasSynchroBlock) keep(BuildSynchroSequence(group_, &synchroValue_, frame.synchroKeys));
    for (const std::unique_ptr<BoneNode> &n : bones_) {
        n->values = n->initial;
        // Motion keys replace the file's own keys entirely. The root flag must come from the same
        // source, since it decides the kind of track that the keys are read as.
        const reader::KeyBlockContents *keys = n->motionKeys != nullptr ? n->motionKeys : n->keys;
        const bool root = n->motionKeys != nullptr ? n->motionRoot : n->root;
        n->sequence = keys != nullptr ? keep(BuildNodeSequence(group_, &n->values, *keys,
                                                               root ? NodeTrackKind::RootBone : NodeTrackKind::Bone))
                                      : nullptr;
    }
    for (const std::unique_ptr<MeshNode> &n : meshes_) {
        n->values = n->initial;
        n->sequence = n->keys != nullptr ? keep(BuildNodeSequence(group_, &n->values, *n->keys, n->kind)) : nullptr;
    }
    // The eye and the target are separate sequences over the same values, and either may be
    // missing.
    for (const std::unique_ptr<CameraNode> &n : cameras_) {
        n->values = n->initial;
        n->eye = n->eyeKeys != nullptr
                     ? keep(BuildNodeSequence(group_, &n->values, *n->eyeKeys, NodeTrackKind::CameraEye))
                     : nullptr;
        n->target = n->targetKeys != nullptr
                        ? keep(BuildNodeSequence(group_, &n->values, *n->targetKeys, NodeTrackKind::CameraTarget))
                        : nullptr;
    }
    for (const std::unique_ptr<LightNode> &n : lights_) {
        n->values = n->initial;
        n->own = n->ownKeys != nullptr ? keep(BuildNodeSequence(group_, &n->values, *n->ownKeys, NodeTrackKind::Light))
                                       : nullptr;
        n->target = n->targetKeys != nullptr
                        ? keep(BuildNodeSequence(group_, &n->values, *n->targetKeys, NodeTrackKind::LightTarget))
                        : nullptr;
    }
    // No time folds or clamps: the player's range is checked before the group is asked.
    KfGroupSetRange(group_, -1.0e7f, 1.0e7f);
    KfGroupSetLoop(group_, 0);
    KfGroupPlay(group_);
}

// Takes the scene's own range when there is one, otherwise the span of all keys. It reads the
// bodies and not the built nodes, so it also works for a motion file, where nothing has been
// built.
void Playback::FindTimeRange() {
    const reader::Frame &frame = contents_.frame;
    // A range whose start lies after its end is not used, and the keys decide instead.
    if (frame.kind == reader::FileKind::Scene && frame.scene.animationStart <= frame.scene.animationEnd) {
        firstTick_ = frame.scene.animationStart;
        lastTick_ = frame.scene.animationEnd;
        return;
    }
    // Without a range of its own the file plays over its keys, tick 0 among them.
    int32_t first = 0, last = 0;
    // Looks at the first and last key only, so it relies on the keys being in order of time. Keys
    // from 160 to 4800 give a range of 0 to 4800, because 0 is always inside; a first key at -320
    // would move the start to -320.
    auto widen = [&](const reader::KeyBlockContents *block) {
        if (block == nullptr || block->keys.empty()) return;
        first = std::min(first, block->keys.front().time);
        last = std::max(last, block->keys.back().time);
    };
    const reader::FileBodies &b = contents_.bodies;
    for (const reader::BoneBody &bone : b.bones) widen(bone.hasKeys ? &bone.keys : nullptr);
    // Motion keys are not part of this file's bodies, so they are taken from the bone nodes.
    for (const std::unique_ptr<BoneNode> &n : bones_) widen(n->motionKeys);
    for (const reader::MeshBody &mesh : b.meshes) widen(mesh.hasKeys ? &mesh.keys : nullptr);
    for (const reader::HelperBody &helper : b.helpers) widen(helper.hasKeys ? &helper.keys : nullptr);
    for (const reader::CameraBody &camera : b.cameras) {
        widen(camera.hasEyeKeys ? &camera.eyeKeys : nullptr);
        widen(camera.hasTargetKeys ? &camera.targetKeys : nullptr);
    }
    for (const reader::LightBody &light : b.lights) {
        widen(light.hasLightKeys ? &light.lightKeys : nullptr);
        widen(light.hasTargetKeys ? &light.targetKeys : nullptr);
    }
    for (const reader::MaterialBody &material : b.materials) widen(material.keys ? &*material.keys : nullptr);
    // Every synchronisation key is compared, so their order does not matter here.
    for (const reader::SynchroKey &key : frame.synchroKeys) {
        first = std::min(first, key.time);
        last = std::max(last, key.time);
    }
    // A file without any keys ends up with the range 0 to 0.
    firstTick_ = first;
    lastTick_ = last;
}

}  // namespace kiro::player
