// The cycle rule on parent chains as long as 16-bit node links allow: each chain is followed once, so
// the longest chain is checked at once, and the chunk reported is the one a walk from every node in
// node order would find first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "reader/check.h"
#include "reader/file_builder.h"

namespace {

using kiro::reader::CheckBytes;
using kiro::reader::CheckDepth;
using reader_test::FileBuilder;
using reader_test::kHeaderBase;

constexpr uint32_t kHelperBit = 0x20;
constexpr uint16_t kNoParent = 0xFFFF;
constexpr size_t kHelperSize = 20 + 12 + 16 + 24 + 1;  // headers, position, rotation, box, empty name

// A scene of HLP chunks in file order; parents[i] is the parent node of node nodes[i].
struct Helpers {
    std::vector<uint16_t> nodes;
    std::vector<uint16_t> parents;
};

FileBuilder SceneOfHelpers(const Helpers &h) {
    FileBuilder f;
    f.bytes.reserve(28 + h.nodes.size() * kHelperSize);
    f.Tag("SCN").U32(kHeaderBase | kHelperBit).U32(static_cast<uint32_t>(h.nodes.size())).U32(0).U32(0).U32(0).U32(0);
    for (size_t i = 0; i < h.nodes.size(); ++i) {
        f.Tag("HLP").U32(kHelperSize).U32(0).U16(h.nodes[i]).U16(0).U32(h.parents[i]);
        for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) f.F32(v);
        for (float v : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) f.F32(v);
        f.Name("");
    }
    return f;
}

uint64_t HelperAt(size_t fileIndex) { return 28 + fileIndex * kHelperSize; }

// Node i's parent is node i + 1, for every node a 16-bit link can name (0xFFFF means none); the last
// node has no parent, or closes a circle with the node before it.
Helpers LongestChain(bool circleAtTheEnd) {
    Helpers h;
    for (uint32_t n = 0; n < kNoParent; ++n) {
        h.nodes.push_back(static_cast<uint16_t>(n));
        h.parents.push_back(static_cast<uint16_t>(n + 1));
    }
    h.parents.back() = circleAtTheEnd ? static_cast<uint16_t>(kNoParent - 2) : kNoParent;
    return h;
}

TEST(ReaderParentChain, LongestChainIsCheckedAtOnce) {
    struct Case {
        const char *name;
        bool circle;
    };
    // The links are in the headers: bodies are skipped, so that reading the frame is all the other work.
    const kiro::reader::BodyReaderRegistry headersOnly;
    for (const Case c : {Case{"chain", false}, Case{"chain closing a circle", true}}) {
        SCOPED_TRACE(c.name);
        const FileBuilder f = SceneOfHelpers(LongestChain(c.circle));
        kiro::reader::CheckResult result;
        const auto seconds = [&](CheckDepth depth) {
            const auto start = std::chrono::steady_clock::now();
            result = CheckBytes(f.bytes, headersOnly, depth);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const double frame = seconds(CheckDepth::Frame);
        ASSERT_TRUE(result.ok) << result.message;
        const double whole = seconds(CheckDepth::WholeFile);
        // Following the links once costs about as much as reading the frame; a walk per node costs
        // thousands of times more, however fast or busy the machine.
        EXPECT_LT(whole, 10.0 * frame + 1.0) << "frame " << frame << " s";
        if (!c.circle) {
            EXPECT_TRUE(result.ok) << result.message;
            continue;
        }
        ASSERT_FALSE(result.ok);
        // Node 0 is first in node order, and its chain ends in the circle.
        EXPECT_EQ(result.message, "offset 44 (0x2c): the parent links from the HLP chunk at 28 run in a circle");
        EXPECT_EQ(result.errorOffset, HelperAt(0) + 16);
    }
}

// Small hierarchies whose verdicts a walk from each node tells: the first node in node order whose
// chain never ends is named, wherever its chunk lies in the file.
TEST(ReaderParentChain, FirstNodeInNodeOrderThatReachesACircleIsNamed) {
    struct Case {
        const char *name;
        Helpers helpers;
        int reported;  // file index of the chunk named, -1: the file passes
    };
    const Case cases[] = {
        {"forest", {{5, 3, 9, 1}, {3, kNoParent, 3, 9}}, -1},
        {"a node its own parent", {{4, 2}, {kNoParent, 2}}, 1},
        {"circle of two", {{7, 8}, {8, 7}}, 0},
        // Node 1 leads into the circle of nodes 6 and 8; it is first in node order, last in the file.
        {"tail into a circle", {{6, 8, 3, 1}, {8, 6, kNoParent, 6}}, 3},
        // Nodes 2 and 4 end; 5 runs into the circle 7-9 and is the first that does.
        {"circle after sound chains", {{9, 7, 2, 4, 5}, {7, 9, 4, kNoParent, 7}}, 4},
        // A chunk numbered 0xFFFF stands for no parent in every link: it ends each chain.
        {"node numbered like no parent", {{0xFFFF, 1}, {1, kNoParent}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FileBuilder f = SceneOfHelpers(c.helpers);
        const kiro::reader::CheckResult result =
            CheckBytes(f.bytes, kiro::reader::BodyReaderRegistry::BuiltIn(), CheckDepth::WholeFile);
        if (c.reported < 0) {
            EXPECT_TRUE(result.ok) << result.message;
            continue;
        }
        ASSERT_FALSE(result.ok);
        const uint64_t at = HelperAt(static_cast<size_t>(c.reported));
        EXPECT_NE(
            result.message.find("the parent links from the HLP chunk at " + std::to_string(at) + " run in a circle"),
            std::string::npos)
            << result.message;
        EXPECT_EQ(result.errorOffset, at + 16);
    }
}

}  // namespace
