// Reader of the MSH chunk body and its skin block.
#include "reader/msh_body.h"
#include "reader/file_bodies.h"
#include "reader/frame_printer.h"

namespace kiro::reader {

namespace {

// Decodes a mesh in one forward pass: the fixed fields come first, then the vertex, texture-vertex
// and face arrays sized by the counts in those fields, and last a skin or key block if the flags
// call for one. ReadMeshBody needs just the bytes and the object flags, so the whole-file checks
// can run it again on a chunk. ReadMeshChunkBody wraps it for the chunk reader, adds the
// description lines and hands the mesh on to be kept. The code after a body.Fail call counts on
// that call not returning.
constexpr uint32_t kBackCull = 0x4;
constexpr uint32_t kTextured = 0x8;
constexpr uint32_t kSkinBlock = 0x40000000;
// Two bits that must come together. ReadMeshBody compares with the whole mask, so 0x80000000
// without 0x2 is refused, not taken for a key block.
constexpr uint32_t kKeyBlock = 0x80000002;
constexpr uint32_t kKnownFlags = kBackCull | kTextured | kSkinBlock | kKeyBlock;

// The width follows from the count alone: 255 gives 1 byte, 256 gives 2, 65536 gives 4. At 256 the
// largest index, 255, would still fit one byte, but the file uses 2, so the bounds must stay as
// they are.
int IndexWidth(uint32_t count) { return count < 256 ? 1 : count < 65536 ? 2 : 4; }

uint32_t ReadIndex(ByteReader &body, int width, uint32_t count, const FieldName &field) {
    const uint32_t value = width == 1 ? body.U8(field) : width == 2 ? body.U16(field) : body.U32(field);
    // A count of 0 refuses every value, so a mesh with faces but no vertices fails at its first
    // face.
    if (value >= count) [[unlikely]] {
        body.Fail(field.Text() + " is " + std::to_string(value) + ", not below its count " + std::to_string(count));
    }
    return value;
}

// The room a count of fixed-size records needs must be there before anything is allocated.
void NeedRoom(ByteReader &body, uint64_t count, uint64_t each, const std::string &what) {
    // The 64-bit parameters keep the product from wrapping: the counts come from 32-bit words and
    // the largest record here is a face of 28 bytes.
    if (count * each > body.Remaining()) {
        body.Fail(std::to_string(count) + " " + what + " need " + std::to_string(count * each) + " bytes, only " +
                  std::to_string(body.Remaining()) + " are left");
    }
}

void ReadSkin(ByteReader &body, MeshBody &mesh) {
    mesh.skinRoot = body.Name("the skin's root bone name");
    if (mesh.skinRoot.empty()) body.Fail("the skin block has no root bone name");
    if (mesh.skinRoot.size() > 64) body.Fail("the skin's root bone name is longer than 64 bytes");
    // The block has no count of its own: it holds one record per vertex, so vertexCount must
    // already be read. The 16 bytes are three 4-byte weights and four bone bytes.
    NeedRoom(body, mesh.vertexCount, 16, "skin records");
    mesh.skin.reserve(mesh.vertexCount);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        SkinVertex v;
        // Names are made only for a message, so that a large skin reads without making text.
        auto at = [&] { return "skin record " + std::to_string(i); };
        auto weight = [&] { return at() + " weight"; };
        auto bone = [&] { return at() + " bone"; };
        for (float &w : v.weights) w = body.F32(weight);
        for (uint8_t &b : v.bones) b = body.U8(bone);
        // The fourth bone byte has no weight beside it and must hold the empty mark, which
        // CheckMeshReferences passes over when it looks up bones.
        if (v.bones[3] != 0xFF) body.Fail(at() + ": its fourth bone byte is not 0xFF");
        // Once set, this stays set for the record, so used slots come first: bones 5, 7, 0xFF pass
        // if the third weight is 0, while 5, 0xFF, 7 fail at the third slot.
        bool empty = false;
        for (int m = 0; m < 3; ++m) {
            if (v.bones[m] == 0xFF) {
                empty = true;
                if (v.weights[m] != 0.0f) body.Fail(at() + ": a slot without bone has a weight");
            } else if (empty) {
                body.Fail(at() + ": a slot with a bone follows an empty one");
            }
        }
        mesh.skin.push_back(v);
    }
}

}  // namespace

MeshBody ReadMeshBody(ByteReader &body, uint32_t flags) {
    if (uint32_t stray = flags & ~kKnownFlags) body.Fail("the mesh flags carry unknown bits " + Hex32(stray));
    MeshBody mesh;
    mesh.hasSkin = (flags & kSkinBlock) != 0;
    mesh.hasKeys = (flags & kKeyBlock) == kKeyBlock;
    if ((flags & kKeyBlock) != 0 && !mesh.hasKeys) body.Fail("only one of the two key-block bits is set");
    if (mesh.hasSkin && mesh.hasKeys) body.Fail("a mesh carries both a skin block and a key block");
    const bool textured = (flags & kTextured) != 0;

    mesh.wireColor = body.U32("the wire colour");
    if (mesh.wireColor > 0xFFFFFF) body.Fail("the wire colour has bits above 0x00FFFFFF");
    mesh.vertexCount = body.U32("the vertex count");
    mesh.faceCount = body.U32("the face count");
    for (float &p : mesh.position) p = body.F32("the mesh position");
    for (float &r : mesh.rotation) r = body.F32("the mesh rotation");
    // The comparison is exact but by value, so a component of -0.0 passes as 0.0.
    if (mesh.rotation != std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f})
        body.Fail("the mesh rotation is not the identity");
    // The word is in the file only with the texture bit; reading it without that bit would eat
    // into the name.
    if (textured) mesh.texVertexCount = body.U32("the texture-vertex count");
    mesh.name = body.Name("the mesh name");

    // Each count is known to fit the bytes left before anything is reserved for it; names are made only
    // for a message, so that large meshes read without making text.
    NeedRoom(body, mesh.vertexCount, 12, "vertices");
    mesh.vertices.reserve(mesh.vertexCount);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        std::array<float, 3> v;
        auto vertex = [&] { return "vertex " + std::to_string(i); };
        for (float &c : v) c = body.F32(vertex);
        mesh.vertices.push_back(v);
    }
    NeedRoom(body, mesh.texVertexCount, 8, "texture vertices");
    mesh.texVertices.reserve(mesh.texVertexCount);
    for (uint32_t i = 0; i < mesh.texVertexCount; ++i) {
        std::array<float, 2> t;
        auto texVertex = [&] { return "texture vertex " + std::to_string(i); };
        for (float &c : t) c = body.F32(texVertex);
        mesh.texVertices.push_back(t);
    }

    mesh.indexWidth = IndexWidth(mesh.vertexCount);
    // A width of 0 makes the texture indices add nothing to the face size worked out next.
    mesh.texIndexWidth = textured ? IndexWidth(mesh.texVertexCount) : 0;
    // With 300 vertices and 200 texture vertices the widths are 2 and 1, so a face takes 4 + 3 * 3
    // = 13 bytes.
    NeedRoom(body, mesh.faceCount, 4 + 3 * static_cast<uint64_t>(mesh.indexWidth + mesh.texIndexWidth), "faces");
    mesh.faces.reserve(mesh.faceCount);
    // The mask in the loop leaves bits 3 to 7 and the top byte free; the rest must equal this
    // value. In a textured mesh 0x020FFE09 masks to 0x000FFE01 and passes, and its top byte names
    // material 2.
    const uint32_t fixed = 0x000FFE00u | (textured ? 1u : 0u);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        MeshFace face;
        auto at = [&] { return "face " + std::to_string(f); };
        face.flags = body.U32([&] { return at() + " flags"; });
        if ((face.flags & 0x00FFFF07u) != fixed) {
            body.Fail(at() + " flags " + Hex32(face.flags) + " differ from " + Hex32(fixed) +
                      " outside the smoothing and material bits");
        }
        auto vertexIndex = [&] { return at() + " vertex index"; };
        // All three vertex indices stand before the three texture indices; they are not stored in
        // pairs.
        for (uint32_t &v : face.vertices) v = ReadIndex(body, mesh.indexWidth, mesh.vertexCount, vertexIndex);
        if (textured) {
            auto texIndex = [&] { return at() + " texture-vertex index"; };
            for (uint32_t &t : face.texVertices) t = ReadIndex(body, mesh.texIndexWidth, mesh.texVertexCount, texIndex);
        }
        mesh.faces.push_back(face);
    }

    if (mesh.hasSkin) ReadSkin(body, mesh);
    if (mesh.hasKeys) mesh.keys = ReadKeyBlock(body, KeyBlockKind::MeshNode);
    return mesh;
}

void ReadMeshChunkBody(BodyContext &context) {
    MeshBody mesh = ReadMeshBody(context.body, context.chunk.object.flags);
    if (context.describe) {
        context.chunk.details.push_back(QuotedName(mesh.name) + ": " + std::to_string(mesh.vertexCount) +
                                        " vertices, " + std::to_string(mesh.faceCount) + " faces, " +
                                        std::to_string(mesh.texVertexCount) + " texture vertices");
        if (mesh.hasSkin) context.chunk.details.push_back("skin on " + QuotedName(mesh.skinRoot));
        if (mesh.hasKeys) context.chunk.details.push_back(std::to_string(mesh.keys.keys.size()) + " keys");
    }
    // The mesh is moved away here, so the description lines have to be built before this call.
    KeepBody(&FileBodies::meshes, context, std::move(mesh));
}

}  // namespace kiro::reader
