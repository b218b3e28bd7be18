// Loose wood: the hero collects the pieces near it into its back slots; pieces that find no free
// slot lose their body and colliders, slide to it and still count.
#include "woodwork_fixture.h"

using eng::Vec3;
using tb::FreeWood;

namespace tbtest {

struct FreeWoodTest : WoodworkFixture {
    FreeWood* piece(Vec3 pos) { return spawn("CutWood", pos)->getComponent<FreeWood>(); }
};

TEST_F(FreeWoodTest, PiecesNearTheHeroFillItsBackSlotsAndTheRestStillCount) {
    // One stack of one row: three slots.
    bootWoodwork(R"("numWoodsStacksOnHeroBack": 1, "numWoodsInColOnHeroBack": 1)");
    startLevel();
    ASSERT_EQ(hero->woodsOnBackObjects.size(), 3u);
    const Vec3 h = heroPos();
    for (Vec3 off : {Vec3(1, 0.2f, 0), Vec3(-1, 0.2f, 0), Vec3(0, 0.2f, -1.5f), Vec3(1.2f, 0.2f, -1),
                     Vec3(-1.2f, 0.2f, -1)})
        piece(h + off);
    FreeWood* away = piece(h + Vec3(2.5f, 0.2f, 0));
    frames(1);
    EXPECT_EQ(hero->numWoodsOnBack, 3) << "three into the slots at once";
    EXPECT_EQ(hero->collectAnimWood.size(), 2u);
    for (const auto& w : hero->collectAnimWood) {
        EXPECT_TRUE(w->collected);
        EXPECT_EQ(w->getComponent<eng::Rigidbody>(), nullptr);
        for (eng::Collider* c : w->object()->getComponentsInChildren<eng::Collider>(true))
            EXPECT_FALSE(c->enabled());
    }
    frames(30);
    EXPECT_EQ(hero->numWoodsOnBack, 5) << "the sliding pieces arrived";
    EXPECT_TRUE(hero->collectAnimWood.empty());
    EXPECT_EQ(shownSlots(*hero), 3) << "no slot for the extra pieces";
    EXPECT_FALSE(away->collected);
    EXPECT_EQ(FreeWood::allFreeWood().size(), 1u);
    EXPECT_EQ(tb::WoodworkReport::counts().woodCollected, 5);

    // A slot flies from where its piece lay back to its place on the back.
    hero->removeWoodOnBack(5);
    const eng::Transform& slot = hero->woodsOnBackObjects[0]->transform();
    const Vec3 rest = slot.localPosition();
    FreeWood* last = piece(h + Vec3(-1.5f, 0.2f, 0.5f));
    const Vec3 from = last->transform().position();
    frames(1);
    EXPECT_LT(Vec3::distance(slot.position(), from), 0.2f);
    frames(30);
    EXPECT_NEAR(Vec3::distance(slot.localPosition(), rest), 0, 1e-4f);
}

} // namespace tbtest
