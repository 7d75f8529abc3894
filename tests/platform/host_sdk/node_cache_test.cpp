// The host SDK stand-in's nodes keep the world transform they last gave: whatever is edited in between
// (a fixed transform, a controller or its keys, its out-of-range types, the tree), a node asked again
// gives what the scene holds now.
#include <gtest/gtest.h>

#include <functional>

#include "common/small_stack.h"
#include "keyed_controls.h"
#include "kiro_testing/host_scene.h"

namespace {

using host_sdk_test::KeyAt;
using host_sdk_test::Transform;

Control *MovingX(std::initializer_list<HostKey> keys) {
    auto *c = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
    for (const HostKey &k : keys) c->AddKey(k);
    return c;
}

// A chain root -> mid -> tip, one unit apart along y; the root moves along x from 0 at tick 0 to 10 at
// tick 100; a spare node stands at x 1000.
struct Chain {
    kiro::testing::HostScene scene;
    INode *root = scene.AddDummy("Root");
    INode *mid = scene.AddDummy("Mid").Under(root).Local(TransMatrix(Point3(0.0f, 1.0f, 0.0f)));
    INode *tip = scene.AddDummy("Tip").Under(mid).Local(TransMatrix(Point3(0.0f, 1.0f, 0.0f)));
    INode *spare = scene.AddDummy("Spare").World(TransMatrix(Point3(1000.0f, 0.0f, 0.0f)));
    Chain() { Transform(root)->SetPositionController(MovingX({KeyAt(0, 0.0f), KeyAt(100, 10.0f)})); }
};

TEST(HostNodeCache, EveryEditReachesTheNextEvaluation) {
    struct Case {
        const char *name;
        std::function<void(Chain &)> edit;
        Point3 tipAt200;  // the tip's world place at tick 200 after the edit
    };
    const Case cases[] = {
        {"nothing", [](Chain &) {}, Point3(10.0f, 2.0f, 0.0f)},
        {"a key added to the root's controller",
         [](Chain &c) { Transform(c.root)->GetPositionController()->AddKey(KeyAt(200, 30.0f)); },
         Point3(30.0f, 2.0f, 0.0f)},
        {"the root's out-of-range type after its keys",
         [](Chain &c) { Transform(c.root)->GetPositionController()->SetORT(ORT_LINEAR, ORT_AFTER); },
         Point3(20.0f, 2.0f, 0.0f)},
        {"the root's position controller replaced",
         [](Chain &c) { Transform(c.root)->SetPositionController(MovingX({KeyAt(0, 5.0f)})); },
         Point3(5.0f, 2.0f, 0.0f)},
        {"the middle's fixed transform", [](Chain &c) { c.mid->SetLocalTM(TransMatrix(Point3(0.0f, 4.0f, 0.0f))); },
         Point3(10.0f, 5.0f, 0.0f)},
        {"the middle's world transform", [](Chain &c) { c.mid->SetNodeTM(0, TransMatrix(Point3(0.0f, 0.0f, 7.0f))); },
         Point3(10.0f, 1.0f, 7.0f)},
        {"the middle's transform controller",
         [](Chain &c) {
             c.mid->SetTMController(new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0)));
             c.mid->GetTMController()->SetPositionController(MovingX({KeyAt(0, -3.0f)}));
         },
         Point3(7.0f, 1.0f, 0.0f)},
        {"the tip moved under the spare node", [](Chain &c) { c.spare->AttachChild(c.tip, 0); },
         Point3(1000.0f, 1.0f, 0.0f)},
        {"the middle deleted, its child moved up", [](Chain &c) { c.mid->Delete(0, 0); }, Point3(10.0f, 1.0f, 0.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        // Every node of the chain remembers its transform at 50, and then at 200.
        EXPECT_EQ(chain.tip->GetNodeTM(50).GetTrans(), Point3(5.0f, 2.0f, 0.0f));
        EXPECT_EQ(chain.tip->GetNodeTM(200).GetTrans(), Point3(10.0f, 2.0f, 0.0f));
        c.edit(chain);
        EXPECT_EQ(chain.tip->GetNodeTM(200).GetTrans(), c.tipAt200);
        EXPECT_EQ(chain.tip->GetNodeTM(200).GetTrans(), c.tipAt200) << "asked twice";
    }
}

// Asked at one time and then another, a node gives each time's transform, and the ticks it holds over.
TEST(HostNodeCache, TimesAskedInTurnKeepTheirOwnTransformsAndValidity) {
    Chain chain;
    for (int round = 0; round < 2; ++round) {
        for (const auto &[t, x, from, to] : {std::tuple{50, 5.0f, 50, 50}, {150, 10.0f, 100, TIME_PosInfinity}}) {
            Interval valid = FOREVER;
            EXPECT_EQ(chain.tip->GetNodeTM(t, &valid).GetTrans(), Point3(x, 2.0f, 0.0f)) << t;
            EXPECT_EQ(valid.Start(), from) << t;
            EXPECT_EQ(valid.End(), to) << t;
            EXPECT_EQ(chain.mid->GetParentTM(t).GetTrans(), Point3(x, 0.0f, 0.0f)) << t;
        }
    }
}

// A chain a hundred thousand nodes deep, evaluated from its foot with no transform held above it, edited,
// and deleted with its scene, all on a stack of one mebibyte.
TEST(HostNodeCache, AChainDeeperThanTheStackIsEvaluatedAndDeleted) {
    constexpr int kLinks = 100000;
    bool ran = false;
    ASSERT_TRUE(RunOnStackOf(kSmallStackBytes, [&] {
        kiro::testing::HostScene scene;
        // Each node one unit along y from its parent but the top, which moves along x as the chain's root.
        INode *foot = scene.AddDummy("Foot").Local(TransMatrix(Point3(0.0f, 1.0f, 0.0f)));
        INode *top = foot;
        INode *middle = nullptr;
        for (int i = 1; i < kLinks; ++i) {
            INode *link = scene.AddDummy("Link").Local(TransMatrix(Point3(0.0f, 1.0f, 0.0f)));
            kiro::testing::NodeBuilder(scene, top).Under(link);
            if (i == kLinks / 2) middle = link;
            top = link;
        }
        Transform(top)->SetPositionController(MovingX({KeyAt(0, 0.0f), KeyAt(100, 10.0f)}));
        const float height = kLinks - 1;

        Interval valid = FOREVER;
        EXPECT_EQ(foot->GetNodeTM(50, &valid).GetTrans(), Point3(5.0f, height, 0.0f));
        EXPECT_EQ(valid.Start(), 50);
        EXPECT_EQ(valid.End(), 50);
        EXPECT_EQ(foot->GetNodeTM(200).GetTrans(), Point3(10.0f, height, 0.0f));
        middle->Delete(0, 0);
        EXPECT_EQ(foot->GetNodeTM(200).GetTrans(), Point3(10.0f, height - 1.0f, 0.0f)) << "one link less";
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

}  // namespace
