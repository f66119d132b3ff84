/*
 * Turns live SDL input into timed script lines, writes them to a file and plays the same lines to
 * the game through the ScriptedInput base. Changes in live_ arrive at OnChange, which queues lines
 * without a time in pending_; SetBackground and the listener for quit events queue theirs there
 * too. Once a frame, Sample stamps the queued lines with the frame's time, writes them out,
 * appends them to the player and lets the base play them.
 */
#include "engine/input/InputRecorder.h"

#include "engine/core/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/SdlEvents.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// With no precision given, fmt prints the shortest decimal that reads back as the same float, so a
// replay gets the exact position.
std::string Point(glm::vec2 p) { return fmt::format("{},{}", p.x, p.y); }

} // namespace

InputRecorder::InputRecorder(Clock& clock, const std::string& path, const std::vector<std::string>& header)
    : ScriptedInput(clock), live_(clock), path_(path) {
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        Log::Error(fmt::format("Input: cannot write the recording '{}' ({}); nothing is recorded", path,
                               std::strerror(errno)));
    } else {
        for (const auto& line : header) std::fprintf(out_, "# %s\n", line.c_str());
        std::fflush(out_);
    }
    // The starting angle is the reference, so only a later turn produces a tilt line.
    roll_ = live_.Virtual().Roll();
    live_.SetChangeListener([this](const SdlInput::Change& c) { OnChange(c); });
    listener_ = SdlEvents::AddListener([this](const SDL_Event& e) {
        const bool close = e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING ||
                           (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        // Closing the last window makes SDL send both a window close and a quit event; the flag
        // keeps that to one line.
        if (close && !quitRecorded_) {
            quitRecorded_ = true;
            Add("quit");
        }
    });
}

InputRecorder::~InputRecorder() {
    // The listener captures this, so it has to go before the members it uses do.
    SdlEvents::RemoveListener(listener_);
    if (!out_) return;
    if (!quitRecorded_) {
        std::fprintf(out_, "%s quit\n", FormatTime(lastTime_).c_str());
        ++written_;
    }
    std::fclose(out_);
}

std::string InputRecorder::FormatTime(double seconds) {
    // Written as a negated comparison so that NaN gives "0" as well as zero and negative times.
    if (!(seconds > 0)) return "0";
    // Counts tenths of a millisecond: 1.00426 s becomes 10042 and prints as "1.0042", the padding
    // keeping the zeros. Rounding would give 1.0043, which is later than the frame.
    const auto tenths = static_cast<long long>(std::floor(seconds * 10000.0));
    return fmt::format("{}.{:04}", tenths / 10000, tenths % 10000);
}

void InputRecorder::Add(std::string line, bool isMove) {
    // Only where a run of moves ends matters to the frame.
    if (isMove && lastIsMove_ && !pending_.empty()) pending_.back() = std::move(line);
    else pending_.push_back(std::move(line));
    lastIsMove_ = isMove;
}

// A known finger keeps its number until it is looked up with touching false, which frees the
// number. With fingers 0 and 1 down, lifting 0 means the next contact becomes 0 while the other
// stays 1.
int InputRecorder::FingerNumber(long long sdlFinger, bool touching) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) {
        const int n = it->second;
        if (!touching) fingers_.erase(it);
        return n;
    }
    // A new contact takes the lowest number no other contact holds.
    int n = 0;
    auto taken = [this](int k) {
        for (const auto& [id, number] : fingers_)
            if (number == k) return true;
        return false;
    };
    while (taken(n)) ++n;
    if (touching) fingers_[sdlFinger] = n;
    return n;
}

void InputRecorder::OnChange(const SdlInput::Change& c) {
    using Kind = SdlInput::Change::Kind;
    switch (c.kind) {
    case Kind::Button:
        // The right button turns the device (recorded as tilts); the middle one does nothing.
        if (c.id == 0) Add(fmt::format("{} {}", c.down ? "press" : "release", Point(c.position)));
        break;
    case Kind::Move: Add("move " + Point(c.position), true); break;
    case Kind::FingerDown: Add(fmt::format("finger {} down {}", FingerNumber(c.id, true), Point(c.position))); break;
    case Kind::FingerMove: {
        // After a cancel or a trip to the background the map is empty, so a finger still on the
        // glass is ignored until it goes down again; the script never moves or lifts a contact it
        // has not put down.
        if (!fingers_.count(c.id)) break;
        const int n = FingerNumber(c.id, true);
        // Moves of one finger in a row: the last one stands for them.
        const std::string line = fmt::format("finger {} move {}", n, Point(c.position));
        const std::string prefix = fmt::format("finger {} move ", n);
        // The prefix holds the finger's number, so moves of fingers 0, 1 and 0 in turn stay three
        // lines, while two in a row of finger 0 become one.
        if (lastIsMove_ && !pending_.empty() && pending_.back().starts_with(prefix)) pending_.back() = line;
        else pending_.push_back(line);
        lastIsMove_ = true;
        return;
    }
    case Kind::FingerUp:
        if (!fingers_.count(c.id)) break;
        Add(fmt::format("finger {} up {}", FingerNumber(c.id, false), Point(c.position)));
        break;
    case Kind::Key:
        Add(fmt::format("{} {}", c.down ? "keydown" : "keyup", KeyCodeName(static_cast<KeyCode>(c.id))));
        break;
    case Kind::Cancel:
        fingers_.clear();
        Add("cancel");
        break;
    case Kind::Shake: Add(fmt::format("shake {}", SdlInput::kShakeSeconds)); break;
    }
}

void InputRecorder::SetBackground(bool background) {
    Add(background ? "background" : "foreground");
    // Going away cancels every contact: the fingers start afresh.
    if (background) fingers_.clear();
}

void InputRecorder::Sample(Engine& engine) {
    const Clock::Duration now = ScriptClock().Now();
    if (!started_) {
        started_ = true;
        // Script time counts from the first sampled frame, whatever the clock reads then.
        start_ = now;
    }
    // The same arithmetic as the player's script time, so each line is due in this frame.
    const double t = std::chrono::duration<double>(now - start_).count();
    lastTime_ = t;
    // The simulated device turns while its keys are held: that shows as a new angle.
    live_.Sample(engine);
    // Checked before pending_ is written out, so the new angle gets this frame's stamp. With a
    // real accelerometer the simulated angle is left out.
    if (!live_.HasAccelerometer() && live_.Virtual().Roll() != roll_) {
        roll_ = live_.Virtual().Roll();
        Add(fmt::format("tilt {}", roll_));
    }
    if (!pending_.empty()) {
        const std::string stamp = FormatTime(t);
        std::string text;
        for (const auto& line : pending_) text += stamp + " " + line + "\n";
        if (out_) {
            const bool ok = std::fputs(text.c_str(), out_) >= 0 && std::fflush(out_) == 0;
            // Logs only when writing starts to fail: failure, failure, success, failure gives two
            // error lines, not three.
            if (!ok && !failing_)
                Log::Error(fmt::format("Input: cannot write the recording '{}' ({})", path_, std::strerror(errno)));
            failing_ = !ok;
        }
        written_ += static_cast<int>(pending_.size());
        // Done even when the file could not be written, so the game keeps its input. The player
        // gets the text with the cut time, just as the file has it.
        Append(text);
        pending_.clear();
        lastIsMove_ = false;
    }
    // Has to come after Append, or this frame's lines would not be played until the next one.
    ScriptedInput::Sample(engine);
}

} // namespace engine
