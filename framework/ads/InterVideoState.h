#pragma once
namespace ZOLT {

/// What an interstitial caller is told. `None` and `Closed` end a request; `Open`, `Click` and
/// `Interupt` are informational (`Interupt` may be followed by `Closed`).
enum class InterVideoState : int { None = 0, Open = 1, Click = 2, Closed = 3, Interupt = 4 };

inline const char* InterVideoStateName(InterVideoState s) {
    switch (s) {
        case InterVideoState::None: return "None";
        case InterVideoState::Open: return "Open";
        case InterVideoState::Click: return "Click";
        case InterVideoState::Closed: return "Closed";
        case InterVideoState::Interupt: return "Interupt";
    }
    return "unknown";
}

} // namespace ZOLT
