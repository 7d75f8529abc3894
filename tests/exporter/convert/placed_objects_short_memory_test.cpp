// Short of memory at every allocation in turn: cameras, dummies and lights still convert without
// reading objects that were never made, and their chunks stay well formed.
#include <functional>

#include "common/test_allocator.h"
#include "convert/camera_convert.h"
#include "convert/dummy_convert.h"
#include "convert/light_convert.h"
#include "placed_fixture.h"

namespace placed_test {
namespace {

class ShortMemoryTest : public PlacedObjectTest {
protected:
    // Runs convert under a failure of the n-th allocation for n = 1, 2, ... until a run fails none.
    void Sweep(const std::function<NodeRecord *()> &make, int32_t (*convert)(NodeRecord *, int32_t), uint32_t bit) {
        TestAllocator::Install();
        for (uint64_t n = 1; n < 500; ++n) {
            SCOPED_TRACE(n);
            TearDown();
            SetUp();
            NodeRecord *record = make();
            ASSERT_NE(record, nullptr);
            const uint64_t failedBefore = TestAllocator::Failed();
            TestAllocator::FailAt(n);
            convert(record, 1);
            TestAllocator::FailAt(0);
            if (record->previewMesh != nullptr) {
                EXPECT_NE(record->previewMesh->name[0], '\0');
            }
            WriteScene([&] { convert(record, 0); }, bit);
            if (TestAllocator::Failed() == failedBefore) {
                EXPECT_GT(n, 3u) << "the conversion allocates";
                return;
            }
        }
        ADD_FAILURE() << "the conversion never ran without a failed allocation";
    }
};

TEST_F(ShortMemoryTest, Camera) {
    Sweep(
        [&] {
            auto camera = host_.AddCamera("Cam");
            camera.TargetNode()->SetNodeTM(0, TransMatrix(Point3(0.0f, 50.0f, 0.0f)));
            return Record(camera, NODE_CAMERA);
        },
        ExportCamera, HDR_CAMERA);
}

TEST_F(ShortMemoryTest, Dummy) {
    Sweep([&] { return Record(host_.AddDummy("Box"), NODE_DUMMY); }, ExportDummy, HDR_HELPER);
}

TEST_F(ShortMemoryTest, Lights) {
    for (int type : {OMNI_LGT, DIRECT_LGT}) {
        Sweep(
            [&] {
                auto light = host_.AddNode("Lamp", new GenLight(Class_ID(OMNI_LIGHT_CLASS_ID, 0), type));
                SceneMesh("Chair");
                return Record(light, NODE_LIGHT);
            },
            ExportLight, HDR_LIGHT);
    }
}

}  // namespace
}  // namespace placed_test
