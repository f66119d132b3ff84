/*
 * Builds buffet mode's menu as a tree of objects under the given canvas and stores the parts in
 * one MenuBuffet. The tile is registered as a named template first, because Build loads it by that
 * name straight afterwards. Title, next and replay begin at their hidden position, each with an
 * ItemMove that knows both ends of its travel. At the end the menu is given to the
 * BuffetControler, and the caller gets the menu and the home button, which has no click listener
 * at that point.
 */
#include "game/menus/BuffetMenuBuilder.h"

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
#include "game/menus/BuffetContent.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/ItemControl.h"
#include "game/menus/ItemMove.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/UiBuild.h"

namespace game {

namespace {

constexpr const char* kTile = "UI/BuffetTile";

// Registers the tile once per name, so Build can run again without registering it twice. The
// builder function captures nothing and works only on the root it is handed.
void RegisterTile() {
    if (engine::Resources::HasTemplate(kTile)) return;
    engine::Resources::RegisterTemplate(kTile, [](engine::GameObject& root) {
        root.name = "BuffetTile";
        UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, {210, 220});
        auto* frameImage = UiBuild::ImageOf(&root, "Sprites/UI/panel");
        root.AddComponent<engine::Button>()->targetGraphic = frameImage;
        auto* tile = root.AddComponent<ItemControl>();
        // Child 0: the tile's shine; child 1: the picture (scaled per step); child 2: the lock.
        auto* shine = UiBuild::Node(*root.scene(), "Shine", &root);
        UiBuild::Rect(shine, {0.5f, 0.0f}, {0, 30}, {170, 26});
        auto* shineImage = UiBuild::ImageOf(shine, "Sprites/UI/table");
        // Shine, picture and lock all ignore the pointer, so a press anywhere on the tile reaches
        // the root image that the Button uses as its target.
        shineImage->raycastTarget = false;
        auto* picture = UiBuild::Node(*root.scene(), "Picture", &root);
        UiBuild::Rect(picture, {0.5f, 0.5f}, {0, 10}, {150, 150});
        tile->imgItem = UiBuild::ImageOf(picture, "");
        tile->imgItem->raycastTarget = false;
        auto* lock = UiBuild::Node(*root.scene(), "Lock", &root);
        UiBuild::Rect(lock, {1, 0}, {-40, 40}, {64, 64});
        tile->imgLock = UiBuild::ImageOf(lock, "Sprites/UI/lock");
        tile->imgLock->raycastTarget = false;
        lock->SetActive(false);
    });
}

/// A control that slides between `hide` and `show` (anchored at the canvas centre).
ItemMove* Slider(engine::GameObject* g, glm::vec2 show, glm::vec2 hide, float seconds) {
    // The control must already have its RectTransform, since the mover stores the one found here.
    // Callers place it at `hide` beforehand, so the first slide starts where the control stands.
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
    // Switched off while still empty, so the menu is not active in the scene while its fields are
    // being filled.
    root->SetActive(false);
    UiBuild::Fill(root);
    auto* menu = root->AddComponent<MenuBuffet>();
    menu->DataPick = BuffetContent::LoadSteps();
    // Relies on RegisterTile above: the loaded template is dereferenced at once, without a null
    // test.
    menu->TemplatesItem = engine::Resources::LoadTemplate(kTile)->GetComponent<ItemControl>();

    // Title panel, sliding down from above the screen.
    auto* title = UiBuild::Node(scene, "BuffetTitle", root);
    UiBuild::Rect(title, {0.5f, 0.5f}, {0, 1100}, {620, 150});
    UiBuild::ImageOf(title, "Sprites/UI/title_ribbon")->raycastTarget = false;
    menu->txtTile = UiBuild::Translated(UiBuild::Label(title, "", 56, glm::vec4(1.0f)), "");
    // Shown 320 units lower than hidden: y goes from 1100, where the panel was placed above, to
    // 780.
    menu->titleItem = Slider(title, {0, 780}, {0, 1100}, 0.4f);

    // The tile page: a horizontal strip at the bottom.
    auto* strip = UiBuild::Node(scene, "BuffetItems", root);
    UiBuild::Rect(strip, {0.5f, 0.5f}, {0, -640}, {1060, 270});
    UiBuild::ImageOf(strip, "Sprites/UI/panel")->color = {1, 1, 1, 0.85f};
    // Clips the row to the strip. At 210 units a tile, five tiles need 5 × 210 + 4 × 16 + 2 × 20 =
    // 1154 of the 1060 available, so the last one is cut until the row is scrolled.
    strip->AddComponent<engine::RectMask2D>();
    auto tiles = UiBuild::HorizontalScroll(strip, "Content", {1060, 240});
    tiles.row->spacing = 16;
    tiles.row->padding.left = 20;
    tiles.row->padding.right = 20;
    // The row stops at its first and last tile instead of being pulled past them.
    tiles.scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    menu->ScrollViewUI = strip;
    menu->conten = tiles.content;

    // Next, replay and home.
    menu->btnNext = UiBuild::ButtonOf(root, "Next", "Sprites/UI/button_green", {0.5f, 0.5f}, {800, -380}, {320, 110}, "");
    auto* nextLabel = UiBuild::Node(scene, "NextLabel", &menu->btnNext->gameObject());
    UiBuild::Fill(nextLabel);
    UiBuild::Translated(UiBuild::Label(nextLabel, MenuBuffet::NEXT, 48, glm::vec4(1.0f)), "next");
    // Same hidden point as the button's own position; showing it moves it 470 units to the left at
    // an unchanged height.
    Slider(&menu->btnNext->gameObject(), {330, -380}, {800, -380}, 0.3f);
    menu->btnNext->gameObject().SetActive(false);

    menu->replay = UiBuild::ButtonOf(root, "Replay", "Sprites/UI/button_pink", {0.5f, 0.5f}, {0, -1200}, {360, 120}, "Replay");
    // Rises 640 units, from y -1200 to -560.
    Slider(&menu->replay->gameObject(), {0, -560}, {0, -1200}, 0.4f);
    menu->replay->gameObject().SetActive(false);

    auto* home = UiBuild::ButtonOf(root, "Home", "Sprites/UI/button_round", {0.5f, 0.5f}, {-450, 870}, {120, 120}, "");
    UiBuild::Label(&home->gameObject(), "<", 64, glm::vec4(1.0f));
    // The menu keeps the home object, while the Button itself goes back to the caller in the
    // result.
    menu->btnHome = &home->gameObject();

    // Done last, so the controller first sees a menu whose fields are set.
    buffet.menuBuffet = menu;
    return {menu, home};
}

} // namespace game
