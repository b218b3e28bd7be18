// Strict content loading: every error names file, object path and field; nothing half-loaded.
#include "../../support/temp_content.h"
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Feeds small JSON files from a temporary folder to the content loader and compares the objects or
// the error messages that come out. Test components publish their fields through reflection and
// are registered by name, so scene text can create them. Some tests go through a full engine and
// load a scene; others use a bare Content, either building one scene or validating the whole
// folder. Messages are matched by their wording, so a change to the loader's text or to the order
// of its checks shows up here. The layer table is parsed on its own, straight from strings.
enum class Mood { Calm, Angry };
// A plain record, not a component, nested as an object in a Probe. Its own reflect lets an error
// inside it carry the full field path, as in Probe.stats.lifes.
struct Stats {
    int lives = 1;
    std::vector<float> speeds;
    static void reflect(Reflector<Stats>& r) { r.field("lives", &Stats::lives).field("speeds", &Stats::speeds); }
};
// Has one field for each kind of value the tests need: number, enum, colour, nested record and
// reference. The defaults differ from the values in the good scene, so a field that was not read
// is noticed.
struct Probe : Component {
    float speed = 1;
    Mood mood = Mood::Calm;
    Color tint;
    Stats stats;
    Ref<SceneObject> target;
    // Content names an object here, and the loader stores the Probe found on it. An object without
    // one is an error, even though the object itself exists.
    Ref<Probe> buddy;
    // Has the same type as target; the leading @ in the content string is what selects a template
    // instead of an object in the scene.
    Ref<SceneObject> prefab;
    // These strings are the keys content may use. A key that is not listed, such as "sped", is
    // refused as an unknown field and not ignored.
    static void reflect(ComponentReflector& r) {
        r.field("speed", &Probe::speed)
            .field("mood", &Probe::mood)
            .field("tint", &Probe::tint)
            .field("stats", &Probe::stats)
            .field("target", &Probe::target)
            .field("buddy", &Probe::buddy)
            .field("prefab", &Probe::prefab);
    }
};
ENG_COMPONENT(Probe, 0);
} // namespace
// The unnamed namespace is closed around this because a specialisation of an eng template has to
// stand in a namespace that encloses eng. The order of the values is also the order in the message
// "expected one of: Calm, Angry".
template <> struct eng::EnumNames<Mood> {
    static constexpr std::pair<const char*, Mood> values[] = {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}};
};

namespace {
// Root refers to its own child and to an object that comes later in the text, so the references
// can be resolved only once those objects exist.
const char* kGoodScene = R"({
  "objects": [
    { "name": "Root", "layer": "Character", "position": [1, 2, 3], "components": [
        { "type": "Probe", "speed": 2.5, "mood": "Angry", "tint": "#ff0000", "stats": {"lives": 3, "speeds": [1, 2]},
          "target": "Root/Kid", "buddy": "Other", "prefab": "@Crate" } ],
      "children": [ { "name": "Kid", "active": false } ] },
    { "name": "Other", "components": [ { "type": "Probe" } ] }
  ]
})";
// Speed 9 is neither the default 1 nor the 2.5 of the scene, so the test can tell that the prefab
// reference reached the template.
const char* kTemplates =
    R"({"templates": [{"name": "Crate", "visualOnly": true, "components": [{"type": "Probe", "speed": 9}]}]})";
} // namespace

TEST(ContentLoader, BuildsObjectsFieldsAndReferences) {
    TempContent tc;
    tc.write("scenes/Arena.json", kGoodScene);
    tc.write("templates/props.json", kTemplates);
    Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors)) << errors[0];
    ASSERT_TRUE(engine.scenes.loadSceneNow("Arena"));
    auto& roots = engine.world.activeScene().rootObjects();
    ASSERT_EQ(roots.size(), 2u);
    SceneObject* root = roots[0];
    EXPECT_EQ(root->layer(), 8);
    EXPECT_EQ(root->transform().position(), Vec3(1, 2, 3));
    auto* p = root->getComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->mood, Mood::Angry);
    // Six hex digits give no alpha, and the colour comes out opaque.
    EXPECT_EQ(p->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(p->stats.lives, 3);
    EXPECT_EQ(p->stats.speeds, (std::vector<float>{1, 2}));
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target->name, "Kid");
    // The object is inactive and was still found by its path.
    EXPECT_FALSE(p->target->activeSelf());
    // The reference holds the component itself, not the object that content named.
    EXPECT_EQ(p->buddy.get(), roots[1]->getComponent<Probe>());
    ASSERT_TRUE(p->prefab);
    EXPECT_EQ(p->prefab->getComponent<Probe>()->speed, 9);
    // The visual-only mark is the object's own and copies travel with it.
    EXPECT_FALSE(root->visualOnly());
    EXPECT_TRUE(instantiate(p->prefab.get())->visualOnly());
}

TEST(ContentLoader, ReportsEveryErrorWithFileObjectAndField) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    // Each refused scene has one fault. The big whole numbers are chosen to look valid if cut to
    // 32 bits: 4294967299 is 2^32 + 3 and would become 3 lives, and 4294967304 would become layer
    // 8. 1e300 fits a double but not a float, 1e39 is also beyond a float, and -1e999 does not fit
    // a double, so it already fails as JSON.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scenes/Bad.json: A: components[0]: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 1}]}]})",
         "scenes/Bad.json: A: Probe.sped: unknown field"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "speed": "fast"}]}]}]})",
         "scenes/Bad.json: A/B: Probe.speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Sleepy"}]}]})",
         "scenes/Bad.json: A: Probe.mood: expected one of: Calm, Angry"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "A/Missing"}]}]})",
         "scenes/Bad.json: A: Probe.target: no object at 'A/Missing'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "A"}]}, {"name": "B"}]})", nullptr},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "B"}]}, {"name": "B"}]})",
         "scenes/Bad.json: A: Probe.buddy: 'B' has no component of the referenced type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": "@Ghost"}]}]})",
         "scenes/Bad.json: A: Probe.prefab: no template named 'Ghost'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "stats": {"lifes": 2}}]}]})",
         "scenes/Bad.json: A: Probe.stats.lifes: unknown field"},
        {R"({"objects": [{"name": "A", "layer": "Sky"}]})", "scenes/Bad.json: A: layer: unknown layer \"Sky\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "scenes/Bad.json: A: colour: unknown key"},
        {R"({"objects": [{"name": "A"},)", "scenes/Bad.json: invalid JSON"},
        // Numbers the engine cannot hold are content errors, never an abort or a wrapped value.
        {R"({"objects": [{"name": "A", "position": [-1e999, 0, 0]}]})", "scenes/Bad.json: invalid JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
         "scenes/Bad.json: A: Probe.speed: expected a number from -1000000 to 1000000"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "stats": {"lives": 4294967299}}]}]})",
         "scenes/Bad.json: A: Probe.stats.lives: expected a whole number from -1000000 to 1000000"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "stats": {"lives": -9000000000}}]}]})",
         "scenes/Bad.json: A: Probe.stats.lives: expected a whole number from -1000000 to 1000000"},
        {R"({"objects": [{"name": "A", "layer": 4294967304}]})", "scenes/Bad.json: A: layer: unknown layer"},
        {R"({"objects": [{"name": "A", "scale": [1, 1e39, 1]}]})", "scenes/Bad.json: A: scale: expected a list of 3 numbers"},
    };
    for (const Case& c : cases) {
        TempContent tc;
        tc.write("scenes/Bad.json", c.scene);
        Content content(tc.path());
        std::vector<std::string> errors;
        // Succeeds even for text that is not JSON, as a scene's faults are reported only when it
        // is built.
        ASSERT_TRUE(content.load(errors));
        std::vector<SceneObject*> roots;
        bool ok = content.buildScene("Bad", roots, errors);
        if (!c.expected) {
            EXPECT_TRUE(ok) << c.scene;
            // A successful build hands its roots to the caller as plain pointers, so the test has
            // to delete them.
            for (SceneObject* r : roots) delete r;
            continue;
        }
        EXPECT_FALSE(ok) << c.scene;
        EXPECT_TRUE(roots.empty()) << "nothing half-loaded is handed out";
        ASSERT_FALSE(errors.empty()) << c.scene;
        // rfind with position 0 tests for a prefix, so a case may leave out the tail of a message,
        // such as the details after "invalid JSON".
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
    }
}

TEST(ContentLoader, DeepNestingIsRefusedWithoutRecursingIntoIt) {
    // Ten thousand levels of children, and of plain lists in a field: either would overflow the
    // stack of a recursive walk.
    std::string children, lists;
    // Each round opens an object and a list, so 10000 rounds nest 20000 levels deep, far over the
    // limit of 128.
    for (int i = 0; i < 10000; ++i) children += R"({"name": "n", "children": [)";
    for (int i = 0; i < 10000; ++i) children += "]}";
    // The lists stand where a number belongs. The nesting error must come first, and not "expected
    // a number".
    lists = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": )" + std::string(10000, '[') +
            std::string(10000, ']') + "}]}]}";
    for (const std::string& scene : {R"({"objects": [)" + children + "]}", lists}) {
        TempContent tc;
        tc.write("scenes/Deep.json", scene);
        Content content(tc.path());
        std::vector<std::string> errors;
        EXPECT_FALSE(content.validateAll(errors));
        // One error means the file was given up at the depth check and nothing in it was judged
        // further.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "scenes/Deep.json: lists and objects nest deeper than 128 levels (line 1)");
    }
}

namespace {
// One field for each kind of limit. The defaults respect their own limits, so a case can give a
// single field and leave out the rest.
struct Bounded : Component {
    int count = 1;
    float mass = 1;
    float share = 0.5f;
    std::vector<int> layouts{1};
    std::string label = "x";
    // A limit applies to the field named just before it, so the order of the chain matters. range
    // includes both ends: 1 and 100 pass, 0 does not. above leaves out the lower bound but
    // includes the upper: a share of 1 passes, 1.5 does not.
    static void reflect(ComponentReflector& r) {
        r.field("count", &Bounded::count)
            .range(1, 100)
            .field("mass", &Bounded::mass)
            .above(0)
            .field("share", &Bounded::share)
            .above(0, 1)
            .field("layouts", &Bounded::layouts)
            .nonEmpty()
            .field("label", &Bounded::label)
            .nonEmpty();
    }
};
ENG_COMPONENT(Bounded, 0);
} // namespace

TEST(ContentLoader, FieldsRefuseValuesOutsideTheirRanges) {
    struct Case {
        // Pasted in after the "type" entry and a comma, so it must be one or more JSON members
        // without the outer braces.
        const char* fields;
        const char* expected; // null: accepted
    };
    // The general limit of a million is tested before the field's own. A count of 1000000 passes
    // the first and fails the second, while 2147483647 is stopped by the first and gets the other
    // message.
    const Case cases[] = {
        {R"("count": 1, "mass": 0.001, "share": 1, "layouts": [3])", nullptr},
        {R"("count": 100)", nullptr},
        {R"("count": 0)", "A: Bounded.count: must be from 1 to 100 (is 0)"},
        {R"("count": 1000000)", "A: Bounded.count: must be from 1 to 100 (is 1000000)"},
        // Beyond a million either way no number is authored content.
        {R"("count": 2147483647)", "A: Bounded.count: expected a whole number from -1000000 to 1000000"},
        {R"("mass": 3e38)", "A: Bounded.mass: expected a number from -1000000 to 1000000"},
        {R"("mass": 0)", "A: Bounded.mass: must be greater than 0 (is 0)"},
        {R"("mass": -1)", "A: Bounded.mass: must be greater than 0 (is -1)"},
        {R"("share": 1.5)", "A: Bounded.share: must be greater than 0 and at most 1 (is 1.5)"},
        {R"("layouts": [])", "A: Bounded.layouts: must not be empty"},
        {R"("label": "")", "A: Bounded.label: must not be empty"},
    };
    for (const Case& c : cases) {
        TempContent tc;
        tc.write("scenes/S.json",
                 std::string(R"({"objects": [{"name": "A", "components": [{"type": "Bounded", )") + c.fields + "}]}]}");
        Content content(tc.path());
        std::vector<std::string> errors;
        bool ok = content.validateAll(errors);
        if (!c.expected) {
            EXPECT_TRUE(ok) << c.fields << ": " << (errors.empty() ? "" : errors[0]);
            continue;
        }
        // A refused value gives exactly one message, so the general limit and the field's own
        // limit never both report it.
        ASSERT_EQ(errors.size(), 1u) << c.fields;
        // Compares the whole message, including the value in brackets, not just its beginning.
        EXPECT_EQ(errors[0], std::string("scenes/S.json: ") + c.expected);
    }
}

// Four files are broken in four different ways. Validation has to carry on after each one for all
// four messages to appear.
TEST(ContentLoader, ValidateCollectsErrorsAcrossFiles) {
    TempContent tc;
    tc.write("scenes/One.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": true}]}]})");
    tc.write("scenes/Two.json", R"({"objects": [{"name": "B", "components": [{"type": "Nope"}]}]})");
    // The first T is accepted; the error belongs to the second.
    tc.write("templates/t.json", R"({"templates": [{"name": "T"}, {"name": "T"}]})");
    tc.write("materials/m.json", R"({"color": "red"})");
    Content content(tc.path());
    std::vector<std::string> errors;
    EXPECT_FALSE(content.validateAll(errors));
    // Looks through the whole list, so the test does not depend on the order in which files are
    // read.
    auto has = [&](const std::string& prefix) {
        return std::any_of(errors.begin(), errors.end(), [&](auto& e) { return e.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("templates/t.json: T: a template of this name exists already"));
    EXPECT_TRUE(has("scenes/One.json: A: Probe.speed: expected a number"));
    EXPECT_TRUE(has("scenes/Two.json: B: components[0]: unknown component type 'Nope'"));
    EXPECT_TRUE(has("materials/m.json: color: expected a colour"));
}

TEST(ContentLoader, LayersFileBuildsTheCollisionMatrix) {
    Layers l;
    std::vector<std::string> errors;
    // "*" makes Solo ignore every layer, itself included, and the "collisions" entry then turns
    // Solo against Solo back on. That works only if "collisions" is applied after
    // "ignoreCollisions".
    ASSERT_TRUE(l.parse(R"({"layers": {"8": "A", "9": "B", "10": "Solo"},
        "ignoreCollisions": [["A", "B"], ["Solo", "*"]], "collisions": [["Solo", "Solo"]]})",
                        "layers.json", errors));
    EXPECT_FALSE(l.collides(8, 9));
    EXPECT_TRUE(l.collides(8, 8));
    // Layer 0 is not named in this text, yet "*" covers it too.
    EXPECT_FALSE(l.collides(10, 0));
    EXPECT_TRUE(l.collides(10, 10));
    EXPECT_EQ(l.nameToLayer("B"), 9);
    // The table has 32 layers, so 40 is out of range. The same error list is used again, hence
    // back() for the newest message.
    EXPECT_FALSE(l.parse(R"({"layers": {"40": "X"}})", "layers.json", errors));
    EXPECT_EQ(errors.back(), "layers.json: layers: '40' is not a layer index 0..31");
}

// layers.json is read through a reflection record: each error names the key path and what it takes,
// and an entry that is no pair is reported once (not again as a layer named '').
TEST(ContentLoader, LayersFileErrorsNameTheKeyAndWhatItTakes) {
    struct Case {
        const char* text;
        std::vector<std::string> errors;
    };
    // Indices in the messages count from 0 and include good entries: in the last case ["A", "*"]
    // is fine, so the unknown name is reported at collisions[1].
    const Case cases[] = {
        {"[1]", {"layers.json: expected an object"}},
        {R"({"layer": {}})", {"layers.json: layer: unknown field"}},
        {R"({"layers": []})", {"layers.json: layers: expected an object of index: name"}},
        {R"({"layers": {"8": ""}})", {"layers.json: layers: 8: expected a name"}},
        {R"({"collisions": 3})", {"layers.json: collisions: expected a list of name pairs"}},
        {R"({"ignoreCollisions": [3, ["Default"]]})",
         {"layers.json: ignoreCollisions[0]: expected [\"LayerA\", \"LayerB\"]",
          "layers.json: ignoreCollisions[1]: expected [\"LayerA\", \"LayerB\"]"}},
        {R"({"layers": {"8": "A"}, "collisions": [["A", "*"], ["Nope", "A"]]})",
         {"layers.json: collisions[1]: unknown layer 'Nope'"}},
    };
    for (const Case& c : cases) {
        Layers l;
        std::vector<std::string> errors;
        EXPECT_FALSE(l.parse(c.text, "layers.json", errors)) << c.text;
        // Compares the complete list, so an extra or repeated message fails as well as a missing
        // one.
        EXPECT_EQ(errors, c.errors) << c.text;
    }
}

TEST(ContentLoader, SpecialFilesInTheAssetFoldersAreNamedErrors) {
    TempContent tc;
    const fs::path materials = tc.dir / "materials";
    fs::create_directories(materials / "sub");
    // Link targets are relative to the folder of the link, so a.json and b.json point at each
    // other and opening either one fails with ELOOP.
    fs::create_symlink("b.json", materials / "a.json"); // a loop of two links
    fs::create_symlink("a.json", materials / "b.json");
    fs::create_symlink("/dev/null", materials / "null.json");
    // Leads from sub back to materials. A walk that followed it would meet the same files again
    // under sub/up, and the expected list has no such entries.
    fs::create_symlink("..", materials / "sub/up"); // a folder link: not followed
    // Opening a FIFO to read blocks until something writes to it, so the loader has to look at the
    // kind of file before it opens it.
    ASSERT_EQ(mkfifo((materials / "pipe.json").c_str(), 0600), 0); // reading it would wait for ever
    fs::create_directory(materials / "folder.json");
    Content content(tc.path());
    std::vector<std::string> errors;
    EXPECT_FALSE(content.validateAll(errors));
    // The file system gives directory entries in no fixed order, so both lists are brought into
    // sorted order to compare.
    std::sort(errors.begin(), errors.end());
    const std::vector<std::string> expected = {
        "materials/a.json: cannot be read (Too many levels of symbolic links)",
        "materials/b.json: cannot be read (Too many levels of symbolic links)",
        "materials/folder.json: is a folder, not a file",
        "materials/null.json: is a device, not a file",
        "materials/pipe.json: is a FIFO, not a file",
    };
    EXPECT_EQ(errors, expected);
}

TEST(ContentLoader, AnAssetPathBeyondTheSystemLimitIsAnErrorNotACrash) {
    TempContent tc;
    fs::create_directories(tc.dir / "materials");
    // Built a folder at a time: no single path to it fits in PATH_MAX.
    int fd = open((tc.dir / "materials").c_str(), O_RDONLY | O_DIRECTORY);
    // 200 characters stay within the usual 255 for a single name, while 30 levels make more than
    // 6000 characters, beyond Linux's PATH_MAX of 4096.
    const std::string name(200, 'd');
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0700), 0);
        // Opening relative to the parent's descriptor keeps the path of each call short. The
        // parent is closed only after that, so at most two folders are open at once.
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    int file = openat(fd, "deep.json", O_CREAT | O_WRONLY, 0600);
    // A lone bracket is not valid JSON. The message expected below is about the path, which shows
    // the text was never reached.
    ASSERT_EQ(write(file, "[", 1), 1);
    close(file);
    close(fd);
    Content content(tc.path());
    std::vector<std::string> errors;
    EXPECT_FALSE(content.validateAll(errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("materials/", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(".json: cannot be read (File name too long)"), std::string::npos) << errors[0];
    std::system(("rm -rf '" + (tc.dir / "materials").string() + "'").c_str()); // beyond remove_all's reach
}

TEST(ContentLoader, ABrokenAssetIsReadOnceAndItsErrorsAreCapped) {
    TempContent tc;
    std::string keys, users;
    // Keys k0 to k499 are all unknown to a material, which gives 500 errors. The comma is left out
    // before the first one to keep the JSON valid.
    for (int i = 0; i < 500; ++i) keys += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\": 1";
    // 300 objects use the one broken material, so reading it again for each would repeat its
    // errors 300 times.
    for (int i = 0; i < 300; ++i)
        users += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                 R"(", "components": [{"type": "MeshRenderer", "material": "bad"}]})";
    tc.write("materials/bad.json", "{" + keys + "}");
    tc.write("scenes/Uses.json", "{\"objects\": [" + users + "]}");
    Content content(tc.path());
    std::vector<std::string> errors;
    EXPECT_FALSE(content.validateAll(errors));
    auto count = [&](const std::string& part) {
        return std::count_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(part) != e.npos; });
    };
    // The "k" at the end matches the messages about single keys and not the closing "and 400 more"
    // one. With 500 errors and 400 left out, the cap is 100.
    EXPECT_EQ(count("materials/bad.json: k"), long(LoadContext::kMaxErrors)) << "read once, its errors listed once";
    EXPECT_EQ(count("materials/bad.json: and 400 more error(s) not listed"), 1);
    // Every later user is told, up to the cap of the scene's own list.
    EXPECT_EQ(count("MeshRenderer.material: asset 'materials/bad' cannot be used (see materials/bad.json)"),
              long(LoadContext::kMaxErrors));
    // 100 listed and 199 counted make 299: the users that come after the first one.
    EXPECT_EQ(count("scenes/Uses.json: and 199 more error(s) not listed"), 1);
}
