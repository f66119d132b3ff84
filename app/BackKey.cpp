/*
 * On an Escape press, runs the way out of the first entry in exits that is showing, so the order
 * of the Add calls decides which screen wins.
 */
#include "app/BackKey.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace app {

void BackKey::Add(engine::GameObject* screen, engine::Button* control) {
    exits.push_back({engine::Ref<engine::GameObject>(screen), engine::Ref<engine::Button>(control), nullptr});
}

void BackKey::Add(engine::GameObject* screen, std::function<void()> action) {
    exits.push_back({engine::Ref<engine::GameObject>(screen), {}, std::move(action)});
}

void BackKey::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (takenAbove && takenAbove()) return;
    for (const Exit& exit : exits) {
        auto* screen = exit.screen.Get();
        if (!screen || !screen->ActiveInHierarchy()) continue;
        engine::Log::Info("Back key: leaving " + screen->name);
        if (auto* control = exit.control.Get()) control->onClick.Invoke();
        else if (exit.action) exit.action();
        // Stops here even if the screen had neither a live control nor an action, so one press
        // never leaves two screens.
        return;
    }
}

} // namespace app
