/*
 * Checks ray casts and sphere overlaps: order of results, layer masks, handling of triggers,
 * length limits and which collider or body is named. The scenes are queried straight after they
 * are built, without a physics step, so newly created colliders must be visible to queries at
 * once. Names of the found objects are collected into lists and compared, which tests content and
 * order together.
 */
#include "physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, RaycastAllIsSortedAndMaskedAndRaycastTakesTheNearest) {
    // Created out of order along the ray, so a list sorted by distance cannot be mistaken for
    // creation order.
    staticBox("Far", {8, 0, 0}, {1, 1, 1});
    staticBox("Near", {2, 0, 0}, {1, 1, 1}, 8);
    staticBox("Middle", {5, 0, 0}, {1, 1, 1});
    staticBox("Zone", {3.5f, 0, 0}, {1, 1, 1}, 0, true);
    // Its near face is at 29.5, beyond the 20 m used below, so it must be missing from each
    // result.
    staticBox("Beyond", {30, 0, 0}, {1, 1, 1});
    Ray ray({0, 0, 0}, {1, 0, 0});
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> n;
        for (auto& h : hits)
            n.push_back(h.collider->name());
        return n;
    };
    struct Case {
        uint32_t mask;
        QueryTriggerInteraction triggers;
        std::vector<std::string> expected;
    };
    // The cases cover all layers with and without triggers, all but layer 8, layer 8 alone, and a
    // layer nothing is on.
    const Case cases[] = {
        {kAllLayers, QueryTriggerInteraction::UseGlobal, {"Near", "Zone", "Middle", "Far"}},
        {kAllLayers, QueryTriggerInteraction::Ignore, {"Near", "Middle", "Far"}},
        {~(1u << 8), QueryTriggerInteraction::UseGlobal, {"Zone", "Middle", "Far"}},
        {1u << 8, QueryTriggerInteraction::UseGlobal, {"Near"}},
        {1u << 3, QueryTriggerInteraction::UseGlobal, {}},
    };
    for (const Case& c : cases) {
        std::vector<RaycastHit> hits = Physics::raycastAll(ray, 20, c.mask, c.triggers);
        EXPECT_EQ(names(hits), c.expected) << "mask " << c.mask;
        RaycastHit nearest;
        bool any = Physics::raycast(ray, nearest, 20, c.mask, c.triggers);
        // The single cast has to agree with the list: it fails exactly when no hit is expected,
        // and its output is read just when it succeeded.
        ASSERT_EQ(any, !c.expected.empty());
        if (any) {
            EXPECT_EQ(nearest.collider->name(), c.expected[0]);
            EXPECT_FLOAT_EQ(nearest.distance, hits[0].distance);
        }
    }
    std::vector<RaycastHit> hits = Physics::raycastAll(ray, 20, kAllLayers, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(hits.size(), 3u);
    // The box at x = 2 is 1 m wide, so the ray from the origin enters it at 1.5.
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    // A 1.4 m ray ends 0.1 m short of the nearest face.
    EXPECT_TRUE(Physics::raycastAll(ray, 1.4f).empty()) << "the length limits the ray";
}

TEST_F(PhysicsTest, RaycastReportsTheChildColliderOfACompoundBodyOnItsOwnLayer) {
    SceneObject* root = SceneObject::create("Root");
    root->transform().setPosition({0, 5, 0});
    auto* rb = root->addComponent<Rigidbody>();
    rb->setIsKinematic(true);
    const char* names[] = {"Low", "High"};
    for (int i = 0; i < 2; ++i) {
        SceneObject* part = SceneObject::create(names[i], &root->transform());
        // The body is at height 5, which puts the parts at 4 and 6. With a radius of 0.4, a level
        // ray at either height can meet just one of them.
        part->transform().setLocalPosition({0, i ? 1.0f : -1.0f, 0});
        part->setLayer(i ? 9 : 0);
        part->addComponent<SphereCollider>()->setRadius(0.4f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3{-5, 6, 0}, Vec3::right(), hit));
    EXPECT_EQ(hit.collider->name(), "High");
    // The collider named is the child's, while the body is the parent's.
    EXPECT_EQ(hit.rigidbody, rb);
    // Leaving out layer 9 hides the upper part even though its body is on another layer, and the
    // lower part is out of the ray's reach.
    EXPECT_FALSE(Physics::raycast(Vec3{-5, 6, 0}, Vec3::right(), hit, 100, ~(1u << 9)));
    ASSERT_TRUE(Physics::raycast(Vec3{-5, 4, 0}, Vec3::right(), hit));
    EXPECT_EQ(hit.collider->name(), "Low");
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchedCollidersInCreationOrder) {
    staticBox("A", {0, 0, 0}, {1, 1, 1});
    staticBox("Trig", {1, 0, 0}, {1, 1, 1}, 0, true);
    staticBox("Far", {10, 0, 0}, {1, 1, 1});
    // Reaches from x = -1.3 to -0.7, so like the trigger box it is partly inside the 1.2 m sphere.
    // Touching is enough to be found.
    Rigidbody* ball = dynamicSphere("Ball", {-1, 0, 0}, 0.3f);
    ball->setUseGravity(false);
    std::vector<std::string> found;
    for (Collider* c : Physics::overlapSphere({0, 0, 0}, 1.2f))
        found.push_back(c->name());
    // The ball was made last and comes last, after the trigger, whatever its distance.
    EXPECT_EQ(found, (std::vector<std::string>{"A", "Trig", "Ball"}));
    found.clear();
    for (Collider* c : Physics::overlapSphere({0, 0, 0}, 1.2f, kAllLayers, QueryTriggerInteraction::Ignore))
        found.push_back(c->name());
    EXPECT_EQ(found, (std::vector<std::string>{"A", "Ball"}));
}

} // namespace physics_test
