#pragma once
// Ad formats. The value indexes the mediator's per-format tables (open..native only) and the
// enumerator name is what analytics receives as "ad_format".
namespace ZOLT {

enum class AD_TYPE : int { open = 0, resume = 1, banner = 2, inter = 3, reward = 4, native = 5, MRecs = 6 };

/// Number of formats with an off flag and a click slot (open..native); MRecs has neither.
inline constexpr int kGatedAdTypes = 6;

/// The enumerator name ("open", "banner", ..., "MRecs"); "unknown" for a value outside the list.
inline const char* AD_TYPEName(AD_TYPE t) {
    switch (t) {
        case AD_TYPE::open: return "open";
        case AD_TYPE::resume: return "resume";
        case AD_TYPE::banner: return "banner";
        case AD_TYPE::inter: return "inter";
        case AD_TYPE::reward: return "reward";
        case AD_TYPE::native: return "native";
        case AD_TYPE::MRecs: return "MRecs";
    }
    return "unknown";
}

} // namespace ZOLT
