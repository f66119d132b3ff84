// The audio part of Resources, apart so that programs without sound do not pull in the mixer.
#include "engine/resources/Resources.h"

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {
const std::vector<std::string> kAudioExt{".wav", ".ogg", ".mp3", ".flac"};
} // namespace

std::shared_ptr<AudioClip> Resources::LoadAudioClip(const std::string& path) {
    const std::string file = ResolveFile(path, kAudioExt);
    if (file.empty()) {
        ReportMissing("audio clip", path);
        return nullptr;
    }
    return AudioClip::Load(file);
}

std::vector<std::shared_ptr<AudioClip>> Resources::LoadAllAudioClips(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& path : List(folder, kAudioExt)) {
        const std::string file = ResolveFile(path, kAudioExt);
        if (file.empty()) ReportMissing("audio clip", path);
        else files.push_back(file);
    }
    return AudioClip::LoadInBackground(files);
}

} // namespace engine
