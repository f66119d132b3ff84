#pragma once
namespace ZOLT {

/// What a rewarded-ad caller is told. `Watched` is the only state on which a reward may be
/// granted. `None` and `Closed` end a request; the others are informational.
enum class RewardVideoState : int { None = 0, Open = 1, Click = 2, Watched = 3, Closed = 4, Interupt = 5 };

inline const char* RewardVideoStateName(RewardVideoState s) {
    switch (s) {
        case RewardVideoState::None: return "None";
        case RewardVideoState::Open: return "Open";
        case RewardVideoState::Click: return "Click";
        case RewardVideoState::Watched: return "Watched";
        case RewardVideoState::Closed: return "Closed";
        case RewardVideoState::Interupt: return "Interupt";
    }
    return "unknown";
}

} // namespace ZOLT
