#pragma once
// Component that plays one AudioClip at a time on its game object.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>

namespace engine {

/// Plays `clip`, once or looped, on a mixer channel of the current engine's AudioSystem.
///
/// Whether the source is playing follows the engine's clock, not the sound card: a clip of 0.4 s
/// started at t reports isPlaying() until t + 0.4 s of unscaled time (for ever when looping), so
/// scenes behave the same with a real device, the dummy device of headless runs, no device at
/// all, and a ManualClock in tests. The mixer channel is released when the clip is over.
///
/// With `playOnAwake` (the default) the source starts `clip` whenever it becomes enabled and
/// active; it stops when it is disabled, deactivated or destroyed. A source without a clip, or
/// with a clip that failed to load, plays nothing. Copies (Instantiate) take the settings, not
/// the playback.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    /// 0 to 1; applied to the playing channel every frame.
    float volume = 1.0f;
    /// A muted source keeps playing (and reports isPlaying) at volume 0.
    bool mute = false;

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    /// Starts `clip` from its beginning (restarting it if it was already playing).
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip (wrapped for a looping clip); 0 when not playing.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// In the background the channel is paused (nothing is heard) and resumed on return; the
    /// clip's timing goes on by the game clock meanwhile.
    void OnApplicationPause(bool paused) override;
    unsigned FrameCalls() const override { return 0; }

    // --- used by AudioSystem ---
    /// The mixer channel, or -1 when no channel is held.
    int Channel() const { return channel_; }
    void ReleaseChannel() { channel_ = -1; }
    /// True when playback has ran past the end of a one-shot clip; drops the playing state.
    bool ExpireIfDone(double now);

private:
    double Now() const;
    bool playing_ = false;
    double startedAt_ = 0;
    int channel_ = -1;
};

} // namespace engine
