#pragma once
// The play screen's manager of on-screen controls: the valve row (one valve per liquid colour,
// the automatic pour of `Drink` mode), the settings toggles and the language highlight.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/core/Singleton.h"
#include "game/pouring/ValveItem.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace game {

/// One instance in the game scene, reached as UIManager::Instant().
///
/// Valves come from the object pool and return to it by deactivation; `_valveList` holds the
/// valves of the current level in colour order and keeps its entries after DisableValvle until
/// the next InitValve.
///
/// Settings: two toggles kept in the preference store, "SOUND" and "VIBRA" (integers, 1 when
/// absent; 0 means off). Their icons show what a tap will do: the "off" picture while the setting
/// is on. A tap on a toggle stores 0 when the stored value is 1 and 1 otherwise (so a stray 2
/// turns into 1). The sound setting is read by SoundManager at every PlaySound; toggling it never
/// starts or stops a sound already playing. Nothing in the game vibrates: "VIBRA" is only stored
/// and shown. The language list is a radio group of images whose label is their child at index 1;
/// changeLanguage only moves the highlight (the language itself is chosen by LanguageManager).
class UIManager : public ZOLT::Singleton<UIManager> {
    ENGINE_COMPONENT(UIManager)
public:
    // --- Valves ---
    engine::Ref<engine::GameObject> _valveTemplate;   ///< carries a ValveItem
    engine::Ref<engine::GameObject> _valveManager;    ///< parent of the valves; lays them out
    std::vector<engine::Ref<ValveItem>> _valveList;
    engine::Ref<engine::GameObject> objectTable;      ///< buffet table scenery

    engine::GameObject* ValueManager() const { return _valveManager.Get(); }
    engine::GameObject* Table() const { return objectTable.Get(); }

    /// Builds the valve row, one valve per colour; in `Drink` mode the valves then pour by
    /// themselves, one after the other, 1.5 s in all. A previous automatic pour is stopped first.
    void InitValve(const std::vector<glm::vec4>& colors);
    /// Recolours the existing valves from `c`, index by index, while both have an entry.
    void Init_ColorWhite(const std::vector<glm::vec4>& c);
    /// Releases (stopping any flow and its sound) and hides every valve; stops the automatic
    /// pour, so a level left or rebuilt early pours nothing more.
    void DisableValvle();

    // --- Settings screen ---
    engine::Ref<engine::Image> _sound_icon;
    engine::Ref<engine::Image> _vibra_icon;
    std::shared_ptr<engine::Sprite> sound_on, sound_off;
    std::shared_ptr<engine::Sprite> vibrate_on, vibrate_off;
    std::vector<engine::Ref<engine::Image>> _imageSelectLanguage;
    std::shared_ptr<engine::Sprite> _languageSelected, _languageNormal;

    /// Handler of the sound toggle (the argument is not used; `_sound_icon` is).
    void Sound(engine::Image* image);
    /// Handler of the vibration toggle (the argument is not used; `_vibra_icon` is).
    void Vibra(engine::Image* image);
    /// Highlights `image` among the language entries: selected sprite and white label for it,
    /// normal sprite and black label for every other entry (all of them when it is not listed).
    void changeLanguage(engine::Image* image);
    /// Shows both toggles' icons from the stored settings; runs on the first frame.
    void SetDefaultSound();

    void Start() override;
    unsigned FrameCalls() const override { return 0; }

private:
    engine::Routine AutoPour();
    engine::RoutineHandle _autoPour;
};

} // namespace game
