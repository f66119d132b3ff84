#pragma once
// The framework-services scene: the framework root with its child libraries, the loading screen
// with two done-conditions, the language manager and the rating popup, on the SDK stand-ins.
// A headless run writes report.txt, ends its loading, and records "screen_view_data" twice in
// analytics.jsonl once the remote configuration is active.

namespace engine {
class AppShell;
class Scene;
}

namespace app {

/// Builds the scene into `scene` (a test harness or the app).
void BuildServicesScene(engine::Scene& scene);
/// Fills the shell's current scene with it (`--demo services`).
void BuildServicesDemo(engine::AppShell& shell);

} // namespace app
