/*
 * Answers questions about the running game as JSON text. State gathers flags from the game's
 * singletons, testing each for null so that it can answer before they exist, and Point looks up
 * one UI element. In Emscripten builds two C functions hand the text to the page.
 */
#include "app/WebProbe.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILocator.h"
#include "game/items/CupManager.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace app {

std::string WebProbe::State() {
    nlohmann::json s;
    auto* gm = game::GameManager::Instant();
    auto* menu = game::MenuSelection::Instant();
    s["menu"] = menu && menu->gameObject().ActiveInHierarchy();
    // Reads the menu entry back, so it must come after the line that sets it.
    s["playing"] = gm && gm->isPlaying && !s["menu"].get<bool>();
    s["drinking"] = gm && gm->isStartDrink;
    s["shakePrompt"] = gm && gm->isShowedShaked;
    s["emptyCup"] = gm && gm->IsEmptyCup();
    auto* e = engine::Engine::Get();
    s["drops"] = e ? e->scene().FindGameObjectsWithTag("Metaball_liquid").size() : 0;
    auto* cups = game::CupManager::Instant();
    std::string unlocked;
    if (cups)
        for (const auto& id : cups->IDCupUnlock()) unlocked += (unlocked.empty() ? "" : ",") + id;
    s["cupsUnlocked"] = unlocked;
    s["cupsStored"] = engine::PlayerPrefs::GetString("CUP", "");
    s["screen"] = {engine::Screen::Width(), engine::Screen::Height()};
    return s.dump();
}

std::string WebProbe::Point(const std::string& name) {
    const auto p = engine::UILocator::ScreenPointOf(name);
    if (!p) return "null";
    // Pairs that begin with a string make nlohmann build an object; the two plain numbers of the
    // screen entry above make an array.
    return nlohmann::json{{"x", p->x}, {"y", p->y}}.dump();
}

} // namespace app

#ifdef __EMSCRIPTEN__
// The page calls these through Module.ccall; the answer stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ts_web_state() {
    static std::string answer;
    answer = app::WebProbe::State();
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* ts_web_point(const char* name) {
    // Separate from the string in ts_web_state, so asking for a point leaves the last state answer
    // intact.
    static std::string answer;
    // A null name becomes an empty one, since a std::string must not be built from a null pointer.
    answer = app::WebProbe::Point(name ? name : "");
    return answer.c_str();
}
#endif
