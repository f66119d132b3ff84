/*
 * Builds the settings panel under a canvas and keeps what it shows in step with the current sound
 * and language state. Build creates the nodes, hands sprites, icons and language images to the
 * UIManager, and connects the buttons to it. After that, opening and closing only switch the root
 * object's active state, and each activation runs Refresh through OnEnable. The sound, vibration
 * and language-highlight work stays in UIManager; the screen holds references to it and to the
 * language images.
 */
#include "game/scene/SettingsScreen.h"

#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/localisation/LanguageManager.h"
#include "framework/localisation/LanguageName.h"
#include "game/content/ContentLibrary.h"
#include "game/play/UIManager.h"
#include "game/scene/UiBuild.h"

#include <array>

namespace game {

namespace {
constexpr float kPpu = game::ContentLibrary::kPixelsPerUnit;

// The name is a bare file name without folder: "sound_on" loads "Sprites/UI/sound_on".
std::shared_ptr<engine::Sprite> UiSprite(const char* name) {
    return engine::Resources::LoadSprite(std::string("Sprites/UI/") + name, kPpu);
}
} // namespace

void SettingsScreen::Open() { gameObject().SetActive(true); }

void SettingsScreen::Close() { gameObject().SetActive(false); }

void SettingsScreen::Awake() { Close(); }

// Re-reads the state on each activation, so a language changed while the screen was closed shows
// correctly when it opens.
void SettingsScreen::OnEnable() { Refresh(); }

void SettingsScreen::Refresh() {
    // Until Build has set ui there is nothing to update, so an early enable returns here.
    auto* manager = ui.Get();
    if (!manager) return;
    manager->SetDefaultSound();
    auto* languageManager = ZOLT::LanguageManager::_instant.Get();
    // The language's numeric value serves as an index into languages, which Build fills in the
    // order of its entries: 1 picks the second button, Português. With no language manager the
    // first button, English, is chosen.
    const int current = languageManager ? static_cast<int>(languageManager->_currentLanguage) : 0;
    // A value outside the list gives a null image instead of an out-of-range read; changeLanguage
    // is still called with it.
    engine::Image* chosen = current >= 0 && current < static_cast<int>(languages.size()) ? languages[current].Get() : nullptr;
    manager->changeLanguage(chosen);
}

SettingsScreen* SettingsScreen::Build(engine::GameObject& canvas, game::UIManager& ui) {
    engine::Scene& scene = *canvas.scene();
    auto* root = UiBuild::Node(scene, "SettingsScreen", &canvas);
    UiBuild::Fill(root);
    // A dimmed backdrop that takes the presses meant for the screen beneath.
    UiBuild::ImageOf(root, "")->color = {0.08f, 0.05f, 0.12f, 0.6f};
    auto* panel = UiBuild::Node(scene, "SettingsPanel", root);
    UiBuild::Rect(panel, {0.5f, 0.5f}, {0, 0}, {880, 1180});
    UiBuild::ImageOf(panel, "Sprites/UI/panel");

    auto* title = UiBuild::Node(scene, "SettingsTitle", panel);
    UiBuild::Rect(title, {0.5f, 1.0f}, {0, -172}, {600, 110});
    UiBuild::Translated(UiBuild::Label(title, "Settings", 64), "settings");
    auto* close = UiBuild::ButtonOf(panel, "SettingsClose", "Sprites/UI/button_close", {1, 1}, {-80, -80}, {110, 110}, "");

    ui.sound_on = UiSprite("sound_on");
    ui.sound_off = UiSprite("sound_off");
    ui.vibrate_on = UiSprite("vibrate_on");
    ui.vibrate_off = UiSprite("vibrate_off");
    ui._languageSelected = UiSprite("button_green");
    ui._languageNormal = UiSprite("tile_frame");

    engine::Ref<game::UIManager> uiRef(&ui);
    // Makes one toggle button with its translated label at the same height and returns the button.
    // It captures locals by reference, so it may only be used inside Build.
    auto toggleRow = [&](const char* name, float y, const char* key, const char* english) {
        auto* toggle = UiBuild::ButtonOf(panel, name, "Sprites/UI/sound_off", {0.5f, 0.5f}, {-250, y}, {150, 150}, "");
        auto* label = UiBuild::Node(scene, std::string(name) + "Label", panel);
        UiBuild::Rect(label, {0.5f, 0.5f}, {90, y}, {480, 110});
        UiBuild::Translated(UiBuild::Label(label, english, 52), key);
        return toggle;
    };
    auto* sound = toggleRow("SoundToggle", 220, "sound", "Sound");
    auto* vibra = toggleRow("VibraToggle", 45, "vibration", "Vibration");
    // The cast is unchecked: it relies on ButtonOf giving the button an Image as its target
    // graphic.
    ui._sound_icon = static_cast<engine::Image*>(sound->targetGraphic.Get());
    ui._vibra_icon = static_cast<engine::Image*>(vibra->targetGraphic.Get());
    // The listener holds a Ref by value, not the ui parameter, and tests it at each press. The
    // icon is also read at press time, so it follows a later change of _sound_icon.
    sound->onClick.AddListener([uiRef] {
        if (uiRef) uiRef->Sound(uiRef->_sound_icon.Get());
    });
    vibra->onClick.AddListener([uiRef] {
        if (uiRef) uiRef->Vibra(uiRef->_vibra_icon.Get());
    });

    auto* languageTitle = UiBuild::Node(scene, "LanguageTitle", panel);
    UiBuild::Rect(languageTitle, {0.5f, 0.5f}, {0, -110}, {640, 90});
    UiBuild::Translated(UiBuild::Label(languageTitle, "Language", 52), "language");

    auto* screen = root->AddComponent<SettingsScreen>();
    screen->ui = &ui;
    screen->closeButton = close;
    engine::Ref<SettingsScreen> screenRef(screen);
    close->onClick.AddListener([screenRef] {
        if (screenRef) screenRef->Close();
    });

    struct Entry {
        ZOLT::LanguageName language;
        const char* key;
        const char* english;
        glm::vec2 position;
    };
    // This order fixes the sibling index of each button and its place in both image lists. Move or
    // insert an entry only together with LanguageName.
    const std::array<Entry, 4> entries = {{{ZOLT::LanguageName::EN, "lang_en", "English", {-195, -250}},
                                           {ZOLT::LanguageName::PO, "lang_po", "Português", {195, -250}},
                                           {ZOLT::LanguageName::HI, "lang_hi", "हिन्दी", {-195, -410}},
                                           {ZOLT::LanguageName::SP, "lang_sp", "Español", {195, -410}}}};
    // Drops images left from an earlier Build, so that indices start at 0 again.
    ui._imageSelectLanguage.clear();
    // The language buttons alone under one parent, in LanguageName order: the language manager
    // takes a button's index among its siblings as its language.
    auto* buttons = UiBuild::Node(scene, "LanguageButtons", panel);
    UiBuild::Fill(buttons);
    screen->languageButtons = buttons;
    for (const Entry& entry : entries) {
        const std::string code = ZOLT::LanguageNameText(entry.language);
        auto* button = UiBuild::ButtonOf(buttons, "Lang " + code, "Sprites/UI/tile_frame", {0.5f, 0.5f}, entry.position,
                                         {360, 130}, "");
        // UIManager colours the entry's label, its child at index 1.
        auto* mark = UiBuild::Node(scene, "Mark", &button->gameObject());
        // The mark must be created before the label: it takes child index 0 and leaves index 1 for
        // the label.
        UiBuild::Rect(mark, {0.0f, 0.5f}, {34, 0}, {26, 26});
        UiBuild::ImageOf(mark, "Sprites/UI/page_dot_ring")->raycastTarget = false;
        UiBuild::Translated(UiBuild::Label(&button->gameObject(), entry.english, 44), entry.key);
        auto* image = static_cast<engine::Image*>(button->targetGraphic.Get());
        // The same image goes into both lists, so the one Refresh picks by index is one UIManager
        // also knows.
        ui._imageSelectLanguage.emplace_back(image);
        screen->languages.emplace_back(image);
        // The language itself is the language manager's: it listens to these buttons.
        engine::Ref<engine::Image> imageRef(image);
        // Each pass captures its own imageRef by value, so every button reports its own image.
        button->onClick.AddListener([uiRef, imageRef] {
            if (uiRef) uiRef->changeLanguage(imageRef.Get());
        });
    }
    // Built open, so the language manager (created before the screen, so created first) finds
    // the buttons at its creation; the screen closes itself at its own, before anything is drawn.
    return screen;
}

} // namespace game
