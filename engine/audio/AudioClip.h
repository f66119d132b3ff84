#pragma once
// A sound loaded into memory, ready to be mixed by any number of AudioSources at once.
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    /// The same for many files, decoded one after another on a thread of their own (the mixer
    /// converts each file to the device's format, milliseconds a file): returns at once. A
    /// missing file gives its error line and no clip, as Load does; a file found unreadable
    /// while decoding gives its error line then and a clip that stays silent, of length 0.
    /// The device is opened here, on the calling thread, when it is not open yet.
    static std::vector<std::shared_ptr<AudioClip>> LoadInBackground(const std::vector<std::string>& paths);

    /// A clip with no samples of the given length; it "plays" for that long in silence. Lets
    /// tests and tools stand in for sounds without files.
    static std::shared_ptr<AudioClip> Silent(const std::string& name, float lengthSeconds);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    /// The file it came from ("" for a silent clip).
    const std::string& path() const { return path_; }
    /// Duration in seconds. Waits for the samples of a clip still being decoded.
    float length() const;
    /// The mixer's samples, or nullptr for a silent clip. Waits like length().
    Mix_Chunk* Chunk() const;
    /// False while the samples are being decoded in the background.
    bool Ready() const;
    /// The thread that decoded the samples (after Ready).
    std::thread::id DecodedOn() const;

private:
    struct Loader;
    // The device's output as the mixer converts to it, read on the main thread.
    struct Format {
        bool open;
        int frameBytes, frequency;
        static Format OfDevice();  // opens the device when it is not open yet
    };
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Make(const std::string& path);
    // Reads the file into the clip; false with an error line when it holds no sound.
    bool Decode(const Format& device);
    void Wait() const;
    std::string name_;
    std::string path_;
    float length_ = 0;
    Mix_Chunk* chunk_ = nullptr;
    std::thread::id decodedOn_;
    std::shared_future<void> decoded_;  // valid while decoding in the background
    std::shared_ptr<Loader> loader_;    // the thread that decodes it, joined by its last clip
};

} // namespace engine
