// The check that two host quaternions give one rotation, whichever of its two signs each carries.
#pragma once

#include <gtest/gtest.h>

#include <quat.h>

namespace host_sdk_test {

// q and -q are the same rotation: b, turned to a's side, matches a component by component.
inline void ExpectSameRotation(const Quat &a, const Quat &b, float tolerance = 1e-5f) {
    const float sign = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], sign * b[c], tolerance) << "component " << c;
}

}  // namespace host_sdk_test
