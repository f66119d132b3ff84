/*
 * Holds the translation table and the current language, and tells registered listeners when that
 * language changes. Awake loads the table and wires the language buttons, then Start applies the
 * stored choice or EN. Buttons and startup both end in ChangeLanguage, which sets the language,
 * runs the listeners, stores the choice and repaints the buttons. Listeners then call Translator,
 * which reads the language just set.
 */
#include "framework/localisation/LanguageManager.h"

#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/Observer.h"

#include "engine/core/JsonInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace ZOLT {

// The default of -1 makes an absent entry and a stored -1 look the same.
bool LanguageManager::isLanguageSeted() const { return engine::PlayerPrefs::GetInt(CONSTANT::LANGUAGE_ID, -1) != -1; }

void LanguageManager::LoadTable(const std::string& text) {
    auto table = engine::ParseJson(text);
    // A table that cannot be used returns before _languageDict is touched, so entries loaded
    // earlier stay.
    if (table.is_discarded() || !table.is_object()) {
        Debug::LogError("[Kestan3rdLib]==> Translation table Languages/EN is not a JSON object; labels show their keys <==");
        return;
    }
    for (auto& [key, inner] : table.items()) {
        if (!inner.is_object()) {
            Debug::LogWarning(fmt::format("[Kestan3rdLib]==> Translation key {} holds {} instead of an object of "
                                          "languages; skipped <==",
                                          key, inner.type_name()));
            // Only this key is lost; the loop goes on with the others.
            continue;
        }
        std::map<std::string, std::string> texts;
        // A value that is not a string, such as a number, is kept as its JSON text instead of
        // being dropped.
        for (auto& [code, value] : inner.items()) texts[code] = value.is_string() ? value.get<std::string>() : engine::JsonText(value);
        // Replaces the key's whole set of languages: loading {"a":{"EN":"x"}} and then
        // {"a":{"PO":"y"}} leaves only PO for "a". Keys the new text does not name keep their
        // entries.
        _languageDict[key] = std::move(texts);
    }
}

void LanguageManager::Awake() {
    Singleton<LanguageManager>::Awake();
    if (!engine::Resources::Exists("Languages/EN"))
        Debug::LogError("[Kestan3rdLib]==> Translation table Languages/EN is missing; labels show their keys <==");
    else if (auto text = engine::Resources::LoadText("Languages/EN"))
        LoadTable(*text);

    // The list is rebuilt from the holder's children, so entries already in it are not kept.
    _languageBtns.clear();
    if (auto* holder = _languageBtnManager.Get()) {
        for (auto* button : holder->GetComponentsInChildren<engine::Button>(false)) {
            _languageBtns.emplace_back(button);
            // The click handler holds references and resolves them at click time, so a click after
            // the manager or the button is gone does nothing.
            engine::Ref<LanguageManager> self(this);
            engine::Ref<engine::Button> which(button);
            button->onClick.AddListener([self, which] {
                auto* m = self.Get();
                auto* b = which.Get();
                if (m && b) m->ChangeLanguage(&b->transform());
            });
        }
    }
}

void LanguageManager::Start() {
    // Read before ChangeLanguage, which stores a language itself; read afterwards, a first launch
    // would report that one had already been chosen.
    const bool flag = isLanguageSeted();
    if (flag) {
        const int stored = engine::PlayerPrefs::GetInt(CONSTANT::LANGUAGE_ID, -1);
        if (stored < 0 || stored > 3)
            Debug::LogWarning(fmt::format("[Kestan3rdLib]==> Stored language {} is not one of EN, PO, HI, SP; labels "
                                          "show their keys until a language is chosen <==",
                                          stored));
        // An out-of-range number is still applied: 7 becomes a language whose code is the empty
        // string, and Translator then falls back to the keys.
        ChangeLanguage(static_cast<LanguageName>(stored));
        ClosePopUp();
    } else {
        ChangeLanguage(LanguageName::EN);
    }
    Debug::Log(std::string(CONSTANT::Prefix) + fmt::format("===> Observer Lan {0}! <====", flag ? "True" : "False"));
    // Comes after ChangeLanguage, so a receiver of the notice already finds the language set and
    // stored.
    if (auto* observer = Observer::Instant()) observer->Notify(CONSTANT::LAN_1ST, flag);
    else Debug::LogError("[Kestan3rdLib]==> No Observer in the scene: LAN_1ST is not notified <==");
}

void LanguageManager::OnDisable() { Debug::LogError("disavkl"); }

void LanguageManager::ChangeLanguage(LanguageName language) {
    // Set before the listeners run, because they ask Translator for text and it reads this member.
    _currentLanguage = language;
    // A copy: a label may unregister while it refreshes.
    const auto observers = _observerLanguage;
    for (const auto& cb : observers)
        if (cb) cb(std::any());
    engine::PlayerPrefs::SetInt(CONSTANT::LANGUAGE_ID, static_cast<int>(language));
    for (auto& ref : _languageBtns) {
        auto* button = ref.Get();
        if (!button) continue;
        // Button order is part of the data: the sibling index must equal the language's number, so
        // EN comes first at 0 and SP fourth at 3.
        const bool chosen = button->transform().GetSiblingIndex() == static_cast<int>(_currentLanguage);
        auto& t = button->transform();
        // The picture to swap is looked for on the button's first child only; a button without a
        // child or an image there keeps its look.
        if (t.ChildCount() > 0)
            if (auto* image = t.GetChild(0)->gameObject().GetComponent<engine::Image>())
                image->sprite = chosen ? _selectedLan : _normalLan;
        if (auto* label = button->GetComponentInChildren<engine::Text>(true))
            label->color = chosen ? choose_color : normal_color;
    }
}

void LanguageManager::ChangeLanguage(engine::Transform* t) {
    if (!t) return;
    // Uses the same index rule as the highlighting: the third button has index 2 and selects HI.
    ChangeLanguage(static_cast<LanguageName>(t->GetSiblingIndex()));
}

std::string LanguageManager::Translator(const std::string& key) const {
    auto it = _languageDict.find(key);
    const std::string code = LanguageNameText(_currentLanguage);
    // For an unknown key there is no inner map to search, so a placeholder iterator is made. The
    // test below checks the key first and so never compares that placeholder.
    auto text = it == _languageDict.end() ? std::map<std::string, std::string>::const_iterator()
                                          : it->second.find(code);
    if (it != _languageDict.end() && text != it->second.end()) return text->second;
    // One line per key and language, however often the label refreshes.
    if (!key.empty() && _missingLogged.insert(key + "/" + code).second)
        Debug::LogWarning(fmt::format("[Kestan3rdLib]==> No {0} text for the label key \"{1}\"; the label shows its key <==",
                                      code.empty() ? std::string("(no language)") : code, key));
    return key;
}

void LanguageManager::AddListener(Callback a) { _observerLanguage.push_back(std::move(a)); }

// Removes the first equal entry and no more, so a callback added twice needs two removals. One
// that was never added is ignored.
void LanguageManager::RemoveListener(const Callback& a) {
    auto it = std::find(_observerLanguage.begin(), _observerLanguage.end(), a);
    if (it != _observerLanguage.end()) _observerLanguage.erase(it);
}

// Start calls this only when a language was already stored; either object may be unset and is then
// skipped.
void LanguageManager::ClosePopUp() {
    if (auto* menu = _canvasMenu.Get()) menu->SetActive(true);
    if (auto* setting = _canvasSetting.Get()) setting->SetActive(false);
}

} // namespace ZOLT
