#pragma once
// The one place SDL events are read. Everything that wants SDL events listens here.
#include <functional>
#include <map>

union SDL_Event;

namespace engine {

/// SDL keeps one event queue per process; two readers would steal each other's events. The app
/// shell drains the queue once per frame (before the engine's input step) and hands every event
/// to each listener in registration order. SDL input backends listen here instead of calling
/// SDL_PollEvent. Without an app shell (tests) nothing pumps, and Pump() may be called by hand.
class SdlEvents {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    /// Reads every pending SDL event and delivers it. Returns the number of events.
    static int Pump();
    /// Delivers one event as if SDL had queued it (tests, scripted input).
    static void Deliver(const SDL_Event& e);
};

} // namespace engine
