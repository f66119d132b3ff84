#pragma once
// The game scene: the play screen with its managers, the framework's services around it, the
// home screen, the drink menu and buffet mode, on the app shell's engine.
#include <string>

namespace engine {
class AppShell;
}

namespace app {

/// Builds the game scene into the shell's engine and registers the systems it needs (physics,
/// liquid, tweens, audio, the ad SDK stand-ins; input and UI come with the app). The systems
/// belong to the scene and go with the engine.
void BuildGameScene(engine::AppShell& shell);

} // namespace app
