#include "game/audio/DestroySound.h"

#include "engine/core/GameObject.h"

namespace game {

std::string DestroySound::AudioName() const {
    auto* source = Audio();
    return source && source->clip ? source->clip->name() : std::string();
}

void DestroySound::StopSound() {
    if (auto* source = Audio()) source->Stop();
}

void DestroySound::Awake() { _Audio = GetComponent<engine::AudioSource>(); }

void DestroySound::OnEnable() { StartCoroutine(WaitEndOfClip()); }

engine::Routine DestroySound::WaitEndOfClip() {
    // The first check comes a frame later: never deactivate the object in the middle of the
    // activation that is starting its clip.
    co_await engine::NextFrame();
    co_await engine::WaitUntil([this] {
        auto* source = Audio();
        return !source || !source->isPlaying();
    });
    gameObject().SetActive(false);
}

} // namespace game
