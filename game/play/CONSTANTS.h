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
    /// Default address of the asset-bundle server: the development server on this machine. The
    /// game itself loads from the host its services file names ("bundles": {"host": ...}).
    static const std::string BundleURL;
    /// The path of the event bundle on a bundle host: "/testAssetBundle/uievent".
    static const std::string BundlePath;
};

} // namespace game
