#pragma once
// A sound loaded into memory, ready to be mixed by any number of AudioSources at once.
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

/// Decoded sample data of one WAV or OGG file (SDL_mixer). Shared by the sources that play it;
/// the clip owns its samples and frees them when the last holder lets go.
///
/// Loading opens the audio device when it is not open yet (see AudioDevice), because the mixer
/// converts samples to the device's format at load time.
class AudioClip {
public:
    /// Loads a WAV or OGG file. The clip's name is the file name without folder and extension
    /// ("Sound/btn_click.wav" -> "btn_click"). A missing, unreadable or corrupt file gives one
    /// error line naming the file and nullptr: whoever would play it stays silent.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    /// A clip with no samples of the given length; it "plays" for that long in silence. Lets
    /// tests and tools stand in for sounds without files.
    static std::shared_ptr<AudioClip> Silent(const std::string& name, float lengthSeconds);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    /// The file it came from ("" for a silent clip).
    const std::string& path() const { return path_; }
    /// Duration in seconds.
    float length() const { return length_; }
    /// The mixer's samples, or nullptr for a silent clip.
    Mix_Chunk* Chunk() const { return chunk_; }

private:
    AudioClip() = default;
    std::string name_;
    std::string path_;
    float length_ = 0;
    Mix_Chunk* chunk_ = nullptr;
};

} // namespace engine
