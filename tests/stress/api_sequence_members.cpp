// The random client's materials, textures, cameras, lights and skeletons: made, used on meshes and
// scenes, and set.
#include "stress/api_sequence_client.h"

#include <memory>
#include <string>

// Objects that hang on meshes and scenes are made up to a cap per kind, then drawn again for
// random calls, some with extreme arguments. The Use methods do nothing when their list is empty.
// A record's scene, and a mesh record's skeleton, are set only once the library has accepted the
// assignment, because DropMaterial and ForgetSkeleton rely on them to undo bindings before a
// delete. Textures differ from the rest: their memory is the client's own, and the library is only
// given its address.
void SequenceClient::NewMaterial() {
    if (materials_.size() >= 12) return;
    Note("CreateMaterial");
    if (Material *m = API(CreateMaterial)(nullptr)) materials_.push_back({m});
}

void SequenceClient::MaterialUse() {
    MaterialRec *m = Pick(materials_);
    if (m == nullptr) return;
    switch (Int(0, 6)) {
    case 0:
        if (MeshRec *mesh = Pick(meshes_)) {
            Note("SetMaterial");
            API(SetMaterial)(mesh->mesh, m->material, Int(0, 2), Int(0, 1));
        }
        break;
    case 1:
        Note("SetMaterialAlphaMode");
        API(SetMaterialAlphaMode)(m->material, static_cast<uint32_t>(Int(0, 4)));
        break;
    case 2:
        Note("SetMaterialAlphaLevel");
        // The draw reaches below zero and above 255.
        API(SetMaterialAlphaLevel)(m->material, Int(-10, 300));
        break;
    case 3:
        Note("SetMaterialRenderMode");
        // The nested draws weigh the modes: 0x700000 comes half the time, the other two a quarter
        // each.
        API(SetMaterialRenderMode)(m->material, Chance(50) ? 0x700000 : (Chance(50) ? 0xF00000 : 0x1700000));
        break;
    case 4:
        Note("SetMaterialColor");
        API(SetMaterialColor)
        (m->material, static_cast<uint32_t>(Int(0, 3)), Real(-10, 300), Real(-10, 300), Real(-10, 300));
        break;
    case 5:
        // A material that already has a scene is not assigned again. The scene is recorded only on
        // success, as DropMaterial later removes the material from exactly that scene.
        if (m->scene == nullptr) {
            if (SceneRec *s = Pick(scenes_)) {
                Note("AssignMaterialToScene");
                if (API(AssignMaterialToScene)(s->scene, m->material)) m->scene = s->scene;
            }
        }
        break;
    default:
        // A mesh without polygons is passed over, since the index draw would otherwise run from 0
        // to -1.
        if (MeshRec *mesh = Pick(meshes_); mesh != nullptr && mesh->mesh->polygonCount > 0) {
            Note("SetFaceMaterial");
            API(SetFaceMaterial)(mesh->mesh, Int(0, mesh->mesh->polygonCount - 1), m->material, 0, Int(0, 2));
        }
        break;
    }
}

void SequenceClient::NewTexture() {
    if (textures_.size() >= 6) return;
    static const int sizes[] = {1, 2, 3, 4, 5, 8, 16, 64};
    // Width and height are drawn separately, so oblong textures and sizes that are no power of
    // two, such as 3 by 64, turn up.
    auto t = std::make_unique<GuardedTarget>(sizes[Int(0, 7)], sizes[Int(0, 7)], 2, 2, 0);
    for (int y = 0; y < t->height; ++y) {
        for (int x = 0; x < t->width; ++x) t->At(x, y) = static_cast<uint32_t>(Int(0, 0xFFFFFF));
    }
    // The vector owns the target through a pointer, so the texture's address, which materials and
    // meshes are given, stays the same when the vector grows.
    textures_.push_back(std::move(t));
}

void SequenceClient::TextureUse() {
    if (textures_.empty()) return;
    Texture *texture = &Pick(textures_)->get()->texture;
    if (Chance(50)) {
        if (MaterialRec *m = Pick(materials_)) {
            Note("SetMaterialTexture");
            API(SetMaterialTexture)(m->material, static_cast<uint32_t>(Int(0, 2)), texture, Chance(50) ? 16 : 32);
        }
    } else if (MeshRec *mesh = Pick(meshes_)) {
        Note("SetTexture");
        API(SetTexture)(mesh->mesh, texture, Int(0, 1));
    }
}

void SequenceClient::NewCamera() {
    if (cameras_.size() >= 6) return;
    // The eye's z is at most -50 and the target's at least -50, which keeps the eye from being
    // placed beyond the target in depth.
    const Vector3 eye = {Real(-300, 300), Real(-300, 300), Real(-600, -50)};
    const Vector3 target = {Real(-50, 50), Real(-50, 50), Real(-50, 50)};
    Note("CreateCamera");
    if (Camera *c = API(CreateCamera)(&eye, &target, Real(-180, 180), Real(1, 179), Real(10, 50)))
        cameras_.push_back({c});
}

void SequenceClient::CameraUse() {
    MemberRec<Camera> *c = Pick(cameras_);
    if (c == nullptr) return;
    switch (Int(0, 3)) {
    case 0:
        if (c->scene == nullptr) {
            if (SceneRec *s = Pick(scenes_)) {
                Note("AssignCameraToScene");
                if (API(AssignCameraToScene)(s->scene, c->object)) c->scene = s->scene;
                // The second test matters: after a refused assignment the scene is still null, and
                // there is nothing to activate the camera in.
                if (c->scene != nullptr && Chance(70)) API(SetActiveSceneCamera)(c->scene, c->object);
            }
        } else {
            Note("SetActiveSceneCamera");
            API(SetActiveSceneCamera)(c->scene, c->object);
        }
        break;
    case 1:
        Note("SetCameraFov");
        API(SetCameraFov)(c->object, Real(-10, 200));
        break;
    case 2: {
        Note("SetCameraPosition");
        const Vector3 p = {Coordinate(600) - 300, Coordinate(600) - 300, Coordinate(600) - 300};
        API(SetCameraPosition)(c->object, &p, Int(0, 1));
        break;
    }
    default:
        Note("SetCameraNear");
        // Near and far are drawn independently, so far can fall below near, for example 400
        // against 100.
        API(SetCameraNear)(c->object, Real(0, 500));
        API(SetCameraFar)(c->object, Chance(50) ? 1e8f : Real(0, 3000));
        break;
    }
}

void SequenceClient::NewLight() {
    if (lights_.size() >= 6) return;
    const Vector3 p = {Real(-300, 300), Real(-300, 300), Real(-300, 300)};
    const Vector3 t = {0, 0, 0};
    const float color[4] = {Real(0, 1), Real(0, 1), Real(0, 1), 1};
    Light *light = Chance(50) ? API(CreateOmniLight)(&p, color, Real(0, 2), Real(0, 100), Real(100, 900), 0)
                              : API(CreateDirectLight)(&p, &t, color, Real(0, 2), 0);
    Note("CreateLight");
    if (light != nullptr) lights_.push_back({light});
}

void SequenceClient::LightUse() {
    MemberRec<Light> *l = Pick(lights_);
    if (l == nullptr) return;
    switch (Int(0, 2)) {
    case 0:
        if (l->scene == nullptr) {
            if (SceneRec *s = Pick(scenes_)) {
                Note("AssignLightToScene");
                if (API(AssignLightToScene)(s->scene, l->object, 0)) l->scene = s->scene;
            }
        }
        break;
    case 1:
        if (MeshRec *m = Pick(meshes_)) {
            Note("AssignLightToMesh");
            // The binding is not written to any record, so a removal may name a light that was
            // never on this mesh. DropScene copes by reading the scene's own light list instead.
            Chance(70) ? API(AssignLightToMesh)(l->object, m->mesh) : API(RemoveLightFromMesh)(l->object, m->mesh);
        }
        break;
    default:
        Note("SetLightStatus");
        API(SetLightStatus)(l->object, Int(0, 1), Int(0, 1), Int(0, 1), Int(0, 1));
        break;
    }
}

void SequenceClient::NewSkeleton() {
    if (skeletons_.size() >= 3) return;
    Note("CreateSkeleton");
    Skeleton *skeleton = API(CreateSkeleton)();
    if (skeleton == nullptr) return;
    // Held before any bone is attached, so the skeleton is kept even if every bone is refused.
    skeletons_.push_back({skeleton});
    const int bones = Int(1, 6);
    for (int i = 0; i < bones; ++i) {
        Bone *bone = API(CreateBone)();
        if (bone == nullptr) continue;
        const Vector3 p = {Real(-20, 20), Real(-20, 20), Real(-20, 20)};
        API(SetBonePosition)(bone, &p, 1);
        const std::string name = "b" + std::to_string(i);
        // A parent is drawn only from lower numbers: bone 3 may hang below b0, b1 or b2. The names
        // therefore cannot form a loop, though the parent named may itself have failed to attach.
        const std::string parent = i == 0 ? std::string() : "b" + std::to_string(Int(0, i - 1));
        Note("AttachBoneToSkeleton");
        if (i == 0) API(SetBoneRoot)(bone);
        // A refused bone stays the client's.
        if (!API(AttachBoneToSkeleton)(skeleton, i == 0 ? nullptr : parent.c_str(), bone, name.c_str())) {
            // The sphere goes first because its pointer is read out of the bone, which the next
            // line frees.
            API(DeleteBVSphere)(bone->sphere);
            API(FreeMemory)(bone);
        }
    }
}

void SequenceClient::SkeletonUse() {
    MemberRec<Skeleton> *s = Pick(skeletons_);
    if (s == nullptr) return;
    // Once this branch is taken the call ends here, even when there is no scene to assign to.
    if (Chance(40) && s->scene == nullptr) {
        if (SceneRec *scene = Pick(scenes_)) {
            Note("AssignSkeletonToScene");
            if (API(AssignSkeletonToScene)(scene->scene, s->object)) s->scene = scene->scene;
        }
        return;
    }
    if (MeshRec *m = Pick(meshes_)) {
        // The mesh's current skeleton decides, not the one picked: a mesh that has any skeleton
        // loses it, even if it is another than s. The field must follow each change, since
        // ForgetSkeleton uses it to find the meshes to detach.
        if (m->skeleton == nullptr) {
            Note("AssignSkeletonToMesh");
            if (API(AssignSkeletonToMesh)(m->mesh, s->object)) m->skeleton = s->object;
        } else {
            Note("RemoveSkeletonFromMesh");
            API(RemoveSkeletonFromMesh)(m->mesh);
            m->skeleton = nullptr;
        }
    }
    // Reached whether or not a mesh was found above.
    Note("SetSkeletonXFormState");
    API(SetSkeletonXFormState)(s->object, Int(0, 1));
}
