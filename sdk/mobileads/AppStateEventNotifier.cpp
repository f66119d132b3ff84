/*
 * Keeps handlers in a mutex-guarded list under increasing ids and calls them outside the lock.
 */
#include "sdk/mobileads/AppStateEventNotifier.h"

#include <algorithm>

namespace sdk {

int AppStateEventNotifier::Subscribe(Handler h) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(next_, std::move(h));
    return next_++;
}

void AppStateEventNotifier::Unsubscribe(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](auto& p) { return p.first == id; });
}

void AppStateEventNotifier::Raise(AppState state) {
    std::vector<std::pair<int, Handler>> copy;
    {
        std::lock_guard lock(mutex_);
        // Calling from a copy lets a handler subscribe or unsubscribe without deadlock; one
        // removed mid-raise may still run.
        copy = handlers_;
    }
    for (auto& [id, h] : copy)
        if (h) h(state);
}

} // namespace sdk
