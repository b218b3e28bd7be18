#pragma once
// The shipped content in process: an engine with the headless services (writing into `dataDir`
// when one is given) and the level scene loaded on a 1080 x 1920 phone screen, stepped at a
// fixed 60 frames per second. For scenarios that must act at a chosen moment.
#include "engine/loop/engine.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct ShippedLevel {
    std::unique_ptr<eng::Engine> engine;

    // False, with the reason added to the test's failures, when the content or scene failed.
    bool load(const std::string& dataDir = "") {
        eng::EngineConfig cfg;
        cfg.contentDir = TB_CONTENT_DIR;
        cfg.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(cfg);
        std::vector<std::string> errors;
        if (!engine->loadContent(errors)) {
            ADD_FAILURE() << (errors.empty() ? "content failed" : errors.front());
            return false;
        }
        engine->input.setScreen(1080, 1920, 420);
        if (!engine->scenes.loadSceneNow("Level")) {
            ADD_FAILURE() << "the level scene did not load";
            return false;
        }
        return true;
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i)
            engine->frame(1.0 / 60);
    }
    // The pointer down for one frame and up for the next, at a screen point or on the centre of an
    // element on screen (a test failure when there is none).
    void tap(eng::Vec2 p) {
        engine->input.queuePointerDown(p);
        engine->frame(1.0 / 60);
        engine->input.queuePointerUp(p);
        engine->frame(1.0 / 60);
    }
    void tapOn(const char* name) {
        eng::Vec2 p;
        if (engine->ui.locate(name, p))
            tap(p);
        else
            ADD_FAILURE() << name << " is not on screen";
    }
};
