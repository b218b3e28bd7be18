/*
 * Pins down the conventions of the vector, quaternion, matrix and shape types with small
 * hand-checkable cases: axis directions, rotation order, degree ranges, clamping and edge rules.
 * The tests share no state and can run in any order. Vectors are mostly compared through a
 * per-component tolerance helper, while exact comparisons are kept for results that have to come
 * out bit for bit, such as a zero vector or a clamped endpoint.
 */
#include "engine/math/geometry.h"
#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include <gtest/gtest.h>

using namespace eng;

static void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Yaw 90 turns forward (+Z) to right (+X) in a left-handed, Y-up frame.
    expectVec(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    // Pitch 90 turns forward down.
    expectVec(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    // Roll 90 turns up to left.
    expectVec(Quat::euler(0, 0, 90) * Vec3::up(), Vec3::left());
    // Composite: Z first, then X, then Y.
    Quat q = Quat::euler(30, 40, 50);
    Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                  Quat::angleAxis(50, Vec3::forward());
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1
    // and its absolute value is compared.
    EXPECT_NEAR(std::fabs(Quat::dot(q, manual)), 1.0f, 1e-5f);
}

TEST(Math, EulerReadsBackInZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 190, 350}, {0, 0, 0}, {45, 0, 0}, {0, 270, 0}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles are compared as rotations, not number by number: -10 comes back as 350, and
        // different triples can describe one orientation.
        EXPECT_LT(Quat::angle(Quat::euler(back), Quat::euler(e)), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, LookRotationAndFromTo) {
    expectVec(Quat::lookRotation({1, 0, 1}) * Vec3::forward(), Vec3{1, 0, 1}.normalized());
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    // Straight up still gives a valid rotation.
    expectVec(Quat::lookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());
    expectVec(Quat::fromToRotation(Vec3::right(), Vec3::up()) * Vec3::right(), Vec3::up());
    // Opposite directions fix no unique turning axis, so just the resulting direction is checked.
    expectVec(Quat::fromToRotation(Vec3::right(), Vec3::left()) * Vec3::right(), Vec3::left());
}

TEST(Math, AnglesAndNormalising) {
    EXPECT_NEAR(Vec3::angle(Vec3::right(), Vec3::forward()), 90, 1e-4);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-4);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90, 1e-4);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::back(), Vec3::up()), 180, 1e-4);
    EXPECT_EQ(Vec3(1e-6f, 0, 0).normalized(), Vec3::zero());
    // The difference takes the short way across 0: 10 - 350 is -340, which wraps to 20.
    EXPECT_NEAR(deltaAngle(350, 10), 20, 1e-4);
}

TEST(Math, InterpolationClampsItsFactor) {
    EXPECT_EQ(Vec3::lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vec3(10, 0, 0));
    EXPECT_EQ(Vec3::lerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), Vec3(20, 0, 0));
    expectVec(Vec3::slerp(Vec3::forward(), Vec3::right(), 0.5f), Vec3{1, 0, 1}.normalized());
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    EXPECT_NEAR(Quat::angle(Quat::slerp(a, b, 0.5f), Quat::euler(0, 45, 0)), 0, 0.01);
    EXPECT_NEAR(Quat::angle(Quat::slerp(a, b, 5.0f), b), 0, 0.01);
}

TEST(Math, MatricesAndGeometry) {
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), yaw turns
    // it to (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    expectVec(m.transformPoint({0, 0, 1}), {3, 2, 3});
    expectVec(m.inverse().transformPoint({3, 2, 3}), {0, 0, 1});
    Plane ground(Vec3::up(), Vec3::zero());
    float d;
    ASSERT_TRUE(ground.raycast(Ray({0, 5, 0}, {0, -1, 0}), d));
    EXPECT_NEAR(d, 5, 1e-5);
    Bounds b({0, 0, 0}, {2, 2, 2});
    // The second constructor argument is the full size, so the maximum starts at (1, 1, 1) and the
    // point stretches just its x to 3.
    b.encapsulate(Vec3{3, 0, 0});
    expectVec(b.max(), {3, 1, 1});
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains({5, 5}));
    // The upper edge is exclusive: x = 10 already lies outside.
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains({10, 5}));
}
