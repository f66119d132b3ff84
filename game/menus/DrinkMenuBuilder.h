#pragma once
// Builds the screens around the play screen: the home screen, the paged drink menu with its page
// dots and new-drink popup, and the no-ad notice, all into the play canvas and wired to the play
// screen's controls.
#include "engine/core/GameObject.h"

#include <string>

namespace engine {
class Button;
}

namespace ZOLT {
class AdNativeObject;
}

namespace game {

struct PlayScene;
class MenuSelection;

/// Layout, in canvas units of the play canvas (1080 × 1920 at its reference resolution): the
/// home screen and the drink menu each cover the canvas. The menu holds a title, a home control
/// (top left), a horizontal scroll view of pages of 3 × 3 tiles laid out by
/// FelexiableLayoutGroup, the page dots below it and the new-drink popup above it; the menu
/// carries a canvas of its own that is not a screen-space overlay, so the native panels shown
/// in its tiles record their clicks and impressions.
///
/// Wiring: "Play" on the home screen hides it and shows the menu; the menu's "Home" control does
/// the reverse; the play screen's back control shows the menu again; "PopupClose" closes the
/// new-drink popup. Starting a drink hides the menu (MenuSelection does it).
class DrinkMenuBuilder {
public:
    /// What Build made, for the scene's wiring and for tests.
    struct Built {
        MenuSelection* menu = nullptr;
        engine::GameObject* home = nullptr;           ///< the home screen, built inactive
        /// The row of mode controls on the home screen ("ModeRow", a horizontal layout group);
        /// it holds "Play". Further modes put their control here.
        engine::GameObject* modeRow = nullptr;
        engine::Button* playButton = nullptr;         ///< "Play"
        engine::Button* homeButton = nullptr;         ///< "Home", on the menu
        engine::GameObject* newDrinkPopup = nullptr;  ///< "NewDrinkPopup", inactive until a drink is unlocked
        engine::Button* popupClose = nullptr;         ///< "PopupClose"
        engine::GameObject* noAdNotice = nullptr;     ///< "NoAdNotice" (AdPopUpMoving), inactive
    };

    /// Builds everything into `play.canvas` of the current engine's scene; the menu object is
    /// active (the loading-done step builds and hides it), the catalogue is `play.levels`.
    static Built Build(PlayScene& play);

    /// A native-ad panel shaped like a drink tile (icon, headline, advertiser, image strip, body,
    /// price, store, call to action; every view with its box collider), made inactive under
    /// `parent`. The menu's native places show panels like this; hand them to the mediator.
    static ZOLT::AdNativeObject* BuildTileAdPanel(engine::GameObject* parent, const std::string& name);
};

} // namespace game
