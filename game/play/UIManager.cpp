/*
 * Turns a level's colours into a row of pooled valves and keeps the settings icons in step with
 * the stored toggles. InitValve fills `_valveList`, has the row laid out, and in Drink mode starts
 * AutoPour, which sends the valves one by one to GameManager. DisableValvle ends that pour and
 * hides the valves but leaves the list filled, so InitValve clears it before building the next
 * row. The settings handlers share no state with the valves; they write to PlayerPrefs and swap
 * sprites.
 */
#include "game/play/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/Debug.h"
#include "framework/core/ObjectPooling.h"
#include "game/pouring/ValveRowLayout.h"
#include "game/play/GameManager.h"
#include "game/pouring/ValveItem.h"

namespace game {


namespace {
const char* const kSound = "SOUND";
const char* const kVibra = "VIBRA";

// An icon that is not assigned is skipped, so the setting is still stored without it.
void Show(engine::Image* icon, const std::shared_ptr<engine::Sprite>& sprite) {
    if (icon) icon->sprite = sprite;
}

/// Flips a stored toggle: 1 becomes 0, anything else becomes 1. Answers the new value.
int Toggle(const char* key) {
    // An absent key reads as 1, so the first tap ever stores 0.
    const int next = engine::PlayerPrefs::GetInt(key, 1) == 1 ? 0 : 1;
    engine::PlayerPrefs::SetInt(key, next);
    return next;
}
} // namespace

void UIManager::Start() { SetDefaultSound(); }

void UIManager::SetDefaultSound() {
    Show(_sound_icon.Get(), engine::PlayerPrefs::GetInt(kSound, 1) != 0 ? sound_off : sound_on);
    Show(_vibra_icon.Get(), engine::PlayerPrefs::GetInt(kVibra, 1) != 0 ? vibrate_off : vibrate_on);
}

void UIManager::Sound(engine::Image* /*image*/) {
    Show(_sound_icon.Get(), Toggle(kSound) == 0 ? sound_on : sound_off);
}

void UIManager::Vibra(engine::Image* /*image*/) {
    Show(_vibra_icon.Get(), Toggle(kVibra) == 0 ? vibrate_on : vibrate_off);
}

void UIManager::changeLanguage(engine::Image* image) {
    for (auto& ref : _imageSelectLanguage) {
        engine::Image* entry = ref.Get();
        if (!entry) continue;
        // A null `image` matches no entry, because null entries were skipped above; the whole list
        // then turns normal.
        const bool selected = entry == image;
        entry->sprite = selected ? _languageSelected : _languageNormal;
        engine::Transform& t = entry->gameObject().transform();
        // The count is checked first because the label is the second child. The sprite is already
        // set by now, so an entry without a label still shows its highlight.
        engine::Text* label = t.ChildCount() > 1 ? t.GetChild(1)->gameObject().GetComponent<engine::Text>() : nullptr;
        if (!label) {
            ZOLT::Debug::LogError("[UIManager] language entry " + entry->gameObject().name +
                                  " has no text label at child 1");
            continue;
        }
        label->color = selected ? glm::vec4(1, 1, 1, 1) : glm::vec4(0, 0, 0, 1);
    }
}

// --- Valves ---
void UIManager::InitValve(const std::vector<glm::vec4>& colors) {
    // The old pour has to end before the list is refilled, or two routines would drive the spawner
    // in turn.
    if (_autoPour.Running()) StopCoroutine(_autoPour);
    _autoPour = {};
    _valveList.clear();
    auto* pool = ZOLT::ObjectPooling::Instant();
    // An empty colour list needs neither pool nor template and simply leaves an empty row.
    if (!colors.empty() && (!pool || !_valveTemplate)) {
        ZOLT::Debug::LogError("InitValve: no object pool or valve template, no valves");
        return;
    }
    for (const auto& color : colors) {
        auto* valve = pool->GetObjectType<ValveItem>(_valveTemplate.Get());
        valve->transform().SetParent(_valveManager ? &_valveManager->transform() : nullptr);
        valve->transform().SetLocalScale(glm::vec3(1.0f));
        valve->Init(color);
        valve->gameObject().name = "Valve " + std::to_string(_valveList.size());   // scripts press valves by name
        valve->gameObject().SetActive(true);
        _valveList.emplace_back(valve);
    }
    // The row places its valves now, not at the end of the frame: a valve pressed in this very
    // call (the automatic pour of Drink mode) pours from where it stands, and a pooled valve
    // does not pour from the place it had in the last level's row.
    if (auto* layout = _valveManager ? _valveManager->GetComponent<ValveRowLayout>() : nullptr) layout->Apply();
    // The rebuild comes after Apply because it places the valves with the spacing Apply has just
    // set.
    if (auto* row = _valveManager ? _valveManager->GetComponent<engine::RectTransform>() : nullptr)
        engine::LayoutRebuilder::ForceRebuildLayout(*row);
    auto* gm = GameManager::Instant();
    if (gm && gm->_gameMode == GameMode::Drink && !_valveList.empty()) _autoPour = StartCoroutine(AutoPour());
}

engine::Routine UIManager::AutoPour() {
    // The routine walks its own copy, so changes to `_valveList` during a wait cannot disturb the
    // loop.
    const std::vector<engine::Ref<ValveItem>> valves = _valveList;
    // Three valves get 0.5 s each. The caller starts the routine only with a filled list, so the
    // divisor is not zero.
    const double each = 1.5 / static_cast<double>(valves.size());
    for (const auto& valve : valves) {
        auto* gm = GameManager::Instant();
        if (!valve || !valve->gameObject().ActiveInHierarchy() || !gm) co_return;
        gm->SpawnWater(valve.Get());
        co_await engine::WaitForSeconds(each);
        // The manager is looked up again because it may have gone during the wait.
        if (auto* g = GameManager::Instant()) g->StopWater();
    }
}

void UIManager::Init_ColorWhite(const std::vector<glm::vec4>& c) {
    if (_valveList.empty() || c.empty()) return;
    for (size_t i = 0; i < _valveList.size() && i < c.size(); ++i)
        if (_valveList[i]) _valveList[i]->Init(c[i]);
}

void UIManager::DisableValvle() {
    if (_autoPour.Running()) StopCoroutine(_autoPour);
    _autoPour = {};
    for (auto& valve : _valveList) {
        if (!valve) continue;
        // AutoPour calls SpawnWater without pressing the valve, so OnDisable would not stop its
        // flow. This explicit Release does, as it calls StopWater whether or not the valve is
        // pressed.
        valve->Release();
        valve->gameObject().SetActive(false);
    }
}

} // namespace game
