#pragma once
// Plays the game's sounds by name on a pool of audio sources.
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/core/Singleton.h"
#include "game/audio/DestroySound.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// The one sound player of the game scene (reached as SoundManager::Instant()). On its first
/// frame it loads every clip of the packaged folder "Sound". PlaySound plays a clip by name (names
/// compare lower-cased) on a pooled source: the first inactive one, or a new copy of
/// `Audio_Template` made under the manager; the pool only grows, to the largest number of sounds
/// heard at once. Each source returns to the pool by itself when its clip ends (DestroySound).
///
/// The "SOUND" preference (1 by default) is read at every PlaySound: 0 mutes every later sound,
/// without a log line; sounds already playing go on. A name without a clip logs
/// "Play sound <name> fail!" as an error and plays nothing.
class SoundManager : public ZOLT::Singleton<SoundManager> {
    ENGINE_COMPONENT(SoundManager)
public:
    /// Template of one pooled source: an AudioSource that plays when its object is activated,
    /// followed by a DestroySound. Made by MakeAudioTemplate when the scene sets none.
    engine::Ref<engine::GameObject> Audio_Template;
    /// The pool, in creation order.
    std::vector<engine::Ref<DestroySound>> AudioS;
    /// Every clip found under "Sound", in the resource loader's order.
    std::vector<std::shared_ptr<engine::AudioClip>> SoundFiles;

    void PlaySound(const std::string& nameSound, bool isLoop);
    /// Stops every active pooled source whose clip has that name (lower-cased comparison).
    void StopSound(const std::string& nameSound);
    /// True when an active pooled source holds a clip of that name.
    bool isShowPlaying(const std::string& nameSound);

    /// Builds the default source template in the current engine's template store.
    static engine::GameObject* MakeAudioTemplate();

    void Awake() override;
    void Start() override;
    unsigned FrameCalls() const override { return 0; }

private:
    DestroySound* TakeSource();
};

} // namespace game
