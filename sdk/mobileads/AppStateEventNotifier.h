#pragma once
#include "sdk/mobileads/AppState.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk {

/// Tells subscribers when the app goes to the background or comes back. Subscribers run on the
/// thread that raises the change (the main thread: see AppStateRelay).
class AppStateEventNotifier {
public:
    using Handler = std::function<void(AppState)>;

    /// Returns an id for Unsubscribe.
    int Subscribe(Handler h);
    void Unsubscribe(int id);
    /// Calls every subscriber in subscription order. An exception from a subscriber propagates
    /// to the caller (the platform does not guard app-state handlers).
    void Raise(AppState state);

private:
    std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

} // namespace sdk
