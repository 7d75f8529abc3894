// The random client's mesh tools beside building and drawing: bounds, boxes, normals, UV mappers,
// the world transform, the entry points that do nothing, welding, and textures the engine makes.
#include <cmath>
#include <vector>

#include "stress/api_client.h"

void ApiClient::MeshTools() {
    MeshRec *m = Pick(meshes_);
    if (m == nullptr) return;
    Mesh *mesh = m->mesh;
    switch (Int(0, 7)) {
    case 0: {
        // A new sphere around the vertices takes the place of the mesh's old one.
        Note("CreateMeshBVSphere");
        API(CreateMeshBVSphere)(mesh);
        break;
    }
    case 1: {
        // The box of a mesh's vertices is a mesh of the caller's, drawn and deleted like any other.
        if (meshes_.size() >= 24) return;
        Note("CreateAABB");
        if (Mesh *box = API(CreateAABB)(mesh)) meshes_.push_back({box});
        break;
    }
    case 2:
        Note("EvaluateMeshTransform");
        API(EvaluateMeshTransform)(mesh);
        break;
    case 3:
        Note("normals");
        switch (Int(0, 3)) {
        case 0: API(CalcMeshPolygonsNormal)(mesh); break;
        case 1:
            if (mesh->polygonCount > 0)
                API(CalcMeshPolygonNormal)(mesh, &mesh->polygons[Int(0, mesh->polygonCount - 1)]);
            break;
        case 2: API(CalcMeshVerticesNormal)(mesh); break;
        default: API(UpdateMeshPolygonsNormal)(mesh); break;
        }
        break;
    case 4: {
        // A mapper divides by the extent maxima of the axes its type uses: only meshes with all three.
        const Vector3 e = mesh->extentMax;
        if (!(e.x > 0.0f && e.y > 0.0f && e.z > 0.0f)) return;
        static const int32_t types[] = {UVMapperPlanar, UVMapperBox, UVMapperSpherical, UVMapperCylindrical};
        const int32_t type = types[Int(0, 3)];
        Matrix3x4 placement = {};
        for (int i = 0; i < 3; ++i) placement.m[i][i] = 1.0f;
        placement.m[0][3] = Real(-10, 10);
        Note("CreateUVMapper");
        UVMapper *mapper = API(CreateUVMapper)(type, mesh, Real(0.5f, 4), Real(0.5f, 4),
                                               Chance(50) ? &placement : nullptr, Int(0, 1), Int(0, 1));
        if (mapper != nullptr) {
            Note("ApplyUVMapper");
            API(ApplyUVMapper)(mesh, mapper);
            API(DeleteUVMapper)(mapper);
        }
        API(CreateAndApplyUVMapper)(type, mesh, 1.0f, 1.0f, nullptr, 0, 0);
        break;
    }
    case 5: {
        // The entry points with nothing to do: each answers 1 or does nothing, whatever it is given.
        Note("entry points without effect");
        const int32_t v = Int(-1, mesh->vertexCount);
        if (API(AddMeshQuadPolygon)(mesh, 0, 1, 2, 3, 0x808080u, 0) != 1) Fail("AddMeshQuadPolygon does not answer 1");
        if (API(AssignVertexInfluence)(mesh, v, Int(0, 4), Real(0, 1)) != 1)
            Fail("AssignVertexInfluence does not answer 1");
        API(RemoveVertexInfluence)(mesh, v, Int(0, 4));
        if (API(CheckWeightedVertices)(mesh) != 1) Fail("CheckWeightedVertices does not answer 1");
        break;
    }
    case 6: {
        // Streams of the mesh's positions and triangles, which the call does not change.
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            const Vector3 &p = mesh->vertices[i].modelPosition;
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
        for (int32_t i = 0; i < mesh->polygonCount; ++i) {
            for (uint32_t k : mesh->polygons[i].vertexIndex) indices.push_back(k);
        }
        WeldStream streams[2] = {};
        streams[0] = {static_cast<uint32_t>(mesh->vertexCount),
                      static_cast<uint32_t>(mesh->polygonCount),
                      positions.data(),
                      indices.data(),
                      {}};
        streams[1] = streams[0];
        const std::vector<float> positionsBefore = positions;
        const std::vector<uint32_t> indicesBefore = indices;
        Note("WeldStreams");
        API(WeldStreams)(static_cast<uint32_t>(Int(0, 2)), streams);
        if (positions != positionsBefore || indices != indicesBefore) Fail("WeldStreams changed its streams");
        break;
    }
    default: {
        Note("TransformPointByMatrix");
        Vector3 point = {Real(-100, 100), Real(-100, 100), Real(-100, 100)};
        const Vector3 before = point;
        API(TransformPointByMatrix)(&mesh->worldMatrix, &point);
        const Matrix3x4 &w = mesh->worldMatrix;
        for (int r = 0; r < 3; ++r) {
            const double expected = double(w.m[r][0]) * before.x + double(w.m[r][1]) * before.y +
                                    double(w.m[r][2]) * before.z + double(w.m[r][3]);
            const float got = r == 0 ? point.x : (r == 1 ? point.y : point.z);
            if (std::fabs(got - expected) > 1e-3 * (1.0 + std::fabs(expected))) Fail("TransformPointByMatrix");
        }
        break;
    }
    }
}

void ApiClient::CheckerTextures() {
    if (checkers_.size() < 3 && (checkers_.empty() || Chance(30))) {
        static const int sizes[] = {1, 2, 3, 4, 8, 16, 64};
        Note("CreateCheckerTexture");
        if (Texture *t = API(CreateCheckerTexture)(
                sizes[Int(0, 6)], sizes[Int(0, 6)], Int(1, 5), static_cast<uint32_t>(Int(0, 0xFFFFFF)),
                Chance(20) ? TexelColorKey : static_cast<uint32_t>(Int(0, 0xFFFFFF)))) {
            checkers_.push_back({t});
        }
        return;
    }
    CheckerRec *c = Pick(checkers_);
    if (c == nullptr) return;
    MaterialRec *m = Pick(materials_);
    if (m != nullptr && Chance(15)) {
        // Handed over: the slot owns the texture from now on and frees it when bound again or deleted.
        Note("SetMaterialTexture (owned)");
        Texture *texture = c->texture;
        UnbindTexture(texture);
        Drop(checkers_, texture);
        if (API(SetMaterialTexture)(m->material, static_cast<uint32_t>(Int(0, 2)), texture, TextureSlotOwned) ==
            nullptr) {
            FreeMemory(texture->pixels);
            FreeMemory(texture);
        }
        return;
    }
    if (m != nullptr && Chance(60)) {
        Note("SetMaterialTexture (checker)");
        API(SetMaterialTexture)
        (m->material, static_cast<uint32_t>(Int(0, 3)), c->texture, Chance(30) ? TextureSlotSourceBound : 0);
    } else if (MeshRec *mesh = Pick(meshes_)) {
        Note("SetTexture (checker)");
        API(SetTexture)(mesh->mesh, c->texture, Int(0, 1));
    }
}

void ApiClient::DropChecker(Texture *texture) {
    Note("RemoveTextureFromMaterial (checker)");
    UnbindTexture(texture);
    API(FreeMemory)(texture->pixels);
    API(FreeMemory)(texture);
    Drop(checkers_, texture);
}
