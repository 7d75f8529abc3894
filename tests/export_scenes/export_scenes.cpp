// The export benchmark's scene generators: keyed tracks as a user keys them, one key a frame; the host
// finds a time's keys by halves, so that its own evaluation never hides the exporter's cost.
#include "export_scenes/export_scenes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <control.h>
#include <dummy.h>
#include <maxapi.h>
#include <modstack.h>
#include <phyexp.h>
#include <triobj.h>

namespace kiro::bench {

namespace {

constexpr int kTicksPerFrame = 160;

// Pads the number to five digits, so that 7 with the stem "Bone" gives "Bone00007". snprintf cuts
// a longer name to the buffer, which would let two long names come out equal.
std::string Numbered(const char *stem, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", stem, i);
    return text;
}

// A quad of two triangles, one unit across.
void MakeQuad(Mesh &mesh) {
    mesh.setNumVerts(4);
    mesh.setNumFaces(2);
    mesh.setVert(0, Point3(0.0f, 0.0f, 0.0f));
    mesh.setVert(1, Point3(1.0f, 0.0f, 0.0f));
    mesh.setVert(2, Point3(1.0f, 1.0f, 0.0f));
    mesh.setVert(3, Point3(0.0f, 1.0f, 0.0f));
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.faces[1].setVerts(0, 2, 3);
}

// The cast relies on AddMesh giving the node a TriObject; the counts of 4 and 2 match what
// MakeQuad fills in.
kiro::testing::NodeBuilder AddQuad(kiro::testing::HostScene &scene, const std::string &name) {
    kiro::testing::NodeBuilder node = scene.AddMesh(name, 4, 2);
    MakeQuad(static_cast<TriObject *>(node.Node()->GetObjectRef())->mesh);
    return node;
}

void SetFrames(kiro::testing::HostScene &scene, int frames) {
    SetTicksPerFrame(kTicksPerFrame);
    // The range ends on the last frame, so 100 frames give 0 to 99 * 160 = 15840 ticks. One frame
    // or fewer still gives a range one frame long, never an empty or reversed one.
    scene.Host().SetAnimRange(Interval(0, (frames > 1 ? frames - 1 : 1) * kTicksPerFrame));
}

// Sine and cosine run at different rates and y rises with every frame, so neighbouring keys never
// hold the same position.
Point3 KeyedPosition(int frame) {
    const float f = static_cast<float>(frame);
    return Point3(10.0f * std::sin(f * 0.01f), 0.001f * f, 10.0f * std::cos(f * 0.013f));
}

// A unit quaternion built from the half angle, with w last. The bone number shifts the phase, so
// the bones don't swing together, and the swing stays within 0.4 radians either way.
Quat BoneRotation(int bone, int frame) {
    const float angle = 0.4f * std::sin(static_cast<float>(frame) * 0.05f + static_cast<float>(bone));
    const float axis = static_cast<float>(bone % 3);  // the bones turn about x, y or z in turn
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    return Quat(axis == 0.0f ? s : 0.0f, axis == 1.0f ? s : 0.0f, axis == 2.0f ? s : 0.0f, c);
}

// A key at t with the value's components in order.
HostKey KeyAt(TimeValue t, std::initializer_list<float> components) {
    HostKey key;
    key.time = t;
    int i = 0;
    // Nothing checks the count here: a caller must pass no more components than a key's value
    // holds. Positions pass three and rotations four.
    for (float c : components) key.value[i++] = c;
    return key;
}

}  // namespace

void BuildKeyedMesh(kiro::testing::HostScene &scene, int keys) {
    SetFrames(scene, keys);
    INode *node = AddQuad(scene, "Keyed").Node();
    auto *prs = new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0));
    node->SetTMController(prs);
    auto *control = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    control->SetKeyLayout(HostKeyLayout::LinearPoint3);
    for (int i = 0; i < keys; ++i) {
        const Point3 p = KeyedPosition(i);
        // Keys go in by rising time, the order that a search by halves works on.
        control->AddKey(KeyAt(i * kTicksPerFrame, {p.x, p.y, p.z}));
    }
    prs->SetPositionController(control);
}

void BuildCapturedSkeleton(kiro::testing::HostScene &scene, int bones, int frames, int chain) {
    SetFrames(scene, frames);
    // A chain of zero or less counts as one, which also keeps the remainder below from dividing by
    // zero.
    const int links = chain > 0 ? chain : 1;
    INode *root = nullptr;
    INode *previous = nullptr;
    for (int b = 0; b < bones; ++b) {
        INode *node = scene.AddBoneHelper(Numbered("Bone", b)).Node();
        // Bone 0 is the root; the others hang in chains of `links` from it, one unit apart.
        const Point3 offset = b == 0 ? Point3(0.0f, 0.0f, 0.0f) : Point3(0.0f, 0.0f, 1.0f);
        // With six links, bones 1, 7 and 13 hang from the root and those between hang from the
        // bone before. With one link the remainder is always 0, so every bone hangs from the root.
        INode *parent = b == 0 ? nullptr : ((b - 1) % links == 0 ? root : previous);
        if (parent != nullptr) kiro::testing::NodeBuilder(scene, node).Under(parent);
        if (b == 0) root = node;
        previous = node;

        auto *prs = new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0));
        node->SetTMController(prs);
        auto *control = new Control(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
        control->SetKeyLayout(HostKeyLayout::LinearRotation);
        for (int f = 0; f < frames; ++f) {
            const Quat q = BoneRotation(b, f);
            control->AddKey(KeyAt(f * kTicksPerFrame, {q.x, q.y, q.z, q.w}));
        }
        prs->SetRotationController(control);
        node->SetLocalTM(TransMatrix(offset));  // the place the turning bone keeps
    }
}

void BuildMeshChains(kiro::testing::HostScene &scene, int meshes) {
    SetFrames(scene, 100);
    INode *previous = nullptr;
    for (int i = 0; i < meshes; ++i) {
        kiro::testing::NodeBuilder node = AddQuad(scene, Numbered("Link", i));
        // A hundred to a row, 3 units apart: mesh 250 stands at x = 150, z = 6.
        node.World(TransMatrix(Point3(static_cast<float>(i % 100) * 3.0f, 0.0f, static_cast<float>(i / 100) * 3.0f)));
        // Meshes 0, 10, 20 and so on start a new chain without a parent, so the null `previous` of
        // the first pass is never used.
        if (i % 10 != 0) node.Under(previous);
        previous = node.Node();
    }
}

void BuildFlatDummies(kiro::testing::HostScene &scene, int dummies) {
    SetFrames(scene, 100);
    for (int i = 0; i < dummies; ++i) {
        kiro::testing::NodeBuilder node = scene.AddDummy(Numbered("Dummy", i));
        // The box is 2 units wide and the grid step is 3, so neighbours don't touch.
        static_cast<DummyObject *>(node.Node()->GetObjectRef())
            ->SetBox(Box3(Point3(-1.0f, -1.0f, -1.0f), Point3(1.0f, 1.0f, 1.0f)));
        node.World(TransMatrix(Point3(static_cast<float>(i % 100) * 3.0f, 0.0f, static_cast<float>(i / 100) * 3.0f)));
    }
}

void BuildFourLinkSkin(kiro::testing::HostScene &scene, int vertices) {
    SetFrames(scene, 100);
    std::vector<INode *> bones;
    for (int b = 0; b < 4; ++b) {
        INode *bone = scene.AddBoneHelper(Numbered("Spine", b)).Node();
        if (b > 0) kiro::testing::NodeBuilder(scene, bone).Under(bones.back());
        // The first bone stands at the origin and each later one 10 units along z from its parent.
        bone->SetLocalTM(TransMatrix(Point3(0.0f, 0.0f, b == 0 ? 0.0f : 10.0f)));
        bones.push_back(bone);
    }
    // Rows of a square grid, two triangles between four neighbours.
    int side = 1;
    while (side * side < vertices) ++side;
    // Rounds up, so the last row may be short: 10 vertices give a side of 4 and 3 rows, the last
    // with 2 vertices.
    const int rows = (vertices + side - 1) / side;
    std::vector<std::array<int, 3>> faces;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            const int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
            // Where the short last row lacks a corner, the triangle is left out. With 10 vertices,
            // the cell at row 1, column 1 has d = 9 but e = 10, so it adds neither triangle.
            if (e < vertices) faces.push_back({a, b, e});
            if (d < vertices && e < vertices) faces.push_back({a, e, d});
        }
    }
    TriObject *geometry = CreateNewTriObject();
    Mesh &mesh = geometry->mesh;
    mesh.setNumVerts(vertices);
    mesh.setNumFaces(static_cast<int>(faces.size()));
    // Column v % side and row v / side match the numbering r * side + c that the faces were built
    // with.
    for (int v = 0; v < vertices; ++v)
        mesh.setVert(v, Point3(static_cast<float>(v % side), 0.0f, static_cast<float>(v / side)));
    for (size_t f = 0; f < faces.size(); ++f) mesh.faces[f].setVerts(faces[f][0], faces[f][1], faces[f][2]);
    auto *physique = new PhysiqueModifier;
    // One call for each vertex, in the mesh's vertex order. The four weights sum to one and all
    // differ, so their ranking is never a tie.
    for (int v = 0; v < vertices; ++v)
        physique->AddBlendedVertex({{bones[0], 0.4f}, {bones[1], 0.3f}, {bones[2], 0.2f}, {bones[3], 0.1f}});
    // The node gets the derived object, not the bare mesh, so the modifier sits between the two.
    auto *derived = new IDerivedObject(geometry);
    derived->AddModifier(physique);
    scene.AddNode("Body", derived);
}

}  // namespace kiro::bench
