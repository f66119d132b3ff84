/*
 * Builds the home screen, the paged drink menu with its popup and the no-ad notice under the play
 * canvas, and connects the buttons that switch between them. Small helpers create a node, give it
 * a rectangle and add a picture or text. Tile, page and dot are registered as templates and handed
 * to MenuSelection. Build keeps the menu root inactive until MenuSelection has all its fields,
 * then activates it and adds the listeners. BuildTileAdPanel uses the same helpers but is
 * independent of Build.
 */
#include "game/menus/DrinkMenuBuilder.h"

#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/RawImage.h"
#include "framework/ads/AdNativeObject.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/AdPopUpMoving.h"
#include "game/menus/FelexiableLayoutGroup.h"
#include "game/menus/MenuSelection.h"
#include "game/menus/RotateEffect.h"
#include "game/play/ContentLibrary.h"
#include "game/play/PlayScene.h"

namespace game {

namespace {

constexpr float kPpu = ContentLibrary::kPixelsPerUnit;
constexpr glm::vec4 kInk{0.23f, 0.16f, 0.29f, 1.0f};
// Shared by the page template, the scroll view, the starting width of the content and the offset
// of the dots. A page must stay exactly as wide as the view for one page to fill it.
constexpr glm::vec2 kPageSize{1000.0f, 1200.0f};
// Template names are keys in Resources; registering and loading must use the same one.
constexpr const char* kTileTemplate = "UI/DrinkTile";
constexpr const char* kPageTemplate = "UI/DrinkPage";
constexpr const char* kDotTemplate = "UI/PageDot";

// The node gets no rectangle here; Place, Fill or the caller adds it.
engine::GameObject* Node(engine::GameObject* parent, const std::string& name) {
    return parent->scene()->CreateGameObject(name, &parent->transform());
}

/// Anchored at `anchor` (min and max), pivot centred, `size` in canvas units.
engine::RectTransform* Place(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    // With both anchors on one point, the size delta is the size itself and the position is the
    // offset of the centre from that point. The hot badge shows it: anchored at {1, 1}, moved by
    // -34 and 112 wide, it reaches 56 - 34 = 22 units past the tile's corner.
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

/// Stretched over the whole parent.
engine::RectTransform* Fill(engine::GameObject* g) {
    // With the anchors on opposite corners, the size delta is the difference from the parent's
    // size, so zero means equally large and the rectangle follows the parent when it changes.
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
    return r;
}

/// An image of `sprite` (none: a plain colour); decoration does not take the pointer.
engine::Image* Picture(engine::GameObject* g, const std::string& sprite, bool takesPointer = false) {
    auto* image = g->AddComponent<engine::Image>();
    if (!sprite.empty()) image->sprite = engine::Resources::LoadSprite(sprite, kPpu);
    // A picture that ignores the pointer lets the press through to what lies behind it. This is
    // how a press on a locked tile's veil still reaches the tile's button.
    image->raycastTarget = takesPointer;
    return image;
}

// The text sits on a stretched child of its own, so the parent can carry an Image. It ignores the
// pointer, leaving presses to the button below it.
engine::Text* Label(engine::GameObject* parent, const std::string& text, int size, glm::vec4 color = kInk) {
    auto* g = Node(parent, "Label");
    Fill(g);
    auto* t = g->AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// The image takes the pointer because it is the surface that is pressed. An empty `text` makes no
// label and leaves `textSize` unused, as for the menu's "Home", which passes "" and 0.
engine::Button* ButtonOn(engine::GameObject* parent, const std::string& name, const std::string& sprite, glm::vec2 anchor,
                         glm::vec2 position, glm::vec2 size, const std::string& text, int textSize) {
    auto* g = Node(parent, name);
    Place(g, anchor, position, size);
    auto* image = Picture(g, sprite, true);
    auto* button = g->AddComponent<engine::Button>();
    button->targetGraphic = image;
    if (!text.empty()) Label(g, text, textSize, glm::vec4(1.0f));
    return button;
}

// With forced expansion off, spare room is not shared out among the children; they stay together
// in the middle. Three page dots of 44 with spacing 26 take 3 × 44 + 2 × 26 = 184 of the 900 units
// of their row.
engine::HorizontalLayoutGroup* Row(engine::GameObject* g, float spacing) {
    auto* row = g->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = spacing;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    return row;
}

/// Rays turning slowly behind a picture.
void Rays(engine::GameObject* parent, glm::vec2 position, float size, float speed) {
    // Siblings are drawn in order of creation, so Rays has to be called before the picture it
    // should appear behind.
    auto* rays = Node(parent, "Rays");
    Place(rays, {0.5f, 0.5f}, position, {size, size});
    Picture(rays, "Sprites/UI/rays");
    rays->AddComponent<RotateEffect>()->_SpeedRotZ = speed;
}

// Each name is tested on its own, so a second Build reuses what is registered. The numbers 0 to 3
// in the tile are child positions: they follow the order of the Node calls, and a part inserted
// between them would shift the later ones.
void RegisterTemplates() {
    if (!engine::Resources::HasTemplate(kTileTemplate))
        engine::Resources::RegisterTemplate(kTileTemplate, [](engine::GameObject& root) {
            root.name = "DrinkTile";
            Place(&root, {0.5f, 0.5f}, {0, 0}, {300, 360});
            auto* image = Picture(&root, "Sprites/UI/tile", true);
            root.AddComponent<engine::Button>()->targetGraphic = image;
            // 0: the plate the drink stands on.
            auto* frame = Node(&root, "Frame");
            Place(frame, {0.5f, 0.0f}, {0, 46}, {250, 62});
            Picture(frame, "Sprites/UI/tile_plate");
            // 1: the drink's picture.
            auto* preview = Node(&root, "Preview");
            Fill(preview);
            // The picture is first fitted into the 300 × 360 tile and then shrunk about its
            // centre. A square picture is fitted to 300 × 300 and appears as 258 × 258, leaving a
            // margin inside the tile.
            preview->transform().SetLocalScale(glm::vec3(0.86f));
            // No sprite is set in the template, since each drink has its own picture.
            Picture(preview, "");
            preview->AddComponent<engine::AspectRatioFitter>()->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
            // 2: the hot badge.
            auto* hot = Node(&root, "Hot");
            Place(hot, {1.0f, 1.0f}, {-34, -34}, {112, 112});
            Picture(hot, "Sprites/UI/hot");
            Label(hot, "HOT", 30, glm::vec4(1.0f));
            hot->SetActive(false);
            // 3: the lock: the tile dimmed, a padlock and what unlocks it.
            auto* lock = Node(&root, "Lock");
            Fill(lock);
            // As the last child, the veil is drawn over plate, picture and badge.
            Picture(lock, "Sprites/UI/tile_veil");
            auto* padlock = Node(lock, "Padlock");
            Place(padlock, {0.5f, 0.5f}, {0, 10}, {132, 132});
            Picture(padlock, "Sprites/UI/lock");
            auto* hint = Node(lock, "Hint");
            Place(hint, {0.5f, 0.0f}, {0, 52}, {280, 60});
            Label(hint, "Watch an ad", 32, glm::vec4(1.0f));
            lock->SetActive(false);
        });
    if (!engine::Resources::HasTemplate(kPageTemplate))
        engine::Resources::RegisterTemplate(kPageTemplate, [](engine::GameObject& root) {
            root.name = "DrinkPage";
            Place(&root, {0.5f, 0.5f}, {0, 0}, kPageSize);
            auto* grid = root.AddComponent<FelexiableLayoutGroup>();
            grid->fitType = FelexiableLayoutGroup::FitType::Uniform;
            // Padding and gaps leave 1000 - 2 × 16 - 2 × 18 = 932 units for three columns, about
            // 310 each, and 1132 for three rows, about 377 each.
            grid->padding = {16, 16, 16, 16};
            grid->spacing = {18, 18};
        });
    if (!engine::Resources::HasTemplate(kDotTemplate))
        engine::Resources::RegisterTemplate(kDotTemplate, [](engine::GameObject& root) {
            root.name = "PageDot";
            Place(&root, {0.5f, 0.5f}, {0, 0}, {44, 44});
            Picture(&root, "Sprites/UI/dot");
            auto* hole = Node(&root, "Hole");
            Fill(hole);
            Picture(hole, "Sprites/UI/dot_hole");
        });
}

// Sets `modeRow` and `playButton` in `out`; the home object itself is the return value, which the
// caller stores.
engine::GameObject* BuildHome(engine::GameObject* canvas, DrinkMenuBuilder::Built& out) {
    auto* home = Node(canvas, "Home");
    Fill(home);
    Picture(home, "Sprites/UI/background", true);   // its own screen: presses stop here
    auto* title = Node(home, "GameTitle");
    // Measured from the top edge: a height of 200 centred at -300 covers 200 to 400 below it. The
    // tagline, 80 high at -440, starts exactly at 400, so moving one means moving the other.
    Place(title, {0.5f, 1.0f}, {0, -300}, {1000, 200});
    Label(title, "Tilt & Sip", 130);
    auto* tagline = Node(home, "Tagline");
    Place(tagline, {0.5f, 1.0f}, {0, -440}, {1000, 80});
    Label(tagline, "Pour it, top it, tilt it, sip it!", 44);
    Rays(home, {0, 60}, 860, 25);
    auto* hero = Node(home, "Hero");
    Place(hero, {0.5f, 0.5f}, {0, 60}, {500, 500});
    // Keeps the drink's proportions inside the 500 × 500 square instead of stretching it.
    Picture(hero, "Sprites/Drinks/drink_16")->preserveAspect = true;

    out.modeRow = Node(home, "ModeRow");
    Place(out.modeRow, {0.5f, 0.0f}, {0, 430}, {1040, 190});
    Row(out.modeRow, 40);
    // The row decides the position, so the anchor and offset passed here do not matter. Two
    // controls of this width fit: 480 + 40 + 480 = 1000 of 1040.
    out.playButton = ButtonOn(out.modeRow, "Play", "Sprites/UI/button_pink", {0.5f, 0.5f}, {0, 0}, {480, 170}, "Play", 76);
    home->SetActive(false);
    return home;
}

// Made under the menu root, so it disappears with the menu. It must be called after the pages and
// dots exist, because later siblings are drawn on top.
engine::GameObject* BuildPopup(engine::GameObject* menuRoot, MenuSelection& menu, DrinkMenuBuilder::Built& out) {
    auto* popup = Node(menuRoot, "NewDrinkPopup");
    Fill(popup);
    Picture(popup, "", true)->color = {kInk.r, kInk.g, kInk.b, 0.6f};   // dims and blocks the menu
    auto* frame = Node(popup, "Frame");
    Place(frame, {0.5f, 0.5f}, {0, 0}, {800, 1000});
    Picture(frame, "Sprites/UI/popup_frame", true);
    auto* title = Node(frame, "PopupTitle");
    Place(title, {0.5f, 1.0f}, {0, -84}, {760, 110});
    Label(title, "New drink!", 62, glm::vec4(1.0f));
    Rays(frame, {0, 50}, 700, 40);
    auto* picture = Node(frame, "DrinkPicture");
    Place(picture, {0.5f, 0.5f}, {0, 50}, {440, 440});
    auto* image = Picture(picture, "");
    image->preserveAspect = true;
    auto* line = Node(frame, "Unlocked");
    Place(line, {0.5f, 0.0f}, {0, 270}, {760, 70});
    Label(line, "It's yours to make, for good.", 40);
    out.popupClose = ButtonOn(frame, "PopupClose", "Sprites/UI/button_green", {0.5f, 0.0f}, {0, 130}, {420, 140}, "Great!", 60);
    // The listener holds a Ref and tests it, so a click handled after the popup was destroyed does
    // nothing.
    engine::Ref<engine::GameObject> popupRef(popup);
    out.popupClose->onClick.AddListener([popupRef] {
        if (popupRef) popupRef->SetActive(false);
    });
    popup->SetActive(false);
    // The menu receives both the popup to show and the image in which to put the unlocked drink.
    menu._newDrinkPopUp = popup;
    menu._newDrinkImage = image;
    return popup;
}

engine::GameObject* BuildNoAdNotice(engine::GameObject* canvas) {
    auto* notice = Node(canvas, "NoAdNotice");
    // Hangs on the canvas, not on the menu, so hiding the menu does not hide the notice.
    Place(notice, {0.5f, 0.5f}, {0, 0}, {720, 170});
    Picture(notice, "Sprites/UI/panel");
    Label(notice, "No ad available right now", 44);
    notice->AddComponent<AdPopUpMoving>();
    notice->SetActive(false);
    return notice;
}

/// One view of a native panel: a fixed-size rectangle about the panel's centre with its collider.
engine::GameObject* AdView(engine::GameObject* panel, const std::string& name, glm::vec2 position, glm::vec2 size) {
    // Rectangle and collider get the same size from one argument; a view resized later needs both
    // changed.
    auto* g = Node(panel, name);
    Place(g, {0.5f, 0.5f}, position, size);
    g->AddComponent<engine::BoxCollider2D>()->size = size;
    return g;
}

engine::Text* AdText(engine::GameObject* panel, const std::string& name, glm::vec2 position, glm::vec2 size, int fontSize,
                     glm::vec4 color, engine::TextAnchor alignment = engine::TextAnchor::MiddleLeft) {
    // No text is set, so the view stays blank until the panel is given an ad's content.
    auto* t = AdView(panel, name, position, size)->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    return t;
}

} // namespace

ZOLT::AdNativeObject* DrinkMenuBuilder::BuildTileAdPanel(engine::GameObject* parent, const std::string& name) {
    auto* root = Node(parent, name);
    // Off before the ad component and its views are added, so the panel is never active while half
    // built. Whoever shows it has to activate it.
    root->SetActive(false);
    Place(root, {0.5f, 0.5f}, {0, 0}, {300, 360});
    Picture(root, "Sprites/UI/tile", true)->color = {0.86f, 0.93f, 1.0f, 1.0f};
    auto* panel = root->AddComponent<ZOLT::AdNativeObject>();
    const glm::vec4 grey{0.4f, 0.38f, 0.45f, 1.0f};
    auto* badge = Node(root, "AdBadge");
    Place(badge, {0.5f, 0.5f}, {-118, 150}, {44, 26});
    Picture(badge, "")->color = {1.0f, 0.82f, 0.4f, 1.0f};
    Label(badge, "Ad", 18);
    panel->adChoice = AdView(root, "AdChoices", {124, 150}, {26, 26})->AddComponent<engine::RawImage>();
    panel->adIcon = AdView(root, "AdIcon", {-92, 98}, {76, 76})->AddComponent<engine::RawImage>();
    // The columns are set by hand: the icon spans x -130 to -54 and the headline -48 to 132, a gap
    // of 6. The headline ends at y 92, where the advertiser line begins.
    panel->headLine = AdText(root, "Headline", {42, 112}, {180, 40}, 18, kInk);
    panel->advertiser = AdText(root, "Advertiser", {42, 80}, {180, 24}, 15, grey);
    auto* strip = Node(root, "Images");
    Place(strip, {0.5f, 0.5f}, {0, 4}, {270, 110});
    // Three levels: the strip, a middle node of fixed size, and the view with the picture. The
    // fitter on the view measures its parent, so a square picture in 270 × 110 becomes 110 × 110.
    // The panel is given the middle node, not the view.
    auto* fitter = Node(strip, "Image");
    Place(fitter, {0.5f, 0.5f}, {0, 0}, {270, 110});
    auto* view = AdView(fitter, "View", {0, 0}, {270, 110});
    view->AddComponent<engine::RawImage>();
    view->AddComponent<engine::AspectRatioFitter>()->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
    panel->adBGFitter = fitter;
    panel->body = AdText(root, "Body", {0, -80}, {270, 50}, 16, grey, engine::TextAnchor::MiddleCenter);
    // Price spans x -127 to -17 and store -8 to 132, which keeps 9 units between them on the
    // shared line.
    panel->price = AdText(root, "Price", {-72, -118}, {110, 24}, 15, kInk, engine::TextAnchor::MiddleCenter);
    panel->store = AdText(root, "Store", {62, -118}, {140, 24}, 15, grey, engine::TextAnchor::MiddleCenter);
    auto* face = Node(root, "CTAButton");
    Place(face, {0.5f, 0.5f}, {0, -150}, {220, 44});
    Picture(face, "Sprites/UI/button_green");
    // The text view has the same 220 × 44 as the button face and lies over it, so its collider
    // covers the whole face.
    panel->CTA_text = AdText(face, "CTA", {0, 0}, {220, 44}, 20, glm::vec4(1.0f), engine::TextAnchor::MiddleCenter);
    // The call-to-action asset has a view of its own that stays hidden: the button face shows it.
    auto* unused = AdText(root, "CallToAction", {0, 0}, {10, 10}, 10, kInk);
    unused->gameObject().SetActive(false);
    panel->callToAction = unused;
    return panel;
}

DrinkMenuBuilder::Built DrinkMenuBuilder::Build(PlayScene& play) {
    Built out;
    // Without a canvas nothing is built and every pointer in the result is null, so callers should
    // test `menu` before using it.
    if (!play.canvas) return out;
    // Has to come before the LoadTemplate calls below, which ask for these names.
    RegisterTemplates();
    engine::GameObject* canvas = &play.canvas->gameObject();
    out.home = BuildHome(canvas, out);

    auto* root = Node(canvas, "DrinkMenu");
    // Built inactive, so that in a running scene the menu's first refresh sees it complete.
    root->SetActive(false);
    Fill(root);
    // A canvas of its own that is not drawn as a screen-space overlay: native panels shown in
    // the tiles need one to count their impressions and clicks. It is drawn with the play canvas.
    root->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceCamera;
    // Takes the pointer over the whole canvas, so presses between the controls do not reach the
    // play screen behind.
    Picture(root, "Sprites/UI/background", true);

    auto* title = Node(root, "MenuTitle");
    Place(title, {0.5f, 1.0f}, {0, -150}, {620, 167});
    Picture(title, "Sprites/UI/title_ribbon");
    Label(title, "Pick a drink", 56, glm::vec4(1.0f));
    // Anchored to the top left corner: 120 wide and centred 90 in, it covers 30 to 150 units from
    // both edges.
    out.homeButton = ButtonOn(root, "Home", "Sprites/UI/button_home", {0, 1}, {90, -90}, {120, 120}, "", 0);

    auto* view = Node(root, "ScrollView");
    Place(view, {0.5f, 0.5f}, {0, 10}, kPageSize);
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->inertia = false;   // the menu eases to a page itself
    auto* viewport = Node(view, "Viewport");
    Fill(viewport);
    // Cuts the row of pages to the viewport, so only the part scrolled into view is drawn.
    viewport->AddComponent<engine::RectMask2D>();
    Picture(viewport, "", true)->color = glm::vec4(0.0f);   // drags between tiles scroll too
    auto* pages = Node(viewport, "Pages");
    auto* content = pages->AddComponent<engine::RectTransform>();
    // Anchored and pivoted at the left edge, the content grows to the right only, and its height
    // follows the viewport. At x 0 the first page is in view; with pages of 1000 the third is at x
    // -2000.
    content->SetAnchorMin({0, 0});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({kPageSize.x, 0});
    content->SetAnchoredPosition({0, 0});
    // Left alignment replaces the centring set by Row, so the first page starts at the content's
    // edge. Spacing 0 keeps the distance between pages equal to one page width.
    Row(pages, 0)->childAlignment = engine::TextAnchor::MiddleLeft;
    // Widens the content to the sum of its pages, for instance 4000 for four; without this it
    // would keep the width of one page and there would be nothing to scroll.
    pages->AddComponent<engine::ContentSizeFitter>()->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll->viewport = viewport->GetComponent<engine::RectTransform>();
    scroll->content = content;

    auto* dots = Node(root, "Dots");
    // Half the page height plus 60 gives y -660. The view is centred at 10 and ends at -590, and
    // the dots' row begins at -630, so 40 units stay free.
    Place(dots, {0.5f, 0.5f}, {0, -kPageSize.y / 2 - 60}, {900, 60});
    Row(dots, 26);

    auto* menu = root->AddComponent<MenuSelection>();
    menu->scrollRect = scroll;
    menu->_horizonManager = content;
    menu->_pagingManager = dots->GetComponent<engine::RectTransform>();
    menu->_itemTemplate = engine::Resources::LoadTemplate(kTileTemplate);
    menu->_gridTemplate = engine::Resources::LoadTemplate(kPageTemplate);
    // The dot is passed as its Image, so the template is dereferenced here and needs the null
    // test; tile and page are passed on as loaded.
    if (auto* dot = engine::Resources::LoadTemplate(kDotTemplate)) menu->_dotPage = dot->GetComponent<engine::Image>();
    menu->_levelDatas = play.levels;
    out.menu = menu;
    out.newDrinkPopup = BuildPopup(root, *menu, out);
    out.noAdNotice = BuildNoAdNotice(canvas);
    // Comes after all the fields and the popup are set; activated earlier, the menu could refresh
    // with parts still null.
    root->SetActive(true);

    engine::Ref<engine::GameObject> homeRef(out.home), menuRef(root);
    // The two listeners mirror each other, hiding one screen before showing the other, so both are
    // not left on together. The Refs are tested one by one, so the remaining screen still reacts
    // if the other has been destroyed.
    out.playButton->onClick.AddListener([homeRef, menuRef] {
        if (homeRef) homeRef->SetActive(false);
        if (menuRef) menuRef->SetActive(true);
    });
    out.homeButton->onClick.AddListener([homeRef, menuRef] {
        if (menuRef) menuRef->SetActive(false);
        if (homeRef) homeRef->SetActive(true);
    });
    // The back control is optional. Its listener only shows the menu; the play screen need not be
    // hidden here, as the menu's background covers the canvas.
    if (play.backButton)
        play.backButton->onClick.AddListener([menuRef] {
            if (menuRef) menuRef->SetActive(true);
        });
    return out;
}

} // namespace game
