#pragma once
// The first screen of the game: the title, the three modes ("Play", "Drink", "Buffet"), the
// settings control, and the loading screen shown in its place while the game loads.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
class Slider;
class Text;
}

namespace game {

struct PlayScene;
class MenuSelection;

/// Sits on the home screen's root, drawn over the drink menu. Its controls stay hidden while the
/// game loads and come up once loading is done and the drink menu, built by then, has been
/// put away, so a tap can never reach a menu that is about to be hidden.
class HomeScreen : public engine::Component {
    ENGINE_COMPONENT(HomeScreen)
public:
    engine::Ref<engine::GameObject> controls;   ///< the mode controls and the settings control
    engine::Ref<engine::GameObject> loading;    ///< the loading screen: label, bar, percentage, version
    engine::Ref<game::MenuSelection> menu;
    engine::Ref<engine::Button> settingsButton;   ///< "HomeSettings"; the scene says what it opens
    engine::Ref<engine::Slider> loadingBar;       ///< 0 to 100, filled by the loading manager
    engine::Ref<engine::Text> loadingPercent;
    engine::Ref<engine::Text> versionText;
    bool ready = false;

    /// Shows the home screen (its controls once ready).
    void Show();

    /// Builds the home screen over everything else on the play canvas and wires it: "Play"
    /// switches to `Play` mode and shows the drink menu, "Drink" switches to `Drink` mode (the
    /// drink's own toppings, automatic pour and drop) and shows the same menu, "Buffet" opens
    /// buffet mode; the ways back (the drink menu's home control, the buffet's home control)
    /// return here; the play screen's back control returns to the drink menu.
    static HomeScreen* Build(const game::PlayScene& play, game::MenuSelection& menu, engine::Button& menuHome);

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace game
