#pragma once
// The Application of the desktop (and later mobile) shell: URL opening and keep-awake through SDL.
#include "engine/core/Application.h"

namespace engine {

/// Adds the platform side to Application: SetSleepTimeout(kNeverSleep) keeps the screen awake
/// (SDL_DisableScreenSaver), any other value lets it sleep again; with launching on, OpenURL
/// hands URLs to SDL_OpenURL (the system browser or store) after recording them.
class DesktopApplication : public Application {
public:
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
