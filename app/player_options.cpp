/*
 * Turns the player's command line into a PlayerOptions, and supplies the usage text and the
 * default directories. addPlayerOptions registers callbacks that keep references into the options
 * struct; CLI11 calls them during the parse, where a value is converted, tested and stored, or a
 * ValidationError is thrown. checkPlayerOptions belongs after the parse, because its rules compare
 * several fields and read a negative number as a flag that was not given. The default directories
 * come from the executable's location and the environment, and are not stored in the options here.
 */
#include "player_options.h"
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

// The defaults quoted in this text are typed by hand, not taken from PlayerOptions, so a changed
// initializer there (scene "Level", seed 1, screen 1080x1920) needs the same change here. The
// result is a string literal: callers must not free it.
const char* playerUsage() {
    return "usage: tossbrawl [--headless] [options]\n"
           "       tossbrawl validate [--content DIR]\n"
           "       tossbrawl store list|get KEY|set KEY int|float|string VALUE|delete KEY|clear [--data-dir "
           "DIR]\n"
           "       tossbrawl balance [--levels A-B] [--seeds N] [--jobs J] [--out DIR] [--content DIR]\n"
           "\n"
           "  --headless          run without a window, on a fixed frame step\n"
           "  --content DIR       content directory (default: the shipped content)\n"
           "  --data-dir DIR      saved data, analytics and log (default: $XDG_DATA_HOME/tossbrawl,\n"
           "                      else ~/.local/share/tossbrawl)\n"
           "  --scene NAME        scene to start in (default: Level)\n"
           "  --seed N            seed of the random generator (default: 1)\n"
           "  --dt SECONDS        headless frame step (default: 1/60)\n"
           "  --frames N          headless: stop after N frames\n"
           "  --seconds S         stop after S seconds (headless: simulated, default 10; window: real,\n"
           "                      default: until the window is closed)\n"
           "  --script FILE       headless: input script (docs/headless.md)\n"
           "  --record FILE       write the run's input as a script that replays it headless\n"
           "  --report FILE       write the exit report (JSON) here\n"
           "  --state-hash FILE   write a line of state hashes after every frame, to find where two\n"
           "                      runs part (docs/reliability.md)\n"
           "  --screenshot S:FILE.png\n"
           "                      save the frame at S seconds as a PNG (repeatable; headless runs\n"
           "                      render it offscreen, no display needed)\n"
           "  --screen WxH        headless screen size in pixels (default: 1080x1920)\n"
           "  --window WxH        window size in points (default: 540x1170)\n"
           "  --no-vsync          window: do not wait for the display's refresh\n"
           "  --fixed-step        window: advance the clock by --dt each frame instead of the real\n"
           "                      time, so the run plays as the headless one does\n"
           "  --autoplay          the built-in player plays (taps, joystick walks, swipes, screens)\n"
           "  --levels N          with --autoplay: stop once N levels have ended (default run\n"
           "                      length then: the level limit times N)\n"
           "  --level-seconds S   with --levels: stop the run when a level has run S seconds without\n"
           "                      an end (default 180)\n"
           "  --render-scale S|auto\n"
           "                      draw the 3D scene at S (0.5..1) of the screen's pixels along each\n"
           "                      axis, the interface at full resolution over it; auto: chosen by the\n"
           "                      frame time. Default: the saved setting (tossbrawl store set\n"
           "                      RenderScale float S), else auto in a window and 1 headless\n"
           "  --dev-overlay       show frame time, draw calls, triangles and the frame's split\n"
           "                      from the start (F3 toggles it)\n"
           "  --mute              window: play no sound this run (headless runs never do; both\n"
           "                      count the sounds in the report)\n"
           "  --help              this text\n";
}

// Accepts whatever strtod does, including leading spaces, exponents, "inf" and "nan", so callers
// must test the range themselves. `out` is overwritten even on failure: "1.5s" returns false but
// leaves 1.5 in it.
static bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The empty test is needed because strtod stops at the start of "", which is also its end, so
    // the second condition alone would pass it as 0.
    return !s.empty() && end == s.c_str() + s.size();
}

// Stricter than parseDouble: from_chars takes no leading space or plus sign, reports overflow
// through `ec`, and refuses a minus sign for unsigned types. The end check turns down trailing
// text such as "12x", though `out` already holds 12 by then.
template <class T> static bool parseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A flag with a value, read on every occurrence in command-line order, so the first bad value is
// the one reported and the last good one wins. `read` returns false on a bad value.
static void valueFlag(CLI::App& cli, const std::string& name, std::function<bool(const std::string&)> read,
                      std::function<std::string(const std::string&)> complaint) {
    // The option keeps its own copies of both callbacks, but whatever they captured by reference
    // must still be alive when `cli` parses.
    cli.add_option_function<std::string>(name,
                                         [read = std::move(read), complaint = std::move(complaint)](
                                             const std::string& v) {
                                             // Throwing ends the parse at this value. This
                                             // constructor takes the complaint as the complete
                                             // text, where the one taking a name and a message
                                             // would put the name in front.
                                             if (!read(v))
                                                 throw CLI::ValidationError(complaint(v),
                                                                            CLI::ExitCodes::ValidationError);
                                         })
        ->trigger_on_parse();
}

void textFlag(CLI::App& cli, const std::string& name, std::string& out, const char* what) {
    valueFlag(
        cli, name,
        [&out](const std::string& v) {
            // Stored before the test, so after the throw the target holds the empty string rather
            // than its default.
            out = v;
            return !v.empty();
        },
        [name, what](const std::string&) { return name + " needs " + what + ", not an empty value"; });
}

// Builds the complaint for valueFlag, quoting the rejected text: "--levels 0" gives "--levels
// takes a whole number >= 1, not '0'". The lambda owns `rule`, since it runs long after this call
// has returned.
static auto notThis(std::string rule) {
    return [rule = std::move(rule)](const std::string& v) { return rule + ", not '" + v + "'"; };
}

// A switch takes no value: "--no-vsync=2" is a mistake, not another way to say it.
static void switchFlag(CLI::App& cli, const std::string& name, bool& out, bool value) {
    // `value` is captured by copy because it is a parameter that is gone by parse time; `out`
    // refers to the caller's field, which has to outlive the parse.
    cli.add_flag_callback(name, [&out, value] { out = value; })->disable_flag_override();
}

void addPlayerOptions(CLI::App& cli, PlayerOptions& o) {
    // CLI11 gives a new App its own -h,--help flag, and adding a name twice throws, so the caller
    // must have removed that one first.
    switchFlag(cli, "-h,--help", o.help, true);
    switchFlag(cli, "--headless", o.headless, true);
    switchFlag(cli, "--autoplay", o.autoplay, true);
    switchFlag(cli, "--dev-overlay", o.devOverlay, true);
    switchFlag(cli, "--mute", o.mute, true);
    switchFlag(cli, "--fixed-step", o.fixedStep, true);
    // The one switch that stores false: vsync starts out true.
    switchFlag(cli, "--no-vsync", o.vsync, false);
    textFlag(cli, "--content", o.contentDir, "a directory");
    textFlag(cli, "--data-dir", o.dataDir, "a directory");
    textFlag(cli, "--scene", o.scene, "a scene name");
    textFlag(cli, "--script", o.scriptFile, "a file");
    textFlag(cli, "--report", o.reportFile, "a file");
    textFlag(cli, "--state-hash", o.stateHashFile, "a file");
    textFlag(cli, "--record", o.recordFile, "a file");
    valueFlag(
        cli, "--screenshot",
        [&o](const std::string& v) {
            // Splits at the first colon, so the file name may contain more of them: "2.5:out.png"
            // gives 2.5 seconds and "out.png".
            size_t colon = v.find(':');
            if (colon == std::string::npos) return false;
            PlayerOptions::Screenshot shot;
            shot.file = v.substr(colon + 1);
            const std::string& f = shot.file;
            // More than four characters are required, so a bare ".png" with no name before it does
            // not count.
            bool png = f.size() > 4 && (f.substr(f.size() - 4) == ".png" || f.substr(f.size() - 4) == ".PNG");
            // Written as !(seconds >= 0) rather than seconds < 0 so that a NaN, which fails every
            // ordered comparison, is turned down too.
            if (!parseDouble(v.substr(0, colon), shot.seconds) || !(shot.seconds >= 0) || shot.seconds > 1e7 ||
                !png)
                return false;
            // Repeats add up here, while for the other value flags a later one replaces the
            // earlier.
            o.screenshots.push_back(shot);
            return true;
        },
        [](const std::string& v) { return "--screenshot takes SECONDS:FILE.png (seconds >= 0), not '" + v + "'"; });
    for (bool screen : {true, false}) {
        std::string name = screen ? "--screen" : "--window";
        // These references are bound to members of `o`, so the lambda's captures stay valid after
        // this loop iteration ends.
        int& width = screen ? o.screenWidth : o.windowWidth;
        int& height = screen ? o.screenHeight : o.windowHeight;
        valueFlag(
            cli, name,
            [&width, &height](const std::string& v) {
                // Parsed into locals first, so a bad size leaves the previous width and height
                // untouched as a pair.
                int w = 0, h = 0;
                // For "1080x1920" the x is at index 4, leaving "1080" and "1920". Only a lowercase
                // x separates, and a second one makes the height fail to parse.
                size_t x = v.find('x');
                if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                    w < 16 || h < 16 || w > 8192 || h > 8192)
                    return false;
                width = w;
                height = h;
                return true;
            },
            notThis(name + " takes WIDTHxHEIGHT in 16..8192"));
    }
    valueFlag(
        cli, "--levels", [&o](const std::string& v) { return parseInt(v, o.levels) && o.levels >= 1; },
        notThis("--levels takes a whole number >= 1"));
    valueFlag(
        cli, "--level-seconds",
        [&o](const std::string& v) {
            // The range test reads the field just written. The upper bound also stops "inf", and
            // NaN fails both comparisons.
            return parseDouble(v, o.levelSeconds) && o.levelSeconds > 0 && o.levelSeconds <= 1e7;
        },
        notThis("--level-seconds takes a number of seconds > 0"));
    valueFlag(
        cli, "--render-scale",
        [&o](const std::string& v) {
            if (v == "auto") {
                // 0 can only come from "auto", because a typed number below 0.5 is refused. That
                // keeps it distinct from the -1 that means not given.
                o.renderScale = 0;
                return true;
            }
            return parseDouble(v, o.renderScale) && o.renderScale >= 0.5 && o.renderScale <= 1;
        },
        notThis("--render-scale takes a scale from 0.5 to 1 or auto"));
    // The field is unsigned, so "-1" fails in parseInt and no range test is needed.
    valueFlag(
        cli, "--seed", [&o](const std::string& v) { return parseInt(v, o.seed); },
        notThis("--seed takes a whole number >= 0"));
    valueFlag(
        // Below a ten-thousandth of a second a run's frame count stops meaning anything.
        cli, "--dt", [&o](const std::string& v) { return parseDouble(v, o.dt) && o.dt >= 1e-4 && o.dt <= 1; },
        notThis("--dt takes seconds in [0.0001, 1]"));
    // 0 is accepted and counts as given, because only negative values mean absent.
    valueFlag(
        cli, "--frames", [&o](const std::string& v) { return parseInt(v, o.frames) && o.frames >= 0; },
        notThis("--frames takes a whole number >= 0"));
    valueFlag(
        cli, "--seconds",
        [&o](const std::string& v) { return parseDouble(v, o.seconds) && o.seconds >= 0 && o.seconds <= 1e7; },
        notThis("--seconds takes a number of seconds >= 0"));
}

// Reports the first broken rule and leaves `error` alone on success. The >= 0 tests work because
// the flag readers refuse negative values, so the -1 defaults survive only when a flag was absent.
bool checkPlayerOptions(const PlayerOptions& o, std::string& error) {
    if (o.levels >= 0 && !o.autoplay) {
        error = "--levels needs --autoplay";
        return false;
    }
    // Together with the rule above, this makes --level-seconds depend on --autoplay as well.
    if (o.levelSeconds >= 0 && o.levels < 0) {
        error = "--level-seconds needs --levels";
        return false;
    }
    if (!o.scriptFile.empty() && o.autoplay) {
        error = "give --script or --autoplay, not both";
        return false;
    }
    // Both set the length of a run. Their defaults are negative, so even "--frames 0 --seconds 0"
    // is caught as a conflict.
    if (o.frames >= 0 && o.seconds >= 0) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    return true;
}

std::string defaultContentDir(const char* argv0) {
    // An installed game keeps its content next to the binary; a build tree uses the sources.
    std::error_code ec;
    // Resolves symlinks, so a link to the game placed elsewhere still leads to the content beside
    // the real binary.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    // Used only when the link cannot be read. The name is then taken relative to the current
    // directory, with no search of PATH.
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "content";
    // Tests for a file inside rather than for the directory, so an unrelated or empty "content"
    // folder is passed over. With `ec`, a missing path yields false instead of throwing.
    if (fs::is_regular_file(beside / "layers.json", ec)) return beside.string();
    return TB_SOURCE_CONTENT_DIR;
}

// Only composes the path and creates nothing. An empty variable is treated as unset; otherwise an
// empty XDG_DATA_HOME would give "/tossbrawl" at the file system root.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tossbrawl";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tossbrawl";
    // Relative, so without either variable the data follows the current directory.
    return ".tossbrawl";
}
