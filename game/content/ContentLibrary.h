#pragma once
// The game's authored content, read from the assets: the drinks (Levels/*.json), the cup,
// topping and straw catalogues (Cups/cups.json, Toppings/toppings.json, Straws/straws.json) and
// the templates built from them. See docs/levels.md for the formats.
#include "engine/core/GameObject.h"
#include "game/content/LevelData.h"
#include "game/content/PixelsPerUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

/// One cup of the catalogue: its unlock ID, its template and the picture of its button.
struct CupEntry {
    int ID = 0;
    std::string name;
    engine::GameObject* cupTemplate = nullptr;
    std::shared_ptr<engine::Sprite> button;
};

/// Reads the content once per Engine. Templates are registered with Resources under
/// "Cups/<name>", "Toppings/<name>" and "Straws/<name>" and built into the current Engine's
/// template store. Bad entries are skipped with an error line naming the file and the entry.
/// Main thread only.
class ContentLibrary {
public:
    /// Pixels per world unit of every sprite of the art set (game::kPixelsPerUnit).
    static constexpr float kPixelsPerUnit = game::kPixelsPerUnit;
    /// Every cup is scaled so that its body (top width with both walls) is this wide in world
    /// units: the glasses look alike in size whatever their authored dimensions.
    static constexpr float kCupBodyWidth = 6.2f;
    /// Sorting order of a cup's "back" picture: under the liquid (0), the toppings (1) and the
    /// glass (-1).
    static constexpr int kBackOrder = -2;
    /// Sorting order of a cup's "front" picture (its outline and shine): over the liquid (0) and
    /// the toppings (1) inside it, under the straw (3).
    static constexpr int kFrontOrder = 2;
    /// Layers of the play area: the liquid particles ("Water", what the gauges see), cups and
    /// toppings.
    static constexpr int kLiquidLayer = 4;
    static constexpr int kCupLayer = 9;
    static constexpr int kTopingLayer = 10;
    /// Names the cup and topping layers (idempotent).
    static void NameLayers();

    /// Registers the cup, topping and straw templates from the catalogues.
    static void RegisterTemplates();
    /// Every drink, sorted by ID; sprites and cups resolved (an unknown cup leaves `Cup` empty,
    /// logged). Duplicate IDs keep the first file.
    static std::vector<std::shared_ptr<LevelData>> LoadLevels(const std::string& folder = "Levels");
    /// The cups in catalogue order.
    static std::vector<CupEntry> LoadCups();
    /// Topping templates in ID order (an ID is the index).
    static std::vector<engine::GameObject*> LoadToppings();
    static std::vector<engine::GameObject*> LoadStraws();
};

} // namespace game
