// A full-screen advert takes every touch: neither the interface nor the game under it may see one,
// except the advert's own close control.
#include "engine/render/interface_draw.h"
#include "engine/services/services.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// What game code reading the pointer in update() sees.
class PointerReader : public Component {
public:
    int downs = 0, ups = 0, heldFrames = 0;
    void update() override {
        downs += input().pointerDown();
        ups += input().pointerUp();
        heldFrames += input().pointerHeld();
    }
};

struct AdvertCaptureTest : UiTest {
    AdvertCaptureTest() {
        // 1080 x 1920 screen: the button under the page's middle, another under its close control.
        Canvas* c = canvas("Canvas");
        middle = button(c, "Middle", Rect(340, 860, 400, 200));
        Rect close = advertCloseRect(1080, 1920);
        underClose = button(c, "UnderClose", close);
        for (Button* b : {middle, underClose})
            b->onClick.addListener([this, b] { clicks.push_back(b->object()->name); });
        reader = SceneObject::create("Game")->addComponent<PointerReader>();
        closeCentre = close.center();
        ads().setSdkKey("key");
        ads().initialize();
        frames(30);
        ads().loadInterstitial("inter");
        frames(60);
        EXPECT_TRUE(ads().isInterstitialReady("inter"));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1.0 / 60);
    }
    void showAdvert() {
        ads().showInterstitial("inter");
        frames(1); // shown at the end of the frame
        ASSERT_TRUE(ads().fullScreenAd());
    }
    void resetCounts() {
        clicks.clear();
        reader->downs = reader->ups = reader->heldFrames = 0;
    }

    Button* middle = nullptr;
    Button* underClose = nullptr;
    PointerReader* reader = nullptr;
    Vec2 closeCentre;
    const Vec2 inMiddle{540, 960};
    std::vector<std::string> clicks;
};

} // namespace

TEST_F(AdvertCaptureTest, TapsUnderTheAdvertReachNeitherTheInterfaceNorTheGame) {
    // Without an advert both see the tap: the fixture is live.
    tap(inMiddle);
    EXPECT_EQ(clicks, std::vector<std::string>{"Middle"});
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->ups, 1);

    showAdvert();
    resetCounts();
    down(inMiddle);
    frames(3);
    up(inMiddle);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(reader->downs + reader->ups + reader->heldFrames, 0);
    EXPECT_TRUE(ads().fullScreenAd()) << "only the close control closes it";

    // A press that began before the advert is not released into the interface under it.
    ads().loadInterstitial("inter");
    frames(60);
    down(inMiddle);
    showAdvert();
    resetCounts();
    frames(2);
    up(inMiddle);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(reader->ups + reader->heldFrames, 0);
}

TEST_F(AdvertCaptureTest, TheCloseControlClosesAndItsReleaseStaysWithTheAdvert) {
    showAdvert();
    resetCounts();
    down(closeCentre);
    EXPECT_FALSE(ads().fullScreenAd()) << "closed at the end of the frame of the press";
    // The advert has gone, yet the release of the tap that closed it is still its own.
    up(closeCentre);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(reader->downs + reader->ups + reader->heldFrames, 0);

    // Afterwards touches are the game's again.
    tap(closeCentre);
    EXPECT_EQ(clicks, std::vector<std::string>{"UnderClose"});
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->ups, 1);
}

TEST(InputCapture, AReleaseAndANewPressInOneFrameEndTheCapture) {
    Input in;
    in.queuePointerDown({1, 1});
    in.poll();
    in.capturePointer();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_FALSE(in.pointerHeld());
    // Both events arrive before the next poll: the captured press ends, the new one is seen.
    in.queuePointerUp({1, 1});
    in.queuePointerDown({2, 2});
    in.poll();
    EXPECT_FALSE(in.pointerUp());
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerCaptured());
}
