// The random client's getters and setters of the members it holds: meshes, cameras, lights,
// materials, skeletons and bones, scenes and viewports. A getter's answer is checked against the
// record's own fields where the header says what it is; a setter leaves what was set to be drawn,
// picked, searched and deleted by the calls that follow.
#include <cmath>
#include <cstring>
#include <string>

#include "kiro/picking.h"
#include "kiro/render_state.h"
#include "stress/api_client.h"

// One call queries a single kind of member, chosen from seven with equal weight, and returns
// without querying when the client holds none of that kind. Answers are compared with the record's
// fields only where a field settles them; the other getters are called with their results dropped,
// so they are exercised without being judged.
void ApiClient::MemberQueries() {
    switch (Int(0, 6)) {
    case 0: {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        Mesh *mesh = m->mesh;
        Note("mesh getters");
        if (API(GetMeshShadeMode)(mesh) != (mesh->flags & MeshShadeMask)) Fail("GetMeshShadeMode is not the flags'");
        // 0x38 covers bits 3 to 5, that is the values 8, 16 and 32. The getter has to return them
        // in place, not shifted down to 1, 2 and 4.
        if (API(GetMeshCullMode)(mesh) != (mesh->flags & 0x38u)) Fail("GetMeshCullMode is not the flags'");
        if (API(GetMeshRenderMode)(mesh) != (mesh->flags & 0x7F00000u)) Fail("GetMeshRenderMode is not the flags'");
        // The answer is the flag bit itself, so a getter that returned 1 for a hidden mesh would
        // fail here unless the flag happened to be 1.
        if (API(IsHiddenMesh)(mesh) != (mesh->flags & MeshFlagHidden)) Fail("IsHiddenMesh is not the flags'");
        API(IsMeshPickable)(mesh);
        // Both ends of the range lie outside the polygons: with 12 of them, -1 and 12 can come up
        // beside the valid 0 to 11.
        const int32_t index = Int(-1, mesh->polygonCount);
        API(GetMeshFaceSmoothG)(mesh, index);
        // The inner maximum keeps the range from turning into 0 to -1 on a mesh without polygons;
        // face 0 is then asked for although there is none. GetMaterial on the next line is called
        // only when a polygon exists.
        API(GetFaceMaterial)(mesh, Int(0, std::max(0, mesh->polygonCount - 1)), Int(0, 1));
        if (mesh->polygonCount > 0) API(GetMaterial)(mesh, Int(0, 1));
        API(GetMaterialByName)(mesh, Chance(50) ? "Material00" : mesh->defaultMaterial.name);
        API(GetMeshLightList)(mesh);
        API(GetMeshQvObject)(mesh);
        Vector3 out;
        // The position getters hand back the pointer they were given, which lets a caller use the
        // call inside an expression. Only that is checked, not the coordinates written.
        if (API(GetMeshModelPosition)(mesh, &out) != &out) Fail("GetMeshModelPosition returned another pointer");
        API(GetMeshPivot)(mesh, &out);
        if (API(GetMeshPosition)(mesh, &out) != &out) Fail("GetMeshPosition returned another pointer");
        // Nothing changes the mesh between the two calls, so they have to agree whatever the
        // answer is.
        const int32_t listed = API(IsMeshAssigned)(mesh);
        if (API(IsMeshAssignedToScene)(mesh) != listed) Fail("IsMeshAssigned and IsMeshAssignedToScene differ");
        break;
    }
    case 1: {
        MemberRec<Camera> *c = Pick(cameras_);
        if (c == nullptr) return;
        Camera *camera = c->object;
        Note("camera getters");
        Vector3 out;
        API(GetCameraPosition)(camera, &out, Int(0, 1));
        API(GetCameraFov)(camera);
        API(GetCameraRoll)(camera);
        // Exact comparison of floats is right here, because the getter should return the stored
        // plane without any arithmetic.
        if (API(GetCameraNear)(camera) != camera->nearPlane) Fail("GetCameraNear is not the near plane");
        if (API(GetCameraFar)(camera) != camera->farPlane) Fail("GetCameraFar is not the far plane");
        API(GetCameraQvObject)(camera, Int(0, 1));
        break;
    }
    case 2: {
        MemberRec<Light> *l = Pick(lights_);
        if (l == nullptr) return;
        Light *light = l->object;
        Note("light getters");
        float color[4];
        API(GetLightColor)(light, color);
        API(GetLightIntensity)(light);
        API(GetLightNearAttenuation)(light);
        API(GetLightFarAttenuation)(light);
        Vector3 out;
        API(GetLightPosition)(light, &out, Int(0, 1));
        API(GetLightQvObject)(light, Int(0, 1));
        break;
    }
    case 3: {
        MaterialRec *m = Pick(materials_);
        if (m == nullptr) return;
        Material *material = m->material;
        Note("material getters");
        if (API(GetMaterialShadeMode)(material) != (material->flags & 7u))
            Fail("GetMaterialShadeMode is not the flags'");
        API(GetMaterialCullMode)(material);
        API(GetMaterialRenderMode)(material);
        API(GetMaterialAlphaMode)(material);
        API(GetMaterialAlphaLevel)(material);
        API(GetMaterialShininess)(material);
        API(GetMaterialSpecularLevel)(material);
        API(GetMaterialQvObject)(material);
        // Slots 0 to 2 must give a texture pointer and slots 3 and 4 must give null, so both a
        // null for a good slot and a pointer for a bad one fail. The same slot then goes to
        // GetMaterialTextureMode, which therefore also sees 3 and 4.
        const uint32_t slot = static_cast<uint32_t>(Int(0, 4));
        const bool inRange = slot <= 2;
        if ((API(GetMaterialTexture)(material, slot) != nullptr) != inRange)
            Fail("GetMaterialTexture of slot " + std::to_string(slot));
        API(GetMaterialTextureMode)(material, slot);
        API(GetMaterialColor)(material, static_cast<uint32_t>(Int(0, 5)));
        break;
    }
    case 4: {
        MemberRec<Skeleton> *k = Pick(skeletons_);
        if (k == nullptr) return;
        Skeleton *skeleton = k->object;
        Note("skeleton getters");
        API(GetSkeletonXFormState)(skeleton);
        API(CalcSkeletonChecksum)(skeleton);
        // One of b0 to b6, which the skeleton may or may not have; a miss is a valid outcome, as
        // long as both lookups below report it.
        const std::string name = "b" + std::to_string(Int(0, 6));
        const int8_t index = API(GetBoneIndexByName)(skeleton, name.c_str());
        Bone *bone = API(GetBonePointerByName)(skeleton, name.c_str());
        // A negative index means not found and has to go with a null pointer, and an index of 0 or
        // more with a bone.
        if ((index >= 0) != (bone != nullptr)) Fail("GetBoneIndexByName and GetBonePointerByName disagree on " + name);
        // The bound is tested first, so an index at or past boneCount is reported without reading
        // beyond the bones array.
        if (index >= 0 && (index >= skeleton->boneCount || skeleton->bones[index] != bone)) Fail("the bone of " + name);
        if (bone != nullptr) {
            const uint32_t *children = API(GetBoneChildIndices)(bone);
            // A bone may answer null for its children, which ends the loop before the first read.
            // The indices are unsigned, so a -1 stored as a marker would read as a huge number and
            // fail the check as well.
            for (int32_t i = 0; children != nullptr && i < bone->childCount; ++i) {
                if (children[i] >= static_cast<uint32_t>(skeleton->boneCount)) Fail("a child index past the bones");
            }
            API(GetBoneQvObject)(bone);
        }
        break;
    }
    case 5: {
        SceneRec *s = Pick(scenes_);
        if (s == nullptr) return;
        Scene *scene = s->scene;
        Note("scene counts and searches");
        if (API(GetSceneNumberOfLights)(scene) != scene->lights.count) Fail("GetSceneNumberOfLights");
        if (API(GetSceneNumberOfMaterials)(scene) != scene->materials.count) Fail("GetSceneNumberOfMaterials");
        API(GetSceneNumberOfVisibleMeshes)(scene);
        const int32_t i = Int(-1, 3);
        // The expected answer of the three index searches: the item when i is inside the list,
        // null otherwise. For a list of two, 0 and 1 give items while -1, 2 and 3 give null.
        auto at = [i](const List &list) { return i >= 0 && i < list.count ? list.items[i] : nullptr; };
        if (API(SearchMeshByIndex)(scene, i) != at(scene->meshes)) Fail("SearchMeshByIndex");
        if (API(SearchLightByIndex)(scene, i) != at(scene->lights)) Fail("SearchLightByIndex");
        if (API(SearchMaterialByIndex)(scene, i) != at(scene->materials)) Fail("SearchMaterialByIndex");
        // Names of members of this scene or of others, and one that nobody has.
        const char *names[] = {"Camera00", "Omni01", "Material02", "nobody", "", "Direct00"};
        // The results of these searches are not checked, since the name may belong to a member of
        // another scene or may have been replaced by MemberSettings.
        const char *name = names[Int(0, 5)];
        API(SearchMeshByName)(scene, name);
        API(SearchCameraByName)(scene, name);
        API(SearchMaterialByName)(scene, name);
        // Only a null answer is a failure. Names need not be unique, because MemberSettings draws
        // from a small set, so the search may rightly return a different mesh with the same name.
        if (auto *m = static_cast<Mesh *>(at(scene->meshes));
            m != nullptr && API(SearchMeshByName)(scene, m->name) == nullptr) {
            Fail("SearchMeshByName does not find a listed mesh by its name");
        }
        break;
    }
    default: {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        Viewport *vp = v->viewport;
        Note("viewport getters");
        float scissor[4];
        API(GetViewportScissor)(vp, scissor);
        // A supersampled viewport keeps its scissor at twice the size that the getter reports: a
        // stored scissorX1 of 128 is expected back as 64. Halving a float this way is exact, so
        // the comparison needs no tolerance.
        const float scale = (vp->flags & VIEWPORT_SUPERSAMPLED) != 0 ? 0.5f : 1.0f;
        // Elements 1 and 3 are the right and bottom edges; the other two are not compared.
        if (scissor[1] != vp->scissorX1 * scale || scissor[3] != vp->scissorY1 * scale) Fail("GetViewportScissor");
        if (API(GetViewportType)(vp) != static_cast<int32_t>(vp->flags & 3u)) Fail("GetViewportType");
        if (API(GetViewportCamera)(vp) != vp->camera) Fail("GetViewportCamera");
        float rect[4];
        // The call takes no viewport, so its rectangle cannot be tied to vp and is not compared
        // here. RenderMore does compare it, right after making a viewport current.
        API(GetClipperInfos)(&rect[0], &rect[1], &rect[2], &rect[3]);
        break;
    }
    }
}

// The outer switch chooses the kind of member and the inner ones the setter. Nothing is verified
// here: values are often drawn from beyond the usual range on purpose, and the other calls of the
// client then have to cope with what they left behind.
void ApiClient::MemberSettings() {
    // About one name in five is 40 characters long; the others run from "name 0" to "name 9", so
    // several members soon share one. The name is drawn before the switch, so random draws are
    // used up even when no name is set.
    const std::string name = Chance(20) ? std::string(40, 'n') : "name " + std::to_string(Int(0, 9));  // some too long
    switch (Int(0, 6)) {
    case 0: {
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        Mesh *mesh = m->mesh;
        switch (Int(0, 9)) {
        case 0:
            Note("SetMeshName");
            API(SetMeshName)(mesh, name.c_str());
            break;
        case 1:
            Note("SetMeshPivot");
            API(SetMeshPivot)(mesh, Real(-50, 50), Real(-50, 50), Real(-50, 50));
            break;
        case 2: {
            Note("SetMeshModelOrientation");
            // Four random components rarely form a unit quaternion, so most are divided by their
            // length: (0.3, 0, 0, 0.4) has length 0.5 and becomes (0.6, 0, 0, 0.8). About a fifth
            // stay unscaled to exercise the setter with such input, and very short ones are left
            // alone to avoid dividing by almost zero.
            Quaternion q = {Real(-1, 1), Real(-1, 1), Real(-1, 1), Real(-1, 1)};
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (length > 1e-3f && Chance(80)) q = {q.x / length, q.y / length, q.z / length, q.w / length};
            API(SetMeshModelOrientation)(mesh, &q, Int(0, 1));
            break;
        }
        case 3:
            Note("SetMeshBillboardMode");
            API(SetMeshBillboardMode)(mesh, static_cast<uint32_t>(Int(0, 31)));
            break;
        case 4:
            Note("SetMeshFaceSmoothG");
            // The face index can be one before the first or one past the last, as in the matching
            // getter call of MemberQueries.
            API(SetMeshFaceSmoothG)(mesh, Int(-1, mesh->polygonCount), Int(-1, 33));
            break;
        case 5:
            Note("SetMeshVertexColor");
            // The colour parts reach below 0 and above 255, and the vertex index can fall just
            // outside the array at either end.
            API(SetMeshVertexColor)(mesh, Int(-1, mesh->vertexCount), Real(-10, 300), Real(-10, 300), Real(-10, 300));
            break;
        case 6:
            // A quad over two triangle slots that exist, with four distinct vertices.
            if (mesh->polygonCount >= 2 && mesh->vertexCount >= 4) {
                // The quad takes the slots index and index + 1, so the last start is two below the
                // count: with 12 polygons, 10 at most, which fills 10 and 11.
                const int32_t index = Int(0, mesh->polygonCount - 2);
                Note("SetMeshQuadPolygon");
                // The same reasoning for the corners: with 8 vertices a is at most 4, and a + 3 is
                // then 7, the last one.
                const int32_t a = Int(0, mesh->vertexCount - 4);
                API(SetMeshQuadPolygon)
                (mesh, index, a, a + 1, a + 2, a + 3, static_cast<uint32_t>(Int(0, 0xFFFFFF)), Int(0, 3));
                // The texture coordinates go to the same index just after the quad was set there,
                // and run from -1 to 2, so they also fall outside 0 to 1.
                API(SetMeshQuadTexCoords)
                (mesh, index, Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2),
                 Real(-1, 2));
            }
            break;
        case 9:
            if (ViewportRec *v = Pick(viewports_)) {
                Note("SetMeshViewport");
                API(SetMeshViewport)(mesh, Chance(80) ? v->viewport : nullptr);
                API(GetMeshViewport)(mesh);
            }
            break;
        case 7:
            Note("SetMeshQvObject");
            API(SetMeshQvObject)(mesh, Chance(70) ? ClientObject() : nullptr);
            break;
        default:
            Note("SetMeshInitialPivot");
            // This call takes no mesh, so what it sets is not tied to the one picked above. It is
            // reached only when the draw is 8, the one value without a case label.
            API(SetMeshInitialPivot)(Real(-20, 20), Real(-20, 20), Chance(50) ? 0.0f : Real(-20, 20));
            break;
        }
        break;
    }
    case 1: {
        MemberRec<Camera> *c = Pick(cameras_);
        if (c == nullptr) return;
        switch (Int(0, 2)) {
        case 0:
            Note("SetCameraName");
            API(SetCameraName)(c->object, name.c_str());
            break;
        case 1:
            Note("SetCameraRoll");
            API(SetCameraRoll)(c->object, Real(-400, 400));
            break;
        default:
            Note("SetCameraQvObject");
            API(SetCameraQvObject)(c->object, Chance(70) ? ClientObject() : nullptr, Int(0, 1));
            break;
        }
        break;
    }
    case 2: {
        MemberRec<Light> *l = Pick(lights_);
        if (l == nullptr) return;
        Light *light = l->object;
        switch (Int(0, 5)) {
        case 0:
            Note("SetLightName");
            API(SetLightName)(light, name.c_str());
            break;
        case 1:
            Note("SetLightColor");
            API(SetLightColor)(light, Real(-10, 300), Real(-10, 300), Real(-10, 300));
            break;
        case 2:
            Note("SetLightIntensity");
            API(SetLightIntensity)(light, Real(-1, 3));
            break;
        case 3:
            Note("SetLightAttenuation");
            // The two values are drawn independently, so the first may exceed the second, for
            // example 150 and 40, and either may be negative.
            API(SetLightAttenuation)(light, Real(-10, 200), Real(-10, 900));
            break;
        case 4: {
            Note("SetLightPosition");
            const Vector3 p = {Coordinate(600) - 300, Coordinate(600) - 300, Coordinate(600) - 300};
            API(SetLightPosition)(light, &p, Int(0, 1));
            break;
        }
        default:
            Note("SetLightQvObject");
            API(SetLightQvObject)(light, Chance(70) ? ClientObject() : nullptr, Int(0, 1));
            break;
        }
        break;
    }
    case 3: {
        MaterialRec *m = Pick(materials_);
        if (m == nullptr) return;
        Material *material = m->material;
        switch (Int(0, 7)) {
        case 0:
            Note("SetMaterialName");
            API(SetMaterialName)(material, name.c_str());
            break;
        case 1:
            Note("SetMaterialShadeMode");
            // 0 to 7 fit in the three low bits that MemberQueries compares with
            // GetMaterialShadeMode; 8 does not.
            API(SetMaterialShadeMode)(material, static_cast<uint32_t>(Int(0, 8)));
            break;
        case 2:
            Note("SetMaterialCullMode");
            // Gives 8, 16, 32 or 64, a single bit each time.
            API(SetMaterialCullMode)(material, static_cast<uint32_t>(8 << Int(0, 3)));
            break;
        case 3:
            Note("SetMaterialShininess");
            // Zero is passed explicitly now and then, because a random real would hardly ever hit
            // it exactly.
            API(SetMaterialShininess)(material, Chance(20) ? 0.0f : Real(-5, 200));
            break;
        case 4:
            Note("SetMaterialSpecularLevel");
            API(SetMaterialSpecularLevel)(material, Chance(20) ? 0.0f : Real(-5, 300));
            break;
        case 5:
            Note("SetMaterialColorOp");
            API(SetMaterialColorOp)(material, static_cast<uint32_t>(Int(0, 0xFFFFFF)), Int(0, 1));
            break;
        case 6:
            Note("SetMaterialTextureMode");
            // Slot 3 is one past the three for which GetMaterialTexture must return a texture.
            API(SetMaterialTextureMode)(material, static_cast<uint32_t>(Int(0, 3)), Chance(50) ? 16u : 32u);
            break;
        default:
            Note("SetMaterialQvObject");
            API(SetMaterialQvObject)(material, Chance(70) ? ClientObject() : nullptr);
            break;
        }
        break;
    }
    case 4: {
        MemberRec<Skeleton> *k = Pick(skeletons_);
        // A skeleton without bones is passed over, since the index range below would otherwise be
        // 0 to -1.
        if (k == nullptr || k->object->boneCount == 0) return;
        Bone *bone = k->object->bones[Int(0, k->object->boneCount - 1)];
        if (Chance(70)) {
            Note("SetBoneOrientation");
            Quaternion q = {Real(-1, 1), Real(-1, 1), Real(-1, 1), Real(-1, 1)};
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            // Unlike the mesh orientation above, a bone's is always normalised unless it is too
            // short to divide by.
            if (length > 1e-3f) q = {q.x / length, q.y / length, q.z / length, q.w / length};
            API(SetBoneOrientation)(bone, &q, static_cast<uint8_t>(Int(0, 1)));
        } else {
            Note("SetBoneQvObject");
            API(SetBoneQvObject)(bone, Chance(70) ? ClientObject() : nullptr);
        }
        break;
    }
    case 5: {
        ViewportRec *v = Pick(viewports_);
        if (v == nullptr) return;
        if (Chance(50)) {
            Note("SetViewportType");
            // Types 4 to 7 do not fit in the two low flag bits that MemberQueries compares with
            // GetViewportType.
            API(SetViewportType)(v->viewport, Int(0, 7));
        } else {
            MemberRec<Camera> *c = Pick(cameras_);
            Note("SetViewportCamera");
            // Null is passed when the client holds no camera, and about one time in five
            // otherwise, so viewports without a camera also come up.
            API(SetViewportCamera)(v->viewport, c != nullptr && Chance(80) ? c->object : nullptr);
        }
        break;
    }
    default: {
        // A pickable mesh or not, for the picking calls.
        MeshRec *m = Pick(meshes_);
        if (m == nullptr) return;
        Note("SetMeshPickable");
        API(SetMeshPickable)(m->mesh, Int(0, 1));
        break;
    }
    }
}
