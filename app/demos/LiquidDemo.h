#pragma once
// The liquid demo scene: coloured liquid poured into a cup with a floating topping, then poured
// out over the rim by turning the gravity. Headless runs leave a PNG every quarter second:
//   tiltandsip --demo liquid --headless --virtual-clock --seconds 14 --capture DIR
// writes DIR/liquid_000.png ... (the sequence) and DIR/capture.png (the last frame).

namespace engine {
class AppShell;
}

namespace app {

/// Fills the shell's current scene with the liquid demo.
void BuildLiquidDemo(engine::AppShell& shell);

} // namespace app
