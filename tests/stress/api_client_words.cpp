// The random client's calls that take a type, mode, flag or selector word, each given any word: small
// values, single bits, every bit but one, a type with high bits beside it, and random words. Whatever
// the word, the engine frees and writes only what it owns; a viewport type outside 1 to 3 changes
// nothing. Beside them, generators asked for counts no memory holds.
#include <string>

#include "kiro/draw2d.h"
#include "kiro/uvmapper.h"
#include "stress/api_client.h"

// Picks one of six kinds of word, so that plain uniform numbers, which would hardly ever land on a
// valid type or a lone flag, are just one case among them. Callers pass the result on as it is or
// cast to a signed value or a byte.
uint32_t ApiClient::AnyWord() {
    switch (Int(0, 5)) {
    // The cast wraps the negative values to the top of the range: -4 becomes 0xFFFFFFFC, while 0
    // to 40 stay as they are.
    case 0: return static_cast<uint32_t>(Int(-4, 40));
    // The shifted one must be unsigned, since the count goes up to 31 and bit 31 is the sign bit
    // of an int.
    case 1: return 1u << Int(0, 31);
    case 2: return ~(1u << Int(0, 31));
    // Read as signed these are the two awkward ends: -1, and -2147483648, which has no positive
    // counterpart.
    case 3: return Chance(50) ? 0xFFFFFFFFu : 0x80000000u;
    // The shift starts at 2 so that the high bit never falls on the low two: bit 2 with 1 gives 5,
    // bit 31 with 3 gives 0x80000003.
    case 4: return (1u << Int(2, 31)) | static_cast<uint32_t>(Int(0, 3));  // a type with a high bit beside it
    default: return static_cast<uint32_t>(rng_());
    }
}

// A generator asked for a mesh no memory holds: one count from 2^30 up, or two from 2^16 up (their
// product 2^32 or more), so that every vertex or polygon count overflows 32 bits or the mesh's block.
// Refused at once, with NULL.
void ApiClient::HugeGenerator() {
    // All three counts stay positive as int32_t, the largest being 0x7FFFFFFF, so a generator
    // cannot turn them down merely for being negative. That largest value gets a 30 in 100 chance
    // of its own because the range would seldom hit it.
    const auto one = static_cast<int32_t>(Chance(30) ? 0x7FFFFFFF : Int(1 << 30, 0x7FFFFFFF));
    const auto two = static_cast<int32_t>(Chance(30) ? 0x7FFFFFFF : Int(1 << 16, 0x7FFFFFFF));
    const auto other = static_cast<int32_t>(Chance(30) ? 0x7FFFFFFF : Int(1 << 16, 0x7FFFFFFF));
    Mesh *mesh = nullptr;
    // The log line carries all three counts whichever generator is chosen, though each takes only
    // one or two of them.
    const std::string shown = " " + std::to_string(one) + " " + std::to_string(two) + " " + std::to_string(other);
    // The draw goes to 11 but the cases stop at 9, so both 10 and 11 reach the torus.
    switch (Int(0, 11)) {
    case 0:
        Note("ChCubeCreate" + shown);
        mesh = API(ChCubeCreate)(20.0f, 2.0f, nullptr, two, 0x808080u);
        break;
    case 1:
        Note("GridCreate" + shown);
        mesh = API(GridCreate)(20.0f, nullptr, two, other, 0x808080u);
        break;
    case 2:
        Note("DiskCreate" + shown);
        mesh = API(DiskCreate)(20.0f, nullptr, one, 0x808080u);
        break;
    case 3:
        Note("RingCreate" + shown);
        mesh = API(RingCreate)(20.0f, 10.0f, nullptr, one, 0x808080u);
        break;
    case 4:
        Note("SphereCreate" + shown);
        mesh = API(SphereCreate)(20.0f, nullptr, two, other, 0x808080u);
        break;
    case 5:
        Note("HemisphereCreate" + shown);
        mesh = API(HemisphereCreate)(20.0f, nullptr, two, other, 0x808080u, Int(0, 1));
        break;
    case 6:
        Note("GeoSphereCreate" + shown);
        mesh = API(GeoSphereCreate)(20.0f, nullptr, two, 0x808080u, Int(0, 2));
        break;
    case 7:
        Note("CylinderCreate" + shown);
        mesh = API(CylinderCreate)(5.0f, 5.0f, 10.0f, nullptr, one, 0x808080u);
        break;
    case 8:
        Note("CylinderCreate cone" + shown);
        mesh = API(CylinderCreate)(5.0f, 0.0f, 10.0f, nullptr, one, 0x808080u);
        break;
    case 9:
        Note("TubeCreate" + shown);
        mesh = API(TubeCreate)(5.0f, 3.0f, 10.0f, nullptr, one, 0x808080u);
        break;
    default:
        Note("TorusCreate" + shown);
        mesh = API(TorusCreate)(10.0f, 2.0f, nullptr, two, other, 0x808080u);
        break;
    }
    // NULL is the passing result, also when an allocation was made to fail during this step. A
    // mesh that does come back is read for the message before it is deleted, and it never joins
    // the client's pool.
    if (mesh != nullptr) {
        Fail("a generator made a mesh of " + std::to_string(mesh->vertexCount) +
             " vertices for counts no memory holds");
        API(DeleteMesh)(mesh);
    }
}

// Draws one word, then a family of calls to hand it to. Only the viewport type and the huge
// generators are judged here; for the other calls the test lies in the guard checks the run makes
// after the step. A family whose pool is empty makes no call, so a step may pass without doing
// anything.
void ApiClient::AnyWords() {
    const uint32_t word = AnyWord();
    // The same 32 bits as a signed number, for the calls that take an int32_t: 0xFFFFFFFF is
    // passed as -1.
    const auto value = static_cast<int32_t>(word);
    // The log shows the signed form, so 0x80000000 appears as -2147483648 even where the call gets
    // the unsigned word.
    const std::string shown = " " + std::to_string(value);
    switch (Int(0, 7)) {
    case 0: {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        Viewport *vp = v->viewport;
        switch (Int(0, 3)) {
        case 0:
        case 1: {
            // Copied before the call, because the expected flags are built from the old ones and
            // the call overwrites them in place.
            const uint32_t before = vp->flags;
            Note("SetViewportType" + shown);
            API(SetViewportType)(vp, value);
            // The range is tested on the signed value: 2 replaces just the type bits and keeps
            // every other flag, while 0x80000001 is negative, hence below 1, and must leave all
            // the flags alone despite its valid low bits.
            const uint32_t expected = value >= 1 && value <= 3 ? (before & ~VIEWPORT_TYPE_MASK) | word : before;
            if (vp->flags != expected) Fail("SetViewportType changed the viewport's flags beyond a type of 1 to 3");
            // Compared with the expected flags rather than the stored ones, so the getter is held
            // to the old type when the word was refused.
            if (API(GetViewportType)(vp) != static_cast<int32_t>(expected & VIEWPORT_TYPE_MASK)) {
                Fail("GetViewportType is not the type stored");
            }
            break;
        }
        case 2:
            Note("SetViewportDepthState" + shown);
            API(SetViewportDepthState)(vp, value);
            break;
        default:
            Note("SetViewportSuperSampleState" + shown);
            API(SetViewportSuperSampleState)(vp, value);
            break;
        }
        break;
    }
    case 1: {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        Mesh *mesh = m->mesh;
        switch (Int(0, 5)) {
        case 0:
            Note("SetMeshRenderMode" + shown);
            API(SetMeshRenderMode)(mesh, word);
            break;
        case 1:
            Note("SetMeshShadeMode" + shown);
            API(SetMeshShadeMode)(mesh, word);
            break;
        case 2:
            Note("SetMeshCullMode" + shown);
            API(SetMeshCullMode)(mesh, word);
            break;
        case 3:
            Note("SetMeshBillboardMode" + shown);
            API(SetMeshBillboardMode)(mesh, word);
            break;
        case 4:
            Note("SetMeshPickable" + shown);
            API(SetMeshPickable)(mesh, value);
            break;
        default: {
            // The four parts are drawn independently and not normalised, so the engine is given
            // quaternions of other than unit length too.
            const Quaternion q = {Real(-1, 1), Real(-1, 1), Real(-1, 1), Real(-1, 1)};
            Note("SetMeshModelOrientation" + shown);
            API(SetMeshModelOrientation)(mesh, &q, value);
            break;
        }
        }
        break;
    }
    case 2: {
        MaterialRec *m = Pick(materials_);
        if (m == nullptr) return;
        Material *material = m->material;
        switch (Int(0, 9)) {
        case 0:
            Note("SetMaterialRenderMode" + shown);
            API(SetMaterialRenderMode)(material, value);
            break;
        case 1:
            Note("SetMaterialShadeMode" + shown);
            API(SetMaterialShadeMode)(material, word);
            break;
        case 2:
            Note("SetMaterialCullMode" + shown);
            API(SetMaterialCullMode)(material, word);
            break;
        case 3:
            Note("SetMaterialAlphaMode" + shown);
            API(SetMaterialAlphaMode)(material, word);
            break;
        case 4:
            Note("SetMaterialAlphaLevel" + shown);
            API(SetMaterialAlphaLevel)(material, value);
            break;
        case 5:
            Note("SetMaterialTextureMode" + shown);
            // Half the calls use a small first argument, 0 to 3, so that the wild second word is
            // not always paired with a wild first one.
            API(SetMaterialTextureMode)(material, Chance(50) ? word : static_cast<uint32_t>(Int(0, 3)), AnyWord());
            // The getter's result is ignored: the call is there to have the same word tried on the
            // reading side, whether or not the setter took it.
            API(GetMaterialTextureMode)(material, word);
            break;
        case 6:
            Note("SetMaterialColor" + shown);
            // The components run from below 0 to above 255, so values past both ends of a byte's
            // range are passed.
            API(SetMaterialColor)(material, word, Real(-10, 300), Real(-10, 300), Real(-10, 300));
            API(GetMaterialColor)(material, word);
            break;
        case 7:
            Note("SetMaterialColorOp" + shown);
            // Two separate words, so that a plausible value of one can meet a wild value of the
            // other.
            API(SetMaterialColorOp)(material, AnyWord(), value);
            break;
        case 8:
            // A texture bound with any mode but the one that hands the engine the texture and its
            // pixels to free: the client's own may not be handed over.
            if (!textures_.empty()) {
                // Pick gives a pointer to the owning pointer in the pool and is dereferenced
                // unchecked, which the test for an empty pool allows. The texture lives inside the
                // client's own record.
                Texture *texture = &Pick(textures_)->get()->texture;
                Note("SetMaterialTexture" + shown);
                // Clearing the bit after the draw keeps all the others: a word of all ones arrives
                // with everything set but TextureSlotOwned.
                API(SetMaterialTexture)
                (material, Chance(50) ? word : static_cast<uint32_t>(Int(0, 2)), texture,
                 static_cast<int32_t>(AnyWord() & ~static_cast<uint32_t>(TextureSlotOwned)));
            }
            break;
        default:
            if (ViewportRec *v = Pick(viewports_)) {
                Note("SetViewportMaterial" + shown);
                API(SetViewportMaterial)(v->viewport, material, value);
                API(GetViewportMaterial)(v->viewport, value);
            }
            break;
        }
        break;
    }
    case 3: {
        const Vector3 p = {Real(-200, 200), Real(-200, 200), Real(-400, 400)};
        if (Chance(50)) {
            MemberRec<Camera> *c = Pick(cameras_);
            if (c == nullptr) return;
            if (Chance(50)) {
                Note("SetCameraPosition" + shown);
                API(SetCameraPosition)(c->object, &p, value);
            } else {
                Note("SetCameraQvObject" + shown);
                // Three times in ten NULL is stored instead of an object, so an empty entry is
                // also set and read back under any selector.
                API(SetCameraQvObject)(c->object, Chance(70) ? ClientObject() : nullptr, value);
                API(GetCameraQvObject)(c->object, value);
            }
        } else {
            MemberRec<Light> *l = Pick(lights_);
            if (l == nullptr) return;
            switch (Int(0, 2)) {
            case 0:
                Note("SetLightPosition" + shown);
                API(SetLightPosition)(l->object, &p, value);
                break;
            case 1:
                Note("SetLightQvObject" + shown);
                API(SetLightQvObject)(l->object, Chance(70) ? ClientObject() : nullptr, value);
                API(GetLightQvObject)(l->object, value);
                break;
            default:
                Note("SetLightStatus" + shown);
                // The last three arguments are words of their own, so only the first of the four
                // matches the number in the log.
                API(SetLightStatus)
                (l->object, value, static_cast<int32_t>(AnyWord()), static_cast<int32_t>(AnyWord()),
                 static_cast<int32_t>(AnyWord()));
                break;
            }
        }
        break;
    }
    case 4: {
        MemberRec<Skeleton> *s = Pick(skeletons_);
        if (s == nullptr) return;
        Skeleton *skeleton = s->object;
        // A skeleton without bones must take this branch: below, the index would otherwise be
        // drawn from 0 to -1.
        if (Chance(40) || skeleton->boneCount == 0) {
            Note("SetSkeletonXFormState" + shown);
            API(SetSkeletonXFormState)(skeleton, value);
            API(GetSkeletonXFormState)(skeleton);
            return;
        }
        Bone *bone = skeleton->bones[Int(0, skeleton->boneCount - 1)];
        if (Chance(50)) {
            const Quaternion q = {Real(-1, 1), Real(-1, 1), Real(-1, 1), Real(-1, 1)};
            Note("SetBoneOrientation" + shown);
            // Only the low eight bits reach the call: -1 arrives as 255 and a lone bit 8 or higher
            // as 0, though the log shows the whole value.
            API(SetBoneOrientation)(bone, &q, static_cast<uint8_t>(word));
        } else {
            const Vector3 p = {Real(-20, 20), Real(-20, 20), Real(-20, 20)};
            Note("SetBonePosition" + shown);
            API(SetBonePosition)(bone, &p, static_cast<uint8_t>(word));
        }
        break;
    }
    case 5: {
        // A generator's kind words, a line's kind and a mapper's type.
        Mesh *mesh = nullptr;
        switch (Int(0, 3)) {
        case 0:
            Note("GeoSphereCreate" + shown);
            // The subdivision stays small so that the kind word is the only wild argument and a
            // mesh can really be built.
            mesh = API(GeoSphereCreate)(Real(1, 80), nullptr, Int(1, 3), 0x808080u, value);
            break;
        case 1:
            Note("HemisphereCreate" + shown);
            mesh = API(HemisphereCreate)(Real(1, 80), nullptr, Int(4, 6), Int(4, 9), 0x808080u, value);
            break;
        case 2:
            if (ViewportRec *v = Pick(viewports_)) {
                const float w = v->viewport->width, h = v->viewport->height;
                // The ends are drawn with the size of the viewport the line goes to, and depths
                // start at 0.01, so they are never zero or negative.
                const Vector3 a = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
                const Vector3 b = {Coordinate(w), Coordinate(h), Real(0.01f, 2)};
                Note("DrawLine2D" + shown);
                API(DrawLine2D)(&a, &b, AnyWord(), v->viewport, Chance(70) ? 1 : Int(-2, 6), nullptr, value);
            }
            break;
        default:
            if (MeshRec *m = Pick(meshes_)) {
                Note("CreateUVMapper" + shown);
                // The mapper may be NULL for a type the engine turns down. One that is made is
                // applied and deleted on the spot, as no pool keeps it.
                if (UVMapper *mapper =
                        API(CreateUVMapper)(value, m->mesh, Real(0.5f, 4), Real(0.5f, 4), nullptr,
                                            static_cast<int32_t>(AnyWord()), static_cast<int32_t>(AnyWord()))) {
                    Note("ApplyUVMapper");
                    API(ApplyUVMapper)(m->mesh, mapper);
                    API(DeleteUVMapper)(mapper);
                }
            }
            break;
        }
        // A mesh made with an odd kind word joins the pool, so later steps go on using it. It is
        // still NULL after the line and mapper cases.
        if (mesh != nullptr) meshes_.push_back({mesh});
        // Follows whichever of the four cases ran, even one that found its pool empty.
        HugeGenerator();
        break;
    }
    case 6: {
        // The keyframer's words: loops, seek modes, interpolation types, extrapolators, key formats and
        // the flush flags.
        KfSequence **pick = Pick(sequences_);
        // Either pool may be empty while the other is not, so each case tests just the pointer it
        // uses, and the flush, which needs neither, can always run.
        KfGroup **group = Pick(groups_);
        switch (Int(0, 6)) {
        case 0:
            if (pick != nullptr) {
                Note("KfSequenceSetLoop" + shown);
                API(KfSequenceSetLoop)(*pick, value);
            }
            break;
        case 1:
            if (group != nullptr) {
                Note("KfGroupSetLoop" + shown);
                API(KfGroupSetLoop)(*group, value);
                Note("KfGroupSeek" + shown);
                // Times run from -2 to 6, so seeks before zero are made as well.
                API(KfGroupSeek)(*group, Real(-2, 6), value);
            }
            break;
        case 2:
            if (pick != nullptr) {
                Note("KfSequenceSeek" + shown);
                API(KfSequenceSeek)(*pick, Real(-2, 6), value);
            }
            break;
        case 3:
            if (pick != nullptr) {
                Note("KfSetInterpolationType" + shown);
                // The first argument can be -1, so both it and the type may be out of range in one
                // call.
                API(KfSetInterpolationType)(*pick, Int(-1, 4), word);
            }
            break;
        case 4:
            if (pick != nullptr) {
                Note("KfSetKeyExtrapolator" + shown);
                API(KfSetKeyExtrapolator)(*pick, Int(-1, 4), word);
            }
            break;
        case 5:
            if (pick != nullptr) {
                Note("KfChangeKeyFormat" + shown);
                API(KfChangeKeyFormat)(*pick, Int(-1, 4), value);
            }
            break;
        default:
            Note("KfFlush" + shown);
            API(KfFlush)(word);
            break;
        }
        break;
    }
    default: {
        // A viewport made with any depth and supersampling words.
        if (viewports_.size() >= 4) return;
        const int w = Int(1, 40), h = Int(1, 30);
        ViewportRec rec;
        // The target comes first because the viewport is created on its texture. The record holds
        // it by unique_ptr, so the texture's address stays the same when the record is moved into
        // the pool.
        rec.target = std::make_unique<GuardedTarget>(w, h, 3, Int(0, 3), 0x123456);
        Note("CreateViewport" + shown);
        rec.viewport = API(CreateViewport)(&rec.target->texture, w, h, value, static_cast<int32_t>(AnyWord()));
        // Leaving here destroys the record and with it the target, so nothing of a refused
        // viewport remains.
        if (rec.viewport == nullptr) return;
        // Added with an OR, so the flags that creation derived from the two words are kept.
        rec.viewport->flags |= VIEWPORT_DRAWABLE;
        viewports_.push_back(std::move(rec));
        break;
    }
    }
}
