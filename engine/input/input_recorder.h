#pragma once
// Writes a run's input as an input script (docs/headless.md) that replays it: every frame's time
// step (a window's frames are not of one length), the screen when it changes, each queued pointer
// and key event, and the last frame. Everything is by frame, with floats written so that they read
// back bit for bit, so a headless replay of the file plays the same frames as the recorded run.
#include "engine/input/input.h"
#include <cstdint>
#include <cstdio>
#include <string>

namespace eng {

class InputRecorder {
public:
    ~InputRecorder();
    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    // The screen the run starts with, before its start scene loads (frame 0).
    void recordStart(const Input& input);
    // The coming frame's step and input; call right before Engine::frame.
    void record(uint64_t frame, double dt, const Input& input);
    // Writes the end of the run at `lastFrame` and closes; false when the file could not be written.
    bool close(uint64_t lastFrame);

private:
    void write(const std::string& action);
    void writeScreen(uint64_t frame, const Screen& s);

    std::FILE* m_file = nullptr;
    bool m_first = true;
    double m_step = -1;
    Screen m_screen;
};

} // namespace eng
