/*
 * Builds the first screen on the play canvas and moves between it, the drink menu and buffet mode
 * by switching their root objects on and off. Build creates the tree in its loading state and
 * wires the buttons; Update then polls until the game is loaded and the drink menu is hidden, sets
 * `ready` and calls Show, which swaps the loading group for the controls. The ways back to this
 * screen also go through Show, so `ready` alone decides which group is seen. PlayScene::Build and
 * the drink menu's builder must have run first.
 */
#include "game/scene/HomeScreen.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "game/play/GameMode.h"
#include "game/scene/PlayScene.h"
#include "game/scene/UiBuild.h"

namespace game {


// The handlers that leave this screen switch off its whole root, so the root is enabled first; the
// two groups are then set to opposite states.
void HomeScreen::Show() {
    gameObject().SetActive(true);
    if (controls) controls->SetActive(ready);
    if (loading) loading->SetActive(!ready);
}

void HomeScreen::Update() {
    // Nothing here sets `ready` back, so the polling ends for good after the first success and
    // later visits show the controls at once.
    if (ready) return;
    auto* gm = game::GameManager::_instant.Get();
    auto* drinks = menu.Get();
    // Anything missing or unfinished means another try next frame. ActiveSelf reads the menu's own
    // switch, and Update does not turn it off: with loading done but the menu still active, the
    // loading screen stays up.
    if (!gm || !gm->isLoadingDone || !drinks || drinks->gameObject().ActiveSelf()) return;
    // Set before Show, which reads it to choose the group.
    ready = true;
    Show();
}

HomeScreen* HomeScreen::Build(const game::PlayScene& play, game::MenuSelection& menu, engine::Button& menuHome) {
    // The canvas, `buffetHome` and `backButton` of `play` are dereferenced untested. The root must
    // be added to the canvas after the drink menu to be drawn over it.
    engine::Scene& scene = *play.canvas->gameObject().scene();
    auto* root = UiBuild::Node(scene, "HomeScreen", &play.canvas->gameObject());
    UiBuild::Fill(root);
    UiBuild::ImageOf(root, "Sprites/UI/background");   // covers the menu built behind it
    auto* logo = UiBuild::Node(scene, "Logo", root);
    UiBuild::Rect(logo, {0.5f, 0.5f}, {0, 430}, {900, 405});
    UiBuild::ImageOf(logo, "Sprites/UI/logo")->raycastTarget = false;

    auto* controls = UiBuild::Node(scene, "HomeControls", root);
    UiBuild::Fill(controls);
    // `name` serves as both object name and English caption, so renaming one changes the other.
    // The buttons are 160 high and 190 apart, which leaves gaps of 30.
    auto modeButton = [&](const char* name, const char* sprite, float y, const char* key) {
        auto* b = UiBuild::ButtonOf(controls, name, sprite, {0.5f, 0.5f}, {0, y}, {520, 160}, "");
        UiBuild::Translated(UiBuild::Label(&b->gameObject(), name, 68, glm::vec4(1.0f)), key);
        return b;
    };
    auto* playButton = modeButton("Play", "Sprites/UI/button_green", -40, "mode_play");
    auto* drinkButton = modeButton("Drink", "Sprites/UI/button_pink", -230, "mode_drink");
    auto* buffetButton = modeButton("Buffet", "Sprites/UI/button_green", -420, "mode_buffet");
    auto* settings = UiBuild::ButtonOf(controls, "HomeSettings", "Sprites/UI/button_settings", {1, 1}, {-90, -90},
                                       {120, 120}, "");
    controls->SetActive(false);

    // The loading screen: its label, the bar, the percentage and the version.
    auto* loading = UiBuild::Node(scene, "HomeLoading", root);
    UiBuild::Fill(loading);
    auto* loadingLabel = UiBuild::Node(scene, "LoadingLabel", loading);
    UiBuild::Rect(loadingLabel, {0.5f, 0.5f}, {0, -150}, {800, 110});
    UiBuild::Translated(UiBuild::Label(loadingLabel, "Loading...", 60), "loading");
    auto* barObject = UiBuild::Node(scene, "LoadingBar", loading);
    UiBuild::Rect(barObject, {0.5f, 0.5f}, {0, -250}, {700, 44});
    UiBuild::ImageOf(barObject, "Sprites/UI/panel")->raycastTarget = false;
    auto* fill = UiBuild::Node(scene, "Fill", barObject);
    auto* fillRect = UiBuild::Fill(fill);
    // Starts the bar empty: the right anchor moves to the left edge and the size delta adds
    // nothing, so the width follows the anchors alone. A right anchor at 0.35 would make it 245 of
    // the bar's 700 units.
    fillRect->SetAnchorMax({0, 1});
    fillRect->SetSizeDelta({0, 0});
    auto* fillImage = UiBuild::ImageOf(fill, "Sprites/UI/button_green");
    fillImage->raycastTarget = false;
    auto* bar = barObject->AddComponent<engine::Slider>();
    bar->fillRect = fillRect;
    // With a maximum of 100 the slider's value is the percentage itself; it is not interactable,
    // so the player cannot drag it.
    bar->SetMaxValue(100);
    bar->interactable = false;
    auto* percent = UiBuild::Node(scene, "LoadingPercent", loading);
    UiBuild::Rect(percent, {0.5f, 0.5f}, {0, -330}, {400, 70});
    auto* percentText = UiBuild::Label(percent, "0%", 44);
    auto* version = UiBuild::Node(scene, "Version", loading);
    UiBuild::Rect(version, {0.5f, 1.0f}, {0, -60}, {800, 60});   // clear of the banner at the bottom
    auto* versionText = UiBuild::Label(version, "", 32);

    auto* home = root->AddComponent<HomeScreen>();
    home->controls = controls;
    home->loading = loading;
    home->menu = &menu;
    home->settingsButton = settings;
    home->loadingBar = bar;
    home->loadingPercent = percentText;
    home->versionText = versionText;

    // The handlers outlive this call, so they hold Refs and test them instead of keeping raw
    // pointers.
    engine::Ref<HomeScreen> homeRef(home);
    engine::Ref<game::MenuSelection> menuRef(&menu);
    auto showMenu = [menuRef] {
        if (menuRef) menuRef->gameObject().SetActive(true);   // enabling it refreshes the tiles
    };
    engine::Ref<game::GameManager> gmRef(play.gameManager);
    // The mode is switched before the menu opens: the menu's tiles start the level in it.
    for (const auto& [button, choice] :
         {std::pair{playButton, game::GameMode::Play}, std::pair{drinkButton, game::GameMode::Drink}}) {
        const game::GameMode mode = choice;   // a copy: lambdas cannot capture a structured binding everywhere
        button->onClick.AddListener([homeRef, gmRef, showMenu, mode] {
            if (gmRef) gmRef->SetGameMode(static_cast<int>(mode));
            // This screen is opaque and drawn over the menu, so the menu is seen only once it is
            // off.
            if (homeRef) homeRef->gameObject().SetActive(false);
            showMenu();
        });
    }
    engine::Ref<game::BuffetControler> buffetRef(play.buffet);
    engine::Ref<game::MenuBuffet> menuBuffetRef(play.menuBuffet);
    buffetButton->onClick.AddListener([homeRef, gmRef, buffetRef, menuBuffetRef] {
        if (homeRef) homeRef->gameObject().SetActive(false);
        // The static overload takes the pointers themselves, so the handler need not keep `play`,
        // and it returns early if one is null.
        game::PlayScene::OpenBuffet(gmRef.Get(), buffetRef.Get(), menuBuffetRef.Get());
    });
    menuHome.onClick.AddListener([homeRef, menuRef] {
        if (menuRef) menuRef->gameObject().SetActive(false);
        if (homeRef) homeRef->Show();
    });
    // PlayScene already has a listener on this button that hides the buffet menu, leaves the level
    // and returns to Play mode; this one only brings the home screen up.
    play.buffetHome->onClick.AddListener([homeRef] {
        if (homeRef) homeRef->Show();
    });
    // The level's cup stays in place (BackMenu keeps it); the opaque menu covers it and the
    // next level replaces it.
    play.backButton->onClick.AddListener([showMenu] { showMenu(); });
    // Show has not run yet, but the state already matches `ready` being false: controls off,
    // loading on.
    return home;
}

} // namespace game
