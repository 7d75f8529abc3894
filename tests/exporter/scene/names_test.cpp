// The shared name, path and comparison routines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kiro_testing/host_scene.h"
#include "scene/names.h"

TEST(NameRoutines, TextResults) {
    struct Case {
        const char *routine;
        // A std::function lets the lambda with its fixed extension stand in the same table as the
        // plain functions.
        std::function<const char *(const char *)> call;
        const char *input;
        std::string expected;
    };
    // The extension is passed without its dot, which the routine adds. It replaces what follows
    // the last dot, so walk.take2.scn becomes walk.take2.Log, while StripExtension cuts at the
    // first dot and leaves walk. A dot in a folder name does not count as the start of an
    // extension.
    auto replaceLog = [](const char *p) { return ReplaceExtension(p, "Log"); };
    const Case cases[] = {
        {"SanitizeName", SanitizeName, "A*B", "A'B"},
        {"SanitizeName", SanitizeName, "tab\there", "tab_here"},
        {"SanitizeName", SanitizeName, "caf\xE9", "caf_"},
        {"SanitizeName", SanitizeName, "", ""},
        {"SanitizeName", SanitizeName, nullptr, ""},
        {"StripDirectory", StripDirectory, "C:\\out\\a.scn", "a.scn"},
        {"StripDirectory", StripDirectory, "a.scn", "a.scn"},
        {"StripDirectory", StripDirectory, "C:\\out\\", ""},
        {"StripExtension", StripExtension, "walk.take2.max", "walk"},
        {"StripExtension", StripExtension, "walk", "walk"},
        {"GetDirectory", GetDirectory, "C:\\out\\a.scn", "C:\\out\\"},
        {"GetDirectory", GetDirectory, "a.scn", ""},
        {"GetDirectory", GetDirectory, "\\a.scn", ""},
        {"ReplaceExtension", replaceLog, "C:\\out\\walk.take2.scn", "C:\\out\\walk.take2.Log"},
        {"ReplaceExtension", replaceLog, "C:\\out.d\\walk", "C:\\out.d\\walk.Log"},
        {"ReplaceExtension", replaceLog, ".hidden", ".hidden.Log"},
    };
    for (const Case &c : cases) {
        // A null input is replaced by a word here, because appending a null pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(c.routine) + " of " + (c.input ? c.input : "null"));
        EXPECT_EQ(std::string(c.call(c.input)), c.expected);
    }
}

TEST(NameRoutines, EachResultIsCutTo255Characters) {
    std::string longName(400, 'x');
    EXPECT_EQ(std::string(SanitizeName(longName.c_str())).size(), 255u);
    EXPECT_EQ(std::string(StripDirectory(longName.c_str())).size(), 255u);
    // The path has 3 + 300 + 4 = 307 characters. To fit 255, the routine must shorten the path to
    // 251 characters and then add the four of the new extension.
    std::string longPath = "C:\\" + std::string(300, 'p') + ".scn";
    std::string replaced = ReplaceExtension(longPath.c_str(), "Log");
    EXPECT_EQ(replaced.size(), 255u);
    EXPECT_EQ(replaced.substr(replaced.size() - 4), ".Log") << "a cut path keeps its extension";
}

// The caller supplies no buffer, so each routine is called with a long input and then a short one:
// no characters of the first result may follow the second.
TEST(NameRoutines, AShorterResultLeavesNoTraceOfTheLongerOne) {
    GetDirectory("C:\\out\\a.scn");
    EXPECT_STREQ(GetDirectory("D:\\b.scn"), "D:\\");
    StripExtension("walking.max");
    EXPECT_STREQ(StripExtension("w.max"), "w");
}

// BitIndex gives 0 for no bit and for several bits, just as for bit 0, so a result of 0 does not
// prove that the input was 1. The comparisons allow no tolerance: 1e-7 makes quaternions differ,
// though negative zero equals zero.
TEST(Comparisons, BitIndexQuaternionsAndVectors) {
    EXPECT_EQ(BitIndex(1), 0);
    EXPECT_EQ(BitIndex(8), 3);
    EXPECT_EQ(BitIndex(0x80000000u), 31);
    EXPECT_EQ(BitIndex(12), 0);
    EXPECT_EQ(BitIndex(0), 0);
    EXPECT_EQ(QuaternionsEqual({0, 0, 0, 1}, {-0.0f, 0, 0, 1}), 1);
    EXPECT_EQ(QuaternionsEqual({0, 0, 0, 1}, {0, 0, 1e-7f, 1}), 0);
    EXPECT_EQ(VectorsEqual({1, 2, 3}, {1, 2, 3}), 1);
    EXPECT_EQ(VectorsEqual({1, 2, 3}, {1, 2, 3.5f}), 0);
}

// The sign of the determinant decides: one negated axis gives -1 and is mirrored, two give +1 and
// are not. Rotation and translation leave it unchanged.
TEST(Comparisons, IsMirroredByTheHandednessOfTheRows) {
    EXPECT_EQ(IsMirrored(Matrix3(1)), 0);
    EXPECT_EQ(IsMirrored(ScaleMatrix(Point3(1.0f, 1.0f, -1.0f))), 1);
    EXPECT_EQ(IsMirrored(ScaleMatrix(Point3(-1.0f, -1.0f, 1.0f))), 0);
    EXPECT_EQ(IsMirrored(RotateZMatrix(1.0f) * TransMatrix(Point3(5.0f, 0.0f, 0.0f))), 0);
}

TEST(TriObjectConversion, TheCallerDeletesOnlyANewObject) {
    kiro::testing::HostScene scene;
    struct Case {
        const char *what;
        INode *node;
        bool converts;
        int deleteIt;
    };
    const Case cases[] = {
        {"a triangle object", scene.AddMesh("Mesh"), true, 0},
        {"a primitive", scene.AddPrimitive("Box"), true, 1},
        {"geometry without a mesh", scene.AddUnconvertible("Particles"), false, 0},
        {"a camera", scene.AddCamera("Camera", false), false, 0},
        {"no node", nullptr, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -1 shows that the routine writes the flag in every case, also when it
        // returns null.
        int deleteIt = -1;
        TriObject *tri = ConvertNodeToTriObject(c.node, 0, deleteIt);
        EXPECT_EQ(tri != nullptr, c.converts);
        EXPECT_EQ(deleteIt, c.deleteIt);
        if (tri) {
            // The primitive's new object is a box of 12 triangles, while the mesh node has the one
            // face it was built with.
            EXPECT_EQ(tri->GetMesh().getNumFaces(), c.deleteIt ? 12 : 1);
            if (deleteIt) tri->DeleteMe();  // the sanitizer build reports a leak otherwise
        }
    }
}
