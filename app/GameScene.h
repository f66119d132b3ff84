#pragma once
// The game scene: the play screen with its managers, the framework's services around it, the
// home screen, the drink menu and buffet mode, on the app shell's engine.
#include <string>

namespace engine {
class AppShell;
}

namespace app {

/// How the game scene starts.
struct GameSceneOptions {
    /// The developer mode (`ZOLT3rdLib::_isShowDebug`): the four-finger gesture opens the ad
    /// debugger and the notice panel, and the ad-break counter shows. Also switched on by
    /// "developer": true in the "game" section of the services file.
    bool developer = false;
};

/// Builds the game scene into the shell's engine and registers the systems it needs (physics,
/// liquid, tweens, audio, the ad SDK stand-ins; input and UI come with the app). The systems
/// belong to the scene and go with the engine.
void BuildGameScene(engine::AppShell& shell, const GameSceneOptions& options);
void BuildGameScene(engine::AppShell& shell);

} // namespace app
