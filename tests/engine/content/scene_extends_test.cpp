// Scenes that extend another, and content written under generated/: what a scene composed of edits
// builds, and the located errors of edits that do not apply.
#include "../../support/temp_content.h"
#include "engine/content/content.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// A base with a nested tree, so that edits below the roots show.
const char* kBase = R"({"objects": [
  {"name": "A", "children": [{"name": "Kid", "children": [{"name": "Deep"}]}, {"name": "Other"}]},
  {"name": "B"},
  {"name": "C"}]})";

// The built tree as text: names, with children in brackets; roots joined by spaces.
std::string shape(const std::vector<SceneObject*>& objects) {
    std::string out;
    for (SceneObject* o : objects) {
        if (!out.empty()) out += " ";
        out += o->name;
        std::vector<SceneObject*> kids;
        for (Transform* t : o->transform().children()) kids.push_back(t->object());
        if (!kids.empty()) out += "[" + shape(kids) + "]";
    }
    return out;
}

struct Built {
    bool ok;
    std::string shape;
    std::vector<std::string> errors;
};

Built build(const TempContent& tc, const std::string& scene) {
    Content content(tc.path());
    Built b;
    std::vector<SceneObject*> roots;
    b.ok = content.load(b.errors) && content.buildScene(scene, roots, b.errors);
    b.shape = shape(roots);
    for (SceneObject* r : roots) delete r;
    return b;
}
} // namespace

TEST(SceneExtends, EditsTheBaseInPlaceAndAddsAfterIt) {
    struct Case {
        const char* edits;
        const char* shape;
    } cases[] = {
        {R"("objects": [{"name": "D"}])", "A[Kid[Deep] Other] B C D"},
        {R"("replace": {"B": {"name": "B2", "children": [{"name": "New"}]}})", "A[Kid[Deep] Other] B2[New] C"},
        {R"("replace": {"A/Kid/Deep": {"name": "Deeper"}})", "A[Kid[Deeper] Other] B C"},
        {R"("remove": ["A/Kid", "C"])", "A[Other] B"},
        // Replacements come first, so a removal may name what a replacement put there.
        {R"("replace": {"A/Kid": {"name": "K2"}}, "remove": ["A/K2"], "objects": [{"name": "E"}])", "A[Other] B C E"},
    };
    for (const Case& c : cases) {
        TempContent tc;
        tc.write("scenes/Base.json", kBase);
        tc.write("scenes/Ext.json", std::string(R"({"extends": "Base", )") + c.edits + "}");
        Built b = build(tc, "Ext");
        EXPECT_TRUE(b.ok) << c.edits << ": " << (b.errors.empty() ? "" : b.errors[0]);
        EXPECT_EQ(b.shape, c.shape) << c.edits;
        EXPECT_EQ(build(tc, "Base").shape, "A[Kid[Deep] Other] B C") << "the base itself stays as it was";
    }
}

TEST(SceneExtends, ReferencesResolveInTheComposedScene) {
    // The base refers to an object that the extension replaces: the reference finds the new one, as it
    // would in one file holding the composed scene.
    TempContent tc;
    tc.write("scenes/Base.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "Holder", "children": [{"name": "Target"}]}]})");
    tc.write("scenes/Ext.json", R"({"extends": "Base", "replace": {"Holder/Target": {"name": "Target", "position": [1, 2, 3]}},
      "objects": [{"name": "Spot", "components": [{"type": "Light"}]}]})");
    Content content(tc.path());
    std::vector<std::string> errors;
    std::vector<SceneObject*> roots;
    ASSERT_TRUE(content.load(errors) && content.buildScene("Ext", roots, errors)) << errors[0];
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[1]->transform().children()[0]->localPosition(), Vec3(1, 2, 3));
    for (SceneObject* r : roots) delete r;
}

TEST(SceneExtends, ChainsAndRereadsWhenABaseChanges) {
    TempContent tc;
    tc.write("scenes/Base.json", kBase);
    tc.write("scenes/Mid.json", R"({"extends": "Base", "remove": ["B"]})");
    tc.write("generated/scenes/Top.json", R"({"generated": "tools/gen_x.py, do not edit", "extends": "Mid",
      "objects": [{"name": "T"}]})");
    Content content(tc.path());
    std::vector<std::string> errors;
    std::vector<SceneObject*> roots;
    ASSERT_TRUE(content.load(errors) && content.buildScene("Top", roots, errors)) << errors[0];
    EXPECT_EQ(shape(roots), "A[Kid[Deep] Other] C T");
    for (SceneObject* r : roots) delete r;
    tc.write("scenes/Base.json", R"({"objects": [{"name": "B"}, {"name": "Z"}]})");
    ASSERT_TRUE(content.buildScene("Top", roots, errors)) << errors[0];
    EXPECT_EQ(shape(roots), "Z T");
    for (SceneObject* r : roots) delete r;
}

TEST(SceneExtends, ErrorsNameTheFileThePathAndTheCause) {
    struct Case {
        const char* file;
        const char* text;
        const char* error;
    } cases[] = {
        {"scenes/Ext.json", R"({"extends": "Nope"})", "scenes/Ext.json: extends: no scene \"Nope\""},
        {"scenes/Ext.json", R"({"extends": 3})", "scenes/Ext.json: extends: expected a scene's name"},
        {"scenes/Ext.json", R"({"extends": "Ext"})", "scenes/Ext.json: extends: a cycle: Ext extends Ext"},
        {"scenes/Ext.json", R"({"extends": "Base", "replace": {"A/Nope": {"name": "X"}}})",
         "scenes/Ext.json: A/Nope: replace: Base has no object at this path"},
        {"scenes/Ext.json", R"({"extends": "Base", "remove": ["A/Kid/Deep/Deeper"]})",
         "scenes/Ext.json: A/Kid/Deep/Deeper: remove: Base has no object at this path"},
        {"scenes/Ext.json", R"({"extends": "Twins", "remove": ["T"]})",
         "scenes/Ext.json: T: remove: Twins has two objects are named \"T\" there"},
        {"scenes/Ext.json", R"({"extends": "Base", "objects": [{"name": "B"}]})",
         "scenes/Ext.json: B: objects: Base has a root object of this name: replace it"},
        {"scenes/Ext.json", R"({"extends": "Base", "objects": [{"name": "D", "components": [{"type": "Nope"}]}]})",
         "scenes/Ext.json: D: components[0]: unknown component type 'Nope'"},
        {"scenes/Ext.json", R"({"extends": "Base", "rename": {}})", "scenes/Ext.json: rename: unknown key"},
        {"scenes/Ext.json", R"({"remove": ["A"], "objects": []})",
         "scenes/Ext.json: remove: only a scene that \"extends\" another edits its objects"},
        // A base's own error is told under its own name.
        {"scenes/Ext.json", R"({"extends": "Broken"})", "scenes/Broken.json: X: components[0]: unknown component type 'Nope'"},
        {"generated/scenes/Gen.json", R"({"objects": []})",
         "generated/scenes/Gen.json: a file under generated/ starts with \"generated\""},
        {"scenes/Hand.json", R"({"generated": "tools/gen_x.py", "objects": []})",
         "scenes/Hand.json: \"generated\" marks a file written under generated/, not one by hand"},
        {"generated/scenes/Gen.json", R"({"objects": [], "generated": "tools/gen_x.py"})",
         "generated/scenes/Gen.json: \"generated\" is the first key, naming the generator"},
    };
    for (const Case& c : cases) {
        TempContent tc;
        tc.write("scenes/Base.json", kBase);
        tc.write("scenes/Twins.json", R"({"objects": [{"name": "T"}, {"name": "T"}]})");
        tc.write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        tc.write(c.file, c.text);
        const std::string name = std::filesystem::path(c.file).stem().string();
        Built b = build(tc, name);
        EXPECT_FALSE(b.ok) << c.text;
        EXPECT_TRUE(std::any_of(b.errors.begin(), b.errors.end(),
                                [&](const std::string& e) { return e.rfind(c.error, 0) == 0; }))
            << c.text << "\n  wanted: " << c.error << "\n  got: " << (b.errors.empty() ? "(none)" : b.errors[0]);
    }
}

TEST(SceneExtends, ACycleThroughSeveralScenesIsNamedInFull) {
    TempContent tc;
    tc.write("scenes/A.json", R"({"extends": "B"})");
    tc.write("scenes/B.json", R"({"extends": "C"})");
    tc.write("scenes/C.json", R"({"extends": "A"})");
    Built b = build(tc, "A");
    EXPECT_FALSE(b.ok);
    ASSERT_FALSE(b.errors.empty());
    EXPECT_EQ(b.errors[0], "scenes/C.json: extends: a cycle: A extends B extends C extends A");
}

TEST(GeneratedContent, IsFoundByItsNameAndGivenOnlyOnce) {
    TempContent tc;
    tc.write("generated/templates/t.json", R"({"generated": "tools/gen_x.py", "templates": [{"name": "T"}]})");
    tc.write("generated/materials/m.json", R"({"generated": "tools/gen_x.py", "color": "#ff0000"})");
    tc.write("scenes/S.json", R"({"objects": [{"name": "O", "components": [
      {"type": "MeshRenderer", "mesh": "Cube", "material": "m"}]}]})");
    {
        Content content(tc.path());
        std::vector<std::string> errors;
        EXPECT_TRUE(content.validateAll(errors)) << errors[0];
        EXPECT_NE(content.findTemplate("T"), nullptr);
    }
    tc.write("materials/m.json", R"({"color": "#00ff00"})");
    tc.write("generated/scenes/S.json", R"({"generated": "tools/gen_x.py", "objects": []})");
    Content content(tc.path());
    std::vector<std::string> errors;
    EXPECT_FALSE(content.validateAll(errors));
    for (const char* e : {"materials/m.json: given by hand and in generated/ (keep one)",
                          "scenes/S.json: given by hand and in generated/ (keep one)"})
        EXPECT_NE(std::find(errors.begin(), errors.end(), e), errors.end()) << e;
}
