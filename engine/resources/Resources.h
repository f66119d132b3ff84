#pragma once
// Packaged assets by path: text, JSON data, textures, sprites, audio clips and templates.
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class GameObject;
class Sprite;
class Texture;

/// Paths are relative to the assets folder, use "/" and may leave out the extension
/// ("Languages/EN", "Sound/btn_click"); a path that tries to leave the assets folder ("..",
/// absolute paths) is refused like a missing one. The assets folder (Root) is the one set with
/// SetRoot, else $TS_ASSETS, else assets/ next to the binary (the build links it beside every
/// program), else assets/ in the working directory. Everything that reads packaged files asks
/// Root for the folder.
///
/// A missing resource gives an empty result and a warning line naming the path. Images are the
/// exception that stays visible: a missing or unreadable image gives an error line naming the
/// file and the magenta placeholder (Sprite::IsPlaceholder); so does an image cut short or larger
/// than ImageDecoder::kMaxSide a side (checked before decoding). Corrupt JSON gives an error line
/// naming the file and an empty result. Loaded textures and sprites are cached by path, so
/// every caller shares one copy. Main thread only.
class Resources {
public:
    static std::string Root();
    /// Overrides the assets folder (tests, tools); empty restores the default lookup.
    static void SetRoot(std::string dir);

    /// Full file path of an asset, trying `extensions` (".png", ...) when the path has none that
    /// exists as given; empty when there is no such file.
    static std::string ResolveFile(const std::string& path, const std::vector<std::string>& extensions = {});
    static bool Exists(const std::string& path);

    /// A text asset (.txt, .json, .csv, .xml, .md or as named).
    static std::optional<std::string> LoadText(const std::string& path);
    /// A JSON data asset (.json).
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    /// An image (.png, .jpg, .bmp, .tga) as a texture; never null (placeholder on failure).
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    /// Decodes the PNG images in `folder` and its subfolders at once, spread over the worker
    /// pool (WorkerPool::Shared()), into the texture cache: a scene that loads them one by one
    /// afterwards finds them there. Images already cached are left alone; one that cannot be
    /// read is left for LoadTexture, which reports it. Returns how many were decoded.
    static int PreloadImages(const std::string& folder);
    /// An image as a sprite of the whole picture; never null (placeholder on failure). The sprite
    /// is named after the file (without extension).
    static std::shared_ptr<Sprite> LoadSprite(const std::string& path, float pixelsPerUnit = 100.0f,
                                              glm::vec2 pivot = {0.5f, 0.5f});
    /// An audio clip (.wav, .ogg, .mp3, .flac), loaded by the audio layer; null when missing.
    static std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path);
    /// Every audio clip directly in `folder` ("Sound"), sorted by name, decoded in the
    /// background (AudioClip::LoadInBackground): a game loads its sounds without stalling a frame.
    static std::vector<std::shared_ptr<AudioClip>> LoadAllAudioClips(const std::string& folder);
    /// Asset paths (folder/name, no extension) of the files directly in `folder` with one of the
    /// extensions (all files when empty), sorted by name.
    static std::vector<std::string> List(const std::string& folder, const std::vector<std::string>& extensions = {});

    /// Builds a template's hierarchy under `root` (named after the last part of the path and
    /// living in Engine::templates()). Builders are kept for the life of the process.
    using TemplateBuilder = std::function<void(GameObject& root)>;
    /// Registers (or replaces) the builder of the template at `path` ("item_ad").
    static void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    static bool HasTemplate(const std::string& path);
    /// The template, built on first load into the current Engine's template store (and again
    /// for another Engine); null with a warning when nothing is registered under `path`. A
    /// builder that throws is logged, and gives null.
    static GameObject* LoadTemplate(const std::string& path);

    /// Forgets cached textures and sprites (templates stay with their Engine).
    static void ClearCache();

    /// The warning line for a missing (or refused) path; shared by the loaders.
    static void ReportMissing(const char* kind, const std::string& path);
};

} // namespace engine
