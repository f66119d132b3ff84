#pragma once
// One tile of a buffet step's page: the item's picture, a lock icon while it is locked, and the
// tap that selects it or, for a locked item, offers a rewarded video that unlocks it for good.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/play/LevelBuffet.h"
#include "game/play/TypeItem.h"

#include <memory>
#include <optional>

namespace game {

class MenuBuffet;

/// Built by MenuBuffet's page routine and destroyed with the page. The lock state is read once in
/// Init and changed afterwards only by this tile's own unlock. `ClickLock` is the tile's click
/// handler (the tile template's button is bound to it on the tile's first frame).
class ItemControl : public engine::Component {
    ENGINE_COMPONENT(ItemControl)
public:
    engine::Ref<engine::Image> imgItem;
    engine::Ref<engine::Image> imgLock;
    int id = 0;
    TypeItem type = TypeItem::Cup;
    engine::Ref<engine::GameObject> _template;
    engine::Ref<MenuBuffet> menuBuffet;
    std::shared_ptr<LevelBuffet> data;
    bool isLock = false;

    void Init(std::shared_ptr<LevelBuffet> levelBuffet, MenuBuffet* menu, int id);
    void ClickLock();
    void OnClick_Item();
    void CheckUnlockItem();

    void Start() override;
    unsigned FrameCalls() const override { return 0; }

private:
    /// The unlock test of the item's type; empty for a type without a list or a missing manager.
    std::optional<bool> UnlockTest() const;
    void Unlock();
};

} // namespace game
