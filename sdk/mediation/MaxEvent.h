#pragma once
namespace sdk {

/// Events a handler can subscribe to. Which events a format raises:
///  full-screen (interstitial, rewarded, app-open): Loaded, LoadFailed, DisplayFailed, Displayed,
///  Clicked, Hidden, RevenuePaid, and for rewarded ads ReceivedReward;
///  banner: Loaded, LoadFailed, Clicked, RevenuePaid; MREC: the banner's plus Expanded, Collapsed.
enum class MaxEvent { Loaded, LoadFailed, DisplayFailed, Displayed, Clicked, Hidden, ReceivedReward, RevenuePaid, Expanded, Collapsed };

const char* MaxEventName(MaxEvent e);

} // namespace sdk
