#pragma once
// The game's command line: what the user asked for, checked, before anything starts.
#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace app {

/// The parsed command line. Parse never exits or throws; a bad command line comes back with
/// `error` set to a message naming the offending argument.
struct CommandLine {
    static constexpr int kDefaultConsolePort = 8765;
    bool headless = false;
    std::string dataDir;
    std::string servicesFile;
    std::string scriptFile;
    std::string captureDir;
    bool virtualClock = false;
    bool dev = false;   ///< --dev: the game's developer mode
    long long frames = -1;
    double seconds = -1;
    std::string demo;
    /// --renderer: "cpu", "gpu" or empty (the GPU in a window, the CPU headless).
    std::string renderer;
    /// --size WxH: the picture's size (0: the default 540x960).
    int width = 0;
    int height = 0;
    /// --console [PORT]: serve the developer console on 127.0.0.1 (0: not asked for).
    int consolePort = 0;
    /// --record FILE: write the player's input as an input script.
    std::string recordFile;
    /// --seed N: the seed of the game's random draws (-1: 1 on the virtual clock, else random).
    long long seed = -1;
    /// --attract: the attract run (the game played by itself, a contact sheet of it).
    bool attract = false;
    /// The terminal's log threshold (--log-level, -v) and origins (--log-origin; empty: all).
    engine::LogLevel logLevel = engine::LogLevel::Warning;
    std::vector<engine::LogOrigin> logOrigins;
    bool help = false;
    std::string error;

    static CommandLine Parse(const std::vector<std::string>& args);
    static CommandLine Parse(int argc, char** argv);
    /// The text of --help; `demos` lists the names --demo accepts.
    static std::string Usage(const std::vector<std::string>& demos);
};

} // namespace app
