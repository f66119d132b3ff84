/*
 * Keeps a list of callbacks per string key and runs them from Notify on the caller's stack.
 * Subcribe creates a key's list on first use, while UnSubcribe and Notify only look it up; all
 * three return this, so calls can be chained.
 */
#include "framework/core/Observer.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "framework/core/ErrorText.h"

#include <fmt/format.h>

namespace ZOLT {

Observer* Observer::Subcribe(const std::string& key, Callback callback) {
    Listeners[key].push_back(std::move(callback));
    return this;
}

Observer* Observer::UnSubcribe(const std::string& key, const Callback& callback) {
    auto it = Listeners.find(key);
    if (it == Listeners.end()) return this;
    auto& list = it->second;
    for (auto c = list.begin(); c != list.end(); ++c)
        if (*c == callback) {
            list.erase(c);
            // The erase invalidates the iterator, so the loop must stop here; a callback added
            // twice keeps its second registration.
            break;
        }
    return this;
}

Observer* Observer::Notify(const std::string& key, const std::any& value) {
    auto it = Listeners.find(key);
    if (it == Listeners.end()) return this;
    // A copy: a callback that subscribes or unsubscribes on this key does not disturb the walk.
    const auto list = it->second;
    for (const auto& cb : list) {
        if (!cb) continue;
        engine::Guard([&] { cb(value); }, [&key](const engine::Thrown& t) {
            return fmt::format("[Kestan3rdLib]====>Notify action on key {0} error: {1}<====", key, ErrorText(t));
        });
    }
    return this;
}

} // namespace ZOLT
