/*
 * Holds the single definition of each key string and of the bundle address.
 */
#include "game/play/CONSTANTS.h"

namespace game {

const std::string CONSTANTS::TOPING_keys = "TOPING";
const std::string CONSTANTS::CUP_keys = "CUP";
const std::string CONSTANTS::CUPBUFFET_KEYS = "CUPBUFFET";
const std::string CONSTANTS::TOPPINGBUFFET_KEYS = "TOPPINGBUFFET";
const std::string CONSTANTS::STRAW_KEYS = "STRAW";
const std::string CONSTANTS::DRINK_keys = "DRINK";
const std::string CONSTANTS::ADS_Collap = "ads_collapsible";
const std::string CONSTANTS::BundlePath = "/testAssetBundle/uievent";
// Must stay below BundlePath: statics of one file are constructed in order, and this one reads it.
const std::string CONSTANTS::BundleURL = "http://127.0.0.1:8080" + BundlePath;

} // namespace game
