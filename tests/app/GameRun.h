#pragma once
// The whole game scene in a headless app shell on the virtual clock, played by an input script:
// its own data folder, services file and remote values, frames of 1/30 s, and the renderer only
// for the captures a test asks for.
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/ui/UIRuntime.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace app_test {

class GameRun {
public:
    /// `name` names the data folder (under the system's temporary folder, with the process id);
    /// `remoteJson` holds the remote-configuration values of the run; captures go to
    /// `captureDir` (the data folder when empty).
    GameRun(const std::string& name, const std::string& script, const std::string& remoteJson,
            const std::filesystem::path& captureDir = {});
    /// Ends the run; the data folder is removed unless the test failed.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Merges `sections` (members of the services file, e.g. {"mediation": {...}}) into the
    /// run's services file; call before Start (or Restart).
    void AddServices(const nlohmann::json& sections);
    /// Starts the shell and builds the game scene; false (with a test failure) when the shell
    /// cannot start.
    bool Start();
    /// Ends the run and starts the game again on the same data folder (the preference store and
    /// the records stay), playing `script` from its start.
    bool Restart(const std::string& script);
    /// Set before Start: a window (under a display) instead of headless, and who draws it.
    bool window = false;
    engine::AppShellOptions::Backend renderer = engine::AppShellOptions::Backend::Default;
    /// Runs frames until the script clock reaches `seconds`.
    void RunUntil(double seconds);
    /// Draws one frame into the capture file `file`; its path, or "" when nothing was written.
    std::string Capture(const std::string& file);

    engine::AppShell& shell() { return *shell_; }
    double Now();
    const std::filesystem::path& dir() const { return dir_; }
    engine::LogCapture log;

private:
    void Stop();
    nlohmann::json services_;
    std::filesystem::path dir_;
    std::filesystem::path captureDir_;
    std::unique_ptr<engine::AppShell> shell_;
    std::unique_ptr<engine::UIRuntime> input_;
    bool renderRemoved_ = false;
};

} // namespace app_test
