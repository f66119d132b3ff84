/*
 * Each late update decides from the buffet's state whether the pouring line is up, then sets the
 * spawner's rate and places the line to match. The rate is touched only when that decision flips,
 * while position and width are recomputed on each frame the line is up, so they follow a changed
 * cup. A missing spawner or line drops only its own half of the work.
 */
#include "game/menus/BuffetTargetLine.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "game/items/CupManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/GameManager.h"
#include "game/play/GameMode.h"

#include <glm/vec3.hpp>

namespace game {

namespace {
constexpr int kPouringStep = 1;
}

void BuffetTargetLine::LateUpdate() {
    auto* gm = GameManager::Instant();
    auto* buffet = BuffetControler::Instant();
    auto* menu = buffet ? buffet->MenuBuffet() : nullptr;
    auto* cups = CupManager::Instant();
    engine::GameObject* cup = cups ? cups->CurrentCup() : nullptr;
    const bool show = gm && menu && cup && gm->GameMode() == GameMode::Buffet && menu->IdStep() == kPouringStep &&
                      menu->gameObject().ActiveInHierarchy() && buffet->isDone && !gm->_waterEffector.empty() &&
                      gm->_waterEffector.front();
    auto* pour = spawner.Get();
    // Saving the rate on every frame would overwrite normalRate_ with pourRate and lose the value
    // to restore.
    if (show != showing_) {
        showing_ = show;
        if (pour) {
            if (show) {
                normalRate_ = pour->rate;
                pour->rate = pourRate;
            } else if (normalRate_ > 0) {
                pour->rate = normalRate_;
            }
        }
    }
    auto* sprite = line.Get();
    if (!sprite) return;
    if (sprite->gameObject().ActiveSelf() != show) sprite->gameObject().SetActive(show);
    if (!show) return;
    // Across the glass, at the height where the gauges read `level`.
    const float gaugeY = gm->_waterEffector.front()->transform().Position().y;
    float width = 6.2f, x = cup->transform().Position().x;
    if (cup->transform().ChildCount() > 0)
        if (auto* glass = cup->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>()) {
            const auto bounds = glass->WorldBounds();
            if (bounds.width > 0) {
                width = bounds.width;
                x = bounds.center().x;
            }
        }
    const float drawn = sprite->sprite ? sprite->sprite->rect().width / sprite->sprite->pixelsPerUnit() : 0.0f;
    // A glass 3.1 units wide and a line picture of 310 pixels at 50 per unit give 3.1 / 6.2 = 0.5;
    // with no picture, drawn is 0 and the scale stays 1.
    const float across = drawn > 0 ? width / drawn : 1.0f;
    sprite->transform().SetPosition({x, gaugeY + level, 0});
    sprite->transform().SetLocalScale({across, 1.0f, 1.0f});
}

} // namespace game
