#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {
std::string NameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

/// SDL picks its sample converters at their first use, and two threads doing that at once can
/// find none ("No conversion from source format to float available"): one file is decoded at
/// a time, on whichever thread.
std::mutex& DecodeMutex() {
    static std::mutex m;
    return m;
}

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

// The background thread of LoadInBackground; the last clip it decoded for joins it.
struct AudioClip::Loader {
    std::thread thread;
    ~Loader() {
        if (thread.joinable()) thread.join();
    }
};

AudioClip::Format AudioClip::Format::OfDevice() {
    const bool open = AudioDevice::Open();
    return {open, AudioDevice::FrameBytes(), AudioDevice::Frequency()};
}

std::shared_ptr<AudioClip> AudioClip::Make(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: no such file", path));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = NameOf(path);
    clip->path_ = path;
    return clip;
}

bool AudioClip::Decode(const Format& device) {
    decodedOn_ = std::this_thread::get_id();
    if (!device.open) {
        // Without a device the clip can still tell how long it lasts, so scenes run as usual.
        if (!WavLength(path_, length_)) {
            Log::Error(fmt::format("Audio clip '{}' cannot be loaded: {}", path_, SDL_GetError()));
            return false;
        }
        return true;
    }
    Mix_Chunk* chunk = nullptr;
    {
        std::lock_guard<std::mutex> lock(DecodeMutex());
        chunk = Mix_LoadWAV(path_.c_str());
    }
    if (!chunk) {
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: {}", path_, Mix_GetError()));
        return false;
    }
    const int frame = device.frameBytes, freq = device.frequency;
    if (chunk->alen == 0 || frame <= 0 || freq <= 0) {
        Mix_FreeChunk(chunk);
        Log::Error(fmt::format("Audio clip '{}' cannot be loaded: it holds no sound", path_));
        return false;
    }
    chunk_ = chunk;
    length_ = static_cast<float>(chunk->alen) / static_cast<float>(frame * freq);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    auto clip = Make(path);
    if (!clip || !clip->Decode(Format::OfDevice())) return nullptr;
    return clip;
}

std::vector<std::shared_ptr<AudioClip>> AudioClip::LoadInBackground(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const auto& path : paths)
        if (auto clip = Make(path)) clips.push_back(std::move(clip));
    if (clips.empty()) return clips;
    const Format device = Format::OfDevice();
    // Each clip waits for its own samples; the thread holds plain pointers, because a clip's
    // destructor waits for them too, so none goes away while it is decoded.
    auto promises = std::make_shared<std::vector<std::promise<void>>>(clips.size());
    std::vector<AudioClip*> work;
    for (size_t i = 0; i < clips.size(); ++i) {
        clips[i]->decoded_ = (*promises)[i].get_future().share();
        work.push_back(clips[i].get());
    }
#ifdef TS_NO_THREADS
    // No thread to hand them to: decoded here, before the clips are handed out.
    for (size_t i = 0; i < work.size(); ++i) {
        work[i]->Decode(device);
        (*promises)[i].set_value();
    }
    return clips;
#endif
    auto loader = std::make_shared<Loader>();
    loader->thread = std::thread([work, promises, device] {
        for (size_t i = 0; i < work.size(); ++i) {
            work[i]->Decode(device);
            (*promises)[i].set_value();
        }
        // SDL keeps an error message for each thread that had one; a thread it did not start
        // must free it itself.
        SDL_TLSCleanup();
    });
    for (auto& clip : clips) clip->loader_ = loader;
    return clips;
}

void AudioClip::Wait() const {
    if (decoded_.valid()) decoded_.wait();
}

bool AudioClip::Ready() const {
    return !decoded_.valid() || decoded_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

float AudioClip::length() const {
    Wait();
    return length_;
}

Mix_Chunk* AudioClip::Chunk() const {
    Wait();
    return chunk_;
}

std::thread::id AudioClip::DecodedOn() const {
    Wait();
    return decodedOn_;
}

std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name, float lengthSeconds) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = name;
    clip->length_ = lengthSeconds > 0 ? lengthSeconds : 0.0f;
    return clip;
}

AudioClip::~AudioClip() {
    Wait();
    if (chunk_) Mix_FreeChunk(chunk_);
}

} // namespace engine
