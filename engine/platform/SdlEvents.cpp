/*
 * Drains SDL's queue and hands each event to the listeners in one process-wide table.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL.h>

#include <vector>

namespace engine {
namespace {

struct Listeners {
    std::map<int, SdlEvents::Listener> map;
    // Ids rise from 1, so the map's key order is registration order and 0 can stand for no
    // listener.
    int next = 1;
};

Listeners& L() {
    static Listeners l;
    return l;
}

} // namespace

int SdlEvents::AddListener(Listener listener) {
    auto& l = L();
    const int id = l.next++;
    l.map.emplace(id, std::move(listener));
    return id;
}

void SdlEvents::RemoveListener(int id) { L().map.erase(id); }

void SdlEvents::Deliver(const SDL_Event& e) {
    // Listeners may add or remove listeners while handling; walk a snapshot of the ids.
    std::vector<int> ids;
    ids.reserve(L().map.size());
    for (auto& [id, fn] : L().map) {
        (void)fn;
        ids.push_back(id);
    }
    for (int id : ids) {
        // Looked up again because an earlier listener may have removed this one; one added
        // meanwhile waits for the next event.
        auto it = L().map.find(id);
        if (it != L().map.end()) it->second(e);
    }
}

int SdlEvents::Pump() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
    int n = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Deliver(e);
        ++n;
    }
    return n;
}

} // namespace engine
