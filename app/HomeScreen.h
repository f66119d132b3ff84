#pragma once
// The first screen of the game: the title, "Play" (the drink menu) and "Buffet" (buffet mode).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
}

namespace game {
struct PlayScene;
class MenuSelection;
}

namespace app {

/// Sits on the home screen's root, drawn over the drink menu. Its controls stay hidden while the
/// game loads and come up once loading is done and the drink menu, built by then, has been
/// put away, so a tap can never reach a menu that is about to be hidden.
class HomeScreen : public engine::Component {
    ENGINE_COMPONENT(HomeScreen)
public:
    engine::Ref<engine::GameObject> controls;   ///< "Play" and "Buffet"
    engine::Ref<engine::GameObject> loading;    ///< the "Loading..." label
    engine::Ref<game::MenuSelection> menu;
    bool ready = false;

    /// Shows the home screen (its controls once ready).
    void Show();

    /// Builds the home screen over everything else on the play canvas and wires it: "Play" shows
    /// the drink menu, "Buffet" opens buffet mode, and the ways back (the drink menu's home
    /// control, the buffet's home control) return here; the play screen's back control returns
    /// to the drink menu.
    static HomeScreen* Build(const game::PlayScene& play, game::MenuSelection& menu, engine::Button& menuHome);

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace app
