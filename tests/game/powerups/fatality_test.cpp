// The finisher offer and the ice finisher, in a small arena.
#include "../characters/fight_fixture.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "game/core/scene_object_helper.h"
#include "game/opponents/giant_extended.h"
#include "game/powerups/fatality_ice.h"
#include "game/ui/fatality_ui.h"

namespace tbtest {
namespace {

struct FatalityTest : FightFixture {
    void seconds(double s) { frames(int(s / kFightFrame + 0.5)); }

    // The shipped giant with an ice finisher: three ice pieces, the trigger and (when asked) the
    // special object, none of them with a backdrop.
    tb::GiantExtended* giantWithIce(bool specialObject) {
        eng::SceneObject* o = spawn("Giant", {0, 0, 4}, 180);
        // Kept off while the finisher is put together and switched on only at the end, so that it
        // wakes with its pieces, trigger and special object in place.
        o->setActive(false);
        eng::SceneObject* cont = eng::SceneObject::create("Fatality", &o->transform());
        for (int i = 0; i < 3; ++i) {
            eng::SceneObject* piece = eng::SceneObject::create("Ice", &cont->transform());
            piece->transform().setLocalPosition({float(i) - 1, 2, 0});
            piece->addComponent<eng::BoxCollider>();
            // Kinematic bodies hold the ice still. The tests take a body that is no longer
            // kinematic as the sign that the ice has shattered.
            piece->addComponent<eng::Rigidbody>()->setIsKinematic(true);
        }
        eng::SceneObject* trigger = eng::SceneObject::create("IceTrigger", &o->transform());
        trigger->addComponent<eng::BoxCollider>()->setIsTrigger(true);
        // The piece container is not handed over here, although pieces() reads it from
        // objectsCont; the finisher has to find it by itself.
        auto* ice = o->addComponent<tb::FatalityICE>();
        ice->activatePhysicColliderObject = trigger;
        if (specialObject) {
            tb::ThrowObject* special = throwable("Ball", {0, 0.5f, -10});
            ice->fatalityThrowObject = special;
        }
        o->setActive(true);
        return o->getComponent<tb::GiantExtended>();
    }
    // Works only once objectsCont is set, and relies on each child of the container having a body.
    std::vector<eng::Rigidbody*> pieces(tb::FatalityICE* ice) {
        std::vector<eng::Rigidbody*> out;
        for (eng::Transform* t : ice->objectsCont->transform().children())
            out.push_back(t->object()->getComponent<eng::Rigidbody>());
        return out;
    }
};

TEST_F(FatalityTest, AGiantWithoutAFinisherDiesAtOnceOnAFatalityLevel) {
    // Makes each level a fatality level, so the missing finisher is the only reason for no offer.
    boot(R"("fatalityEveryLevel": 1)");
    startLevel();
    fighter({0, 0, -4}, 0, true);
    tb::GiantExtended* g = spawn("Giant", {0, 0, 4}, 180)->getComponent<tb::GiantExtended>();
    frames(2);
    // Checked without a frame in between: the ragdoll must take over inside kill() itself, with no
    // answer awaited.
    g->kill();
    EXPECT_TRUE(g->usesRagdoll());
    EXPECT_FALSE(g->giant.waitesFatalityResponce);
    EXPECT_FALSE(controller().isFatalityDialog);
}

TEST_F(FatalityTest, WithoutABackdropAcceptingTintsTheSkyFreezesTheGiantAndMovesNobody) {
    boot(R"("fatalityEveryLevel": 1)");
    startLevel();
    eng::SceneObject* camObj = eng::SceneObject::create("Main Camera");
    auto* cam = camObj->addComponent<eng::Camera>();
    // The test keeps its own handle to the sky material, so it can later tell the tinted material
    // on the camera from the original asset.
    auto sky = std::make_shared<eng::Material>();
    sky->setColor("_Tint", eng::Color::white());
    cam->skyMaterial = sky;
    camObj->setActive(true);
    tb::Character* hero = fighter({0, 0, -4}, 0, true);
    tb::GiantExtended* g = giantWithIce(false);
    frames(2);
    g->kill();
    // With a finisher present, kill() only puts the giant on hold until the player answers;
    // accepting makes sense only in this state.
    ASSERT_TRUE(g->giant.waitesFatalityResponce);
    const eng::Vec3 giantAt = g->transform().position(), heroAt = hero->transform().position();

    controller().onFatalityAccept();
    // Long enough for the tint to reach its final colour, which the tight tolerance below
    // requires.
    seconds(1.3);
    const eng::Color tint = cam->skyMaterial->getColor("_Tint"), want = eng::Color::rgb8(75, 25, 42);
    EXPECT_NEAR(tint.r, want.r, 1e-3);
    EXPECT_NEAR(tint.g, want.g, 1e-3);
    EXPECT_NEAR(tint.b, want.b, 1e-3);
    EXPECT_EQ(sky->getColor("_Tint"), eng::Color::white()) << "the sky asset itself stays as it was";
    EXPECT_FLOAT_EQ(g->animator->speed, 0);
    EXPECT_EQ(g->transform().position(), giantAt);
    EXPECT_EQ(hero->transform().position(), heroAt);
    // Without a special object the grown ice shatters by itself.
    auto* ice = g->getComponent<tb::FatalityICE>();
    seconds(1.5);
    for (eng::Rigidbody* b : pieces(ice))
        EXPECT_FALSE(b->isKinematic());
}

TEST_F(FatalityTest, OnlyTheLiveCopyOfTheSpecialObjectShattersTheIce) {
    boot(R"("fatalityEveryLevel": 1)");
    startLevel();
    fighter({0, 0, -4}, 0, true);
    tb::GiantExtended* g = giantWithIce(true);
    auto* ice = g->getComponent<tb::FatalityICE>();
    // The finisher later swaps this reference for a live copy, so the authored object is
    // remembered now to tell the two apart.
    tb::ThrowObject* authored = ice->fatalityThrowObject.get();
    frames(2);
    EXPECT_FALSE(authored->object()->activeSelf());
    g->kill();
    controller().onFatalityAccept();
    ASSERT_TRUE(runUntil([&] { return ice->fatalityThrowObject.get() != authored; }, 4));
    tb::ThrowObject* live = ice->fatalityThrowObject.get();
    // The wait above would also end if the reference merely became null, so that case is ruled out
    // here.
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(g->animator->object()->activeSelf()) << "the frozen model hides inside the ice";

    tb::ThrowObject* ordinary = throwable("Crate", {0, 0.5f, -2});
    // Two wrong hits come first: an unrelated crate, then the hidden authored object. Neither may
    // free the ice or use up the live copy.
    ice->onActivateColliderHit(*ordinary->getComponentInChildren<eng::Collider>());
    // The flag includes inactive objects in the search; the authored object is switched off, and
    // without it no collider would be found to pass on.
    ice->onActivateColliderHit(*authored->getComponentInChildren<eng::Collider>(true));
    for (eng::Rigidbody* b : pieces(ice))
        EXPECT_TRUE(b->isKinematic());
    EXPECT_EQ(ice->fatalityThrowObject.get(), live);

    // The right hit frees all pieces at once and ends the finisher's part: the reference is
    // dropped, the thrown object goes to layer 0 and the trigger is switched off.
    ice->onActivateColliderHit(*live->getComponentInChildren<eng::Collider>());
    for (eng::Rigidbody* b : pieces(ice))
        EXPECT_FALSE(b->isKinematic());
    EXPECT_EQ(ice->fatalityThrowObject.get(), nullptr);
    EXPECT_EQ(live->object()->layer(), 0);
    EXPECT_FALSE(ice->activatePhysicColliderObject->activeSelf());
}

struct FatalityUITest : FatalityTest {
    tb::FatalityUI* dialog() {
        eng::SceneObject* w = eng::SceneObject::create("FatalityWindow");
        // Both buttons exist before the component is added, as the dialog gets no references from
        // the test and must look them up itself.
        for (const char* name : {"YesbtnA", "NoThanksBtn"})
            eng::SceneObject::create(name, &w->transform())->addComponent<eng::Button>();
        w->setActive(true); // as in the level scene, where the window hides itself at creation
        return w->addComponent<tb::FatalityUI>();
    }
};

TEST_F(FatalityUITest, NoThanksShowsAfterTwoSecondsUnlessARewardComesFirst) {
    boot();
    tb::FatalityUI* ui = dialog();
    // The dialog must register itself even though it is hidden, because the static Activate has no
    // other way to reach it.
    ASSERT_EQ(tb::FatalityUI::current(), ui);
    EXPECT_FALSE(ui->object()->activeSelf());

    tb::FatalityUI::Activate(true, {});
    // The checks sit on both sides of the two-second mark: 1.9 s is too early, 2.1 s is past it.
    seconds(1.9);
    EXPECT_FALSE(ui->noThanksBtn->object()->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(ui->noThanksBtn->object()->activeSelf());

    // Declined: the dialog fades out into the level controller's cancel.
    ui->onNoThanksBtnClick();
    // Closing takes time: the flag is up at once, but the window goes only when the fade has
    // ended, within 0.4 s.
    EXPECT_TRUE(ui->isClosing);
    seconds(0.4);
    EXPECT_FALSE(ui->isActive);
    EXPECT_FALSE(ui->object()->activeSelf());

    tb::FatalityUI::Activate(false, {});
    // The reward comes while the button is still waiting. By the check 2.5 s have gone by since
    // opening, so a delay left running would have shown it.
    seconds(1);
    ui->onRewardedAdReward();
    seconds(1.5);
    EXPECT_FALSE(ui->noThanksBtn->object()->activeSelf()) << "the reward cancelled its appearance";
    EXPECT_FALSE(ui->isActive);
    ui->onRewardedAdReward(); // a late reward on a closed dialog does nothing
    EXPECT_FALSE(ui->isClosing);
}

} // namespace
} // namespace tbtest
