/*
 * Builds four overlays as node trees under the given canvas and leaves each inactive, so nothing
 * appears until other code enables it. Every builder stores what it made in fields of the
 * framework root, which must therefore exist first. Click handlers run long after the builder has
 * returned, so they capture engine::Ref handles by value and test them before use. Calling a
 * builder again adds a second tree and points the root at the new one.
 */
#include "game/scene/GamePopups.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/NotiManager.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/rating/RateController.h"
#include "game/scene/UiBuild.h"

#include <string>

namespace game {

using game::UiBuild;

namespace {

/// A full-screen node with a dimmed backdrop that keeps presses from the screen beneath.
engine::GameObject* Backdrop(engine::GameObject& canvas, const std::string& name) {
    // The canvas must already belong to a scene: its scene pointer is dereferenced untested.
    auto* root = UiBuild::Node(*canvas.scene(), name, &canvas);
    UiBuild::Fill(root);
    // An alpha of 0.6 dims the screen beneath without hiding it. The image keeps taking raycasts,
    // and that is what stops the presses; switching raycastTarget off would let them through.
    UiBuild::ImageOf(root, "")->color = {0.08f, 0.05f, 0.12f, 0.6f};
    return root;
}

// `pos` is measured from the parent's centre with y growing upward: in the 820 high rating panel,
// y = 300 is 110 below the top edge (410 - 300).
engine::Text* TextAt(engine::GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                     const std::string& english, const std::string& key, int fontSize) {
    auto* node = UiBuild::Node(*parent->scene(), name, parent);
    UiBuild::Rect(node, {0.5f, 0.5f}, pos, size);
    return UiBuild::Translated(UiBuild::Label(node, english, fontSize), key);
}

// The caption goes on the button's own node, and Translated ties the Text that Label returns to
// `key`; `english` is the text it is created with.
engine::Button* LabelledButton(engine::GameObject* parent, const std::string& name, const char* sprite, glm::vec2 pos,
                               glm::vec2 size, const std::string& english, const std::string& key) {
    auto* b = UiBuild::ButtonOf(parent, name, sprite, {0.5f, 0.5f}, pos, size, "");
    UiBuild::Translated(UiBuild::Label(&b->gameObject(), english, 48, glm::vec4(1.0f)), key);
    return b;
}

} // namespace

ZOLT::RateController* BuildRatePopup(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root) {
    engine::Scene& scene = *canvas.scene();
    auto* popup = Backdrop(canvas, "RatePopup");
    auto* panel = UiBuild::Node(scene, "RatePanel", popup);
    UiBuild::Rect(panel, {0.5f, 0.5f}, {0, 0}, {900, 820});
    UiBuild::ImageOf(panel, "Sprites/UI/panel");
    TextAt(panel, "RateTitle", {0, 300}, {800, 110}, "Enjoying Tilt & Sip?", "rate_title", 44);
    TextAt(panel, "RateMessage", {0, 175}, {800, 120}, "Tap a star to rate us", "rate_message", 36);

    auto* stars = UiBuild::Node(scene, "Stars", panel);
    UiBuild::Rect(stars, {0.5f, 0.5f}, {0, 40}, {800, 150});
    // The line spaces the stars, so each can be created at {0, 0}. Five stars of 140 with four
    // gaps of 16 take 764 of the row's 800 units; a larger star or gap soon overflows it.
    UiBuild::CentredLine(stars, true, 16);
    // Added before the loop because each star's handler captures a Ref to it. Its own fields are
    // filled in only after the stars and buttons exist.
    auto* controller = popup->AddComponent<ZOLT::RateController>();
    engine::Ref<ZOLT::RateController> rateRef(controller);
    // ClickChoose receives the star's transform, not `i`, so the number is not part of the call.
    // Keep creating the stars in rising order under `stars`, the object the controller is given
    // below.
    for (int i = 1; i <= 5; ++i) {
        auto* star = UiBuild::ButtonOf(stars, "Star " + std::to_string(i), "Sprites/UI/star_empty", {0.5f, 0.5f},
                                       {0, 0}, {140, 140}, "");
        // The controller shows and hides the star's first child, the filled picture.
        auto* filled = UiBuild::Node(scene, "Filled", &star->gameObject());
        // The filled picture covers the whole star, so it must not take raycasts: presses have to
        // land on the star's own button image.
        UiBuild::Fill(filled);
        UiBuild::ImageOf(filled, "Sprites/UI/star")->raycastTarget = false;
        engine::Ref<engine::GameObject> starRef(&star->gameObject());
        star->onClick.AddListener([rateRef, starRef] {
            if (rateRef && starRef) rateRef->ClickChoose(&starRef->transform());
        });
    }
    auto* submit = LabelledButton(panel, "RateSubmit", "Sprites/UI/button_green", {0, -150}, {440, 130}, "Rate",
                                  "rate_submit");
    submit->onClick.AddListener([rateRef] {
        if (rateRef) rateRef->submitRate();
    });
    auto* noThanks = LabelledButton(panel, "RateNoThanks", "Sprites/UI/button_pink", {0, -310}, {440, 110},
                                    "No, thanks", "rate_no_thanks");
    // Switched off on its own node, so enabling the popup does not bring it up. The controller
    // gets the button through `_noThankButton`.
    noThanks->gameObject().SetActive(false);
    controller->_starManTrans = stars;
    controller->_noThankButton = noThanks;
    popup->SetActive(false);
    // The root holds the controller, not the popup object; since it sits on the popup's root, its
    // gameObject() is the object to show or hide.
    root._popupRate = controller;
    return controller;
}

engine::GameObject* BuildForceUpdatePopup(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root) {
    engine::Scene& scene = *canvas.scene();
    auto* popup = UiBuild::Node(scene, "ForceUpdatePopup", &canvas);
    UiBuild::Fill(popup);
    // The backdrop is a sibling below the panel, so a press on the panel is not a press on it.
    auto* backdrop = UiBuild::ButtonOf(popup, "ForceUpdatePanel", "", {0.5f, 0.5f}, {0, 0}, {0, 0}, "");
    // Stretches the button over the whole popup, replacing the zero size passed to ButtonOf.
    UiBuild::Fill(&backdrop->gameObject());
    // The unchecked cast holds only while ButtonOf makes an Image the button's target graphic.
    static_cast<engine::Image*>(backdrop->targetGraphic.Get())->color = {0.0f, 0.0f, 0.0f, 0.7f};
    auto* panel = UiBuild::Node(scene, "ForceUpdateBox", popup);
    UiBuild::Rect(panel, {0.5f, 0.5f}, {0, 0}, {900, 700});
    // This image has to keep taking raycasts: with them off, a press beside the buttons would fall
    // through to the backdrop and close the popup.
    UiBuild::ImageOf(panel, "Sprites/UI/panel");
    TextAt(panel, "ForceUpdateTitle", {0, 230}, {800, 110}, "Update available", "force_update_title", 56);
    TextAt(panel, "ForceUpdateMessage", {0, 100}, {800, 140}, "A new version of the game is ready.",
           "force_update_message", 40);
    auto* yes = LabelledButton(panel, "ForceUpdateYes", "Sprites/UI/button_green", {0, -80}, {440, 130}, "Update",
                               "update");
    auto* no = LabelledButton(panel, "ForceUpdateNo", "Sprites/UI/button_pink", {0, -230}, {440, 110}, "Later", "later");

    engine::Ref<ZOLT::ZOLT3rdLib> rootRef(&root);
    engine::Ref<engine::GameObject> popupRef(popup);
    // This handler does not hide the popup itself, unlike the one on the two closing controls.
    yes->onClick.AddListener([rootRef] {
        if (rootRef) rootRef->GotoMarket();
    });
    // Both controls get the same handler, and both are also stored in the root, which can add
    // further listeners to them.
    for (auto* close : {no, backdrop})
        close->onClick.AddListener([popupRef] {
            if (popupRef) popupRef->SetActive(false);
        });
    popup->SetActive(false);
    root._popupForceUpdate = popup;
    root._forceUpdateNo = no;
    root._forceUpdateBlackPanel = backdrop;
    return popup;
}

engine::GameObject* BuildNoticePanel(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root) {
    engine::Scene& scene = *canvas.scene();
    auto* panel = UiBuild::Node(scene, "NoticePanel", &canvas);
    // Hangs from the top edge: centred 420 below it and 760 high, the panel spans 40 to 800 units
    // down.
    UiBuild::Rect(panel, {0.5f, 1.0f}, {0, -420}, {1000, 760});
    UiBuild::ImageOf(panel, "")->color = {0.0f, 0.0f, 0.0f, 0.75f};
    auto* lines = UiBuild::Node(scene, "NoticeLines", panel);
    UiBuild::Rect(lines, {0.5f, 0.5f}, {0, -20}, {960, 680});
    auto* text = UiBuild::Label(lines, "", 22, glm::vec4(1.0f));
    // Text shorter than the 680 high box sits at its bottom, not its top.
    text->alignment = engine::TextAnchor::LowerLeft;
    auto* close = UiBuild::ButtonOf(panel, "NoticeClose", "Sprites/UI/button_close", {1, 1}, {-40, -40}, {64, 64}, "");
    engine::Ref<engine::GameObject> panelRef(panel);
    close->onClick.AddListener([panelRef] {
        if (panelRef) panelRef->SetActive(false);
    });
    // Added once the text and the close button are in place; it is handed no pointers here.
    panel->AddComponent<ZOLT::NotiManager>();
    panel->SetActive(false);
    root._notiDebug = panel;
    return panel;
}

engine::GameObject* BuildNoInternetIndicator(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root) {
    engine::Scene& scene = *canvas.scene();
    auto* bar = UiBuild::Node(scene, "NoInternet", &canvas);
    // Centred 70 below the top and 84 high, the bar covers 28 to 112 units from the edge.
    UiBuild::Rect(bar, {0.5f, 1.0f}, {0, -70}, {640, 84});
    auto* backdrop = UiBuild::ImageOf(bar, "");
    backdrop->color = {0.55f, 0.1f, 0.12f, 0.9f};
    backdrop->raycastTarget = false;   // a notice: presses go through to the screen beneath
    auto* label = UiBuild::Node(scene, "NoInternetText", bar);
    UiBuild::Rect(label, {0.5f, 0.5f}, {0, 0}, {600, 70});
    UiBuild::Translated(UiBuild::Label(label, "No internet connection", 40, glm::vec4(1.0f)), "no_internet");
    bar->SetActive(false);
    root._noInternetDebug = bar;
    return bar;
}

} // namespace game
