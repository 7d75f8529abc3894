// The children arrays the engine makes keep spare slots that only the engine's record of them tells of:
// an array is taken to hold more than its node's children only while it is the one the engine made at
// that address. A block the engine made, freed by a client and handed out again by the allocator for an
// array of the client's holds exactly the client's children.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/allocation_source.h"
#include "kiro/memory.h"
#include "kiro/node.h"
#include "scene_model_fixtures.h"

namespace {

using kiro_test::BareNode;

// An allocator that hands the block freed last of a size class out again at once, as allocators may:
// classes of 32 bytes, so that an array of four pointers and one of three share one.
class ReusingSource {
public:
    static void Install() {
        static const AllocationSource source{Allocate, Release};
        SetAllocationSource(&source);
    }
    // Back to the system's source, once every block came back.
    static void Uninstall() {
        SetAllocationSource(nullptr);
        for (void *block : Freed()) std::free(block);
        Freed().clear();
        Classes().clear();
    }
    static size_t Live() { return Classes().size() - Freed().size(); }

private:
    static std::vector<void *> &Freed() {
        static std::vector<void *> freed;
        return freed;
    }
    static std::unordered_map<void *, uint32_t> &Classes() {
        static std::unordered_map<void *, uint32_t> classes;
        return classes;
    }
    static void *Allocate(uint32_t size) {
        const uint32_t sizeClass = (size + 31u) / 32u;
        std::vector<void *> &freed = Freed();
        for (size_t i = freed.size(); i-- > 0;) {
            if (Classes()[freed[i]] != sizeClass) continue;
            void *block = freed[i];
            freed.erase(freed.begin() + static_cast<std::ptrdiff_t>(i));
            std::memset(block, 0, size_t{sizeClass} * 32u);
            return block;
        }
        void *block = std::calloc(sizeClass == 0 ? 1 : sizeClass, 32);
        if (block != nullptr) Classes()[block] = sizeClass;
        return block;
    }
    static void Release(void *block) {
        if (block != nullptr) Freed().push_back(block);
    }
};

TEST(ChildArrays, ABlockTheEngineMadeIsTheClientsOnceFreedAndHandedOutAgain) {
    ReusingSource::Install();
    {
        BareNode first(NodeTypeCamera), second(NodeTypeCamera);
        BareNode kept(NodeTypeLight), alsoKept(NodeTypeLight);
        BareNode a(NodeTypeLight), b(NodeTypeLight), c(NodeTypeLight), d(NodeTypeLight);
        ASSERT_EQ(AttachChildToNode(&first.node, &kept.node), 1);
        ASSERT_EQ(AttachChildToNode(&first.node, &alsoKept.node), 1);  // the engine's array, with spare slots
        void *engines = first.node.children;

        // The client puts an array of its own in place of the engine's and frees the engine's.
        auto **own = static_cast<NodeHeader **>(AllocateMemory(2 * sizeof(NodeHeader *)));
        own[0] = &kept.node;
        own[1] = &alsoKept.node;
        first.node.children = own;
        FreeMemory(engines);

        // Its next array of three pointers is the engine's old block, handed out again.
        auto **three = static_cast<NodeHeader **>(AllocateMemory(3 * sizeof(NodeHeader *)));
        ASSERT_EQ(static_cast<void *>(three), engines) << "the allocator hands the block out again";
        NodeHeader *held[] = {&a.node, &b.node, &c.node};
        for (int i = 0; i < 3; ++i) {
            three[i] = held[i];
            held[i]->parent = &second.node;
        }
        second.node.children = three;
        second.node.childCount = 3;

        // A fourth child does not fit the client's three slots: the engine makes an array of its own.
        ASSERT_EQ(AttachChildToNode(&second.node, &d.node), 1);
        EXPECT_NE(static_cast<void *>(second.node.children), static_cast<void *>(three));
        ASSERT_EQ(second.node.childCount, 4);
        const NodeHeader *expected[] = {&a.node, &b.node, &c.node, &d.node};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(second.node.children[i], expected[i]) << "child " << i;

        for (NodeHeader *child : {&a.node, &b.node, &c.node, &d.node}) DetachChildFromNode(&second.node, child);
        DetachChildFromNode(&first.node, &kept.node);
        DetachChildFromNode(&first.node, &alsoKept.node);
        EXPECT_EQ(first.node.children, nullptr);
        EXPECT_EQ(second.node.children, nullptr);
    }
    EXPECT_EQ(ReusingSource::Live(), 0u) << "every block came back, the engine's record of its arrays too";
    ReusingSource::Uninstall();
}

}  // namespace
