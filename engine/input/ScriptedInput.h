#pragma once
// An input backend that replays a timed script: presses, holds, drags, fingers, keys, tilts,
// shakes and trips to the background. Used by tests and by scripted play (--script).
#include "engine/core/Clock.h"
#include "engine/input/InputBackend.h"
#include "engine/input/VirtualDevice.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The script format is described in docs/input-script.md. In short, one command per line:
///
///     0.5   tap     "Play"            # on the centre of the UI element named Play
///     +1    hold    "Valve 0" 2.0     # press, release two seconds later
///     4     drag    100,200 400,200 0.5
///     6     tilt    180 1             # upside down, turning for one second
///     8     shake   0.5
///
/// Times are seconds from the first frame this backend samples (on the engine's clock), or
/// "+s" after the previous line. Everything due is applied at the start of the frame in script
/// order, except that the primary pointer changes between pressed and released at most once per
/// frame, so the game sees every press held for at least one frame. A line that cannot be read
/// is reported with its line number and skipped; a UI element that cannot be found when its
/// command runs is reported and that command skipped. Nothing in a script can crash the game.
class ScriptedInput : public InputBackend {
public:
    /// Finds the screen point (pixels, origin lower-left) of a named UI element; nothing when
    /// there is none. The default looks through the current scene's UI (EventSystem).
    using TargetResolver = std::function<std::optional<glm::vec2>(const std::string& name)>;

    explicit ScriptedInput(Clock& clock);

    /// Replaces the script with `text`; `source` names it in log lines. Answers the number of
    /// lines that could not be read (each was logged as an error).
    int Load(const std::string& text, const std::string& source = "script");
    /// Adds `text`'s lines after the ones already there (line numbers and "+S" times go on
    /// from them), to be run as they come due; answers the number of lines that could not be
    /// read. A recorder feeds the live input through here, so a recording and its replay run
    /// the same commands.
    int Append(const std::string& text);
    /// Reads the script from a file; a missing or unreadable file, a folder or device, or a file
    /// larger than kMaxScriptBytes logs an error and leaves an empty script. Answers false then.
    bool LoadFile(const std::string& path);
    /// A script is small; anything far larger is a mistake (the services file has the same cap).
    static constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;
    /// Limits of one line (docs/input-script.md): a line beyond them is reported, naming the
    /// limit, and skipped. Times, and the seconds of a hold, drag, tilt or shake, are at most
    /// kMaxSeconds (about 11.5 days); screen coordinates lie within +-kMaxCoordinate pixels;
    /// angles within +-kMaxDegrees; fingers are numbered 0 to kMaxFinger.
    static constexpr double kMaxSeconds = 1'000'000;
    static constexpr double kMaxCoordinate = 100'000;
    static constexpr double kMaxDegrees = 3600;
    static constexpr int kMaxFinger = 9;

    void SetTargetResolver(TargetResolver r) { resolver_ = std::move(r); }

    void Sample(Engine& engine) override;

    /// Every command has run and every drag, hold and tilt has ended.
    bool Finished() const;
    /// Seconds of script time at the last sampled frame.
    double ScriptTime() const { return time_; }
    VirtualDevice& Device() { return device_; }

    // A parsed command (public for the parser's tests and for building scripts in code).
    struct Target {
        std::optional<glm::vec2> point;
        std::string name;   // used when point is empty
    };
    enum class Op {
        Press, Release, Move, Drag, FingerDown, FingerMove, FingerUp, FingerDrag,
        Tilt, Shake, KeyPress, KeyDown, KeyUp, Background, Foreground, Quit, Cancel,
    };
    struct Command {
        double time = 0;
        Op op = Op::Press;
        int line = 0;
        int finger = -1;          // finger commands
        Target a, b;              // position / from, to
        float seconds = 0;        // drag, tilt, shake
        float degrees = 0;        // tilt
        int key = 0;              // KeyCode as int
        bool endOfGesture = false;  // a release that ends a drag or a hold
    };
    const std::vector<Command>& Commands() const { return commands_; }

protected:
    Clock& ScriptClock() const { return clock_; }

private:
    struct Track {
        int finger;               // -1 = primary pointer
        glm::vec2 from, to;
        double t0, t1;
    };
    bool Parse(const std::string& line, int number, double& lastTime);
    std::optional<glm::vec2> Resolve(const Target& t, const Command& c);
    /// Runs one command; answers false when it must wait for the next frame.
    bool Run(const Command& c, Engine& engine);
    void UpdateTracks();

    Clock& clock_;
    std::string source_ = "script";
    std::vector<Command> commands_;
    int lines_ = 0;          // lines read so far
    double lastTime_ = 0;    // the time of the last line read
    size_t next_ = 0;
    std::vector<Track> tracks_;
    TargetResolver resolver_;
    VirtualDevice device_;
    struct TiltTrack {
        float from = 0, to = 0;
        double t0 = 0, t1 = 0;
        bool active = false;
    } tilt_;
    bool started_ = false;
    Clock::Duration start_{};
    double time_ = 0;
    double lastSample_ = 0;
    bool pointerChanged_ = false;
};

} // namespace engine
