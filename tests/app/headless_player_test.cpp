// The headless player as a process: reports, bad input and determinism.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// What a finished run leaves to check: its exit status and everything it wrote to stderr.
struct Outcome {
    int status;
    std::string err;
};

// Gives each test a fresh temporary directory and removes it afterwards, so saved data cannot pass
// from one test to another. Runs are blocking, and files are complete when the helpers return.
struct PlayerTest : ::testing::Test {
    fs::path dir;
    PlayerTest() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/tb-player-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~PlayerTest() override { fs::remove_all(dir); }

    // The command goes through the shell, which is how '' in the arguments reaches the player as
    // an empty value. It also means that paths must not contain spaces. Every run overwrites
    // stderr.txt, so the text is read back at once.
    Outcome run(const std::string& args) {
        std::string cmd = std::string(TB_TEST_PLAYER) + " " + args + " 2>" + (dir / "stderr.txt").string();
        int rc = std::system(cmd.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        // An exit code exists only after a normal exit. Anything else becomes -1, which matches
        // none of the statuses the tests expect.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up in the
    // caller's comparison or parse.
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next run starts. The folder must already exist.
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
};
} // namespace

TEST_F(PlayerTest, ReportsFramesAndSimulatedSeconds) {
    auto data = dir / "data";
    Outcome r =
        run("--headless --frames 120 --data-dir " + data.string() + " --report " + (dir / "r.json").string());
    // Stops the test here on failure, as the report parsed next may not have been written.
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(read(dir / "r.json"));
    EXPECT_EQ(report["frames"], 120);
    // 120 frames in 2 seconds means a default step of 1/60 s. Other tests rely on it when they
    // turn seconds into frames.
    EXPECT_DOUBLE_EQ(report["seconds"].get<double>(), 2.0);
    EXPECT_TRUE(report["errors"].empty());
    EXPECT_TRUE(fs::exists(data / "log.txt"));
}

TEST_F(PlayerTest, BadInputExitsTwoAndWritesNothing) {
    // The tap is a word where the player expects coordinates or an element name, so the file is
    // valid JSON but a bad script.
    write(dir / "bad_script.json", R"([{"time": 1, "tap": "here"}])");
    fs::create_directories(dir / "broken/scenes");
    write(dir / "broken/layers.json", R"({"layers": {}})");
    write(dir / "broken/scenes/Level.json",
          R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    // A start scene that loads, beside an asset nothing in it uses: still refused.
    fs::create_directories(dir / "unused/scenes");
    fs::create_directories(dir / "unused/materials");
    write(dir / "unused/layers.json", R"({"layers": {}})");
    write(dir / "unused/scenes/Level.json", R"({"objects": [{"name": "A"}]})");
    write(dir / "unused/materials/spare.json", R"({"color": "red"})");

    struct Case {
        std::string args, message;
    };
    // Each message is a fragment to be found somewhere in stderr. The smallest step matters for
    // the run's length: 10 seconds at 1e-300 would be about 1e301 frames. The /proc case has a
    // folder that exists but takes no new file, which sets it apart from the missing folder above
    // it.
    const Case cases[] = {
        {"--headless --frames x", "--frames takes a whole number >= 0, not 'x'"},
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --dt 0", "--dt takes seconds in [0.0001, 1], not '0'"},
        {"--headless --dt 1e-300 --seconds 10", "--dt takes seconds in [0.0001, 1], not '1e-300'"},
        {"--headless --script ''", "--script needs a file, not an empty value"},
        {"--headless --report ''", "--report needs a file, not an empty value"},
        {"--headless --content ''", "--content needs a directory, not an empty value"},
        {"--headless --report " + (dir / "no/such/folder/r.json").string(), "does not exist"},
        {"--headless --report " + dir.string(), "is a directory"},
        {"--headless --report /proc/tb-report.json", "cannot be written"},
        {"--headless --state-hash ''", "--state-hash needs a file, not an empty value"},
        {"--headless --state-hash " + (dir / "no/such/folder/h.txt").string(), "does not exist"},
        {"--headless --content " + (dir / "unused").string(), "materials/spare.json: color: expected a colour"},
        {"--headless --content " + (dir / "nowhere").string(), "no such content directory"},
        {"--headless --frames 1 --seconds 1", "give --frames or --seconds, not both"},
        {"--headless --autoplay --level-seconds 5", "--level-seconds needs --levels"},
        {"--headless --autoplay --levels 2 --level-seconds 0", "--level-seconds takes a number of seconds > 0"},
        {"--headless --script " + (dir / "missing.json").string(), "cannot be read"},
        {"--headless --script " + (dir / "bad_script.json").string(),
         "action 0: tap: expected [x, y] in pixels or {\"ui\": \"ElementName\"}"},
        {"--headless --content " + (dir / "broken").string(),
         "scenes/Level.json: A: components[0]: unknown component type 'Nope'"},
        {"--headless --scene NoSuchScene", "scenes/NoSuchScene.json: no such scene"},
        // Repeated flags are read in order; a command takes only its own options.
        {"--headless --seed 1 --seed x --seed 2", "--seed takes a whole number >= 0, not 'x'"},
        {"validate --bogus", "tossbrawl validate: unknown option '--bogus'"},
        {"--headless validate", "give the player's flags or the 'validate' command, not both"},
        {"store --frames 3 list", "tossbrawl store: unknown option '--frames'"},
        // An empty value is an unset variable, in the tools as in the player, never "the default".
        {"validate --content ''", "tossbrawl validate: --content needs a directory, not an empty value"},
        {"store set Level int 3 --data-dir ''", "tossbrawl store: --data-dir needs a directory, not an empty value"},
        {"balance --content ''", "tossbrawl balance: --content needs a directory, not an empty value"},
        {"--headless --frames 1 --no-vsync=2", "--no-vsync takes no value"},
        {"--headless=0 --frames 1", "--headless takes no value"},
    };
    for (const Case& c : cases) {
        auto data = dir / "data";
        // The data directory is appended last, so the store case with an empty --data-dir has a
        // good one after it and must be refused all the same.
        Outcome r = run(c.args + " --data-dir " + data.string());
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // All cases share this path and none may create it. A case that did would make the later
        // ones fail too, so the first failure is the one to look at.
        EXPECT_FALSE(fs::exists(data)) << "nothing written for " << c.args;
    }
}

TEST_F(PlayerTest, NoOutputMayBeAFileOfTheDataDirectory) {
    auto data = dir / "data";
    // Creates the store the rest of the test tries to overwrite; without it the links and the
    // comparison would mean nothing.
    ASSERT_EQ(run("store set Level int 7 --data-dir " + data.string()).status, 0);
    fs::create_directory_symlink(data, dir / "link");
    // A hard link is the same file under an unrelated path. Resolving the path does not reveal
    // that, so the player has to recognise the file itself.
    fs::create_hard_link(data / "store.sqlite", dir / "hard.sqlite");
    const std::string store = read(data / "store.sqlite");
    // Covers the store by its plain path, through a linked folder, through dots and by hard link,
    // and also new files that do not exist yet. The protection is for the whole directory, not
    // just for the store.
    const std::string outputs[] = {
        "--report " + (data / "store.sqlite").string(),
        "--state-hash " + (data / "store.sqlite").string(),
        "--report " + (data / "new.json").string(),
        "--report " + (dir / "link/store.sqlite").string(),
        "--report " + (data / "../data/./store.sqlite").string(),
        "--report " + (dir / "hard.sqlite").string(),
        "--screenshot 0.1:" + (data / "shot.png").string(),
    };
    for (const std::string& out : outputs) {
        Outcome r = run("--headless --frames 30 --data-dir " + data.string() + " " + out);
        EXPECT_EQ(r.status, 2) << out << "\n" << r.err;
        EXPECT_NE(r.err.find("is a file of the data directory"), std::string::npos) << out << "\n" << r.err;
    }
    EXPECT_EQ(read(data / "store.sqlite"), store) << "saved progress untouched";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(data)) files.push_back(e.path().filename().string());
    // A normal run leaves log.txt in this directory, so its absence shows that the refusal came
    // before the log was opened.
    EXPECT_EQ(files, std::vector<std::string>{"store.sqlite"}) << "nothing written beside it";
}

TEST_F(PlayerTest, SameInputsGiveTheSameReportAndStateHashes) {
    // At 1/60 s a frame the tap falls at about frame 30 and the key at frame 40, both well inside
    // the 90 frames of a 1.5 s run.
    write(dir / "script.json", R"([{"time": 0.5, "tap": [540, 960]}, {"frame": 40, "key": "R"}])");
    // Every run gets its own data directory, so progress saved by one cannot change the next. The
    // returned text can be compared directly because the JSON library keeps object keys sorted.
    auto once = [&](const std::string& name, const std::string& extra = "") {
        Outcome r = run("--headless --seconds 1.5 --seed 7 --script " + (dir / "script.json").string() +
                        " --data-dir " + (dir / name).string() + " --report " + (dir / (name + ".json")).string() +
                        " --state-hash " + (dir / (name + ".txt")).string() + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        auto j = nlohmann::json::parse(read(dir / (name + ".json")));
        // Left out of the comparison: these parts may differ between runs that play the same, such
        // as the one that also takes a screenshot.
        j.erase("wall");
        j.erase("screenshots");
        return j.dump();
    };
    const std::string report = once("a");
    EXPECT_EQ(report, once("b"));
    // Drawing a frame (an offscreen context, a gathered scene) must not feed back into the game.
    EXPECT_EQ(report, once("shot", " --screenshot 0.6:" + (dir / "shot.png").string()));
    const std::string hashes = read(dir / "a.txt");
    EXPECT_EQ(hashes, read(dir / "b.txt"));
    EXPECT_EQ(hashes, read(dir / "shot.txt"));
    // A line per frame, numbered from the first.
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 90);
    // Searching backwards from position 0 finds the text only at the very start, which pins the
    // first line to frame 1.
    EXPECT_EQ(hashes.rfind("1 random=", 0), 0u) << hashes.substr(0, 100);
    // The leading line break ties the number to the start of a line, so the 90 cannot be the tail
    // of a longer number.
    EXPECT_NE(hashes.find("\n90 random="), std::string::npos);
}

// A recorded run replays with --script alone (no --autoplay, --dt or length): the same frames, state
// hash for state hash, and the same report but for the autoplayer's own section.
TEST_F(PlayerTest, ARecordedRunReplaysFrameForFrame) {
    // Both runs get the same seed here; the recording is not asked to supply it.
    auto once = [&](const std::string& name, const std::string& args) {
        Outcome r = run("--headless --seed 3 --data-dir " + (dir / name).string() + " --report " +
                        (dir / (name + ".json")).string() + " --state-hash " +
                        (dir / (name + ".txt")).string() + " " + args);
        EXPECT_EQ(r.status, 0) << r.err;
        auto j = nlohmann::json::parse(read(dir / (name + ".json")));
        j.erase("wall");
        // Only the recording run has an autoplayer, so its section cannot match.
        j.erase("autoplay");
        return j;
    };
    const auto rec = dir / "input.json";
    auto recorded =
        once("rec", "--autoplay --dt 0.02 --frames 400 --screen 720x1280 --record " + rec.string());
    auto replayed = once("replay", "--script " + rec.string());
    EXPECT_EQ(recorded["frames"], 400);
    // The fixed step's run lasts 400 x 0.02 s; the replay adds up its steps.
    EXPECT_NEAR(replayed["seconds"].get<double>(), 8.0, 1e-9);
    // The two totals are reached by different arithmetic and may differ in the last digits. They
    // were compared with a tolerance above and would spoil the exact text comparison below.
    recorded.erase("seconds");
    replayed.erase("seconds");
    EXPECT_EQ(recorded.dump(), replayed.dump());
    EXPECT_EQ(read(dir / "rec.txt"), read(dir / "replay.txt"));
    const std::string script = read(rec);
    EXPECT_NE(script.find(R"({"frame":0,"screen":[720,1280,420.0]})"), std::string::npos)
        << script.substr(0, 200);
    // The step and the end frame are stored in the script itself, which is why the replay needs
    // neither --dt nor a length.
    EXPECT_NE(script.find(R"({"frame":1,"dt":0.02})"), std::string::npos);
    EXPECT_NE(script.find(R"("down":[)"), std::string::npos) << "the autoplayer's touches";
    EXPECT_NE(script.find(R"({"frame":400,"end":true})"), std::string::npos);
}

TEST_F(PlayerTest, ValidateNamesTheBrokenField) {
    fs::create_directories(dir / "c/scenes");
    write(dir / "c/layers.json", R"({"layers": {}})");
    // Everything but "fov" is accepted, so the message has to lead through scene, object and
    // component to that one field.
    write(dir / "c/scenes/Level.json",
          R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fov": 3}]}]})");
    Outcome bad = run("validate --content " + (dir / "c").string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("scenes/Level.json: Cam: Camera.fov: unknown field"), std::string::npos)
        << bad.err;
    // Without --content the command checks its default content, which must pass.
    Outcome good = run("validate");
    EXPECT_EQ(good.status, 0) << good.err;
    // Loading cleanly is not enough: the player has to find its start scene.
    fs::rename(dir / "c/scenes/Level.json", dir / "c/scenes/Other.json");
    // Replaces the renamed scene with an empty one. The bad field is gone, so the missing start
    // scene is the only problem left to report.
    write(dir / "c/scenes/Other.json", R"({"objects": []})");
    Outcome noStart = run("validate --content " + (dir / "c").string());
    EXPECT_EQ(noStart.status, 2);
    EXPECT_NE(noStart.err.find("scenes/Level.json: no such scene"), std::string::npos) << noStart.err;
}

TEST_F(PlayerTest, ValidateRefusesContentThatLoadsButCannotBePlayed) {
    struct Case {
        std::string file, from, to; // an edit of the shipped content; an empty `to` deletes the file
        std::string message;
    };
    // These edits keep the files readable. 3e38 still fits a single-precision float, so only the
    // field's own range can refuse it, and the sounds are missed only because the game plays them
    // by name.
    const Case cases[] = {
        {"templates/Hero.json", R"("radius": 1.05)", R"("radius": -1e6)", "SphereCollider.radius: must be at least 0"},
        {"templates/Hero.json", R"("gravity": 9.8)", R"("gravity": 3e38)",
         "Hero.gravity: expected a number from -1000000 to 1000000"},
        {"sounds/catch.json", "", "", "sounds/catch.json: no such sound (the game plays \"catch\")"},
        {"sounds/tree_cut.json", "", "", "sounds/tree_cut.json: no such sound (the game plays \"tree_cut\")"},
    };
    const fs::path c = dir / "c";
    for (const Case& k : cases) {
        // Starts each case from an untouched copy, so that one edit cannot cause or hide the
        // message expected from the next.
        fs::remove_all(c);
        fs::copy(TB_CONTENT_DIR, c, fs::copy_options::recursive);
        // An empty `from` selects deletion; otherwise the first match in the file is replaced.
        if (k.from.empty()) {
            fs::remove(c / k.file);
        } else {
            std::string text = read(c / k.file);
            // If the content no longer holds this exact text, the test stops here and names it,
            // instead of validating an edit that was never made.
            ASSERT_NE(text.find(k.from), std::string::npos) << k.file << ": " << k.from;
            write(c / k.file, text.replace(text.find(k.from), k.from.size(), k.to));
        }
        Outcome r = run("validate --content " + c.string());
        EXPECT_EQ(r.status, 2) << k.file << " " << k.to;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

TEST_F(PlayerTest, EachContentProblemIsPrintedOnce) {
    // One broken material used by two scenes is loaded (and refused) three times over.
    fs::create_directories(dir / "c/scenes");
    fs::create_directories(dir / "c/materials");
    write(dir / "c/layers.json", R"({"layers": {}})");
    const char* scene = R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "material": "bad"}]}]})";
    write(dir / "c/scenes/Level.json", scene);
    write(dir / "c/scenes/Other.json", scene);
    write(dir / "c/materials/bad.json", R"({"color": "red"})");
    // The tool and the player load content for different purposes, so both are checked for
    // repeated lines.
    for (const std::string& args : {"validate --content " + (dir / "c").string(),
                                    "--headless --data-dir " + (dir / "data").string() + " --content " + (dir / "c").string()}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        std::istringstream lines(r.err);
        std::vector<std::string> seen;
        for (std::string line; std::getline(lines, line);) {
            // Compares each line with all earlier ones, not just its neighbour, so repeats with
            // other output between them are caught too.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), line), 0) << args << ": repeated: " << line;
            seen.push_back(line);
        }
        // Guards the other side: dropping repeats must not drop the message altogether.
        EXPECT_NE(r.err.find("materials/bad.json: color: expected a colour"), std::string::npos) << r.err;
    }
}

TEST_F(PlayerTest, HeadlessScreenshotsAreWrittenOffscreen) {
    // The test does not create the "shots" folder, so the player has to make it for the picture.
    auto shot = dir / "shots" / "start.png";
    auto late = dir / "late.png";
    // 30 frames last 0.5 s, so the second picture is asked for at the very end of the run and
    // still has to be taken.
    Outcome r = run("--headless --frames 30 --screen 270x585 --data-dir " + (dir / "data").string() +
                    " --report " + (dir / "r.json").string() + " --screenshot 0:" + shot.string() +
                    " --screenshot 0.5:" + late.string());
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(read(dir / "r.json"));
    ASSERT_EQ(report["screenshots"].size(), 2u);
    EXPECT_EQ(report["screenshots"][0], shot.string());
    for (const fs::path& p : {shot, late}) {
        // A PNG of the headless screen's size: the signature, then the IHDR width and height.
        std::ifstream in(p, std::ios::binary);
        std::array<unsigned char, 24> head{};
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        // Fails for a missing file and also for one shorter than the 24 bytes asked for.
        ASSERT_TRUE(in) << p;
        EXPECT_EQ(head[1], 'P');
        EXPECT_EQ(head[2], 'N');
        EXPECT_EQ(head[3], 'G');
        // PNG stores numbers with the highest byte first. A width of 270 is the bytes 0, 0, 1, 14,
        // or 256 + 14; 585 is 0, 0, 2, 73, or 512 + 73.
        auto be32 = [&](int i) {
            return (head[i] << 24) | (head[i + 1] << 16) | (head[i + 2] << 8) | head[i + 3];
        };
        EXPECT_EQ(be32(16), 270);
        EXPECT_EQ(be32(20), 585);
        EXPECT_GT(fs::file_size(p), 1000u) << "a picture, not an empty frame";
    }
}

TEST_F(PlayerTest, BadScreenshotRequestsExitTwo) {
    // In order: no time, a time that is not a number, a picture that is not a PNG, a negative
    // time, a time of 2 s in a run of 60 frames or 1 s, and a screen that is too small.
    const char* cases[] = {"--screenshot 1.png",
                           "--screenshot x:a.png",
                           "--screenshot 1:shot.jpg",
                           "--screenshot -1:a.png",
                           "--frames 60 --screenshot 2:late.png",
                           "--screen 10x10"};
    for (const char* c : cases) {
        Outcome r = run(std::string("--headless ") + c + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.status, 2) << c;
        EXPECT_FALSE(r.err.empty()) << c;
        // Refused before the player touches its data directory, as with the other bad options.
        EXPECT_FALSE(fs::exists(dir / "data")) << c;
    }
}
