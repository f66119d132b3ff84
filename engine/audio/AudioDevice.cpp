/*
 * Brings up SDL's audio subsystem and SDL_mixer once per process and keeps what the mixer reports
 * in one shared static state. Open drives everything: it checks for an output, picks a driver,
 * opens the mixer, falls back to the dummy driver if that fails, then records the results. The
 * query functions just read that state, so they give false or 0 until Open has succeeded. Nothing
 * here locks the state.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine {

namespace {
struct DeviceState {
    bool open = false;
    // Makes a failure final: later calls to Open return false at once, with no second attempt and
    // no second error line.
    bool failed = false;
    int channels = 0;
    int frequency = 0;
    int frameBytes = 0;
};
DeviceState& State() {
    static DeviceState s;
    return s;
}
constexpr int kInitialChannels = 32;
} // namespace

bool AudioDevice::SoundOutputPresent() {
#if defined(__linux__) && !defined(__ANDROID__)
    namespace fs = std::filesystem;
    // Passing an error code keeps the filesystem calls from throwing; a missing /dev/snd simply
    // ends the loop below.
    std::error_code ec;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        if (fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec)) return true;
    }
    // ALSA's playback devices: /dev/snd/pcmC<card>D<device>p.
    for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The last letter tells the direction: pcmC0D0p is playback and counts, pcmC0D0c is
        // capture and does not.
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
#else
    return true;
#endif
}

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    if (s.failed) return false;
    // Without a card or a server SDL's probe only fills the terminal with the sound library's
    // complaints: go to the dummy driver at once (unless a driver was asked for).
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if ((!asked || !*asked) && !SoundOutputPresent()) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        Log::Warning("Audio: no sound card or sound server found; sounds play silently");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        s.failed = true;
        Log::Error(fmt::format("Audio: cannot start SDL audio ({}); sounds stay silent", SDL_GetError()));
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // No sound card (a server, a container): mix into SDL's dummy driver instead, so sounds
        // still play, silently, with the same timing.
        const std::string why = Mix_GetError();
        // Read before SDL_AudioQuit, after which no driver is current.
        const char* driver = SDL_GetCurrentAudioDriver();
        const bool wasDummy = driver && std::string(driver) == "dummy";
        SDL_AudioQuit();
        // If the dummy driver was the one that failed, the short circuit skips a pointless retry.
        if (wasDummy || SDL_AudioInit("dummy") != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            s.failed = true;
            Log::Error(fmt::format("Audio: cannot open the audio device ({}); sounds stay silent", why));
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Log::Warning(fmt::format("Audio: no audio device ({}); mixing into the dummy driver, nothing is heard", why));
    }
    int freq = 0, chans = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &chans);
    s.frequency = freq;
    // For example, 16-bit stereo gives 2 * 16 / 8 = 4 bytes, so one second at 44100 Hz takes
    // 176400 bytes.
    s.frameBytes = chans * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    s.channels = Mix_AllocateChannels(kInitialChannels);
    s.open = true;
    Log::Info(fmt::format("Audio: device open ({} Hz, {} output channels, {} mixer channels, driver {})", freq, chans,
                          s.channels, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return true;
}

bool AudioDevice::IsOpen() { return State().open; }

int AudioDevice::Channels() { return State().channels; }

void AudioDevice::EnsureChannels(int n) {
    DeviceState& s = State();
    // Never shrinks, since SDL_mixer halts sounds on the channels it removes.
    if (!s.open || n <= s.channels) return;
    s.channels = Mix_AllocateChannels(n);
}

int AudioDevice::Frequency() { return State().frequency; }
int AudioDevice::FrameBytes() { return State().frameBytes; }

} // namespace engine
