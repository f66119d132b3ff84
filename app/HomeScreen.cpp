/*
 * Builds the title screen on the play canvas and switches between it, the drink menu and buffet
 * mode. Build creates the nodes with the loading panel as the part to show first, then attaches
 * listeners to its own two buttons and to the home and back controls that already exist elsewhere.
 * Update polls until loading is over, sets ready and calls Show, and the listeners that lead home
 * use the same Show afterwards.
 */
#include "app/HomeScreen.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "game/play/PlayScene.h"
#include "game/play/UiBuild.h"

namespace app {

using game::UiBuild;

// Turns the root on first, then picks one of two children by `ready`: the controls or the loading
// panel. Coming home after loading therefore never brings the loading panel back.
void HomeScreen::Show() {
    gameObject().SetActive(true);
    if (controls) controls->SetActive(ready);
    if (loading) loading->SetActive(!ready);
}

// Polls until the game manager exists and reports loading done, and the menu's own object has been
// switched off. The flag then stays set, so later frames return at once and opening the menu
// cannot undo it.
void HomeScreen::Update() {
    if (ready) return;
    auto* gm = game::GameManager::_instant.Get();
    auto* drinks = menu.Get();
    if (!gm || !gm->isLoadingDone || !drinks || drinks->gameObject().ActiveSelf()) return;
    ready = true;
    Show();
}

HomeScreen* HomeScreen::Build(const game::PlayScene& play, game::MenuSelection& menu, engine::Button& menuHome) {
    engine::Scene& scene = *play.canvas->gameObject().scene();
    auto* root = UiBuild::Node(scene, "HomeScreen", &play.canvas->gameObject());
    UiBuild::Fill(root);
    UiBuild::ImageOf(root, "Sprites/UI/background");   // covers the menu built behind it
    auto* logo = UiBuild::Node(scene, "Logo", root);
    UiBuild::Rect(logo, {0.5f, 0.5f}, {0, 430}, {900, 405});
    // The logo is a picture only, so it must not catch taps.
    UiBuild::ImageOf(logo, "Sprites/UI/logo")->raycastTarget = false;

    auto* controls = UiBuild::Node(scene, "HomeControls", root);
    UiBuild::Fill(controls);
    auto* playButton = UiBuild::ButtonOf(controls, "Play", "Sprites/UI/button_green", {0.5f, 0.5f}, {0, -80}, {520, 170}, "");
    UiBuild::Label(&playButton->gameObject(), "Play", 72, glm::vec4(1.0f));
    auto* buffetButton = UiBuild::ButtonOf(controls, "Buffet", "Sprites/UI/button_pink", {0.5f, 0.5f}, {0, -300}, {520, 170}, "");
    UiBuild::Label(&buffetButton->gameObject(), "Buffet", 72, glm::vec4(1.0f));
    // Matches the initial `ready == false`, because Build itself does not call Show.
    controls->SetActive(false);

    // The loading screen, under the logo, between the two native ads placed 300 above and below
    // it: the label on top, then the places of the progress bar and of its percentage; the
    // version sits in the top-left corner.
    auto* loading = UiBuild::Node(scene, "HomeLoading", root);
    UiBuild::Rect(loading, {0.5f, 0.5f}, {0, -330}, {700, 260});
    auto* loadingLabel = UiBuild::Node(scene, "LoadingLabel", loading);
    UiBuild::Rect(loadingLabel, {0.5f, 1.0f}, {0, -50}, {700, 100});
    UiBuild::Label(loadingLabel, "Loading...", 60);
    UiBuild::Rect(UiBuild::Node(scene, "LoadingBarSlot", loading), {0.5f, 0.5f}, {0, -20}, {620, 48});
    UiBuild::Rect(UiBuild::Node(scene, "LoadingPercentSlot", loading), {0.5f, 0.0f}, {0, 40}, {300, 60});
    UiBuild::Rect(UiBuild::Node(scene, "VersionSlot", root), {0.0f, 1.0f}, {150, -40}, {260, 44});

    auto* home = root->AddComponent<HomeScreen>();
    home->controls = controls;
    home->loading = loading;
    home->menu = &menu;

    // The listeners hold Refs and test them before use, since the buttons may still fire after the
    // home screen or the menu is gone.
    engine::Ref<HomeScreen> homeRef(home);
    engine::Ref<game::MenuSelection> menuRef(&menu);
    auto showMenu = [menuRef] {
        if (menuRef) menuRef->gameObject().SetActive(true);   // enabling it refreshes the tiles
    };
    playButton->onClick.AddListener([homeRef, showMenu] {
        if (homeRef) homeRef->gameObject().SetActive(false);
        showMenu();
    });
    // OpenBuffet is a const member working on the scene's objects; the copy stays valid.
    buffetButton->onClick.AddListener([homeRef, play] {
        if (homeRef) homeRef->gameObject().SetActive(false);
        play.OpenBuffet();
    });
    // The menu is put away before the home screen comes up, the reverse of what "Play" does.
    menuHome.onClick.AddListener([homeRef, menuRef] {
        if (menuRef) menuRef->gameObject().SetActive(false);
        if (homeRef) homeRef->Show();
    });
    play.buffetHome->onClick.AddListener([homeRef] {
        if (homeRef) homeRef->Show();
    });
    // Leaving the play screen reuses the same step as "Play"; the home screen is not touched and
    // stays hidden.
    play.backButton->onClick.AddListener(showMenu);
    return home;
}

} // namespace app
