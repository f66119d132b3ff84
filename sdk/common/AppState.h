#pragma once
// The app's foreground/background state as the mobile-ads SDK's app-state notifier reports it.
// Kept here, below every stand-in, so the notifier and the framework's IAppStateChange share it.

namespace sdk {

enum class AppState : int { Background = 0, Foreground = 1 };
/// "Background" or "Foreground".
const char* AppStateName(AppState s);

} // namespace sdk
