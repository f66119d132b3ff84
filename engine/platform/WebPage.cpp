/*
 * Links engine and web page both ways: the namespace's functions run JavaScript in the page, and
 * ts_web_back puts the browser's back step into SDL's queue as key events.
 */
#include "engine/platform/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

// Called by the page when the browser goes back: a press and a release of the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void ts_web_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    // SDL_PushEvent has copied the press, so the same struct can become the release.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}
#endif

namespace engine::WebPage {

void Start() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (!window.history || !window.history.pushState) return;
        window.history.pushState({tiltandsip: 1}, "");
        window.addEventListener("popstate", function() {
            // Going back used up the entry pushed before; without a new one the next back could
            // leave the page.
            window.history.pushState({tiltandsip: 1}, "");
            Module["_ts_web_back"]();
        });
    });
#endif
}

void FirstFrame() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module["onFirstFrame"]) Module["onFirstFrame"]();
    });
#endif
}

void PersistFiles() {
#ifdef __EMSCRIPTEN__
    // A page without this hook is passed over silently.
    EM_ASM({
        if (Module["persistFiles"]) Module["persistFiles"]();
    });
#endif
}

} // namespace engine::WebPage
