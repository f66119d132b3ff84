#pragma once
// The game scene: the loading screen, the home screen, the paged drink menu and the play screen
// with its managers, the framework's services around them, on the app shell's engine.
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
