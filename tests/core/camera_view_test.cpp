// The camera's view matrix and focal length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/camera_internal.h"
#include "core/vector_maths.h"
#include "kiro/camera.h"
#include "kiro/viewport.h"

namespace {

// Checks the rotation, eye column and focal length of a camera, and the matrix product
// MultiplyRotations. The matrix tests read viewMatrix straight after CreateCamera, with no update
// call between, so creation itself must fill it in. In the first three columns, rows 0, 1 and 2
// are the right, up and viewing directions. The focal length takes a further step,
// AdjustCameraFocale, which combines a viewport with the field of view.
Camera *MakeCamera(Vector3 eye, Vector3 target, float roll) { return CreateCamera(&eye, &target, roll, 60.0f, 10.0f); }

// Compares the three rotation columns only; a test that cares about column 3 checks it separately.
void ExpectRow(const Matrix3x4 &m, int row, double x, double y, double z, double tolerance = 1e-6) {
    EXPECT_NEAR(m.m[row][0], x, tolerance) << "row " << row;
    EXPECT_NEAR(m.m[row][1], y, tolerance) << "row " << row;
    EXPECT_NEAR(m.m[row][2], z, tolerance) << "row " << row;
}

TEST(CameraViewMatrix, LookingDownZIsTheIdentity) {
    Camera *camera = MakeCamera({0, 0, 0}, {0, 0, 10}, 0);
    ASSERT_NE(camera, nullptr);
    ExpectRow(camera->viewMatrix, 0, 1, 0, 0);
    ExpectRow(camera->viewMatrix, 1, 0, 1, 0);
    ExpectRow(camera->viewMatrix, 2, 0, 0, 1);
    EXPECT_EQ(camera->viewMatrix.m[0][3], 0.0f);
    EXPECT_EQ(camera->viewMatrix.m[1][3], 0.0f);
    EXPECT_EQ(camera->viewMatrix.m[2][3], 0.0f);
    EXPECT_EQ(camera->focal, 0.0f) << "no focal length before AdjustCameraFocale";
    DeleteCamera(camera);
}

// A vertical line of sight has no horizontal part, so scaling (x, z) = (0, 0) to unit length would
// divide by zero. The right vector is expected to be the x axis instead.
TEST(CameraViewMatrix, StraightUpOrDownAvoidsTheDivision) {
    Camera *up = MakeCamera({0, 0, 0}, {0, 5, 0}, 0);
    Camera *down = MakeCamera({0, 5, 0}, {0, 0, 0}, 0);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    ExpectRow(up->viewMatrix, 0, 1, 0, 0);
    ExpectRow(up->viewMatrix, 2, 0, 1, 0);
    ExpectRow(down->viewMatrix, 0, 1, 0, 0);
    ExpectRow(down->viewMatrix, 2, 0, -1, 0);
    // Row 1 is not compared above, so this loop is what catches a NaN or infinity there.
    for (const Camera *c : {up, down}) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(c->viewMatrix.m[i][j]));
    }
    DeleteCamera(up);
    DeleteCamera(down);
}

// 41 x (1 / 41) rounds to just below 1, so the normalised direction is not exactly (0, 1, 0); it is
// still straight up and must not lose its right vector.
TEST(CameraViewMatrix, StraightUpWithARoundedDirection) {
    for (float height : {41.0f, 47.0f, -55.0f, 3.0f}) {
        Camera *camera = MakeCamera({0, 0, 0}, {0, height, 0}, 0);
        ASSERT_NE(camera, nullptr);
        ExpectRow(camera->viewMatrix, 0, 1, 0, 0);
        ExpectRow(camera->viewMatrix, 2, 0, height > 0 ? 1 : -1, 0);
        DeleteCamera(camera);
    }
}

TEST(CameraViewMatrix, EyeOnTheTargetGivesTheFixedDirection) {
    Camera *camera = MakeCamera({3, 3, 3}, {3, 3, 3}, 0);
    ASSERT_NE(camera, nullptr);
    // With no distance to normalise, the direction is exactly (1, 1, 1), which is not a unit
    // vector.
    EXPECT_EQ(camera->direction.x, 1.0f);
    EXPECT_EQ(camera->direction.y, 1.0f);
    EXPECT_EQ(camera->direction.z, 1.0f);
    DeleteCamera(camera);
}

// For any eye, target and roll the rotation is orthonormal, its third row is the unit direction,
// the target lies on the view axis, and a roll turns right and up about that axis.
TEST(CameraViewMatrix, OrthonormalAndAimedAtTheTarget) {
    // The first case has an exact length of 13, so its third row is (3/13, 4/13, 12/13). The third
    // looks straight down negative z.
    const struct {
        Vector3 eye, target;
        float roll;
    } cases[] = {
        {{0, 0, 0}, {3, 4, 12}, 0},
        {{10, -5, 2}, {-3, 7, 1}, 30},
        {{1, 2, 3}, {1, 2, -40}, -45},
        {{0, 0, 0}, {2, 9, 1}, 90},
    };
    for (const auto &c : cases) {
        Camera *camera = MakeCamera(c.eye, c.target, c.roll);
        ASSERT_NE(camera, nullptr);
        const Matrix3x4 &v = camera->viewMatrix;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const double dot =
                    double(v.m[i][0]) * v.m[j][0] + double(v.m[i][1]) * v.m[j][1] + double(v.m[i][2]) * v.m[j][2];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-5) << i << "," << j;
            }
        }
        const double d[3] = {double(c.target.x) - c.eye.x, double(c.target.y) - c.eye.y, double(c.target.z) - c.eye.z};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        ExpectRow(v, 2, d[0] / length, d[1] / length, d[2] / length, 1e-5);
        for (int i = 0; i < 2; ++i) {
            // Right and up are perpendicular to the line from eye to target. The rounding error of
            // the sum grows with the distance, so the tolerance does too.
            EXPECT_NEAR(v.m[i][0] * d[0] + v.m[i][1] * d[1] + v.m[i][2] * d[2], 0.0, 1e-4 * length);
        }
        // Column 3 holds the eye's own position, not one rotated and negated; the cases with a
        // nonzero eye tell the two apart.
        EXPECT_EQ(v.m[0][3], c.eye.x);
        EXPECT_EQ(v.m[1][3], c.eye.y);
        EXPECT_EQ(v.m[2][3], c.eye.z);

        // The same camera without roll, turned by the roll angle, gives the rolled rows.
        Camera *flat = MakeCamera(c.eye, c.target, 0);
        ASSERT_NE(flat, nullptr);
        const double r = c.roll * 3.14159265358979323846 / 180.0;
        for (int j = 0; j < 3; ++j) {
            // At a roll of 90 degrees this makes row 0 the negated flat up vector and row 1 the
            // flat right vector.
            EXPECT_NEAR(v.m[0][j], std::cos(r) * flat->viewMatrix.m[0][j] - std::sin(r) * flat->viewMatrix.m[1][j],
                        1e-5);
            EXPECT_NEAR(v.m[1][j], std::sin(r) * flat->viewMatrix.m[0][j] + std::cos(r) * flat->viewMatrix.m[1][j],
                        1e-5);
        }
        DeleteCamera(flat);
        DeleteCamera(camera);
    }
}

TEST(RotationProduct, TakesATimesBAndLeavesTheTranslation) {
    Matrix3x4 a = {}, b = {}, out = {};
    float value = 1;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Here a counts 1 to 9 and b counts 9 to 1, so the operand order shows: the first
            // element of a times b is 9 + 12 + 9 = 30, while b times a gives 90. Small whole
            // numbers keep the float comparison exact.
            a.m[i][j] = value;
            b.m[i][j] = 10 - value;
            value += 1;
        }
    }
    out.m[0][3] = 7;
    MultiplyRotations(a, b, &out);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float expected = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            EXPECT_EQ(out.m[i][j], expected);
        }
    }
    EXPECT_EQ(out.m[0][3], 7.0f) << "the translation column is not written";
}

TEST(CameraFocal, FollowsTheViewportShape) {
    const struct {
        // At 4:3 the focal length is half the width over the tangent of half the angle: 256 / tan
        // 45 = 256 and 320 / tan 30 = 554.256. The wider 512x256 view gives 128, half its height.
        float width, height, fov, focal;
    } cases[] = {{512, 384, 90, 256}, {512, 256, 90, 128}, {640, 480, 60, 554.25626f}, {400, 400, 90, 200}};
    for (const auto &c : cases) {
        Viewport viewport = {};
        viewport.width = c.width;
        viewport.height = c.height;
        viewport.centreX = c.width * 0.5f;
        viewport.centreY = c.height * 0.5f;
        viewport.aspect = -(4 * c.height) / (3 * c.width);
        Camera *camera = MakeCamera({0, 0, 0}, {0, 0, 1}, 0);
        ASSERT_NE(camera, nullptr);
        // The angle must be set before the focal length is computed; with the 60 degrees from
        // MakeCamera the first case would give about 443 instead of 256.
        SetCameraFov(camera, c.fov);
        AdjustCameraFocale(&viewport, camera);
        EXPECT_NEAR(camera->focal, c.focal, c.focal * 1e-5) << c.width << "x" << c.height;
        DeleteCamera(camera);
    }
}

}  // namespace
