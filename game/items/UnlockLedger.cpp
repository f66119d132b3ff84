/*
 * Keeps an unlock list in two places: the owner's vector in memory and a text in PlayerPrefs. Load
 * fills the vector from the stored text and may later append remote entries to the vector alone,
 * while Unlock extends both.
 */
#include "game/items/UnlockLedger.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/Debug.h"

namespace game {

void UnlockLedger::Load(std::vector<std::string>& list, const std::string& key, engine::Component* owner) {
    list = IdList::Split(engine::PlayerPrefs::GetString(key, ""));
    auto* firebase = ZOLT::FireBaseManager::Instant();
    if (!firebase) {
        ZOLT::Debug::LogError("unlock list " + key + ": no remote configuration in the scene, stored entries only");
        return;
    }
    engine::Ref<engine::Component> alive(owner);
    // A raw pointer to the caller's vector, used after Load has returned. It stays valid only if
    // `list` lives as long as `owner`, which is what the `alive` test stands for.
    std::vector<std::string>* target = &list;
    firebase->GetValueRemoteAsync(key, [alive, target](ZOLT::RemoteValue value) {
        if (!alive) return;   // the owner went away before the value arrived
        AppendRemote(*target, value.StringValue());
    });
}

void UnlockLedger::AppendRemote(std::vector<std::string>& list, const std::string& text) {
    for (auto& entry : IdList::Split(text)) list.push_back(std::move(entry));
}

bool UnlockLedger::Unlock(std::vector<std::string>& list, int id, const std::string& key, bool isUnlocked,
                          bool logLine) {
    if (isUnlocked) return false;
    list.push_back(std::to_string(id));
    // Extends the stored text, not a text joined from `list`, so entries that came from the remote
    // configuration are not written to the store.
    const std::string stored = IdList::Append(engine::PlayerPrefs::GetString(key, ""), id);
    if (logLine) ZOLT::Debug::LogError("====>" + stored);
    engine::PlayerPrefs::SetString(key, stored);
    return true;
}

} // namespace game
