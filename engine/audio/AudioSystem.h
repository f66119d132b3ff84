#pragma once
// Engine system that gives AudioSources their mixer channels and remembers what played.
#include "engine/core/System.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioSource;
class Engine;

/// Opens the audio device when constructed (see AudioDevice) and hands each playing
/// AudioSource a mixer channel, growing the mixer when every channel is taken, so any number of
/// sources can sound at once. Once per frame, in the late part, it applies each source's volume
/// and mute and frees the channels of clips that are over.
///
/// It also keeps the list of every clip a source started, which is how tests and headless runs
/// tell what was heard. Register one with Engine::AddSystem (the app does); sources on an engine
/// without one keep their timing but stay silent.
class AudioSystem : public System {
public:
    /// One started clip: its name, whether it looped, the engine time (unscaled seconds) it
    /// started at, and whether the mixer really took it (false when silent: no device, or a
    /// clip without samples).
    struct Played {
        std::string clip;
        bool loop;
        double time;
        bool mixed;
    };

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current engine's audio system, or nullptr.
    static AudioSystem* Get();

    void LateFrame(Engine& engine, float dt) override;

    /// The latest kKeptPlayed clips started, oldest first (a long run keeps a flat memory).
    static constexpr std::size_t kKeptPlayed = 1024;
    const std::deque<Played>& PlayedClips() const { return played_; }
    /// How many times a clip of that name was started (all of them, not only the kept ones).
    int PlayCount(const std::string& clip) const;
    void ClearPlayed() {
        played_.clear();
        playCounts_.clear();
    }
    /// Sources holding a mixer channel right now.
    int Voices() const;

    // --- used by AudioSource ---
    /// Starts the source's clip on a free channel (recording it); answers the channel or -1.
    int StartVoice(AudioSource& source, double now);
    void StopVoice(AudioSource& source);

private:
    std::vector<AudioSource*> voices_;  // by mixer channel
    std::deque<Played> played_;
    std::unordered_map<std::string, int> playCounts_;
};

} // namespace engine
