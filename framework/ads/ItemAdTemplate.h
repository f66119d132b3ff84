#pragma once
// The packaged native-ad panel "item_ad", authored in code.

namespace ZOLT {

/// Registers the template "item_ad" with the resources (once; later calls do nothing): a
/// 274 × 304 UI card (a drink tile's size) carrying an AdNativeObject with an icon, an ad-choices logo, headline,
/// body, advertiser, price and store labels, a call-to-action label on a button face and an
/// image strip whose first image is the template copied per ad image. Every asset view has a
/// 2D box collider. The mediator loads it when no panel template is set in the scene.
void RegisterItemAdTemplate();

} // namespace ZOLT
