#include "player_options.h"
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

const char* playerUsage() {
    return "usage: tossbrawl [--headless] [options]\n"
           "       tossbrawl validate [--content DIR]\n"
           "       tossbrawl store list|get KEY|set KEY int|float|string VALUE|delete KEY|clear [--data-dir "
           "DIR]\n"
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
           "  --report FILE       write the exit report (JSON) here\n"
           "  --screenshot S:FILE.png\n"
           "                      save the frame at S seconds as a PNG (repeatable; headless runs\n"
           "                      render it offscreen, no display needed)\n"
           "  --screen WxH        headless screen size in pixels (default: 1080x1920)\n"
           "  --window WxH        window size in points (default: 540x1170)\n"
           "  --no-vsync          window: do not wait for the display's refresh\n"
           "  --autoplay          the built-in player plays (taps, joystick walks, swipes, screens)\n"
           "  --levels N          with --autoplay: stop once N levels have ended (default run\n"
           "                      length then: 180 simulated seconds per level)\n"
           "  --help              this text\n";
}

static bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

template <class T> static bool parseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            size_t colon = v.find(':');
            PlayerOptions::Screenshot shot;
            std::string file = colon == std::string::npos ? "" : v.substr(colon + 1);
            bool png = file.size() > 4 &&
                       (file.substr(file.size() - 4) == ".png" || file.substr(file.size() - 4) == ".PNG");
            if (colon == std::string::npos || !parseDouble(v.substr(0, colon), shot.seconds) ||
                !(shot.seconds >= 0) || shot.seconds > 1e7 || !png) {
                error = "--screenshot takes SECONDS:FILE.png (seconds >= 0), not '" + v + "'";
                return false;
            }
            shot.file = file;
            o.screenshots.push_back(shot);
        } else if (a == "--screen" || a == "--window") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            size_t x = v.find('x');
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = a + " takes WIDTHxHEIGHT in 16..8192, not '" + v + "'";
                return false;
            }
            (a == "--screen" ? o.screenWidth : o.windowWidth) = w;
            (a == "--screen" ? o.screenHeight : o.windowHeight) = h;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--levels") {
            if (!value(v)) return false;
            if (!parseInt(v, o.levels) || o.levels < 1) {
                error = "--levels takes a whole number >= 1, not '" + v + "'";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseInt(v, o.seed)) {
                error = "--seed takes a whole number >= 0, not '" + v + "'";
                return false;
            }
        } else if (a == "--dt") {
            if (!value(v)) return false;
            if (!parseDouble(v, o.dt) || !(o.dt > 0) || o.dt > 1) {
                error = "--dt takes seconds in (0, 1], not '" + v + "'";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!parseInt(v, o.frames) || o.frames < 0) {
                error = "--frames takes a whole number >= 0, not '" + v + "'";
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!parseDouble(v, o.seconds) || !(o.seconds >= 0) || o.seconds > 1e7) {
                error = "--seconds takes a number of seconds >= 0, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    if (o.levels >= 0 && !o.autoplay) {
        error = "--levels needs --autoplay";
        return false;
    }
    if (!o.scriptFile.empty() && o.autoplay) {
        error = "give --script or --autoplay, not both";
        return false;
    }
    if (o.frames >= 0 && o.seconds >= 0) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    return true;
}

std::string defaultContentDir(const char* argv0) {
    // An installed game keeps its content next to the binary; a build tree uses the sources.
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path() / "content";
    if (fs::is_regular_file(beside / "layers.json", ec)) return beside.string();
    return TB_SOURCE_CONTENT_DIR;
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tossbrawl";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tossbrawl";
    return ".tossbrawl";
}
