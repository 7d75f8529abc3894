// The random client's meshes: generated, built by hand or vertex by vertex, validated, and their modes.
#include "stress/api_sequence_client.h"

#include <algorithm>

// Meshes come from a library generator or from one of two builders, and NewMesh holds what it gets
// and offers most of them to a random scene. BuildByHand fills a mesh of fixed size and validates
// it at once. BuildWithAdds grows an empty one and only activates it, leaving the packing to a
// later ValidateHandmade. Validation may return a different record, so the pointer in meshes_ has
// to be replaced then. MeshModes changes one setting of a held mesh.
void SequenceClient::NewMesh() {
    if (meshes_.size() >= 24) return;
    Mesh *mesh = nullptr;
    const Vector3 scale = {Real(0.1f, 3.0f), Real(0.1f, 3.0f), Real(0.1f, 3.0f)};
    const uint32_t color = static_cast<uint32_t>(Int(0, 0xFFFFFF));
    // The draw runs from 0 to 13 and 7 has no case of its own, so BuildWithAdds gets one mesh in
    // fourteen, the same share as each generator.
    switch (Int(0, 13)) {
    case 8:
        Note("BillboardCreate");
        mesh = API(BillboardCreate)(Real(1, 100), &scale, color);
        break;
    case 9:
        Note("ChCubeCreate");
        mesh = API(ChCubeCreate)(Real(2, 100), Real(0, 20), &scale, Int(1, 4), color);
        break;
    case 10:
        Note("DiskCreate");
        mesh = API(DiskCreate)(Real(1, 80), &scale, Int(3, 12), color);
        break;
    case 11:
        Note("RingCreate");
        // The ranges do not overlap: the first size is at least 20 and the second at most 19. The
        // tube and the torus keep their first two sizes apart in the same way.
        mesh = API(RingCreate)(Real(20, 80), Real(1, 19), &scale, Int(3, 12), color);
        break;
    case 12:
        Note("HemisphereCreate");
        mesh = API(HemisphereCreate)(Real(1, 80), &scale, Int(2, 6), Int(3, 9), color, Int(0, 1));
        break;
    case 13:
        Note("TubeCreate");
        mesh = API(TubeCreate)(Real(20, 60), Real(5, 19), Real(1, 80), &scale, Int(3, 9), color);
        break;
    case 0:
        Note("CubeCreate");
        mesh = API(CubeCreate)(Real(1, 100), &scale, color);
        break;
    case 1:
        Note("SphereCreate");
        mesh = API(SphereCreate)(Real(1, 100), &scale, Int(2, 8), Int(3, 9), color);
        break;
    case 2:
        Note("GridCreate");
        mesh = API(GridCreate)(Real(1, 100), &scale, Int(1, 5), Int(1, 5), color);
        break;
    case 3:
        Note("TorusCreate");
        mesh = API(TorusCreate)(Real(10, 60), Real(1, 9), &scale, Int(3, 7), Int(3, 7), color);
        break;
    case 4:
        Note("CylinderCreate");
        // Here the first two sizes may come in either order, and the second starts from zero.
        mesh = API(CylinderCreate)(Real(1, 50), Real(0, 50), Real(1, 80), &scale, Int(3, 9), color);
        break;
    case 5:
        Note("GeoSphereCreate");
        mesh = API(GeoSphereCreate)(Real(1, 80), &scale, Int(1, 3), color, Int(0, 2));
        break;
    case 6: mesh = BuildByHand(); break;
    default: mesh = BuildWithAdds(); break;
    }
    if (mesh == nullptr) return;
    // Held before the scene is tried, whose answer is not looked at: the mesh stays the client's
    // to delete either way. MeshesDyingWith asks the scene's list, so no scene is recorded here.
    meshes_.push_back({mesh});
    if (SceneRec *s = Pick(scenes_); s != nullptr && Chance(75)) {
        Note("AssignMeshToScene");
        API(AssignMeshToScene)(s->scene, mesh, 0);
    }
}

Mesh *SequenceClient::BuildByHand() {
    const int vertices = Int(3, 12), polygons = Int(1, 10);
    Note("CreateMesh");
    Mesh *mesh = API(CreateMesh)(vertices, polygons, static_cast<uint32_t>(Int(0, 0xFFFFFF)));
    if (mesh == nullptr) return nullptr;
    for (int i = 0; i < vertices; ++i) {
        API(SetMeshVertex)(mesh, i, Coordinate(200) - 100, Coordinate(200) - 100, Coordinate(200) - 100);
    }
    for (int i = 0; i < polygons; ++i) {
        const int a = Int(0, vertices - 1);
        int b = Int(0, vertices - 1), c = Int(0, vertices - 1);
        // These steps leave three different indices, given at least three vertices. With 3
        // vertices and a, b, c drawn as 2, 2, 0: b becomes 0, c becomes (2 + 1) % 3 = 0, which
        // equals b, and the last step makes it 1. Different indices can still share a position, so
        // validation may refuse the mesh.
        if (b == a) b = (a + 1) % vertices;
        if (c == a || c == b) c = (std::max(a, b) + 1) % vertices;
        if (c == a || c == b) c = (c + 1) % vertices;
        API(SetMeshTriPolygon)(mesh, i, a, b, c, static_cast<uint32_t>(Int(0, 0xFFFFFF)), Int(0, 3));
        API(SetMeshTriTexCoords)
        (mesh, i, Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2), Real(-1, 2));
    }
    Note("ValidateMesh");
    // On success only the returned pointer is used from here on; the one passed in must not be
    // touched again.
    Mesh *valid = API(ValidateMesh)(mesh);
    if (valid == nullptr) {
        Note("DeleteMesh");
        API(DeleteMesh)(mesh);  // refused (a degenerate polygon): the mesh is still the client's
    }
    // Null after a refusal, which NewMesh takes as nothing to hold.
    return valid;
}

// A mesh built vertex by vertex, activated so that a scene takes it before it is validated.
Mesh *SequenceClient::BuildWithAdds() {
    Note("CreateMesh (0, 0)");
    Mesh *mesh = API(CreateMesh)(0, 0, static_cast<uint32_t>(Int(0, 0xFFFFFF)));
    if (mesh == nullptr) return nullptr;
    const int vertices = Int(3, 6);
    for (int i = 0; i < vertices; ++i)
        API(AddMeshVertex)(mesh, Coordinate(200) - 100, Coordinate(200) - 100, Coordinate(200) - 100);
    const int polygons = Int(1, 4);
    for (int i = 0; i < polygons; ++i) {
        const int a = Int(0, vertices - 1);
        // Consecutive indices wrap round, and with at least three vertices they differ: 3 vertices
        // and a = 2 give 2, 0, 1.
        API(AddMeshTriPolygon)
        (mesh, a, (a + 1) % vertices, (a + 2) % vertices, static_cast<uint32_t>(Int(0, 0xFFFFFF)), 0);
    }
    if (mesh->vertexCount == 0 || mesh->polygonCount == 0) {  // memory ran out on the way
        Note("DeleteMesh");
        API(DeleteMesh)(mesh);
        return nullptr;
    }
    Note("ActivateMesh");
    // Returned without validation, so the mesh goes through scenes and mode changes in this state
    // until ValidateHandmade reaches it.
    API(ActivateMesh)(mesh);
    return mesh;
}

// A mesh built vertex by vertex is packed into a new record, which takes its place everywhere.
void SequenceClient::ValidateHandmade() {
    // At most one mesh is tried per call, the first in list order without a render queue, and the
    // loop ends whether or not it was accepted.
    for (MeshRec &m : meshes_) {
        if (m.mesh->renderQueue != nullptr) continue;  // packed already
        Note("ValidateMesh");
        if (Mesh *valid = API(ValidateMesh)(m.mesh)) m.mesh = valid;  // null: the old one is still ours
        return;
    }
}

void SequenceClient::MeshModes() {
    MeshRec *m = Pick(meshes_);
    if (m == nullptr) return;
    // The draws below end at the last index of each table, 6, 2 and 2, so a new entry is reached
    // only if its draw is widened too.
    static const uint32_t renders[] = {0x100000, 0x300000, 0x300040, 0x700000, 0xF00000, 0x1700000, 0x2700000};
    static const uint32_t shades[] = {1, 3, 7};
    static const uint32_t culls[] = {0x08, 0x10, 0x20};
    switch (Int(0, 6)) {
    case 0:
        Note("SetMeshRenderMode");
        API(SetMeshRenderMode)(m->mesh, renders[Int(0, 6)]);
        break;
    case 1:
        Note("SetMeshShadeMode");
        API(SetMeshShadeMode)(m->mesh, shades[Int(0, 2)]);
        break;
    case 2:
        Note("SetMeshCullMode");
        API(SetMeshCullMode)(m->mesh, culls[Int(0, 2)]);
        break;
    case 3:
        Note("SetMeshPickable");
        API(SetMeshPickable)(m->mesh, Int(0, 1));
        break;
    case 4:
        Note("HideMesh");
        // Hiding and showing are drawn without regard to the present state, so a hidden mesh may
        // be hidden again.
        Chance(50) ? API(HideMesh)(m->mesh) : API(ShowMesh)(m->mesh);
        break;
    case 5:
        Note("SetMeshModelPosition");
        API(SetMeshModelPosition)(m->mesh, Coordinate(400) - 200, Coordinate(400) - 200, Coordinate(800) - 100);
        break;
    default:
        Note("SetMeshModelAngles");
        API(SetMeshModelAngles)(m->mesh, Real(-720, 720), Real(-720, 720), Real(-720, 720));
        break;
    }
}
