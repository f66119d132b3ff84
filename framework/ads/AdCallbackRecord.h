#pragma once
// The record of what the game's ad callers are told, for whoever tests the game.
#include "framework/ads/AD_TYPE.h"

namespace ZOLT {

/// Appends one line to ads.jsonl in the persistent data folder for every state the ad facade
/// hands to a caller's callback (interstitial, rewarded and app-open states), next to what the
/// ad SDKs record there:
///   {"t": 12.3, "sdk": "framework", "op": "state", "format": "reward", "state": "Interupt"}
/// App-open states also carry "id", the app-open ID. `t` is the engine clock of the other
/// records. Any thread; a record that cannot be written is logged once by the writer.
class AdCallbackRecord {
public:
    static void Append(AD_TYPE format, const char* state, int id = -1);
};

} // namespace ZOLT
