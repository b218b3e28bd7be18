#pragma once
// A shipped scene as data, composed as the game composes it (a scene that extends another holds only
// its edits), for tests that check what the content holds.
#include "engine/content/content.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline eng::Json shippedSceneDocument(const std::string& name) {
    eng::Content content(TB_CONTENT_DIR);
    std::vector<std::string> errors;
    eng::Json doc;
    if (!content.load(errors) || !content.sceneDocument(name, doc, errors))
        ADD_FAILURE() << name << ": " << (errors.empty() ? "does not load" : errors.front());
    return doc;
}
