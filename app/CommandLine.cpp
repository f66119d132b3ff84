/*
 * Turns the argument list into a checked CommandLine and builds the help text. Parse walks the
 * arguments once, splitting "--name=value" first, and two small lambdas then take or refuse a
 * value for the option at hand. The first problem fills `error` and ends the walk, so the message
 * names the earliest bad argument. Rules that join several options are checked after the walk,
 * since options may come in any order.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {
namespace {

// The whole text must be a number: "12x", "" and " 12" all fail, and so does a value too large for
// long long. `out` may already be written when trailing text makes it fail, so callers look at the
// result first.
bool ToInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ToDouble(const std::string& s, double& out) {
    // Without this an empty text would pass as 0, because strtod would stop at its start, which is
    // also its end.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod accepts "inf" and "nan" as numbers; the finite check turns them down.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

std::string OriginNames() {
    std::string names;
    for (int i = 0; i < engine::kLogOriginCount; ++i)
        names += (i ? ", " : "") + std::string(engine::LogOriginName(static_cast<engine::LogOrigin>(i)));
    return names;
}

} // namespace

CommandLine CommandLine::Parse(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine c;
    // --help does not end the walk, so `help` and `error` can both be set when a later argument is
    // bad.
    for (size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only options with two dashes are split at "=". "-v=1" stays whole and is reported as
        // unknown.
        if (arg.rfind("--", 0) == 0) {
            if (auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Takes the value after "=" or else the next argument, moving `i` past it. A next argument
        // that begins with "--" counts as another option, so "--frames --headless" reports a
        // missing value. A single dash is let through, so "--seconds -5" reaches the range check
        // and gets its clearer message. An empty value is an error in both forms.
        auto takeValue = [&](std::string& into) {
            if (!inlineValue) {
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                    c.error = arg + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (value.empty()) {
                c.error = arg + " needs a value";
                return false;
            }
            into = value;
            return true;
        };
        auto noValue = [&] {
            if (inlineValue) c.error = arg + " takes no value";
            return !inlineValue;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            if (noValue()) c.help = true;
        } else if (arg == "-v" || arg == "--verbose") {
            // Shares its field with --log-level, so the later of the two on the command line wins.
            if (noValue()) c.logLevel = engine::LogLevel::Info;
        } else if (arg == "--log-level") {
            if (takeValue(text)) {
                if (auto level = engine::ParseLogLevel(text)) c.logLevel = *level;
                else c.error = "--log-level needs info, warning or error, not '" + text + "'";
            }
        } else if (arg == "--log-origin") {
            if (takeValue(text)) {
                // A repeated --log-origin replaces the earlier list instead of adding to it.
                c.logOrigins.clear();
                size_t from = 0;
                // For "a,b" the names start at 0 and 2; then `from` becomes 4, past the size of 3,
                // and the loop ends. The "<=" lets a trailing comma yield one last empty name,
                // which goes through ParseLogOrigin like the others.
                while (c.error.empty() && from <= text.size()) {
                    // The min turns "no comma found" into the end of the text.
                    const size_t comma = std::min(text.find(',', from), text.size());
                    const std::string name = text.substr(from, comma - from);
                    if (auto origin = engine::ParseLogOrigin(name)) c.logOrigins.push_back(*origin);
                    else c.error = "--log-origin needs origins separated by commas (" + OriginNames() + "), not '" + name + "'";
                    from = comma + 1;
                }
            }
        } else if (arg == "--record") {
            // The result can be ignored here: on failure takeValue has already set the error,
            // which ends the loop.
            takeValue(c.recordFile);
        } else if (arg == "--seed") {
            // ToInt fills c.seed before the range is compared, so the order of these conditions
            // matters. The limit is the largest unsigned 32-bit number.
            if (takeValue(text) && (!ToInt(text, c.seed) || c.seed < 0 || c.seed > 4294967295LL))
                c.error = "--seed needs a whole number from 0 to 4294967295, not '" + text + "'";
        } else if (arg == "--attract") {
            if (noValue()) c.attract = true;
        } else if (arg == "--headless") {
            if (noValue()) c.headless = true;
        } else if (arg == "--virtual-clock") {
            if (noValue()) c.virtualClock = true;
        } else if (arg == "--dev") {
            if (noValue()) c.dev = true;
        } else if (arg == "--data-dir") {
            takeValue(c.dataDir);
        } else if (arg == "--services") {
            takeValue(c.servicesFile);
        } else if (arg == "--script") {
            takeValue(c.scriptFile);
        } else if (arg == "--capture") {
            takeValue(c.captureDir);
        } else if (arg == "--demo") {
            takeValue(c.demo);
        } else if (arg == "--renderer") {
            if (takeValue(c.renderer) && c.renderer != "cpu" && c.renderer != "gpu")
                c.error = "--renderer needs cpu or gpu, not '" + c.renderer + "'";
        } else if (arg == "--size") {
            if (takeValue(text)) {
                const auto x = text.find('x');
                long long w = 0, h = 0;
                // "540x960" splits at index 3 into 540 and 960. In "540x960x2" the right part is
                // "960x2", which ToInt refuses. The range is checked while the numbers are still
                // long long, so the casts to int below cannot overflow.
                if (x == std::string::npos || !ToInt(text.substr(0, x), w) || !ToInt(text.substr(x + 1), h) || w < 16 ||
                    h < 16 || w > 8192 || h > 8192)
                    c.error = "--size needs WIDTHxHEIGHT in pixels, 16 to 8192 each, not '" + text + "'";
                else {
                    c.width = static_cast<int>(w);
                    c.height = static_cast<int>(h);
                }
            }
        } else if (arg == "--console") {
            // The port is optional: "--console", "--console 9000" or "--console=9000".
            c.consolePort = kDefaultConsolePort;
            // The next argument is taken as the port unless it is empty or starts with a dash, so
            // "--console abc" is reported as a bad port, not as an unknown option.
            if (!inlineValue && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                value = args[++i];
                inlineValue = true;
            }
            long long port = 0;
            // "--console=" arrives as an inline empty value and fails here, while a plain
            // "--console" skips both branches and keeps the default port.
            if (inlineValue && (!ToInt(value, port) || port < 1 || port > 65535))
                c.error = "--console needs a port from 1 to 65535, not '" + value + "'";
            else if (inlineValue)
                c.consolePort = static_cast<int>(port);
        } else if (arg == "--frames") {
            if (takeValue(text) && (!ToInt(text, c.frames) || c.frames < 1))
                c.error = "--frames needs a whole number of at least 1, not '" + text + "'";
        } else if (arg == "--seconds") {
            if (takeValue(text) && (!ToDouble(text, c.seconds) || c.seconds <= 0))
                c.error = "--seconds needs a number above 0, not '" + text + "'";
        } else {
            // Quotes the original argument, with any "=value" that was cut from `arg`.
            c.error = "unknown option '" + args[i] + "'";
        }
    }
    // Each rule first checks that there is no error yet, so it does not overwrite an earlier
    // message.
    if (c.error.empty() && !c.recordFile.empty() && !c.scriptFile.empty())
        c.error = "--record records a player; it cannot be used with --script";
    if (c.error.empty() && c.attract && (!c.scriptFile.empty() || !c.recordFile.empty() || !c.demo.empty()))
        c.error = "--attract plays its own script in the game; it cannot be used with --script, --record or --demo";
    return c;
}

std::string CommandLine::Usage(const std::vector<std::string>& demos) {
    std::string names;
    // The separator goes before each name except the first, so an empty list leaves empty brackets
    // in the text.
    for (const auto& d : demos) names += (names.empty() ? "" : ", ") + d;
    return "Usage: tiltandsip [options]\n"
           "  Opens a 540x960 window. Without a display (or with --headless and nothing else to\n"
           "  do) it plays the attract run: a drink made and drunk by itself, and a contact sheet\n"
           "  of it; with a script or a limit it runs headless and writes a PNG capture. Either\n"
           "  way it prints the picture's path.\n"
           "\n"
           "  --headless          no window: render in memory (the same pixels)\n"
           "  --data-dir DIR      persistent data folder (preferences, log.txt, *.jsonl, report.txt)\n"
           "  --services FILE     configuration of the SDK stand-ins (docs/services.md)\n"
           "  --script FILE       timed input script (docs/input-script.md)\n"
           "  --capture DIR       folder for PNG captures; a capture of the last frame is written there\n"
           "  --virtual-clock     run on a virtual clock, one frame period per frame, as fast as possible\n"
           "  --dev               developer mode: four-finger gesture opens the ad debugger and the\n"
           "                      on-screen log, the ad-break counter shows\n"
           "  --renderer cpu|gpu  who draws: gpu (default in a window) or the cpu reference (default headless)\n"
           "  --size WxH          picture size in pixels (default 540x960; a window's size in points)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of (real or virtual) clock time\n"
           "  --demo NAME         run a demo scene instead of the game (" + names + ")\n"
           "  --console [PORT]    serve the developer console on http://127.0.0.1:PORT/ (default 8765;\n"
           "                      docs/console.md)\n"
           "  --record FILE       write the player's input as an input script, on the virtual clock's\n"
           "                      frame times (a window paced in real time); --script FILE replays it\n"
           "  --seed N            the seed of the game's random draws (on the virtual clock 1 unless\n"
           "                      given, so such a run is the same every time; otherwise random)\n"
           "  --attract           the attract run: loading, home, a drink poured, topped, drunk, shaken\n"
           "                      and refilled, back to the menu; writes contact-sheet.png\n"
           "  -v, --verbose       the terminal shows every log line (--log-level info)\n"
           "  --log-level LEVEL   the terminal shows lines from LEVEL up: info, warning (default), error;\n"
           "                      log.txt in the data folder always has every line\n"
           "  --log-origin LIST   the terminal shows only these origins, separated by commas:\n"
           "                      " + OriginNames() + "\n"
           "  --help              this text\n";
}

} // namespace app
