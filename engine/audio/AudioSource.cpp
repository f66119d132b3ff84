/*
 * Keeps playback as a start time on the engine's unscaled clock and treats the mixer channel as an
 * optional extra. Play stops what runs, notes the time and asks AudioSystem for a channel; once
 * per frame the system calls ExpireIfDone on sources with a channel and takes it back when the
 * clip is over. Without a system or a channel the timing still works.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <SDL_mixer.h>
#include <fmt/format.h>

#include <cmath>

namespace engine {

// playing_, startedAt_ and channel_ stay at their defaults, so the copy never claims a channel
// that the system's table assigns to the original.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      volume(other.volume),
      mute(other.mute) {}

AudioSource::~AudioSource() {
    // The system's table holds a raw pointer to this source, which has to be cleared before the
    // memory goes.
    if (channel_ >= 0)
        if (auto* system = AudioSystem::Get()) system->StopVoice(*this);
}

double AudioSource::Now() const {
    Engine* e = Engine::Get();
    return e ? e->realtime : 0.0;
}

void AudioSource::Play() {
    if (!HasOwner() || !IsActiveAndEnabled()) {
        Log::Warning(fmt::format("AudioSource on '{}' is not active; Play ignored",
                                 HasOwner() ? gameObject().name : std::string("?")),
                     HasOwner() ? &gameObject() : nullptr);
        return;
    }
    Stop();
    if (!clip) return;
    playing_ = true;
    startedAt_ = Now();
    if (auto* system = AudioSystem::Get()) channel_ = system->StartVoice(*this, startedAt_);
}

void AudioSource::Stop() {
    playing_ = false;
    if (channel_ >= 0) {
        if (auto* system = AudioSystem::Get()) system->StopVoice(*this);
        channel_ = -1;
    }
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    return loop || Now() - startedAt_ < static_cast<double>(clip->length());
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    double t = Now() - startedAt_;
    double len = clip->length();
    // A looping 0.4 s clip read 1.0 s after its start gives fmod(1.0, 0.4) = 0.2. The length check
    // avoids a division by zero, which would yield NaN.
    return static_cast<float>(loop && len > 0 ? std::fmod(t, len) : t);
}

bool AudioSource::ExpireIfDone(double now) {
    if (!playing_ || !clip) return true;
    if (loop || now - startedAt_ < static_cast<double>(clip->length())) return false;
    playing_ = false;
    return true;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::OnApplicationPause(bool paused) {
    // SDL_mixer takes channel -1 to mean all channels, so without this check one silent source
    // would pause every sound.
    if (channel_ < 0 || !AudioDevice::IsOpen()) return;
    if (paused) Mix_Pause(channel_);
    else Mix_Resume(channel_);
}

} // namespace engine
