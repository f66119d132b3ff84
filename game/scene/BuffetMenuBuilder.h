#pragma once
// Assembles buffet mode on the play screen: the step menu with its tile page, title, next,
// replay and home controls, the tile template, and the steps read from the content.
#include "engine/core/GameObject.h"

namespace engine {
class Button;
class Canvas;
}

namespace game {

class BuffetControler;
class MenuBuffet;

/// What Build made.
struct BuffetMenuParts {
    MenuBuffet* menu = nullptr;      ///< on an inactive object: enabling it starts the flow
    engine::Button* home = nullptr;  ///< the home control (its click is the app's to wire)
};

class BuffetMenuBuilder {
public:
    /// Builds the menu under `canvas` and hands it to `buffet`. Templates of the content must be
    /// registered first.
    static BuffetMenuParts Build(engine::Canvas& canvas, BuffetControler& buffet);
};

} // namespace game
