#include "game/scene/BuffetMenuBuilder.h"

#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/content/BuffetContent.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/ItemControl.h"
#include "game/menus/ItemMove.h"
#include "game/menus/MenuBuffet.h"
#include "game/scene/UiBuild.h"

namespace game {

namespace {

constexpr const char* kTile = "UI/BuffetTile";
const glm::vec2 kTileSize{200, 210};
/// The picture's square in the tile; a step's `sizeScaleItem` scales it, up to kPictureRoom.
const glm::vec2 kPictureSize{130, 130};
/// The strip: its height, its bottom edge above the screen's (clear of the banner, at most 170
/// canvas units high on a phone), and its side margins.
constexpr float kStripHeight = 250;
constexpr float kStripBottom = 190;
constexpr float kStripMargin = 12;

void RegisterTile() {
    if (engine::Resources::HasTemplate(kTile)) return;
    engine::Resources::RegisterTemplate(kTile, [](engine::GameObject& root) {
        root.name = "BuffetTile";
        UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, kTileSize);
        auto* frameImage = UiBuild::ImageOf(&root, "Sprites/UI/panel");
        root.AddComponent<engine::Button>()->targetGraphic = frameImage;
        auto* tile = root.AddComponent<ItemControl>();
        // Child 0: the tile's shine; child 1: the picture (scaled per step); child 2: the lock.
        auto* shine = UiBuild::Node(*root.scene(), "Shine", &root);
        UiBuild::Rect(shine, {0.5f, 0.0f}, {0, 30}, {170, 26});
        auto* shineImage = UiBuild::ImageOf(shine, "Sprites/UI/table");
        shineImage->raycastTarget = false;
        auto* picture = UiBuild::Node(*root.scene(), "Picture", &root);
        UiBuild::Rect(picture, {0.5f, 0.5f}, {0, 12}, kPictureSize);
        tile->imgItem = UiBuild::ImageOf(picture, "");
        tile->imgItem->raycastTarget = false;
        tile->imgItem->preserveAspect = true;   // fitted into its square, whatever its shape
        auto* lock = UiBuild::Node(*root.scene(), "Lock", &root);
        UiBuild::Rect(lock, {1, 0}, {-36, 36}, {56, 56});
        tile->imgLock = UiBuild::ImageOf(lock, "Sprites/UI/lock");
        tile->imgLock->raycastTarget = false;
        lock->SetActive(false);
    });
}

/// A control that slides between `hide` and `show` (anchored at the canvas centre).
ItemMove* Slider(engine::GameObject* g, glm::vec2 show, glm::vec2 hide, float seconds) {
    auto* mover = g->AddComponent<ItemMove>();
    mover->rect = g->GetComponent<engine::RectTransform>();
    mover->posShow = {show, 0};
    mover->posHide = {hide, 0};
    mover->timeDelay = seconds;
    return mover;
}

} // namespace

BuffetMenuParts BuffetMenuBuilder::Build(engine::Canvas& canvas, BuffetControler& buffet) {
    RegisterTile();
    engine::Scene& scene = *canvas.gameObject().scene();
    auto* root = UiBuild::Node(scene, "BuffetMenu", &canvas.gameObject());
    root->SetActive(false);
    UiBuild::Fill(root);
    auto* menu = root->AddComponent<MenuBuffet>();
    menu->DataPick = BuffetContent::LoadSteps();
    menu->TemplatesItem = engine::Resources::LoadTemplate(kTile)->GetComponent<ItemControl>();

    // Title panel, sliding down from above the screen.
    auto* title = UiBuild::Node(scene, "BuffetTitle", root);
    UiBuild::Rect(title, {0.5f, 1.0f}, {0, 200}, {620, 150});
    UiBuild::ImageOf(title, "Sprites/UI/title_ribbon")->raycastTarget = false;
    menu->txtTile = UiBuild::Translated(UiBuild::RibbonLabel(title, "", 56), "");
    menu->titleItem = Slider(title, {0, -180}, {0, 200}, 0.4f);

    // The tile page: a strip across the bottom, as wide as the screen allows, above the banner.
    auto* strip = UiBuild::Node(scene, "BuffetItems", root);
    auto* stripRect = UiBuild::Rect(strip, {0.5f, 0.0f}, {0, kStripBottom + kStripHeight / 2}, {0, kStripHeight});
    stripRect->SetAnchorMin({0.0f, 0.0f});
    stripRect->SetAnchorMax({1.0f, 0.0f});
    stripRect->SetSizeDelta({-2 * kStripMargin, kStripHeight});
    UiBuild::ImageOf(strip, "Sprites/UI/panel")->color = {1, 1, 1, 0.85f};
    strip->AddComponent<engine::RectMask2D>();
    auto tiles = UiBuild::HorizontalScroll(strip, "Content", {kTileSize.x, kTileSize.y + 20});
    tiles.row->spacing = 16;
    tiles.row->padding.left = 16;
    tiles.row->padding.right = 16;
    tiles.scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    menu->ScrollViewUI = strip;
    menu->conten = tiles.content;

    // Next, replay and home.
    // Next slides in from the right, above the strip, and stops beside the cup, clear of its
    // glass at every aspect (the glass reaches about 73 % of the width).
    const float aboveStrip = kStripBottom + kStripHeight + 90;
    menu->btnNext = UiBuild::ButtonOf(root, "Next", "Sprites/UI/button_green", {1.0f, 0.0f}, {300, aboveStrip}, {220, 110}, "");
    auto* nextLabel = UiBuild::Node(scene, "NextLabel", &menu->btnNext->gameObject());
    UiBuild::Fill(nextLabel);
    UiBuild::Translated(UiBuild::Label(nextLabel, MenuBuffet::NEXT, 48, glm::vec4(1.0f)), "next");
    Slider(&menu->btnNext->gameObject(), {-140, aboveStrip}, {300, aboveStrip}, 0.3f);
    menu->btnNext->gameObject().SetActive(false);

    // Replay rises from below the screen to above the strip once the character has drunk.
    menu->replay = UiBuild::ButtonOf(root, "Replay", "Sprites/UI/button_pink", {0.5f, 0.0f}, {0, -200}, {340, 120}, "Replay");
    UiBuild::Translated(menu->replay->GetComponentInChildren<engine::Text>(true), "replay");
    Slider(&menu->replay->gameObject(), {0, aboveStrip}, {0, -200}, 0.4f);
    menu->replay->gameObject().SetActive(false);

    // The round button's picture is the back arrow.
    auto* home = UiBuild::ButtonOf(root, "Home", "Sprites/UI/button_round", {0.0f, 1.0f}, {90, -90}, {120, 120}, "");
    menu->btnHome = &home->gameObject();

    buffet.menuBuffet = menu;
    return {menu, home};
}

} // namespace game
