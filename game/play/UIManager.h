#pragma once
// The play screen's manager of on-screen controls: the settings toggles and language highlight
// (this part), and the valves of the pouring screen.
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/core/Singleton.h"

#include <memory>
#include <vector>

namespace game {

/// One instance in the game scene, reached as UIManager::Instant().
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
};

} // namespace game
