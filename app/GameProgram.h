#pragma once
// What the tiltandsip program does with a parsed command line: checks its inputs, sets up the
// app shell, builds the scene asked for, runs it and leaves its picture behind.
#include "app/CommandLine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class AppShell;
}

namespace app {

/// Exit codes of the program.
enum ExitCode : int {
    kExitOk = 0,
    /// The app could not start, or a capture or the contact sheet could not be written.
    kExitFailed = 1,
    /// The command line is wrong, or a file or folder it names cannot be used (nothing ran).
    kExitUsage = 2,
    /// Another running game holds the data folder (EX_TEMPFAIL: try again once it has closed).
    kExitDataFolderInUse = 75,
};

/// Hooks for tests that drive the program as a player would.
struct ProgramHooks {
    /// Called before each frame with the frame's number (from 0), e.g. to push SDL events.
    std::function<void(engine::AppShell&, long long frame)> beforeFrame;
    /// The attract run: called at each moment of its contact sheet, with the moment's label.
    std::function<void(engine::AppShell&, const std::string& label)> onAttractShot;
};

/// The names --demo takes; the first is what runs without --demo.
std::vector<std::string> DemoNames();

/// Checks the files and folders `cl` names before anything starts: the input script and the
/// services file must be readable regular files of at most 4 MiB, the data folder a folder that
/// can be read and written (made when it does not exist), and a recording's folder must exist.
/// Answers "" when all is well, else one line saying what is wrong.
std::string CheckInputs(const CommandLine& cl);

/// Runs what `cl` asks for (`cl` parsed without error and not --help); answers the exit code.
/// A check of CheckInputs that fails prints its line on stderr and answers kExitUsage before
/// anything runs. Paths of the pictures left behind are printed on stdout.
int RunProgram(const CommandLine& cl, const ProgramHooks& hooks = {});

} // namespace app
