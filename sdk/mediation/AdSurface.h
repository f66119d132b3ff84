#pragma once
#include <string>

namespace sdk {

/// One thing an ad stand-in has on the screen, for the overlay drawer and for tests.
struct AdSurface {
    enum class Kind { Interstitial, Rewarded, AppOpen, Banner, MRec, BannerView, Debugger };
    Kind kind = Kind::Banner;
    std::string adUnit;
    std::string network;
    double revenue = 0;
    /// Full-screen: the close control is shown (a rewarded ad only after its countdown, unless
    /// the network lets it be closed early).
    bool closable = false;
    /// Rewarded: whole seconds left on the watch countdown (0 once the reward is granted).
    int secondsLeft = 0;
    /// Banner view: loaded with the "collapsible" extra, and currently opened large.
    bool collapsible = false;
    bool expanded = false;
    /// Debugger: one text row per ad unit.
    std::string text;
};

} // namespace sdk
