#pragma once
// A keyed event bus. The framework uses one key: "LAN_1ST".
#include "framework/core/Callback.h"
#include "framework/core/Singleton.h"

#include <any>
#include <map>
#include <string>
#include <vector>

namespace ZOLT {

/// Main thread only. Callbacks run synchronously in subscription order; nothing is remembered,
/// so a callback subscribed after a notification does not receive it.
class Observer : public Singleton<Observer> {
    ENGINE_COMPONENT(Observer)
public:
    /// Key → callbacks in insertion order. Keys are never removed.
    std::map<std::string, std::vector<Callback>> Listeners;

    /// Appends the callback (the same one may be added more than once).
    Observer* Subcribe(const std::string& key, Callback callback);
    /// Removes the first registration equal to the callback; unknown keys or callbacks are ignored.
    Observer* UnSubcribe(const std::string& key, const Callback& callback);
    /// Calls every callback of the key with the value; a failing callback is logged and the rest
    /// still run.
    Observer* Notify(const std::string& key, const std::any& value);
};

} // namespace ZOLT
