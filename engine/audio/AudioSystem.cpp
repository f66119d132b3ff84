/*
 * Maps mixer channels to the sources that use them, in a table indexed by channel number whose
 * free slots are null. StartVoice fills a slot, StopVoice and LateFrame empty it, and each of them
 * also resets the source's own channel number so the two sides agree. The table does not own the
 * sources, so a source must leave it before it dies. Starts are recorded separately, whether or
 * not a channel was found.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
int MixVolume(const AudioSource& s) {
    if (s.mute) return 0;
    // Clamping NaN leaves NaN, which has no meaningful rounding, so a non-finite volume counts as
    // full. A volume of 0.5 gives 0.5 * 128 = 64.
    float v = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 1.0f;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}
} // namespace

AudioSystem::AudioSystem() { AudioDevice::Open(); }

AudioSystem::~AudioSystem() {
    for (size_t ch = 0; ch < voices_.size(); ++ch) {
        if (!voices_[ch]) continue;
        if (AudioDevice::IsOpen()) Mix_HaltChannel(static_cast<int>(ch));
        // A source that outlives the system must not go on holding a channel number nobody tracks.
        voices_[ch]->ReleaseChannel();
    }
}

AudioSystem* AudioSystem::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

int AudioSystem::StartVoice(AudioSource& source, double now) {
    const auto& clip = source.clip;
    int channel = -1;
    if (clip && clip->Chunk() && AudioDevice::IsOpen()) {
        // SDL_mixer counts repeats, not plays: 0 plays the clip once and -1 repeats it without
        // end.
        const int loops = source.loop ? -1 : 0;
        channel = Mix_PlayChannel(-1, clip->Chunk(), loops);
        if (channel < 0) {
            // Every channel is busy: grow the mixer rather than drop the sound.
            AudioDevice::EnsureChannels(AudioDevice::Channels() + 16);
            channel = Mix_PlayChannel(-1, clip->Chunk(), loops);
        }
        if (channel < 0) {
            Log::Warning(fmt::format("Audio: '{}' gets no mixer channel ({}); it plays silently", clip->name(),
                                     Mix_GetError()));
        } else {
            // With 3 slots and channel 5 the table grows to 6, and the new slots are null.
            if (voices_.size() <= static_cast<size_t>(channel)) voices_.resize(static_cast<size_t>(channel) + 1, nullptr);
            // The mixer may hand out a channel whose clip ended early by the sound card's clock
            // while its source still counts it as playing by the game's clock.
            if (AudioSource* old = voices_[static_cast<size_t>(channel)]; old && old != &source) old->ReleaseChannel();
            voices_[static_cast<size_t>(channel)] = &source;
            // A channel keeps the volume its last user set, so it is replaced here rather than at
            // the next LateFrame.
            Mix_Volume(channel, MixVolume(source));
        }
    }
    played_.push_back({clip ? clip->name() : std::string(), source.loop, now, channel >= 0});
    ++playCounts_[played_.back().clip];
    if (played_.size() > kKeptPlayed) played_.pop_front();
    return channel;
}

void AudioSystem::StopVoice(AudioSource& source) {
    const int ch = source.Channel();
    // The slot may belong to another source by now; halting the channel would then cut off that
    // source's sound, so only the stale number is dropped.
    if (ch < 0 || static_cast<size_t>(ch) >= voices_.size() || voices_[static_cast<size_t>(ch)] != &source) {
        source.ReleaseChannel();
        return;
    }
    if (AudioDevice::IsOpen()) Mix_HaltChannel(ch);
    voices_[static_cast<size_t>(ch)] = nullptr;
    source.ReleaseChannel();
}

void AudioSystem::LateFrame(Engine& engine, float) {
    for (size_t ch = 0; ch < voices_.size(); ++ch) {
        AudioSource* s = voices_[ch];
        if (!s) continue;
        // The game clock decides the end, so a channel that is still sounding by the card's clock
        // is halted as well.
        if (s->ExpireIfDone(engine.realtime)) {
            if (AudioDevice::IsOpen()) Mix_HaltChannel(static_cast<int>(ch));
            voices_[ch] = nullptr;
            s->ReleaseChannel();
        } else if (AudioDevice::IsOpen()) {
            Mix_Volume(static_cast<int>(ch), MixVolume(*s));
        }
    }
}

int AudioSystem::PlayCount(const std::string& clip) const {
    const auto it = playCounts_.find(clip);
    return it == playCounts_.end() ? 0 : it->second;
}

int AudioSystem::Voices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](AudioSource* s) { return s != nullptr; }));
}

} // namespace engine
