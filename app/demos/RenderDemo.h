#pragma once
// The rendering demo scene: sprites (sorted, tinted, flipped, turning), text in the game's four
// languages and the UI kit's controls. Shown by default until the game scene is assembled.

namespace engine {
class AppShell;
}

namespace app {

/// Fills the shell's current scene with the demo.
void BuildRenderDemo(engine::AppShell& shell);

} // namespace app
