#pragma once
// The settings screen: the sound and vibration toggles and the language list.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Button;
class GameObject;
class Image;
}

namespace game {
class UIManager;
}

namespace game {

/// Sits on the settings screen's root, a popup over whatever screen opened it (the home screen
/// or the play screen), which keeps running beneath. The toggles are UIManager's: "SoundToggle"
/// calls UIManager::Sound, "VibraToggle" UIManager::Vibra, and their icons come from the stored
/// "SOUND" and "VIBRA" each time the screen opens. The language list ("Lang EN", "Lang PO",
/// "Lang HI", "Lang SP", in LanguageName order, alone under "LanguageButtons") is the language
/// manager's row of language buttons: it listens to them itself, so a tap changes the language
/// at once (and stores it) and marks the chosen one; the screen adds UIManager's highlight.
/// "SettingsClose" closes the screen. The screen is built open and closes itself in its creation
/// hook; creation hooks run in creation order, so a language manager created before the screen
/// finds the buttons at its own.
class SettingsScreen : public engine::Component {
    ENGINE_COMPONENT(SettingsScreen)
public:
    engine::Ref<game::UIManager> ui;
    std::vector<engine::Ref<engine::Image>> languages;   ///< one entry per language, in LanguageName order
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> languageButtons;   ///< parent of the four language buttons

    void Open();
    void Close();
    /// Shows the toggles from the store and highlights the current language.
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    unsigned FrameCalls() const override { return 0; }

    /// Builds the screen (open until its creation hook) on `canvas` and gives UIManager its icons
    /// and language entries.
    static SettingsScreen* Build(engine::GameObject& canvas, game::UIManager& ui);
};

} // namespace game
