/*
 * Turns script text into a time-ordered list of commands and plays that list into state_ as frames
 * are sampled. Load and Append hand the lines to Parse, which splits a line into words, finds its
 * verb in kVerbs and lets that row's parser queue the commands. Sample advances the script time,
 * moves running drags and tilts along, then runs due commands from next_ on, stopping at a pointer
 * change that has to wait for the next frame. Drags and tilts outlive their command as tracks that
 * UpdateTracks interpolates. UI names are looked up when a command runs, not when its line is
 * read.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/UILocator.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine {

namespace {

/// Splits a line into words; "double quotes" keep spaces, '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted) {
    // out and quoted grow together, so quoted[i] tells whether out[i] stood in quotes. ParseTarget
    // depends on this to tell a name such as "1,2" from a position.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') break;
        if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            out.push_back(line.substr(i + 1, end - i - 1));
            quoted.push_back(true);
            i = end + 1;
            continue;
        }
        // A word also ends at '#', so 100,200#start yields 100,200 and a comment. A quote in the
        // middle of a word is an ordinary character; it opens a quoted word only where a word
        // begins.
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') ++end;
        out.push_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
    }
    return true;
}

bool ParseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars does not accept a leading plus sign, which relative times such as +1 carry, so it
    // is stepped over here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be consumed, so 2s is refused. from_chars also reads "inf" and "nan";
    // isfinite keeps them out, as later range checks with > would let a NaN through.
    return ec == std::errc() && p == e && std::isfinite(v);
}

bool ParseInt(const std::string& s, int& v) {
    // No plus sign is skipped here, and 1.5 fails because reading stops at the dot. Empty text
    // fails too, as there are no digits to read.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

/// Reads a position; a point outside the coordinate limit sets `limit` to the line to report.
bool ParseTarget(const std::string& s, bool quoted, ScriptedInput::Target& t, std::string& limit) {
    if (s.empty()) return false;
    if (!quoted) {
        // An unquoted word with a comma has to be a position and does not fall back to a name:
        // 100,200 is a point, while 100, with nothing behind the comma is an error. A name
        // containing a comma therefore needs quotes.
        size_t comma = s.find(',');
        if (comma != std::string::npos) {
            double x, y;
            if (!ParseNumber(s.substr(0, comma), x) || !ParseNumber(s.substr(comma + 1), y)) return false;
            if (std::abs(x) > ScriptedInput::kMaxCoordinate || std::abs(y) > ScriptedInput::kMaxCoordinate) {
                // The first limit broken on a line is the one reported, so a later one does not
                // overwrite it.
                if (limit.empty())
                    limit = fmt::format("position {} is beyond the {} pixels a coordinate may reach", s,
                                        ScriptedInput::kMaxCoordinate);
                return false;
            }
            t.point = glm::vec2(static_cast<float>(x), static_cast<float>(y));
            return true;
        }
    }
    t.name = s;
    return true;
}

} // namespace

ScriptedInput::ScriptedInput(Clock& clock) : clock_(clock), resolver_(UILocator::ScreenPointOf) {}

// Starts over with new text: commands, tracks, tilt and line count go, but the start time of the
// first sampled frame stays, so times in the new text still count from that frame. Buttons and
// fingers already down in state_ are left as they are.
int ScriptedInput::Load(const std::string& text, const std::string& source) {
    source_ = source;
    commands_.clear();
    tracks_.clear();
    next_ = 0;
    tilt_ = {};
    lines_ = 0;
    lastTime_ = 0;
    return Append(text);
}

int ScriptedInput::Append(const std::string& text) {
    int bad = 0;
    // The sort below begins at next_, leaving commands that have run in place so that next_ keeps
    // its meaning. It must be stable: a tap queues its press and release with the same time, and
    // they have to stay in that order. It is needed even for one text, since a hold at 1 for 2
    // seconds queues a release at 3, ahead of a line for time 2.
    const size_t from = commands_.size();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lines_;
        if (!Parse(line, lines_, lastTime_)) ++bad;
    }
    // Commands already run stay where they are; the new ones fall into place among those to come.
    std::stable_sort(commands_.begin() + static_cast<std::ptrdiff_t>(std::min(from, next_)), commands_.end(),
                     [](const Command& a, const Command& b) { return a.time < b.time; });
    return bad;
}

bool ScriptedInput::LoadFile(const std::string& path) {
    // Only a regular file of a sensible size is read: a folder reads as nothing, and a device such
    // as /dev/zero never ends.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing path passes this test and the size test, and is reported by the failed read
    // further down.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        Log::Error(fmt::format("input script '{}' is not a file (a folder or a device); no input will be replayed", path));
        // Loading empty text drops any earlier script, so a failed load cannot leave old commands
        // to be replayed.
        Load("", path);
        return false;
    }
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxScriptBytes) {
        Log::Error(fmt::format("input script '{}' is {} bytes, more than the {} allowed; no input will be replayed", path,
                               size, kMaxScriptBytes));
        Load("", path);
        return false;
    }
    auto text = ReadWholeFile(path);
    if (!text) {
        Log::Error(fmt::format("input script '{}' could not be opened; no input will be replayed", path));
        Load("", path);
        return false;
    }
    // Lines that could not be read do not make this fail; the rest of the script is kept.
    Load(*text, path);
    return true;
}

namespace {

using Op = ScriptedInput::Op;
using Command = ScriptedInput::Command;

/// One line being read: its words, the command its time starts, and the commands it adds. A
/// value beyond a limit is named in the line that skips it (the first one found).
struct LineParser {
    // The words are held by reference, so the parser can be built before the line is split and
    // still report a line that fails to split. Word 0 is the time and word 1 the verb, so argument
    // i is w[i + 2].
    const std::vector<std::string>& w;
    const std::vector<bool>& q;
    const std::string& source;
    const std::string& line;
    int number;
    std::string cmd;        // the verb, in lower case
    size_t n = 0;           // its arguments
    Command c;
    std::vector<Command> add;
    std::string limit;

    bool Fail(const std::string& why) const {
        Log::Error(fmt::format("input script {}:{}: {}; line skipped: {}", source, number, why, line));
        return false;
    }
    // Prefers the broken limit over the usage text: a drag with a well-formed but too distant
    // position is told about the limit, not that it needs two positions.
    bool FailOr(const std::string& why) const { return Fail(limit.empty() ? why : limit); }
    bool Seconds(double s) {
        if (s <= ScriptedInput::kMaxSeconds) return true;
        if (limit.empty())
            limit = fmt::format("{} seconds is beyond the {} a script may use", s, ScriptedInput::kMaxSeconds);
        return false;
    }
    bool Target(size_t i, ScriptedInput::Target& out) {
        return i + 2 < w.size() && ParseTarget(w[i + 2], q[i + 2], out, limit);
    }
    bool Number(size_t i, double& out) const { return i + 2 < w.size() && ParseNumber(w[i + 2], out); }
    /// Argument `i` as seconds of a gesture: a number of 0 or more within the limit.
    bool GestureSeconds(size_t i, double& s) { return Number(i, s) && s >= 0 && Seconds(s); }
    /// A gesture: its start now, an optional movement over its seconds, its end `seconds` later
    /// (the end carries no position: it happens wherever the pointer or finger is by then).
    void Gesture(Op start, std::optional<Op> move, Op end, double seconds, bool endOfGesture) {
        // The queued commands are copies of c, so its time, line, finger and positions must be set
        // before this is called. For drag 100,200 400,200 0.5 at time 4 it queues a press and a
        // drag at 4 and a release at 4.5.
        Command first = c;
        first.op = start;
        add.push_back(first);
        if (move) {
            Command m = c;
            m.op = *move;
            add.push_back(m);
        }
        Command last = c;
        last.op = end;
        // With no position, Run releases at the place reached by then, which also suits a drag
        // whose target could not be found.
        last.a = {};
        last.time = c.time + seconds;
        last.endOfGesture = endOfGesture;
        add.push_back(last);
    }
};

bool ParsePointer(LineParser& p, const std::string& usage) {
    if (!p.Target(0, p.c.a)) return p.FailOr(usage);
    p.c.op = p.cmd == "move" ? Op::Move : Op::Press;
    p.add.push_back(p.c);
    // Press and release share one time. Run allows one pointer change per frame, so the release
    // happens a frame later and the press can be seen as held.
    if (p.cmd == "tap") {
        Command r = p.c;
        r.op = Op::Release;
        r.a = {};
        r.endOfGesture = true;
        p.add.push_back(r);
    }
    return true;
}

bool ParseRelease(LineParser& p, const std::string& usage) {
    // Without an argument the target stays empty, which Run takes as the current pointer position.
    if (p.n == 1 && !p.Target(0, p.c.a)) return p.FailOr(usage);
    p.c.op = Op::Release;
    p.add.push_back(p.c);
    return true;
}

bool ParseHold(LineParser& p, const std::string& usage) {
    double s;
    if (!p.Target(0, p.c.a) || !p.GestureSeconds(1, s)) return p.FailOr(usage);
    p.Gesture(Op::Press, std::nullopt, Op::Release, s, true);
    return true;
}

bool ParseDrag(LineParser& p, const std::string& usage) {
    double s;
    if (!p.Target(0, p.c.a) || !p.Target(1, p.c.b) || !p.GestureSeconds(2, s)) return p.FailOr(usage);
    p.c.seconds = static_cast<float>(s);
    p.Gesture(Op::Press, Op::Drag, Op::Release, s, true);
    return true;
}

bool ParseFinger(LineParser& p, const std::string& usage) {
    Command& c = p.c;
    // Words 2 and 3 exist because the finger row in kVerbs asks for at least two arguments. They
    // are the finger number and the action, so positions start at argument 2 and p.n counts both:
    // a finger drag has five arguments.
    if (!ParseInt(p.w[2], c.finger) || c.finger < 0) return p.Fail(usage);
    if (c.finger > ScriptedInput::kMaxFinger)
        return p.Fail(fmt::format("finger {} is beyond the fingers a script may use (0 to {})", c.finger,
                                  ScriptedInput::kMaxFinger));
    const std::string& what = p.w[3];
    if (what == "down" || what == "move") {
        if (p.n != 3 || !p.Target(2, c.a)) return p.FailOr(fmt::format("'finger {}' needs a position", what));
        c.op = what == "down" ? Op::FingerDown : Op::FingerMove;
        p.add.push_back(c);
    } else if (what == "up") {
        if (p.n > 3 || (p.n == 3 && !p.Target(2, c.a))) return p.FailOr("'finger up' takes at most one position");
        c.op = Op::FingerUp;
        p.add.push_back(c);
    } else if (what == "drag") {
        double s;
        if (p.n != 5 || !p.Target(2, c.a) || !p.Target(3, c.b) || !p.GestureSeconds(4, s))
            return p.FailOr("'finger drag' needs two positions and seconds");
        c.seconds = static_cast<float>(s);
        p.Gesture(Op::FingerDown, Op::FingerDrag, Op::FingerUp, s, false);
    } else {
        return p.Fail(fmt::format("unknown finger action '{}'", what));
    }
    return true;
}

bool ParseTilt(LineParser& p, const std::string& usage) {
    // Without seconds the turn has length 0 and completes in the frame that runs it.
    double deg, s = 0;
    if (!p.Number(0, deg) || (p.n == 2 && !p.GestureSeconds(1, s))) return p.FailOr(usage);
    if (std::abs(deg) > ScriptedInput::kMaxDegrees)
        return p.Fail(fmt::format("tilt {} is beyond the {} degrees either way a script may turn", deg,
                                  ScriptedInput::kMaxDegrees));
    p.c.op = Op::Tilt;
    p.c.degrees = static_cast<float>(deg);
    p.c.seconds = static_cast<float>(s);
    p.add.push_back(p.c);
    return true;
}

bool ParseShake(LineParser& p, const std::string& usage) {
    double s = 0.5;
    // The default of half a second applies when no argument is given; an explicit 0 is refused.
    if (p.n == 1 && (!p.Number(0, s) || s <= 0 || !p.Seconds(s))) return p.FailOr(usage);
    p.c.op = Op::Shake;
    p.c.seconds = static_cast<float>(s);
    p.add.push_back(p.c);
    return true;
}

bool ParseKey(LineParser& p, const std::string& usage) {
    const std::optional<KeyCode> k = ParseKeyCode(p.w[2]);
    // None is an enumerator with a name of its own, so the lookup succeeding is not enough to have
    // a usable key.
    if (!k || *k == KeyCode::None) return p.Fail(usage);
    p.c.key = static_cast<int>(*k);
    p.c.op = p.cmd == "key" ? Op::KeyPress : p.cmd == "keydown" ? Op::KeyDown : Op::KeyUp;
    p.add.push_back(p.c);
    return true;
}

bool ParseApp(LineParser& p, const std::string&) {
    // Quit is what remains after the other three names, so a verb added to this row in kVerbs
    // needs its own case here.
    p.c.op = p.cmd == "background"   ? Op::Background
             : p.cmd == "foreground" ? Op::Foreground
             : p.cmd == "cancel"     ? Op::Cancel
                                     : Op::Quit;
    p.add.push_back(p.c);
    return true;
}

/// The verbs of the script, a row for those parsed alike: their names, how many arguments they
/// take, what a line that misuses one is told ("{0}" is the verb), and their parser, called with
/// a count in range.
struct Verb {
    std::string_view names;   // separated by spaces
    size_t minArgs, maxArgs;
    const char* usage;
    bool (*parse)(LineParser&, const std::string& usage);

    // Compares whole words, so that "res" does not match "press". For "press move tap" the words
    // start at 0, 6 and 11; after the last one, at becomes 15, past the length of 14, and the loop
    // ends.
    bool Names(std::string_view verb) const {
        for (size_t at = 0; at <= names.size();) {
            const size_t end = std::min(names.find(' ', at), names.size());
            if (names.substr(at, end - at) == verb) return true;
            at = end + 1;
        }
        return false;
    }
};
// The largest size_t, so no argument count exceeds it; ParseFinger checks the count for each
// action itself.
constexpr size_t kAny = static_cast<size_t>(-1);
constexpr Verb kVerbs[] = {
    {"press move tap", 1, 1, "'{0}' needs one position or UI element name", ParsePointer},
    {"release", 0, 1, "'release' takes at most one position", ParseRelease},
    {"hold", 2, 2, "'hold' needs a position and seconds", ParseHold},
    {"drag", 3, 3, "'drag' needs two positions and seconds", ParseDrag},
    {"finger", 2, kAny, "'finger' needs a finger number (0 or more) and an action", ParseFinger},
    {"tilt", 1, 2, "'tilt' needs degrees and optionally seconds", ParseTilt},
    {"shake", 0, 1, "'shake' takes optional seconds above 0", ParseShake},
    {"key keydown keyup", 1, 1, "'{0}' needs a key name", ParseKey},
    {"background foreground quit cancel", 0, 0, "'{0}' takes no arguments", ParseApp},
};

} // namespace

// Reads one line into commands_. Blank and comment lines succeed without adding anything. A line
// that fails adds no commands and leaves lastTime alone, so after a line at 1, a broken line at +2
// and a line at +1, the last one runs at 2.
bool ScriptedInput::Parse(const std::string& line, int number, double& lastTime) {
    std::vector<std::string> w;
    std::vector<bool> q;
    LineParser p{w, q, source_, line, number, {}, 0, {}, {}, {}};
    if (!Tokenize(line, w, q)) return p.Fail("unclosed quote");
    if (w.empty()) return true;
    if (w.size() < 2) return p.Fail("expected a time and a command");

    double t;
    bool relative = !w[0].empty() && w[0][0] == '+';
    if (!ParseNumber(w[0], t) || t < 0) return p.Fail(fmt::format("bad time '{}'", w[0]));
    // The limit is tested after this sum, so a chain of small relative steps cannot run past it.
    if (relative) t += lastTime;
    if (t > ScriptedInput::kMaxSeconds)
        return p.Fail(fmt::format("time {} is beyond the {} seconds a script may span", t, ScriptedInput::kMaxSeconds));
    else if (t < lastTime) {
        Log::Warning(fmt::format("input script {}:{}: time {} is before the previous line; run at {}", source_, number, t, lastTime));
        // Times are kept from going backwards so that commands run in the order of their lines.
        t = lastTime;
    }

    p.c.time = t;
    p.c.line = number;
    p.cmd = w[1];
    // Lowers the verb alone; element names and finger actions keep their case. The unsigned char
    // matters because tolower is undefined for negative values other than EOF.
    std::transform(p.cmd.begin(), p.cmd.end(), p.cmd.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    p.n = w.size() - 2;
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return v.Names(p.cmd); });
    if (verb == std::end(kVerbs)) return p.Fail(fmt::format("unknown command '{}'", w[1]));
    // The format text comes from the table at run time, hence fmt::runtime. Rows without "{0}"
    // simply ignore the verb.
    const std::string usage = fmt::format(fmt::runtime(verb->usage), p.cmd);
    if (p.n < verb->minArgs || p.n > verb->maxArgs) return p.FailOr(usage);
    if (!verb->parse(p, usage)) return false;
    lastTime = t;
    commands_.insert(commands_.end(), p.add.begin(), p.add.end());
    return true;
}

// A point is used as it is. An empty target gives nothing without a log line, while a name that
// cannot be found is logged with the command's line. The lookup happens at run time because
// elements can appear or move during play.
std::optional<glm::vec2> ScriptedInput::Resolve(const Target& t, const Command& c) {
    if (t.point) return t.point;
    if (t.name.empty()) return std::nullopt;
    std::optional<glm::vec2> p = resolver_ ? resolver_(t.name) : std::nullopt;
    if (!p) Log::Error(fmt::format("input script {}:{}: no active UI element named '{}'; command skipped", source_, c.line, t.name));
    return p;
}

// c refers into commands_, so nothing called from here, the resolver included, may load or append
// script text.
bool ScriptedInput::Run(const Command& c, Engine& engine) {
    bool isPointerChange = c.op == Op::Press || c.op == Op::Release;
    // Tested before any name is looked up, so a waiting command is resolved in the frame where it
    // takes effect. Sample stops at it, and later commands wait as well, which keeps the script's
    // order.
    if (isPointerChange && pointerChanged_) return false;
    switch (c.op) {
    case Op::Press: {
        auto p = Resolve(c.a, c);
        if (!p) return true;
        if (state_.ButtonHeld(0)) return true;
        state_.MouseButton(0, true, *p);
        pointerChanged_ = true;
        break;
    }
    case Op::Release: {
        std::optional<glm::vec2> p = c.a.point || !c.a.name.empty() ? Resolve(c.a, c) : std::optional<glm::vec2>(state_.PointerPosition());
        // A release whose element is missing still releases, at the current position, so the
        // button does not stay held.
        if (!p) p = state_.PointerPosition();
        // The end of a drag drops the pointer's track, or UpdateTracks would go on moving the
        // pointer. This comes before the held test so that the track goes even if the button is
        // already up.
        if (c.endOfGesture)
            std::erase_if(tracks_, [](const Track& t) { return t.finger < 0; });
        if (!state_.ButtonHeld(0)) return true;
        state_.MouseButton(0, false, *p);
        pointerChanged_ = true;
        break;
    }
    case Op::Move:
        if (auto p = Resolve(c.a, c)) state_.MouseMove(*p);
        break;
    case Op::Drag:
    case Op::FingerDrag: {
        auto a = Resolve(c.a, c);
        auto b = Resolve(c.b, c);
        if (!a || !b) return true;
        int finger = c.op == Op::Drag ? -1 : c.finger;
        // One track per finger: two would both set its position in the same frame. The new one
        // counts from the scripted time rather than the frame's, so a late frame catches up.
        std::erase_if(tracks_, [&](const Track& t) { return t.finger == finger; });
        tracks_.push_back(Track{finger, *a, *b, c.time, c.time + c.seconds});
        break;
    }
    case Op::FingerDown:
        if (auto p = Resolve(c.a, c)) state_.FingerDown(c.finger, *p);
        break;
    case Op::FingerMove:
        if (auto p = Resolve(c.a, c)) state_.FingerMove(c.finger, *p);
        break;
    case Op::FingerUp: {
        // Without this the lifted finger would still be moved by its drag. The lift happens at the
        // touch's last known position unless the command gives one, and a finger not in the touch
        // list is skipped.
        std::erase_if(tracks_, [&](const Track& t) { return t.finger == c.finger; });
        glm::vec2 at{0.0f};
        bool found = false;
        for (auto& t : state_.Touches())
            if (t.fingerId == c.finger) { at = t.position; found = true; }
        if (c.a.point || !c.a.name.empty())
            if (auto p = Resolve(c.a, c)) at = *p;
        if (found) state_.FingerUp(c.finger, at);
        break;
    }
    case Op::Tilt:
        // Starts from the present roll, so a tilt that interrupts another continues from where
        // that one had got to.
        tilt_ = {device_.Roll(), c.degrees, c.time, c.time + c.seconds, true};
        break;
    case Op::Shake:
        device_.Shake(c.seconds);
        break;
    case Op::KeyPress:
        // Both changes fall in one frame, unlike a tap, whose release waits for the next.
        state_.Key(static_cast<KeyCode>(c.key), true);
        state_.Key(static_cast<KeyCode>(c.key), false);
        break;
    case Op::KeyDown: state_.Key(static_cast<KeyCode>(c.key), true); break;
    case Op::KeyUp: state_.Key(static_cast<KeyCode>(c.key), false); break;
    case Op::Background:
        state_.CancelAll();
        engine.SetPaused(true);
        break;
    case Op::Foreground: engine.SetPaused(false); break;
    case Op::Quit: engine.app().Quit(); break;
    case Op::Cancel: state_.CancelAll(); break;
    }
    return true;
}

void ScriptedInput::UpdateTracks() {
    // Tracks are not removed here; one past its end keeps giving its end position until a release
    // or a new drag removes it. A drag from 100,200 to 400,200 over 0.5 seconds that began at 4
    // has k = 0.2 at 4.1, which gives 160,200.
    for (auto& t : tracks_) {
        double span = t.t1 - t.t0;
        // A span of 0 goes straight to the end and avoids dividing by zero.
        float k = span <= 0 ? 1.0f : static_cast<float>(std::clamp((time_ - t.t0) / span, 0.0, 1.0));
        glm::vec2 p = t.from + (t.to - t.from) * k;
        if (t.finger < 0) state_.MouseMove(p);
        else state_.FingerMove(t.finger, p);
    }
    if (tilt_.active) {
        double span = tilt_.t1 - tilt_.t0;
        float k = span <= 0 ? 1.0f : static_cast<float>(std::clamp((time_ - tilt_.t0) / span, 0.0, 1.0));
        device_.SetRoll(tilt_.from + (tilt_.to - tilt_.from) * k);
        if (k >= 1.0f) tilt_.active = false;
    }
}

void ScriptedInput::Sample(Engine& engine) {
    Clock::Duration now = clock_.Now();
    // The first sampled frame is script time 0, however long the engine ran before it.
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    time_ = std::chrono::duration<double>(now - start_).count();
    pointerChanged_ = false;
    // Has to come before the commands: the release of a drag carries no position, so the pointer
    // must first be brought to where the drag ends.
    UpdateTracks();
    // The tolerance absorbs rounding: three steps of +0.1 add up to slightly more than 0.3 and
    // would otherwise miss a frame at 0.3.
    while (next_ < commands_.size() && commands_[next_].time <= time_ + 1e-9) {
        if (!Run(commands_[next_], engine)) break;
        ++next_;
    }
    // Tracks started by this frame's commands take their first position at once.
    UpdateTracks();
    // Taken after both track updates so that the acceleration reflects this frame's roll. The
    // first frame passes 0 seconds.
    state_.SetAcceleration(device_.Sample(static_cast<float>(time_ - lastSample_)));
    lastSample_ = time_;
}

bool ScriptedInput::Finished() const {
    // A press or finger left down by the script does not count as unfinished. Finished tracks may
    // still be in the list, so their end times are compared instead of testing for an empty list.
    if (next_ < commands_.size() || tilt_.active || device_.Shaking()) return false;
    for (auto& t : tracks_)
        if (time_ < t.t1) return false;
    return true;
}

} // namespace engine
