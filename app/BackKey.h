#pragma once
// The Android back key (Escape on a desktop): it does what the top-most screen's way-out control
// does.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class GameObject;
}

namespace app {

/// Holds the screens of the game scene, top-most first, each with the control that leaves it.
/// On a press of the back key the first screen that is showing (active in the hierarchy) has
/// its control clicked, once, even while that control is still hidden (the rating popup's
/// no-thanks, which appears after a delay); a screen with no control runs its action instead
/// (the home screen leaves the app). Nothing happens while no listed screen shows. While a
/// full-screen ad is up the key is the ad's (`takenAbove`), never the screens' beneath it.
class BackKey : public engine::Component {
    ENGINE_COMPONENT(BackKey)
public:
    struct Exit {
        engine::Ref<engine::GameObject> screen;
        engine::Ref<engine::Button> control;
        std::function<void()> action;   ///< used when there is no control
    };
    std::vector<Exit> exits;
    /// Asked first: true when something above the game (a full-screen ad) took the key.
    std::function<bool()> takenAbove;

    void Add(engine::GameObject* screen, engine::Button* control);
    void Add(engine::GameObject* screen, std::function<void()> action);

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace app
