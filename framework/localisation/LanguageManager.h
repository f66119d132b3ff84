#pragma once
// The current language, the translation table and the language buttons of the settings screen.
#include "framework/core/Callback.h"
#include "framework/core/Singleton.h"
#include "framework/localisation/LanguageName.h"

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <glm/vec4.hpp>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace ZOLT {

/// Singleton. Loads the packaged table "Languages/EN" (every language, despite its name) at
/// creation; on its first frame sets the stored language (or EN on a first launch) and notifies
/// "LAN_1ST" with whether a language had been chosen before. Each change is stored under "LAN" at
/// once and refreshes every registered label. Main thread only.
class LanguageManager : public Singleton<LanguageManager> {
    ENGINE_COMPONENT(LanguageManager)
public:
    engine::Ref<engine::GameObject> _canvasSetting;
    engine::Ref<engine::GameObject> _canvasMenu;
    LanguageName _currentLanguage = LanguageName::EN;
    engine::Ref<engine::GameObject> _languageBtnManager;
    std::shared_ptr<engine::Sprite> _selectedLan;
    std::shared_ptr<engine::Sprite> _normalLan;
    std::vector<engine::Ref<engine::Button>> _languageBtns;
    /// key -> language code -> text.
    std::map<std::string, std::map<std::string, std::string>> _languageDict;
    std::vector<Callback> _observerLanguage;
    glm::vec4 choose_color{1.0f};
    glm::vec4 normal_color{1.0f};

    /// A language was stored under "LAN" (any integer but -1).
    bool isLanguageSeted() const;

    /// The text of `key` in the current language; the key itself when the table has no such key
    /// or no text for the language (logged once per key and language).
    std::string Translator(const std::string& key) const;
    void ChangeLanguage(LanguageName language);
    /// The language is `t`'s index among its siblings.
    void ChangeLanguage(engine::Transform* t);
    void AddListener(Callback a);
    void RemoveListener(const Callback& a);
    void ClosePopUp();

    /// Fills `_languageDict` from a table text; bad text or members are logged and skipped.
    void LoadTable(const std::string& text);

    void Awake() override;
    mutable std::set<std::string> _missingLogged;   ///< "key/code" of the misses already logged

    void Start() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }
};

} // namespace ZOLT
