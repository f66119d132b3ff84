/*
 * Defines the shared key strings and builds the bundle address once, during static initialisation.
 */
#include "game/play/CONSTANTS.h"

#include <cstdlib>

namespace game {

namespace {
std::string BundleHost() {
    const char* host = std::getenv("TS_BUNDLE_HOST");
    // An empty variable counts as unset. The path is appended as is, so the host needs its scheme
    // and no trailing slash.
    return host && *host ? host : "http://127.0.0.1:8080";
}
} // namespace

const std::string CONSTANTS::TOPING_keys = "TOPING";
const std::string CONSTANTS::CUP_keys = "CUP";
const std::string CONSTANTS::CUPBUFFET_KEYS = "CUPBUFFET";
const std::string CONSTANTS::TOPPINGBUFFET_KEYS = "TOPPINGBUFFET";
const std::string CONSTANTS::STRAW_KEYS = "STRAW";
const std::string CONSTANTS::DRINK_keys = "DRINK";
const std::string CONSTANTS::ADS_Collap = "ads_collapsible";
const std::string CONSTANTS::BundlePath = "/testAssetBundle/uievent";
// Must stay below BundlePath: statics in one file initialise in order.
const std::string CONSTANTS::BundleURL = BundleHost() + BundlePath;

} // namespace game
