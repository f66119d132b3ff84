#pragma once
// One item tile of a buffet step: its picture, the model it puts in the scene and, for a cup, the
// colours poured into it; for a topping optionally the dispenser animation that drops it.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "game/play/TypeItem.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace game {

/// An authored data asset; only `id` is set at run time (the item's index in its step's list,
/// written each time the step's tiles are built).
class LevelBuffet {
public:
    std::shared_ptr<engine::Sprite> PreviewImage;
    engine::Ref<engine::GameObject> model;   ///< the cup, topping or straw template
    std::vector<glm::vec4> Colors;           ///< a cup's liquid colours in the pouring step
    engine::Ref<engine::GameObject> spin;    ///< a topping's dispenser; may be absent
    int id = 0;
    TypeItem typeItem = TypeItem::Cup;

    bool isSpin() const { return static_cast<bool>(spin); }

    /// `CupManager::ChangeCup(model, true)`.
    void ChangeCup() const;
    /// Through the dispenser when there is one, else dropped directly.
    void SpawnTopping() const;
    /// `StrawManager::ChangeStraw(model)`.
    void ChangeStraw() const;
};

} // namespace game
