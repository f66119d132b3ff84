#pragma once
namespace ZOLT {

/// What an app-open caller is told, together with the app-open ID.
enum class OpenAdState : int { None = 0, Open = 1, Click = 2, Closed = 3 };

inline const char* OpenAdStateName(OpenAdState s) {
    switch (s) {
        case OpenAdState::None: return "None";
        case OpenAdState::Open: return "Open";
        case OpenAdState::Click: return "Click";
        case OpenAdState::Closed: return "Closed";
    }
    return "unknown";
}

} // namespace ZOLT
