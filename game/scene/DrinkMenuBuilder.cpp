#include "game/scene/DrinkMenuBuilder.h"

#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/localisation/LanguageChild.h"
#include "game/menus/FelexiableLayoutGroup.h"
#include "game/menus/MenuSelection.h"
#include "game/menus/RotateEffect.h"
#include "game/scene/UiBuild.h"

namespace game {

namespace {

constexpr const char* kTile = "UI/DrinkTile";
constexpr const char* kPage = "UI/DrinkPage";
constexpr const char* kDot = "UI/PageDot";
// A page fills the strip; three columns of tiles. The page stays inside the narrowest canvas a
// phone gives (966 units wide on a 1080 x 2400 screen).
const glm::vec2 kPageSize{930, 1030};
constexpr float kTileWidth = 286;
constexpr float kTileHeight = 318;
constexpr float kGap = 16;
/// The page's top edge below the screen's top: just under the title ribbon (its bottom at 265).
constexpr float kPageTop = 300;

void RegisterTemplates() {
    if (!engine::Resources::HasTemplate(kTile))
        engine::Resources::RegisterTemplate(kTile, [](engine::GameObject& root) {
            root.name = "DrinkTile";
            UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, {kTileWidth, kTileHeight});
            // The tile takes the presses over its whole cell; only its rounded frame is drawn.
            auto* hit = UiBuild::ImageOf(&root, "");
            hit->color = {1, 1, 1, 0};
            auto* button = root.AddComponent<engine::Button>();
            engine::Scene& scene = *root.scene();
            // 0: the frame, tinted when pressed.
            auto* frame = UiBuild::Node(scene, "Frame", &root);
            UiBuild::Fill(frame);
            auto* frameImage = UiBuild::ImageOf(frame, "Sprites/UI/tile_frame");
            frameImage->raycastTarget = false;
            button->targetGraphic = frameImage;
            // 1: the drink's picture; its width follows the picture's aspect.
            auto* preview = UiBuild::Node(scene, "Preview", &root);
            UiBuild::Rect(preview, {0.5f, 0.5f}, {0, 34}, {180, 196});
            UiBuild::ImageOf(preview, "")->raycastTarget = false;
            preview->AddComponent<engine::AspectRatioFitter>()->SetAspectMode(
                engine::AspectRatioFitter::AspectMode::HeightControlsWidth);
            // 2: the hot badge, top right.
            auto* hot = UiBuild::Node(scene, "Hot", &root);
            UiBuild::Rect(hot, {1, 1}, {-50, -50}, {92, 92});
            UiBuild::ImageOf(hot, "Sprites/UI/hot_badge")->raycastTarget = false;
            hot->SetActive(false);
            // 3: the lock, top left.
            auto* lock = UiBuild::Node(scene, "Lock", &root);
            UiBuild::Rect(lock, {0, 1}, {50, -50}, {76, 76});
            UiBuild::ImageOf(lock, "Sprites/UI/lock")->raycastTarget = false;
            lock->SetActive(false);
            // 4: the drink's name, translated, on its pill; it shrinks and then wraps to stay
            // inside the pill's straight part.
            auto* name = UiBuild::Node(scene, "Name", &root);
            UiBuild::Rect(name, {0.5f, 0}, {0, 50}, {kTileWidth - 34, 62});
            UiBuild::ImageOf(name, "Sprites/UI/name_pill")->raycastTarget = false;
            auto* inside = UiBuild::Node(scene, "NameText", name);
            auto* insideRect = UiBuild::Fill(inside);
            insideRect->SetSizeDelta({-28, -6});
            auto* label = UiBuild::Label(inside, "", 28);
            label->resizeTextMinSize = 20;
            label->gameObject().AddComponent<ZOLT::LanguageChild>();
        });
    if (!engine::Resources::HasTemplate(kPage))
        engine::Resources::RegisterTemplate(kPage, [](engine::GameObject& root) {
            root.name = "DrinkPage";
            UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, kPageSize);
            auto* grid = root.AddComponent<FelexiableLayoutGroup>();
            // Three columns whatever the page holds, so a short last page keeps the tile size.
            grid->fitType = FelexiableLayoutGroup::FitType::FixedColum;
            grid->columns = 3;
            grid->FitX = true;
            grid->FitY = false;
            grid->cellSize = {kTileWidth, kTileHeight};
            grid->spacing = {kGap, kGap};
            grid->padding.left = grid->padding.right = grid->padding.top = grid->padding.bottom = static_cast<int>(kGap);
        });
    if (!engine::Resources::HasTemplate(kDot))
        engine::Resources::RegisterTemplate(kDot, [](engine::GameObject& root) {
            root.name = "PageDot";
            UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, {52, 52});
            UiBuild::ImageOf(&root, "Sprites/UI/page_dot")->raycastTarget = false;
            auto* ring = UiBuild::Node(*root.scene(), "Ring", &root);
            UiBuild::Fill(ring);
            UiBuild::ImageOf(ring, "Sprites/UI/page_dot_ring")->raycastTarget = false;
        });
}

engine::GameObject* BuildPopup(engine::Scene& scene, engine::GameObject* root, MenuSelection& menu,
                               engine::Button*& close) {
    auto* popup = UiBuild::Node(scene, "NewDrinkPopup", root);
    UiBuild::Fill(popup);
    UiBuild::ImageOf(popup, "")->color = {0.15f, 0.08f, 0.2f, 0.7f};   // dims and blocks the menu
    auto* panel = UiBuild::Node(scene, "NewDrinkPanel", popup);
    UiBuild::Rect(panel, {0.5f, 0.5f}, {0, 40}, {860, 1000});
    UiBuild::ImageOf(panel, "Sprites/UI/panel")->raycastTarget = false;
    auto* title = UiBuild::Node(scene, "NewDrinkTitle", panel);
    UiBuild::Rect(title, {0.5f, 1}, {0, -110}, {760, 130});
    UiBuild::ImageOf(title, "Sprites/UI/title_ribbon")->raycastTarget = false;
    UiBuild::Translated(UiBuild::RibbonLabel(title, "New drink!", 60), "new_drink");
    auto* shine = UiBuild::Node(scene, "Shine", panel);
    UiBuild::Rect(shine, {0.5f, 0.5f}, {0, -20}, {640, 640});
    UiBuild::ImageOf(shine, "Sprites/UI/shine")->raycastTarget = false;
    shine->AddComponent<RotateEffect>()->SpeedRotZ(-40);
    auto* picture = UiBuild::Node(scene, "NewDrinkImage", panel);
    UiBuild::Rect(picture, {0.5f, 0.5f}, {0, -20}, {420, 460});
    auto* image = UiBuild::ImageOf(picture, "");
    image->preserveAspect = true;
    image->raycastTarget = false;
    menu._newDrinkImage = image;
    close = UiBuild::ButtonOf(panel, "CloseNewDrink", "Sprites/UI/button_green", {0.5f, 0}, {0, 110}, {360, 120}, "");
    UiBuild::Translated(UiBuild::Label(&close->gameObject(), "Yay!", 52, glm::vec4(1.0f)), "yay");
    engine::Ref<engine::GameObject> popupRef(popup);
    close->onClick.AddListener([popupRef] {
        if (popupRef) popupRef->SetActive(false);
    });
    popup->SetActive(false);
    return popup;
}

} // namespace

DrinkMenuParts DrinkMenuBuilder::Build(engine::Canvas& canvas, std::vector<std::shared_ptr<LevelData>> catalogue) {
    RegisterTemplates();
    engine::Scene& scene = *canvas.gameObject().scene();
    DrinkMenuParts parts;
    auto* root = UiBuild::Node(scene, "DrinkMenu", &canvas.gameObject());
    root->SetActive(false);   // filled in first; enabling it builds the tiles
    UiBuild::Fill(root);
    // Opaque: the cup a level left in place does not show between the tiles.
    UiBuild::ImageOf(root, "Sprites/UI/background");
    // A canvas of its own, drawn as part of the play canvas: the native ad panels placed in its
    // tiles need a camera canvas to record impressions and clicks.
    root->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceCamera;
    auto* menu = root->AddComponent<MenuSelection>();
    parts.menu = menu;
    menu->_levelDatas = std::move(catalogue);
    menu->_maxNumberGrid = kTilesPerPage;
    menu->_itemTemplate = engine::Resources::LoadTemplate(kTile);
    menu->_gridTemplate = engine::Resources::LoadTemplate(kPage);
    if (auto* dot = engine::Resources::LoadTemplate(kDot)) menu->_dotPage = dot->GetComponent<engine::Image>();

    auto* title = UiBuild::Node(scene, "DrinkMenuTitle", root);
    UiBuild::Rect(title, {0.5f, 1}, {0, -190}, {700, 150});
    UiBuild::ImageOf(title, "Sprites/UI/title_ribbon")->raycastTarget = false;
    UiBuild::Translated(UiBuild::RibbonLabel(title, "Pick a drink", 64), "choose_drink");

    parts.home = UiBuild::ButtonOf(root, "MenuHome", "Sprites/UI/button_home", {0, 1}, {90, -90}, {120, 120}, "");

    // The strip: a viewport as wide as a page, the pages side by side in its content.
    auto* strip = UiBuild::Node(scene, "DrinkPages", root);
    // Right under the title, whatever the screen's height; the dots sit below the page.
    UiBuild::Rect(strip, {0.5f, 1.0f}, {0, -kPageTop - kPageSize.y / 2}, kPageSize);
    UiBuild::ImageOf(strip, "")->color = {1, 1, 1, 0};   // catches drags between the tiles
    strip->AddComponent<engine::RectMask2D>();
    auto pages = UiBuild::HorizontalScroll(strip, "DrinkStrip", kPageSize);
    auto* content = pages.content;
    auto* scroll = pages.scroll;
    scroll->inertia = false;   // the menu eases to a page itself once the finger lifts
    scroll->movementType = engine::ScrollRect::MovementType::Elastic;
    menu->scrollRect = scroll;
    menu->_horizonManager = content;

    auto* dots = UiBuild::Node(scene, "PageDots", root);
    UiBuild::Rect(dots, {0.5f, 1.0f}, {0, -kPageTop - kPageSize.y - 50}, {700, 60});
    UiBuild::CentredLine(dots, true, 24);
    menu->_pagingManager = dots;

    parts.popup = BuildPopup(scene, root, *menu, parts.closePopup);
    menu->_newDrinkPopUp = parts.popup;
    root->SetActive(true);
    return parts;
}

} // namespace game
