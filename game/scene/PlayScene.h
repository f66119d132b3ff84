#pragma once
// Builds the play screen of the game scene: the play area (cup spot, buoyancy areas, liquid
// spawner, drinking trigger), the managers of the play loop and the in-level controls, wired
// together as the game expects. The app adds the framework's services around it; tests build
// it on the scene harness.
#include "engine/core/GameObject.h"
#include "game/content/ContentLibrary.h"

#include <memory>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class LiquidSpawner;
class Text;
class Button;
}

namespace game {

class GameManager;
class UIManager;
class CupManager;
class TopingManager;
class StrawManager;
class BuffetControler;
class MenuBuffet;

/// What Build made, for the wiring of the app and for tests.
struct PlayScene {
    // Placement of the play area in world units (camera size 8: 16 units high).
    static constexpr float kCupFloorY = -6.5f;    ///< the cup's floor; the gauges measure from here
    static constexpr float kSpawnerY = 5.0f;      ///< height of the liquid spawner (ray origin)
    static constexpr float kGaugeX = 1.85f;       ///< the level gauges stand at x = -kGaugeX and kGaugeX
    static constexpr float kTapY = 6.5f;          ///< height of the valves' centres: where a pour starts
    static constexpr float kCupTop = 9.1f;        ///< the highest rim of the cups above their floor
    static constexpr float kCameraSize = 8.0f;    ///< the least orthographic size of the play view
    /// World width the play view always shows: the cups (one body width, ContentLibrary) with the
    /// cup and topping columns beside them, on any phone's aspect.
    static constexpr float kPlayWidth = 12.6f;
    /// The play view's orthographic size for a screen of `aspect` (width / height): tall, narrow
    /// phones see more above and below the cup, never less beside it.
    static float CameraSizeFor(float aspect);
    /// World width of the buffet's wide view (its orthographic size 17 on a 9:16 screen).
    static constexpr float kWideWidth = 19.2f;
    /// Height of the background's table edge, as a fraction of the screen from the bottom.
    static constexpr float kTableLine = 0.19f;

    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
    GameManager* gameManager = nullptr;
    UIManager* uiManager = nullptr;
    CupManager* cupManager = nullptr;
    TopingManager* topingManager = nullptr;
    StrawManager* strawManager = nullptr;
    BuffetControler* buffet = nullptr;
    engine::LiquidSpawner* spawner = nullptr;
    engine::GameObject* cupButtons = nullptr;    ///< the row of cup buttons (in the level controls)
    engine::Button* finishButton = nullptr;
    engine::Button* backButton = nullptr;
    MenuBuffet* menuBuffet = nullptr;        ///< the buffet step menu (inactive until opened)
    engine::Button* buffetHome = nullptr;    ///< leaves buffet mode; the app adds where the player goes
    std::vector<std::shared_ptr<LevelData>> levels;
    std::vector<CupEntry> cups;

    /// Builds everything into the current engine's scene. Content comes from the assets.
    static PlayScene Build();
    /// Enters buffet mode: the mode switch, the wide view of the table and the step menu at step 0.
    void OpenBuffet() const;
    /// The same on the given objects (null ones: nothing happens), for callers that hold handles.
    static void OpenBuffet(GameManager* gameManager, BuffetControler* buffet, MenuBuffet* menuBuffet);
    /// The drink with this ID, or null.
    std::shared_ptr<LevelData> Level(int id) const;
};

} // namespace game
