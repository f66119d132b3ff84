#include "game/play/AnimDrink.h"

#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/render/Rect.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "framework/core/Debug.h"
#include "game/content/PixelsPerUnit.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/GameManager.h"
#include "game/play/GameRandom.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
/// The character's extent in its own space (feet at 0, the raised arm and the hair included).
constexpr glm::vec2 kBodyMin{-1.6f, -0.1f};
constexpr glm::vec2 kBodyMax{1.45f, 3.75f};
/// The held copy, back to front: the glass's back print, the drink, then the straw's copy (-2)
/// and the glass itself and the topping copies (-1), each on its own anchor.
constexpr int kLiquidOrder = -5;
/// How high the held drink stands, in the cup's units (the buffet pours to 7).
constexpr float kHeldLevel = 7.0f;
constexpr size_t kMaxBands = 3;
constexpr glm::vec4 kDrinkColour{0.97f, 0.66f, 0.78f, 1.0f};
} // namespace

void AnimDrink::LateUpdate() {
    auto* rig = skeleton.Get();
    auto* camera = engine::Camera::Get();
    if (!rig || !camera) return;
    const engine::Transform& t = rig->transform();
    const glm::vec3 lo = t.TransformPoint({kBodyMin, 0}), hi = t.TransformPoint({kBodyMax, 0});
    const engine::Rect view = camera->WorldRect();
    // Across only: standing on the floor, the feet may go below the view.
    const bool inView = std::min(lo.x, hi.x) >= view.x && std::max(lo.x, hi.x) <= view.xMax();
    // Only the drawing goes: the animation runs on, its events and its end still come.
    rig->color.a = inView ? 1.0f : 0.0f;
}

void AnimDrink::SetOff_Item() {
    if (item) item->SetActive(false);
}

void AnimDrink::ActionShowAnim() {
    if (auto* cups = CupManager::Instant()) cups->AddCupInList();
    if (auto* straws = StrawManager::Instant()) straws->AddCupInList();
    FillHeldCup();
    if (item) item->SetActive(true);
    SetAnimation();
}

void AnimDrink::FillHeldCup() {
    auto* cups = CupManager::Instant();
    engine::GameObject* cup = cups ? cups->CupAnim() : nullptr;
    if (!cup) return;
    // The glass's inside, in the cup's own space, from its walls: floor at 0, rim at `top`.
    float top = 0, floorHalf = 1e9f;
    for (auto* wall : cup->GetComponents<engine::PolygonCollider2D>())
        for (glm::vec2 p : wall->points) {
            top = std::max(top, p.y);
            if (p.y <= 0.0f && p.y > -0.01f) floorHalf = std::min(floorHalf, std::fabs(p.x));
        }
    if (top <= 0 || floorHalf > 100) return;
    engine::Transform& inside = cup->transform();
    // The drink: one band per colour of the pour, from the floor to the level it was poured to.
    std::vector<glm::vec4> colours;
    if (auto* gm = GameManager::Instant())
        for (const auto& c : gm->colorList)
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    if (colours.empty()) colours.push_back(kDrinkColour);
    if (colours.size() > kMaxBands) colours.resize(kMaxBands);
    auto fill = engine::Resources::LoadSprite("Sprites/UI/liquid_fill", kPixelsPerUnit);
    const float level = std::min(kHeldLevel, top * 0.85f), band = level / static_cast<float>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        auto* liquid = engine::GameObject::Create("HeldLiquid", &inside);
        liquid->transform().SetLocalPosition({0.0f, band * (static_cast<float>(i) + 0.5f), 0.0f});
        liquid->transform().SetLocalScale({2.0f * floorHalf, band, 1.0f});
        auto* sr = liquid->AddComponent<engine::SpriteRenderer>();
        sr->sprite = fill;
        sr->color = glm::vec4(glm::vec3(colours[i]), 1.0f);
        sr->sortingOrder = kLiquidOrder;
    }
    // Whatever the glass prints behind the drink stays behind it.
    for (engine::Transform* c : inside.Children())
        if (c->gameObject().name == "Back")
            if (auto* sr = c->gameObject().GetComponent<engine::SpriteRenderer>()) sr->sortingOrder = kLiquidOrder - 1;
    // The topping copies (-1) and the straw's copy (-2) stay where their managers put them on
    // their own anchors, in front of the drink; the rig's bones stand the anchors in the glass.
}

std::string AnimDrink::feeling() const {
    if (anim.empty()) return {};
    return anim[static_cast<size_t>(GameRandom::Range(0, static_cast<int>(anim.size())))];
}

void AnimDrink::SetAnimation() {
    if (!skeleton) {
        ZOLT::Debug::LogError("AnimDrink: no skeletal animation, the character cannot drink");
        return;
    }
    auto& state = skeleton->AnimationState();
    engine::Ref<AnimDrink> self(this);
    // The drinking animation's end, and only its end, shows Replay: the idle animation that
    // follows loops, and each of its loops completes too.
    if (auto* entry = state.SetAnimation(0, animStart, false))
        entry->OnComplete([self](engine::TrackEntry&) {
            if (!self || !self->skeleton) return;
            if (auto* buffet = BuffetControler::Instant()) {
                if (auto* menu = buffet->MenuBuffet()) menu->ShowButtonReplay();
                buffet->ClearItem();
            }
            // Last: the new animation replaces this entry and the listener with it.
            self->skeleton->AnimationState().SetAnimation(0, self->feeling(), true);
        });
    if (listening_) return;
    listening_ = true;
    state.OnEvent([self](engine::TrackEntry&, const engine::SkeletonEvent& e) {
        if (!self || e.Name() != "event") return;
        if (auto* gm = GameManager::Instant()) gm->ClearModel();
        if (auto* cups = CupManager::Instant()) cups->DestroyCup();
        if (auto* straws = StrawManager::Instant()) straws->DestoyStraw();
        self->StartCoroutine(self->ShowItemAtEndOfFrame());
    });
}

engine::Routine AnimDrink::ShowItemAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    if (auto* buffet = BuffetControler::Instant()) buffet->ShowItem();
}

} // namespace game
