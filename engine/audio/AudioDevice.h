#pragma once
// The process's one audio output, opened through SDL_mixer.

namespace engine {

/// SDL's audio is process-wide, so the device is too: opened on first need (by the AudioSystem
/// or the first clip that loads) and kept open until the process ends. Headless runs set
/// SDL_AUDIODRIVER=dummy, which mixes for real into nothing. On a Linux machine with neither a
/// sound card nor a sound server (a server, a container) the dummy driver is chosen before SDL
/// probes for one, with one line saying so. When no device can be opened, one error line says
/// so and every sound stays silent while the game goes on. Main thread only.
class AudioDevice {
public:
    /// Opens the device unless it is open; answers whether it is. A failure is logged once.
    static bool Open();
    static bool IsOpen();
    /// Mixer channels available (at least 32 once open).
    static int Channels();
    /// Grows the mixer to at least `n` channels.
    static void EnsureChannels(int n);
    /// Output sample rate, channel count and bytes per sample frame (0 while closed).
    static int Frequency();
    static int FrameBytes();
    /// Whether this machine has something to play sound on: an ALSA playback device or a
    /// PulseAudio / PipeWire server (true off Linux, where SDL's own probe is quiet).
    static bool SoundOutputPresent();
};

} // namespace engine
