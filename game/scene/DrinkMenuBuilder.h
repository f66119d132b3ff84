#pragma once
// Assembles the drink menu on the play screen: the paged strip of drink tiles, the page dots,
// the new-drink popup and the templates of tiles, pages and dots.
#include "engine/core/GameObject.h"
#include "game/content/LevelData.h"

#include <memory>
#include <vector>

namespace engine {
class Button;
class Canvas;
}

namespace game {

class MenuSelection;

/// What Build made.
struct DrinkMenuParts {
    MenuSelection* menu = nullptr;        ///< on the menu's root object, which is active
    engine::GameObject* popup = nullptr;  ///< the new-drink popup (inactive)
    engine::Button* closePopup = nullptr; ///< closes the popup
    engine::Button* home = nullptr;       ///< the menu's home control (its click is the app's to wire)
};

class DrinkMenuBuilder {
public:
    /// Tiles per page of the drink menu.
    static constexpr int kTilesPerPage = 9;

    /// Builds the menu under `canvas` with `catalogue` in menu order and lets it build its tiles
    /// (all locked until MenuSelection::Init loads the drink list).
    static DrinkMenuParts Build(engine::Canvas& canvas, std::vector<std::shared_ptr<LevelData>> catalogue);
};

} // namespace game
