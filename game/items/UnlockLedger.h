#pragma once
// The shared steps of the item unlock lists: load from the store, top up from the remote
// configuration, test, and extend the store one ID at a time.
#include "game/play/IdList.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace game {

/// Shared steps for the owners of unlock lists (cups, toppings, straws). The lists themselves stay
/// fields of their owners; these functions only read and write them.
class UnlockLedger {
public:
    /// Replaces `list` with the split stored text of `key` (default ""), then asks the remote
    /// configuration for the same key and appends its entries when (and if) it arrives. `owner`
    /// must outlive nothing: the callback checks that the owner is still alive.
    static void Load(std::vector<std::string>& list, const std::string& key, engine::Component* owner);

    /// Part of Load: the entries the remote configuration adds for this run.
    static void AppendRemote(std::vector<std::string>& list, const std::string& text);

    /// Adds `id` unless `isUnlocked` already says it is there: appends its decimal text to
    /// `list` and to the stored text of `key`. With `logLine` the new stored text is written as
    /// an error line "====>" + text (the cup and topping lists do this). Returns true when added.
    static bool Unlock(std::vector<std::string>& list, int id, const std::string& key, bool isUnlocked,
                       bool logLine);
};

} // namespace game
