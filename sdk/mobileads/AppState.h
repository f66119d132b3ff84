#pragma once
namespace sdk {

/// The app's state as the mobile-ads SDK's app-state notifier reports it.
enum class AppState : int { Background = 0, Foreground = 1 };

inline const char* AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

} // namespace sdk
