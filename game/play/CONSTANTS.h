#pragma once
// Key strings of the game half: the six unlock lists (the same text is the preference-store key
// and the remote-configuration key), the collapsible-banner remote key and the bundle server.
#include <string>

namespace game {

class CONSTANTS {
public:
    static const std::string TOPING_keys;          // "TOPING"
    static const std::string CUP_keys;             // "CUP"
    static const std::string CUPBUFFET_KEYS;       // "CUPBUFFET"
    static const std::string TOPPINGBUFFET_KEYS;   // "TOPPINGBUFFET"
    static const std::string STRAW_KEYS;           // "STRAW"
    static const std::string DRINK_keys;           // "DRINK"
    static const std::string ADS_Collap;           // "ads_collapsible"
    /// Default address of the asset-bundle server. Its path is fixed; the host comes from the
    /// environment variable TS_BUNDLE_HOST when set, so a deployment can point elsewhere.
    static const std::string BundleURL;
    /// The path of the event bundle on a bundle host: "/testAssetBundle/uievent".
    static const std::string BundlePath;
};

} // namespace game
