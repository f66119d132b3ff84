#pragma once
// The live input of a window, played through the script player and written down as an input
// script (docs/input-script.md) as it happens, so the same play can be replayed elsewhere.
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace engine {

/// The engine's input backend while a play is recorded. The SDL events (the mouse's primary
/// button and moves, fingers, keys, focus loss, the simulated device's tilt and shake, the
/// app's trips to the background, quitting) become script lines stamped with the frame they
/// reach the game in, on the engine's clock: they are written to the file, flushed every frame,
/// and appended to this player, which feeds them to the game. The game therefore reads exactly
/// what a replay of the file gives it; with the virtual clock (one frame period per frame) the
/// replay is the same play, frame by frame. Positions are screen pixels as the script player
/// takes them.
///
/// Not recorded: the right and middle mouse buttons themselves (the right button's turning of
/// the device is, as tilts), and a real accelerometer's readings.
class InputRecorder : public ScriptedInput {
public:
    /// Opens (replaces) `path`; IsOpen() says whether that worked. `header` lines are written
    /// first as comments (what was running, how to replay it).
    InputRecorder(Clock& clock, const std::string& path, const std::vector<std::string>& header = {});
    /// Writes a closing `quit` at the last frame's time unless one was recorded, so a replay
    /// ends on the frame the recording did.
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool IsOpen() const { return out_ != nullptr; }
    const std::string& Path() const { return path_; }
    /// The app went to the background (true) or came back: recorded, then played.
    void SetBackground(bool background);

    void Sample(Engine& engine) override;

    /// The live backend whose events are recorded (its own state is not what the game reads).
    SdlInput& Live() { return live_; }
    /// Lines recorded so far (without the header).
    int LinesWritten() const { return written_; }

    /// "12.3456": a frame time cut (not rounded) to a tenth of a millisecond, so the line is
    /// due at the frame it was recorded in and not before.
    static std::string FormatTime(double seconds);

private:
    void OnChange(const SdlInput::Change& change);
    void Add(std::string line, bool isMove = false);
    int FingerNumber(long long sdlFinger, bool touching);

    SdlInput live_;
    std::string path_;
    std::FILE* out_ = nullptr;
    int listener_ = 0;
    std::vector<std::string> pending_;  // lines of the coming frame, without their time
    bool lastIsMove_ = false;
    std::map<long long, int> fingers_;  // SDL finger → script finger number
    float roll_ = 0;
    bool started_ = false;
    Clock::Duration start_{};
    double lastTime_ = 0;
    bool quitRecorded_ = false;
    bool failing_ = false;
    int written_ = 0;
};

} // namespace engine
