#pragma once
// One pooled sound source of the SoundManager: plays its clip and goes back to the pool after.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

/// Sits beside an AudioSource on each pooled source object. Whenever its object is activated it
/// watches the source; once the clip is no longer playing it deactivates its own object, which
/// returns it to SoundManager's pool. A one-shot therefore frees its source when it ends; a loop
/// holds it until StopSound. The AudioSource must come before this component on the object, so
/// that the source has started when the watch begins.
class DestroySound : public engine::Component {
    ENGINE_COMPONENT(DestroySound)
public:
    /// The audio source beside it, taken at creation.
    engine::Ref<engine::AudioSource> _Audio;

    engine::AudioSource* Audio() const { return _Audio.Get(); }
    /// The name of the source's current clip ("" without one).
    std::string AudioName() const;

    /// Stops its own source; the object goes back to the pool at the watch's next check.
    void StopSound();

    void Awake() override;
    void OnEnable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    engine::Routine WaitEndOfClip();
};

} // namespace game
