/* A C11 client that builds two scenes through the shared library: mesh hierarchies, cameras, an omni
 * and a directional light, and a mesh skinned on a three-bone skeleton. It prints what the scenes hold
 * and deletes everything; any count or name that differs from what was built fails the run. */
#include <stdio.h>
#include <string.h>

#include "kiro/engine.h"

/* Builds both scenes, prints them, compares their counts and names with literal expected values,
   then deletes them. Checks don't stop the run: a mismatch raises the shared failure counter and
   the code goes on, and main turns a nonzero counter into exit status 1 at the end. The build
   functions return NULL when an object can't be made, which ends the run before any scene is
   printed. The first scene must be built before the second, because the expected default names
   number cameras and lights across both. */
static int failures = 0;

static void expect_int(const char *what, long actual, long expected) {
    if (actual != expected) {
        printf("FAIL %s: %ld, expected %ld\n", what, actual, expected);
        ++failures;
    }
}

/* A NULL name counts as a failure. It is tested before strcmp, which must not receive NULL, and is
   printed as "(null)" because passing NULL to %s is undefined. */
static void expect_name(const char *what, const char *actual, const char *expected) {
    if (actual == NULL || strcmp(actual, expected) != 0) {
        printf("FAIL %s: \"%s\", expected \"%s\"\n", what, actual == NULL ? "(null)" : actual, expected);
        ++failures;
    }
}

/* A validated unit quad (4 vertices, 2 triangles) at height y. */
static Mesh *make_quad(float y, const char *name) {
    /* The sizes fix the valid indices below: vertices 0 to 3 and polygons 0 to 1. */
    Mesh *mesh = CreateMesh(4, 2, 0x00C08040u);
    if (mesh == NULL) return NULL;
    SetMeshVertex(mesh, 0, 0.0f, y, 0.0f);
    SetMeshVertex(mesh, 1, 1.0f, y, 0.0f);
    SetMeshVertex(mesh, 2, 1.0f, y + 1.0f, 0.0f);
    SetMeshVertex(mesh, 3, 0.0f, y + 1.0f, 0.0f);
    /* One call fills both triangles of the quad. The corners are named in order around its edge,
       so 0 and 1 are the bottom pair and 2 and 3 the top pair. */
    SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 3, 0, 1);
    /* Validation may hand back a different mesh record, so only the returned pointer is used from
       here on, and the name is set on that one. NULL is passed on to the caller. */
    mesh = ValidateMesh(mesh);
    if (mesh != NULL) SetMeshName(mesh, name);
    return mesh;
}

static void print_scene(const char *title, Scene *scene) {
    int32_t i;
    printf(
        "%s: %d top-level meshes, %d nodes, %d polygons, %d vertices, %d cameras, %d lights, %d materials, %d "
        "skeletons\n",
        title, (int)GetSceneNumberOfMeshes(scene), (int)GetSceneTotalNumberOfMeshes(scene),
        (int)scene->totalPolygonCount, (int)scene->totalVertexCount, (int)GetSceneNumberOfCameras(scene),
        (int)GetSceneNumberOfLights(scene), (int)GetSceneNumberOfMaterials(scene), (int)scene->skeletons.count);
    for (i = 0; i < GetSceneNumberOfMeshes(scene); ++i) printf("  mesh %s\n", SearchMeshByIndex(scene, i)->name);
    for (i = 0; i < GetSceneNumberOfCameras(scene); ++i) {
        Camera *camera = SearchCameraByIndex(scene, i);
        printf("  camera %s%s\n", camera->name, camera == GetActiveSceneCamera(scene) ? " (active)" : "");
    }
    for (i = 0; i < GetSceneNumberOfLights(scene); ++i) printf("  light %s\n", SearchLightByIndex(scene, i)->name);
    for (i = 0; i < GetSceneNumberOfMaterials(scene); ++i)
        printf("  material %s\n", SearchMaterialByIndex(scene, i)->name);
    /* Skeletons are read straight from the scene's list, whose items need a cast. Names and bones
       are parallel arrays, so index b refers to the same bone in both. */
    for (i = 0; i < scene->skeletons.count; ++i) {
        Skeleton *skeleton = (Skeleton *)scene->skeletons.items[i];
        int32_t b;
        for (b = 0; b < skeleton->boneCount; ++b) {
            printf("  bone %d %s, parent %d, %d children\n", (int)b, skeleton->names[b].text,
                   (int)skeleton->bones[b]->parent, (int)skeleton->bones[b]->childCount);
        }
    }
}

/* First scene: body > arm > hand, a camera riding on the arm, an omni and a directional light. */
static Scene *build_first_scene(void) {
    const Vector3 eye = {0.0f, 2.0f, -20.0f}, target = {0.0f, 1.0f, 0.0f};
    const Vector3 lamp = {5.0f, 5.0f, -5.0f}, sunPosition = {0.0f, 50.0f, 0.0f}, ground = {0.0f, 0.0f, 0.0f};
    const float warm[4] = {1.0f, 0.9f, 0.8f, 0.0f};
    Scene *scene = CreateScene();
    Mesh *body = make_quad(0.0f, "Body");
    Mesh *arm = make_quad(1.0f, "Arm");
    Mesh *hand = make_quad(2.0f, "Hand");
    Camera *camera = CreateCamera(&eye, &target, 0.0f, 45.0f, 10.0f);
    Light *omni = CreateOmniLight(&lamp, warm, 1.0f, 10.0f, 200.0f, 0);
    Light *sun = CreateDirectLight(&sunPosition, &ground, warm, 0.5f, 0);
    Material *paint = CreateMaterial(NULL);
    Light **lights;
    /* Everything is created before this single test, so nothing below has to deal with a NULL
       object. */
    if (!scene || !body || !arm || !hand || !camera || !omni || !sun || !paint) return NULL;

    AttachChildToNode(&body->node, &arm->node);
    AttachChildToNode(&arm->node, &hand->node);
    /* The call must run for the meshes to join at all; it is not just a check. Passing the lowest
       mesh shows that the scene climbs from hand through arm to body. A mismatch raises the
       counter without printing a line. */
    if (AssignMeshToScene(scene, hand, 0) != body) ++failures; /* the hierarchy's root joins */
    AttachChildToNode(&arm->node, &camera->node);
    AssignCameraToScene(scene, camera);
    SetActiveSceneCamera(scene, camera);
    SetLightStatus(omni, 1, 1, 1, 1);
    SetLightStatus(sun, 1, 0, 1, 0);
    AssignLightToScene(scene, omni, SceneBindLights);
    AssignLightToScene(scene, sun, SceneBindLights);
    SetMaterial(body, paint, 2, 1);
    AssignMaterialToScene(scene, paint);
    /* Set on the body only, yet read back from the hand below, so the check covers the mode
       passing down two levels. */
    SetMeshShadeMode(body, MeshShadeFlat);

    /* The table ends with NULL and keeps the order in which the lights were assigned, omni before
       sun. The hand was never given a light itself; both reach it through the scene binding. */
    lights = GetMeshLightList(hand);
    if (lights == NULL || lights[0] != omni || lights[1] != sun || lights[2] != NULL) {
        printf("FAIL the hand is not lit by both lights\n");
        ++failures;
    }
    expect_int("hand shade mode", (long)GetMeshShadeMode(hand), MeshShadeFlat);
    /* The type shares its flags word with other bits, so it is masked out before comparing. */
    expect_int("omni type", (long)(omni->flags & LightTypeMask), LightTypeOmniAttenuated);
    expect_int("sun type", (long)(sun->flags & LightTypeMask), LightTypeDirect);
    return scene;
}

/* Second scene: a quad skinned on pelvis > spine > head, a prop hung below it, two cameras. */
static Scene *build_second_scene(void) {
    const Vector3 eye = {10.0f, 0.0f, 0.0f}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    Scene *scene = CreateScene();
    Mesh *skin = make_quad(0.0f, "Skin");
    Mesh *prop = make_quad(3.0f, "Prop");
    Camera *front = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    /* Eye and target are swapped, so this camera sits at the origin and looks towards the front
       camera's position. */
    Camera *side = CreateCamera(&target, &eye, 15.0f, 60.0f, 10.0f);
    Light *fill = CreateOmniLight(&up, white, 0.25f, 0.0f, 0.0f, 0);
    Skeleton *skeleton = CreateSkeleton();
    Bone *pelvis = CreateBone(), *spine = CreateBone(), *head = CreateBone();
    int32_t v;
    if (!scene || !skin || !prop || !front || !side || !fill || !skeleton || !pelvis || !spine || !head) return NULL;

    SetBoneRoot(pelvis);
    SetBonePosition(spine, &up, 1);
    SetBonePosition(head, &up, 1);
    /* Parents are looked up by name, so each must be attached before its children. Attach order
       also gives the indices used below: Pelvis 0, Spine 1, Head 2. A refusal skips the remaining
       attachments. */
    if (!AttachBoneToSkeleton(skeleton, NULL, pelvis, "Pelvis") ||
        !AttachBoneToSkeleton(skeleton, "Pelvis", spine, "Spine") ||
        !AttachBoneToSkeleton(skeleton, "Spine", head, "Head")) {
        printf("FAIL a bone was refused\n");
        ++failures;
    }
    if (!AssignSkeletonToMesh(skin, skeleton)) return NULL;
    skin->kind = MeshKindSkinned;
    /* Clearing the masked bits first keeps the rest of the word intact while the influence field
       becomes 2. */
    for (v = 0; v < skin->vertexCount; ++v) {
        /* One influence per vertex: the bottom corners on the pelvis, the top ones shared. */
        skin->vertices[v].word = (skin->vertices[v].word & ~(uint32_t)VertexInfluenceMask) | 2u;
        skin->skinWeights[v].weights[0] = 0.5f;
        skin->skinWeights[v].weights[1] = 0.5f;
        /* Each byte names one bone. Vertices 0 and 1 name bone 0 twice, so 0.5 + 0.5 puts them
           fully on the pelvis; vertices 2 and 3 get 0x0201, bones 1 and 2, half spine and half
           head. */
        skin->skinWeights[v].boneIndices = v < 2 ? 0x0000u : 0x0201u;
    }
    /* Taken after the last attachment, since the expected sum depends on the finished parent and
       child links. */
    CalcSkeletonChecksum(skeleton);
    SetSkeletonXFormState(skeleton, 1);

    AttachChildToNode(&skin->node, &prop->node);
    AssignMeshToScene(scene, skin, 0);
    AssignSkeletonToScene(scene, skeleton);
    AssignCameraToScene(scene, front);
    AssignCameraToScene(scene, side);
    SetActiveSceneCamera(scene, side);
    AssignLightToScene(scene, fill, SceneBindLights);

    expect_int("skeleton bones", skeleton->boneCount, 3);
    /* After 32768 the terms pair up as parent index and child count per bone: -1 and 1 for the
       pelvis, 0 and 1 for the spine, 1 and 0 for the head. The total is 32770. */
    expect_int("checksum", (long)skeleton->checksum, 32768 - 1 + 1 + 0 + 1 + 1 + 0);
    expect_int("transform state", GetSkeletonXFormState(skeleton), 1);
    expect_int("head index", GetBoneIndexByName(skeleton, "Head"), 2);
    expect_int("spine's child", (long)GetBoneChildIndices(GetBonePointerByName(skeleton, "Spine"))[0], 2);
    if (SearchSkeletonByName(scene, "Pelvis") != skeleton) {
        printf("FAIL the skeleton is not found by its root bone\n");
        ++failures;
    }
    return scene;
}

int main(void) {
    Scene *first = build_first_scene();
    Scene *second = build_second_scene();
    if (first == NULL || second == NULL) {
        printf("FAIL out of memory\n");
        return 1;
    }
    print_scene("scene 1", first);
    print_scene("scene 2", second);

    expect_int("scene 1 meshes", GetSceneNumberOfMeshes(first), 1);
    expect_int("scene 1 nodes", GetSceneTotalNumberOfMeshes(first), 4); /* three meshes and the camera */
    /* Polygons are summed over the hierarchy, 3 quads * 2 triangles = 6, but the vertex total
       expected next is 4, one quad's worth and not 12. */
    expect_int("scene 1 polygons", first->totalPolygonCount, 6);
    expect_int("scene 1 vertices", first->totalVertexCount, 4);
    expect_int("scene 1 lights", GetSceneNumberOfLights(first), 2);
    expect_int("scene 2 meshes", GetSceneNumberOfMeshes(second), 1);
    expect_int("scene 2 nodes", GetSceneTotalNumberOfMeshes(second), 2);
    expect_int("scene 2 polygons", second->totalPolygonCount, 4);
    expect_int("scene 2 cameras", GetSceneNumberOfCameras(second), 2);
    expect_name("body", SearchMeshByIndex(first, 0)->name, "Body");
    expect_name("first camera", SearchCameraByIndex(first, 0)->name, "Camera00");
    /* Numbering continues from the first scene's Camera00: front is Camera01 and side, the active
       one, is Camera02. Omni and directional lights count separately, hence Omni00, Direct00 and
       Omni01. */
    expect_name("active camera", GetActiveSceneCamera(second)->name, "Camera02");
    expect_name("omni", SearchLightByIndex(first, 0)->name, "Omni00");
    expect_name("direct", SearchLightByIndex(first, 1)->name, "Direct00");
    expect_name("fill", SearchLightByIndex(second, 0)->name, "Omni01");
    expect_name("material", SearchMaterialByIndex(first, 0)->name, "Material00");
    /* Arm exists but hangs below Body, and the name search is expected to find top-level meshes
       only. */
    if (SearchCameraByName(second, "Camera01") == NULL || SearchMeshByName(first, "Arm") != NULL) {
        printf("FAIL name search\n");
        ++failures;
    }

    /* Each scene takes its members with it: meshes, cameras, lights, materials, skeletons. */
    DeleteWholeScene(first);
    DeleteWholeScene(second);
    if (failures != 0) {
        printf("scene client: %d failures\n", failures);
        return 1;
    }
    printf("scene client ok\n");
    return 0;
}
