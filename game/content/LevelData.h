#pragma once
// One drink of the menu: its picture, liquid colours (one valve each), toppings, cup and whether
// the valves turn white once the cup is full. Authored as a JSON data asset (see docs/levels.md);
// read only at run time.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

class LevelData {
public:
    /// Drink identifier: the value kept in the drink unlock list.
    int ID = 0;
    /// Picture of the finished drink. Its asset name forms the record key "count_drink_" + name.
    std::shared_ptr<engine::Sprite> PreviewImage;
    /// Topping IDs (indexes into the topping catalogue) of this drink; used outside `Play` mode.
    std::vector<int> IDTopings;
    /// Liquid colours in valve order, r, g, b, a from 0 to 1.
    std::vector<glm::vec4> Colors;
    /// The cup template placed when the level starts (owned by the template store).
    engine::Ref<engine::GameObject> Cup;
    /// The valves switch to white once the liquid reaches the switch level.
    bool autoChangeWater = false;

    // Authored references, kept for logs and for resolving the two above.
    std::string name;          ///< display name of the drink
    std::string previewPath;   ///< resource path of PreviewImage, e.g. "Sprites/Drinks/drink_00"
    std::string cupPath;       ///< template path of Cup, e.g. "Cups/cup_tall"

    /// The asset name of PreviewImage: the last component of its path.
    std::string PreviewName() const;

    /// Reads the fields from a JSON object. A level without a whole-number "ID" is refused
    /// (empty result); colour entries that are not three or four numbers from 0 to 1 (or a
    /// "#rrggbb"/"#rrggbbaa" text) and topping IDs that are not whole numbers are dropped. Every
    /// refusal writes one error line naming `source`. Sprite and cup are left to the caller.
    /// A colour as the content writes it: [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb" /
    /// "#rrggbbaa". Empty for anything else.
    static std::optional<glm::vec4> ReadColor(const nlohmann::json& c);
    static std::optional<LevelData> FromJson(const nlohmann::json& j, const std::string& source);
};

} // namespace game
