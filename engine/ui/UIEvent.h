#pragma once
// A list of listeners that a UI control calls when something happens (a click, a new value).
#include "engine/core/Guard.h"

#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// Listeners run in the order they were added. A listener may add or remove listeners while the
/// event runs; the change applies from the next Invoke. A listener that throws is logged as an
/// error ("UI event listener failed: ...") and the others still run. Copying a control copies
/// its listeners (as a template's copy keeps its wiring).
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    /// Adds a listener; the answer identifies it for RemoveListener. Empty functions are ignored
    /// (the answer is then 0).
    int AddListener(Listener f) {
        if (!f) return 0;
        listeners_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    /// Removes the listener `id` answered by AddListener; unknown ids are ignored.
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy) {
            Guard([&] { e.f(args...); }, [](const Thrown& t) {
                return "UI event listener failed: " + (t.error ? t.Message() : std::string("unknown exception"));
            });
        }
    }

private:
    struct Entry {
        int id;
        Listener f;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

} // namespace engine
