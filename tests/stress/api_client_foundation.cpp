// The random client's calls of the engine's foundation between its scene calls: memory blocks, the
// string helpers, the processor, a list of its own, the radix sorters (whose scratch buffer the scene
// pass shares), the clock, matrices, bounding spheres and ray tests. Each answer is checked against a
// model where the header says what it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "kiro/bounds.h"
#include "kiro/maths.h"
#include "kiro/memory.h"
#include "kiro/picking.h"
#include "kiro/processor.h"
#include "kiro/projection.h"
#include "kiro/sort.h"
#include "kiro/timer.h"
#include "kiro/uvmapper.h"
#include "stress/api_client.h"

namespace {

// Divides by the length, so {0, 3, 4} of length 5 becomes {0, 0.6, 0.8}. A vector of length 1e-3
// or less gives +z instead of a division by almost nothing, so the callers get a direction
// whatever was drawn.
Vector3 Unit(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-3f ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0.0f, 0.0f, 1.0f};
}

}  // namespace

// One call runs one of ten groups. Mismatches go to Fail and the case mostly carries on to its
// clean-up; the early returns are for an allocation that gave null and for an index table too
// wrong to sort with.
void ApiClient::Foundation() {
    switch (Int(0, 9)) {
    case 0: {
        // A block written to its last byte and handed back, by either pair of names.
        const uint32_t size = static_cast<uint32_t>(Chance(10) ? 0 : Int(1, 4096));
        // Drawn once and used for both ends, so a block goes back through the same pair of names
        // it came from.
        const bool debug = Chance(50);
        Note("AllocateMemory");
        auto *block = static_cast<unsigned char *>(debug ? API(DbgAllocateMemory)(size) : API(AllocateMemory)(size));
        // Null ends the case without a Fail: running out of memory is an accepted answer.
        if (block == nullptr) return;
        // The zeros must be read before the memset below overwrites them. With size 0 no byte is
        // touched, only the allocate and free pair runs.
        for (uint32_t i = 0; i < size; ++i) {
            if (block[i] != 0) {
                Fail("AllocateMemory gave a block that is not zero-filled");
                break;
            }
        }
        if (size > 0) std::memset(block, 0x5A, size);
        if (debug) API(DbgFreeMemory)(block);
        else API(FreeMemory)(block);
        break;
    }
    case 1: {
        char buffer[64];
        // The two extremes come up in about one draw of five. INT32_MIN has no positive
        // counterpart, which trips conversions that negate first.
        const int32_t value = Chance(20) ? (Chance(50) ? INT32_MIN : INT32_MAX) : Int(-100000, 100000);
        Note("InttoAscii");
        // The first test compares addresses: the answer must be the caller's own buffer. It also
        // runs the call, so the buffer is filled by the time its text is compared.
        if (API(InttoAscii)(value, buffer) != buffer || std::to_string(value) != buffer)
            Fail("InttoAscii of " + std::to_string(value));
        Note("StringPrintf");
        char expected[64];
        std::snprintf(expected, sizeof expected, "%d:%s", value, "kiro");
        // The result is the length without the terminator: -5 gives "-5:kiro" and 7. The longest
        // text, with INT32_MIN, has 16 characters, well within the 64 of either buffer.
        const int32_t written = API(StringPrintf)(buffer, "%d:%s", value, "kiro");
        if (written != static_cast<int32_t>(std::strlen(expected)) || std::strcmp(buffer, expected) != 0)
            Fail("StringPrintf");
        break;
    }
    case 2: {
        Note("processor");
        // The type and the feature answers are not compared, as there is no model of them here;
        // only the name has a rule, present and at most 48 characters.
        API(ProcessorGetType)();
        const char *name = API(ProcessorGetName)();
        if (name == nullptr || std::strlen(name) > 48) Fail("ProcessorGetName");
        API(ProcessorGetFeatures)(Int(-2, 40));
        if (API(IsEngine3DTrueColor)() != 1) Fail("IsEngine3DTrueColor");
        break;
    }
    case 3: {
        // A list of the client's own against a model of its rules.
        List list;
        Note("InitList");
        if (API(InitList)(&list) != &list || list.count != 0 || list.items != nullptr) Fail("InitList");
        std::vector<void *> model;
        // Only the addresses serve as items, the ints are never read. Eight addresses over up to
        // twelve steps make duplicates and removals of absent items common.
        static int slots[8];
        const int n = Int(0, 12);
        for (int i = 0; i < n; ++i) {
            void *item = &slots[Int(0, 7)];
            if (Chance(70)) {
                const int32_t before = list.count;
                API(AddListElement)(&list, item);
                if (list.count == before + 1) model.push_back(item);  // else memory ran out: nothing added
            } else {
                API(RemoveListElement)(&list, item);
                // Removing takes out every copy and keeps the order of the rest: {a, b, a} without
                // a is {b}. An absent item changes nothing.
                model.erase(std::remove(model.begin(), model.end(), item), model.end());
            }
            // Drawn apart from the item just handled, so it may be absent, which must give -1. For
            // a duplicate the first place counts: a in {b, a, a} is at 1.
            void *probe = &slots[Int(0, 7)];
            const auto at = std::find(model.begin(), model.end(), probe);
            const int32_t expected = at == model.end() ? -1 : static_cast<int32_t>(at - model.begin());
            if (API(GetListElementIndex)(&list, probe) != expected)
                Fail("GetListElementIndex against the list's model");
        }
        if (list.count != static_cast<int32_t>(model.size())) Fail("the list's count against its model");
        // Only the array is freed, as the List itself is on the stack. After no steps at all items
        // is still null, and FreeMemory is given that null.
        API(FreeMemory)(list.items);
        break;
    }
    case 4: {
        // The sorters against a stable sort of the same keys; now and then the scratch buffer is freed
        // first, as an engine start does.
        const int32_t n = Chance(10) ? 0 : Int(1, 300);
        // The second draw is made only when the first fails, so about 20% init, 16% release and
        // 64% leave the sorter as it was. No init follows the release: the sorts below must cope
        // with that state.
        if (Chance(20)) {
            Note("InitRadixSort");
            API(InitRadixSort)();
        } else if (Chance(20)) {
            Note("ReleaseRadixSort");
            API(ReleaseRadixSort)();
        }
        // One element more than asked for: the last holds a marker that shows a write past n, and
        // keeps the array from being empty when n is 0.
        std::vector<uint32_t> indices(static_cast<size_t>(n) + 1, 0xDEADu);
        Note("ResetRadixSort");
        API(ResetRadixSort)(n, indices.data());
        for (int32_t i = 0; i < n; ++i) {
            if (indices[i] != static_cast<uint32_t>(i)) {
                Fail("ResetRadixSort is not the identity");
                return;
            }
        }
        if (indices[n] != 0xDEADu) Fail("ResetRadixSort wrote past n");
        // Starts as 0 to n-1, the same order the indices were just reset to. The queue case uses
        // it unsorted, as the set of indices that must come back.
        std::vector<uint32_t> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0u);
        switch (Int(0, 2)) {
        case 0: {
            std::vector<uint32_t> keys(static_cast<size_t>(n));
            const bool signedKeys = Chance(50);
            // The product is formed before the exclusive-or. Doubling a 31-bit draw cannot
            // overflow, and from 0x40000000 up it sets the top bit: 0x60000000 becomes 0xC0000000,
            // which is negative when the keys are signed.
            for (uint32_t &k : keys)
                k = static_cast<uint32_t>(Int(0, 0x7FFFFFFF)) * (Chance(30) ? 1u : 2u) ^
                    (Chance(10) ? 0x80000000u : 0u);
            Note("RadixLongSorter");
            API(RadixLongSorter)(n, keys.data(), indices.data(), signedKeys ? 1 : 0);
            // Stability is part of the check: keys {5, 3, 5} must give {1, 0, 2}, and {1, 2, 0}
            // fails although it is in order.
            std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                return signedKeys ? static_cast<int32_t>(keys[a]) < static_cast<int32_t>(keys[b]) : keys[a] < keys[b];
            });
            if (std::vector<uint32_t>(indices.begin(), indices.begin() + n) != expected)
                Fail("RadixLongSorter against a stable sort");
            break;
        }
        case 1: {
            std::vector<float> keys(static_cast<size_t>(n));
            // The small whole numbers make equal keys, zeros and both signs frequent, which the
            // wide range would hardly give.
            for (float &k : keys) k = Chance(20) ? static_cast<float>(Int(-3, 3)) : Real(-1e6f, 1e6f);
            Note("RadixFloatSorter");
            API(RadixFloatSorter)(n, keys.data(), indices.data());
            // Only neighbours are compared, so equal keys may come out either way round. With n of
            // 0 or 1 there is nothing to compare.
            for (int32_t i = 1; i < n; ++i) {
                if (keys[indices[i - 1]] > keys[indices[i]]) {
                    Fail("RadixFloatSorter out of order");
                    break;
                }
            }
            break;
        }
        default: {
            std::vector<RenderQueueEntry> entries(static_cast<size_t>(n));
            for (RenderQueueEntry &e : entries) e.depthKey = Real(-1e4f, 1e5f);
            Note("RadixQueueSorter");
            API(RadixQueueSorter)(n, entries.data(), indices.data());
            // Order alone would accept one index repeated n times. Sorted, the indices must be 0
            // to n-1: {2, 0, 0} becomes {0, 0, 2} and fails.
            std::vector<uint32_t> seen(indices.begin(), indices.begin() + n);
            std::sort(seen.begin(), seen.end());
            if (seen != expected) Fail("RadixQueueSorter gave no permutation");
            for (int32_t i = 1; i < n; ++i) {
                if (entries[indices[i - 1]].depthKey > entries[indices[i]].depthKey) {
                    Fail("RadixQueueSorter out of order");
                    break;
                }
            }
            break;
        }
        }
        break;
    }
    case 5: {
        // The engine's own clock, started and stopped; the keyframer gets the client's clock back.
        Note("TimerInit");
        // Release may come without an init, and the read below runs in whichever state results.
        switch (Int(0, 2)) {
        case 0: API(TimerInit)(); break;
        case 1: API(TimerRelease)(); break;
        default: break;
        }
        API(TimerRead)();
        const float rate = Real(1, 120);
        // The rate is at least 1, so the product is meaningful: a rate of 50 should give 0.02
        // seconds.
        const float seconds = API(TimerCalcRate)(rate);
        if (std::fabs(seconds * rate - 1.0f) > 1e-4f) Fail("TimerCalcRate");
        // Must follow the init or release above. If the engine's clock stayed in place, a seed
        // would no longer repeat its run.
        API(TimerSetCustom)(ReadClock);
        if (API(TimerRead)() != clock_) Fail("TimerRead is not the custom clock's");
        break;
    }
    case 6: {
        Note("matrices");
        const Vector3 from = Unit({Real(-1, 1), Real(-1, 1), Real(-1, 1)});
        const Vector3 to = Unit({Real(-1, 1), Real(-1, 1), Real(-1, 1)});
        Matrix3x4 m = {};
        // A marker in the translation column, which the call has to leave alone; it is cleared
        // before the transform so that only the rotation acts on the vector.
        m.m[0][3] = 7.0f;
        API(CreateMatrixFromTo)(&from, &to, &m);
        if (m.m[0][3] != 7.0f) Fail("CreateMatrixFromTo changed column 3");
        Vector3 turned = from;
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
        API(TransformPointByMatrix)(&m, &turned);
        const float dot = turned.x * to.x + turned.y * to.y + turned.z * to.z;
        // Nearly opposite directions are left out, since no single rotation axis is defined for
        // them. The negated comparison also fails a NaN.
        if (from.x * to.x + from.y * to.y + from.z * to.z > -0.99f && !(dot > 0.999f))
            Fail("CreateMatrixFromTo does not turn from onto to");
        const float eye[3] = {Real(-100, 100), Real(-100, 100), Real(-100, 100)};
        const float target[3] = {Real(-100, 100), Real(-100, 100), Real(-100, 100)};
        // One time in ten the target is the eye itself, so there is no view direction; the
        // translation must equal the eye exactly even then.
        API(CreateLookAtMatrix)(eye, Chance(10) ? eye : target, &m);
        if (m.m[0][3] != eye[0] || m.m[1][3] != eye[1] || m.m[2][3] != eye[2]) Fail("CreateLookAtMatrix's translation");
        break;
    }
    case 7: {
        // A sphere of the client's own around random points, then grown.
        Note("CreateBVSphere");
        BVSphere *sphere = API(CreateBVSphere)();
        if (sphere == nullptr) return;
        std::vector<Vector3> points(static_cast<size_t>(Int(0, 20)));
        for (Vector3 &p : points) p = {Real(-50, 50), Real(-50, 50), Real(-50, 50)};
        API(ComputeBVSphere)(sphere, points.data(), static_cast<int32_t>(points.size()));
        for (const Vector3 &p : points) {
            const float dx = p.x - sphere->centre.x, dy = p.y - sphere->centre.y, dz = p.z - sphere->centre.z;
            // The slack is relative plus absolute, for rounding: a radius of 50 admits a distance
            // up to 50.051.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > sphere->radius * 1.001f + 1e-3f) {
                Fail("ComputeBVSphere leaves a point outside");
                break;
            }
        }
        const Vector3 centre = {Real(-50, 50), Real(-50, 50), Real(-50, 50)};
        API(MergeBVSphere)(sphere, &centre, Real(0, 30));
        // The sphere is both source and destination here, so the merge has to cope with reading
        // what it writes.
        API(MergeBVSpheres)(sphere, sphere);
        API(DeleteBVSphere)(sphere);
        break;
    }
    case 8: {
        Note("ray tests");
        Rayon ray = {{Real(-100, 100), Real(-100, 100), -300.0f}, Unit({Real(-0.3f, 0.3f), Real(-0.3f, 0.3f), 1.0f})};
        const float sphere[4] = {Real(-50, 50), Real(-50, 50), Real(-50, 50), Real(0, 60)};
        API(TestIntersectionRaySphere)(&ray, sphere);
        float out = -1.0f;
        // The answer expected is 1 and 0 whether or not the ray meets the sphere. Starting from -1
        // shows that the call really wrote the 0.
        if (API(FindIntersectionRaySphere)(&ray, sphere, &out) != 1 || out != 0.0f) Fail("FindIntersectionRaySphere");
        // The triangle lies in the plane z = 0 and the ray starts at z = -300 heading towards +z,
        // so it always crosses that plane, inside the triangle or not.
        Vector3 p0 = {Real(-50, 50), Real(-50, 50), 0}, p1 = {Real(-50, 50), Real(-50, 50), 0},
                p2 = {Real(-50, 50), Real(-50, 50), 0};
        PickHit hit = {};
        API(FindIntersectionRayTriangle)(&ray, &p0, &p1, &p2, &hit);
        break;
    }
    default: {
        Note("render tables");
        API(InitRenderTables)();
        API(ReleaseRenderTables)();
        break;
    }
    }
}
