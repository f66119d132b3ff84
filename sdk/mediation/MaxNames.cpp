// Text forms of the small mediation enumerations.
#include "sdk/mediation/MaxBannerPosition.h"
#include "sdk/mediation/MaxEvent.h"
#include "sdk/mediation/MaxFormat.h"

namespace sdk {

// The returned literals live for the whole program, so callers may keep the pointer.
// TestMediationConfig derives its section keys from these names, so changing one changes which
// settings are read.
const char* MaxFormatName(MaxFormat f) {
    switch (f) {
        case MaxFormat::Interstitial: return "interstitial";
        case MaxFormat::Rewarded: return "rewarded";
        case MaxFormat::AppOpen: return "appOpen";
        case MaxFormat::Banner: return "banner";
        case MaxFormat::MRec: return "mrec";
    }
    // Reached only by a value cast from outside the enumeration.
    return "unknown";
}

// Kept apart from MaxFormatName because the two spellings differ in more than case: Interstitial
// is "interstitial" there and "INTER" here.
const char* MaxFormatLabel(MaxFormat f) {
    switch (f) {
        case MaxFormat::Interstitial: return "INTER";
        case MaxFormat::Rewarded: return "REWARDED";
        case MaxFormat::AppOpen: return "APPOPEN";
        case MaxFormat::Banner: return "BANNER";
        case MaxFormat::MRec: return "MREC";
    }
    return "UNKNOWN";
}

// Some texts are shorter than the enumerator: ReceivedReward gives "reward" and RevenuePaid gives
// "revenue", so a name cannot be rebuilt from its enumerator by rule.
const char* MaxEventName(MaxEvent e) {
    switch (e) {
        case MaxEvent::Loaded: return "loaded";
        case MaxEvent::LoadFailed: return "load_failed";
        case MaxEvent::DisplayFailed: return "display_failed";
        case MaxEvent::Displayed: return "displayed";
        case MaxEvent::Clicked: return "clicked";
        case MaxEvent::Hidden: return "hidden";
        case MaxEvent::ReceivedReward: return "reward";
        case MaxEvent::RevenuePaid: return "revenue";
        case MaxEvent::Expanded: return "expanded";
        case MaxEvent::Collapsed: return "collapsed";
    }
    return "unknown";
}

// Used when banner and MREC creations are written to the call record.
const char* MaxBannerPositionName(MaxBannerPosition p) {
    switch (p) {
        case MaxBannerPosition::TopLeft: return "TopLeft";
        case MaxBannerPosition::TopCenter: return "TopCenter";
        case MaxBannerPosition::TopRight: return "TopRight";
        case MaxBannerPosition::Centered: return "Centered";
        case MaxBannerPosition::CenterLeft: return "CenterLeft";
        case MaxBannerPosition::CenterRight: return "CenterRight";
        case MaxBannerPosition::BottomLeft: return "BottomLeft";
        case MaxBannerPosition::BottomCenter: return "BottomCenter";
        case MaxBannerPosition::BottomRight: return "BottomRight";
    }
    // An out-of-range value reads as a real position, not as "unknown" like the other functions.
    return "BottomCenter";
}

} // namespace sdk
