/*
 * Runs one anchored-position tween at a time on rect, killing the previous slide before each new
 * one so that two never pull on it together.
 */
#include "game/menus/ItemMove.h"

#include "engine/tween/Tween.h"

namespace game {

void ItemMove::ShowItem() {
    if (isShow) return;
    if (!rect) return;
    engine::Tween::Kill(rect.Get());
    rect->transform().SetLocalPosition({posHide.x, posHide.y, rect->transform().LocalPosition().z});
    engine::Ref<ItemMove> self(this);
    engine::Tween::AnchorPos(*rect, {posShow.x, posShow.y}, timeDelay)
        .SetEase(engine::Ease::OutQuad)
        .SetTarget(rect.Get())
        .OnComplete([self] {
            // Set only on arrival, so a ShowItem call during the slide-in starts it again from
            // posHide.
            if (self) self->isShow = true;
        });
}

void ItemMove::HideItem(const std::function<void()>& /*callback*/) {
    if (rect) {
        engine::Tween::Kill(rect.Get());
        engine::Tween::AnchorPos(*rect, {posHide.x, posHide.y}, timeDelay).SetEase(engine::Ease::InQuad).SetTarget(rect.Get());
    }
    isShow = false;
}

} // namespace game
