#pragma once
// The Application of the desktop (and later mobile) shell: URL opening and keep-awake through SDL.
#include "engine/core/Application.h"

namespace engine {

/// Adds the platform side to Application: OpenURL records the URL and, when launching is on,
/// hands it to SDL_OpenURL (the system browser or store); SetSleepTimeout(kNeverSleep) keeps the
/// screen awake (SDL_DisableScreenSaver), any other value lets it sleep again.
class DesktopApplication : public Application {
public:
    void OpenURL(const std::string& url) override;
    void SetSleepTimeout(int t) override;
    /// Off by default; the shell turns it on for window runs.
    void SetLaunch(bool on) { launch_ = on; SetLaunchURLs(on); }
    bool Launch() const { return launch_; }
    /// Whether the screen saver is held off right now.
    bool KeepingAwake() const { return keepAwake_; }

private:
    bool launch_ = false;
    bool keepAwake_ = false;
};

} // namespace engine
