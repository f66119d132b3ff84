/*
 * Keeps a text component showing the translation of one key. Awake starts a routine that waits for
 * the language manager, registers changeLan with it and refreshes at once; from then on the
 * manager calls changeLan at each language change.
 */
#include "framework/localisation/LanguageChild.h"

#include "framework/localisation/LanguageManager.h"

#include "engine/ui/Text.h"

namespace ZOLT {

void LanguageChild::Awake() {
    if (!_text) _text = GetComponent<engine::Text>();
    StartCoroutine(RegisterWhenReady());
}

engine::Routine LanguageChild::RegisterWhenReady() {
    co_await engine::WaitUntil([] { return LanguageManager::_instant.Get() != nullptr; });
    // Fetched again after the wait and tested, since the wait yields no pointer.
    if (auto* manager = LanguageManager::_instant.Get()) {
        manager->AddListener(Callback::Bind(this, &LanguageChild::changeLan));
        registered_ = true;
        // The manager may have announced its language before this label registered, so the label
        // fetches its text itself.
        changeLan(std::any());
    }
}

void LanguageChild::changeLan(const std::any&) {
    // SetKey can lead here before Awake has found the text component, so the lookup is repeated.
    if (!_text) _text = GetComponent<engine::Text>();
    auto* manager = LanguageManager::_instant.Get();
    if (auto* label = _text.Get(); label && manager) label->SetText(manager->Translator(_key));
}

void LanguageChild::OnEnable() {
    if (LanguageManager::_instant.Get()) changeLan(std::any());
}

void LanguageChild::OnDestroy() {
    // A label destroyed before the manager appeared has nothing to remove.
    if (!registered_) return;
    // RemoveListener searches by equality, so this must bind the same object and method as the
    // registration did.
    if (auto* manager = LanguageManager::_instant.Get()) manager->RemoveListener(Callback::Bind(this, &LanguageChild::changeLan));
}

LanguageChild* LanguageChild::SetKey(const std::string& key) {
    _key = key;
    // Without a manager this only leaves the key stored; the refresh at registration shows it
    // later.
    changeLan(std::any());
    return this;
}

} // namespace ZOLT
