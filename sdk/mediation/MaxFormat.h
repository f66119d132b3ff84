#pragma once
namespace sdk {

/// Ad formats the mediation SDK serves.
enum class MaxFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };

/// "interstitial", "rewarded", "appOpen", "banner", "mrec": also the keys of the services file.
const char* MaxFormatName(MaxFormat f);
/// The ad format as the SDK writes it into MaxAdInfo::AdFormat ("INTER", "REWARDED", ...).
const char* MaxFormatLabel(MaxFormat f);

} // namespace sdk
