#pragma once
// The fighter arena with a hero: the shipped hero template, a main camera behind it and the
// on-screen joystick on a 1080 x 1920 screen at 420 dots per inch (165 pixels per centimetre).
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "fight_fixture.h"
#include "game/characters/hero.h"
#include "game/characters/joystick.h"
#include <fstream>
#include <sstream>

namespace tbtest {

struct HeroFixture : FightFixture {
    tb::Hero* hero = nullptr;
    tb::Joystick* stick = nullptr;
    eng::Camera* camera = nullptr;
    TestFighter* opponent = nullptr;

    HeroFixture() {
        // The shipped hero, and the same body steered directly ("DirectHero").
        std::ifstream in(std::filesystem::path(TB_CONTENT_DIR) / "templates" / "Hero.json");
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string hero = ss.str();
        content.write("templates/Hero.json", hero);
        std::string direct = hero;
        direct.replace(direct.find("\"name\": \"Hero\""), 14, "\"name\": \"DirectHero\"");
        direct.replace(direct.find("\"type\": \"Hero\""), 14, "\"type\": \"HeroDirectControls\"");
        // Paths inside the template start at its root's name.
        for (size_t at = direct.find("\"Hero/"); at != std::string::npos; at = direct.find("\"Hero/", at))
            direct.replace(at, 6, "\"DirectHero/");
        content.write("templates/DirectHero.json", direct);
    }

    // Boots the arena; the hero stands at `heroPos` facing +z, the camera 10 up and 7.5 behind, an
    // idle opponent 12 ahead.
    void bootHero(const std::string& heroTemplate = "Hero", eng::Vec3 heroPos = {0, 0, -5},
                  const std::string& settingsFields = "") {
        boot(settingsFields);
        engine->input.setScreen(1080, 1920, 420);
        eng::SceneObject* cam = eng::SceneObject::create("Main Camera");
        cam->transform().setPositionAndRotation(heroPos + eng::Vec3(0, 10, -7.5), eng::Quat::euler(46, 0, 0));
        camera = cam->addComponent<eng::Camera>();

        auto* canvas = eng::SceneObject::create("JoystickCanvas")->addComponent<eng::Canvas>();
        canvas->refresh();
        eng::SceneObject* root = eng::SceneObject::create("Joystick", &canvas->transform());
        root->addComponent<eng::RectTransform>();
        eng::SceneObject* base = eng::SceneObject::create("Center", &root->transform());
        auto* baseRect = base->addComponent<eng::RectTransform>();
        baseRect->setSizeDelta({260, 260});
        eng::SceneObject* knob = eng::SceneObject::create("Knob", &base->transform());
        auto* knobRect = knob->addComponent<eng::RectTransform>();
        knobRect->setSizeDelta({120, 120});
        stick = root->addComponent<tb::Joystick>();
        stick->center = baseRect;
        stick->knob = knobRect;
        stick->range = 0.5f;

        hero = spawn(heroTemplate, heroPos)->getComponent<tb::Hero>();
        // Straight ahead and far: an opponent keeps the level from being won at once.
        opponent = fighter(heroPos + eng::Vec3(0, 0, 12), 180);
        frames(2);
    }

    void down(eng::Vec2 p) {
        engine->input.queuePointerDown(p);
        frames(1);
    }
    void move(eng::Vec2 p) {
        engine->input.queuePointerMove(p);
        frames(1);
    }
    void up(eng::Vec2 p) {
        engine->input.queuePointerUp(p);
        frames(1);
    }
    // One frame per step from `from` to `to`, the pointer held.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps) {
        for (int i = 1; i <= steps; ++i)
            move(eng::Vec2::lerp(from, to, float(i) / float(steps)));
    }
    eng::Vec3 heroPos() const { return hero->transform().position(); }
};

} // namespace tbtest
