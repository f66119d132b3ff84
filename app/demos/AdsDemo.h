#pragma once
// The advertising demo (--demo ads): the whole ad stack on the local test ad network, walked
// through every format with a capture of each.

namespace engine {
class AppShell;
}

namespace app {

/// Fills the shell's current scene: analytics wrapper, ad facade, mediator, both ad stand-ins
/// (from the services file's "mediation" and "mobileads" sections), their overlays, native ad
/// panels on a canvas, and a director that shows an interstitial, a rewarded ad watched to the
/// end, a standard then collapsible banner, an MREC, two native panels and the debugger, writing
/// ads_*.png captures, and quits when done. Run it with --virtual-clock and a limit of about 60 s.
void BuildAdsDemo(engine::AppShell& shell);

} // namespace app
