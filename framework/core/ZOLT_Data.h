#pragma once
// The framework's configuration data asset, loaded from the packaged resource "ZOLT_Data"
// (assets/ZOLT_Data.json). The SDK identifiers in it belong to the build configuration of the
// SDKs; the program carries none of them as literals and never logs them.
#include <string>
#include <string_view>
#include <vector>

namespace ZOLT {

enum class ADJUST_MODE : int { Sandbox = 0, Production = 1 };

/// Plain data; members keep the asset's field names. Unknown members of the file are ignored; a
/// member of the wrong type keeps its initial value and logs a warning naming the member.
struct ZOLT_Data {
    std::string LinkGoogleSheet;
    std::string Adjust_token;
    ADJUST_MODE AdjustMode = ADJUST_MODE::Sandbox;
    std::string EventsToken_AdValue;
    std::string EventsToken_LevelAchives;
    std::string Google_Android_AppID;
    std::string Google_Event_Paid_AD = "paid_ad_impression_value";
    std::string Facebook_AppID;
    std::string Facebook_ClientToken;
    std::string AppLovin_SDK_Key;
    std::string AppLovin_BannerID;
    std::string AppLovin_InterID;
    std::string AppLovin_RewardID;
    std::vector<std::string> AppLovin_ADOpenIDs;
    std::vector<std::string> AppLovin_NativeAdIDs;
    bool CHEAT_BUILD = false;
    std::string Report;

    /// Parses the asset's JSON text. Text that is not a JSON object logs an error line and yields
    /// false with `out` left at its initial values.
    static bool FromJson(std::string_view text, ZOLT_Data& out);
    /// Loads the packaged resource "ZOLT_Data". False (nothing logged) when the resource is
    /// missing; false with an error line when it is malformed.
    static bool Load(ZOLT_Data& out);
};

} // namespace ZOLT
