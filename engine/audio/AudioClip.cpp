#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <filesystem>

namespace engine {

namespace {
std::string NameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

/// The length of a WAV file without an open device (SDL decodes WAV itself).
bool WavLength(const std::string& path, float& seconds) {
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &buf, &len)) return false;
    int frame = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    seconds = frame > 0 && wav.freq > 0 ? static_cast<float>(len) / static_cast<float>(frame * wav.freq) : 0.0f;
    SDL_FreeWAV(buf);
    return true;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: no such file", path));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = NameOf(path);
    clip->path_ = path;
    if (!AudioDevice::Open()) {
        // Without a device the clip can still tell how long it lasts, so scenes run as usual.
        if (!WavLength(path, clip->length_)) {
            Log::Error(fmt::format("Audio clip '{}' cannot be loaded: {}", path, SDL_GetError()));
            return nullptr;
        }
        return clip;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: {}", path, Mix_GetError()));
        return nullptr;
    }
    const int frame = AudioDevice::FrameBytes(), freq = AudioDevice::Frequency();
    if (chunk->alen == 0 || frame <= 0 || freq <= 0) {
        Mix_FreeChunk(chunk);
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: it holds no sound", path));
        return nullptr;
    }
    clip->chunk_ = chunk;
    clip->length_ = static_cast<float>(chunk->alen) / static_cast<float>(frame * freq);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name, float lengthSeconds) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = name;
    clip->length_ = lengthSeconds > 0 ? lengthSeconds : 0.0f;
    return clip;
}

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

} // namespace engine
