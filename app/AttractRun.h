#pragma once
// The game playing itself: what a first run without a display shows.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class AppShell;
}

namespace app {

/// The attract run plays one drink through the real game scene on the virtual clock — loading,
/// the home screen, a drink picked from the menu, poured, topped, finished, drunk by tilting,
/// shaken and refilled, drunk again, back to the menu — by an input script, and keeps a frame
/// of each moment for a contact sheet. Only those frames are drawn; every other frame runs
/// without the renderer, so the whole play takes a few seconds.
class AttractRun {
public:
    struct Shot {
        double at;          ///< script seconds
        std::string label;
    };
    /// The input script it plays (docs/input-script.md).
    static const char* Script();
    /// The moments on the sheet, in time order.
    static const std::vector<Shot>& Shots();

    /// Plays the scene already built in `shell` (with Script() as its input) until the last
    /// shot, then writes the contact sheet to `sheetPath`. Answers the sheet's path, or ""
    /// when it could not be written (with an error line).
    /// `onShot`, when set, is called at each shot's frame, after it is drawn.
    static std::string Play(engine::AppShell& shell, const std::string& sheetPath,
                            const std::function<void(const Shot&)>& onShot = {});
};

} // namespace app
