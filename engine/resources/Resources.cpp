/*
 * Turns asset paths into files under one root folder and into loaded objects, and keeps the
 * results in process-wide maps. The loaders first normalise the path, then ResolveFile refuses
 * unsafe ones and picks the file, and ReportMissing or an error line tells of a failure. Sprites
 * are built on LoadTexture, so they share its cache and its placeholders. PreloadImages fills that
 * same texture cache ahead of time, decoding on the worker pool but storing on the calling thread.
 * Templates take another route: a registered builder runs once per engine store, and its root
 * object is remembered by path and store.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/resources/ImageDecoder.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <typeinfo>

namespace fs = std::filesystem;

namespace engine {
namespace {

// In these lists the order matters: ResolveFile takes the first extension that gives a file. With
// both a.txt and a.json present, LoadText("a") reads a.txt.
const std::vector<std::string> kTextExt{".txt", ".json", ".csv", ".xml", ".md", ".bytes"};
const std::vector<std::string> kJsonExt{".json"};
const std::vector<std::string> kImageExt{".png", ".jpg", ".jpeg", ".bmp", ".tga"};
const std::vector<std::string> kAudioExt{".wav", ".ogg", ".mp3", ".flac"};  // also in ResourcesAudio.cpp

// The registry and caches are the resource system's own process-wide state; main thread only.
struct State {
    // Empty means that no folder was set, and Root() then searches for one on each call.
    std::string root;
    // Keyed by the normalised path as asked for, so "hero" and "hero.png" are separate entries.
    // LoadTexture stores placeholders here too.
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    std::map<std::string, Resources::TemplateBuilder> builders;
    // By path first, so replacing a builder drops its built copies (one per Engine) without a walk
    // over every template: a catalogue of thousands of entries registers in linear time.
    std::map<std::pair<std::string, const Scene*>, Ref<GameObject>> built;
};

// The state is built on the first call, so it can be used before main starts, for instance by a
// static initialiser that registers a template.
State& S() {
    static State s;
    return s;
}

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes above 127 can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The error_code overload makes an unreadable or missing path count as "no" instead of throwing.
bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// An asset path must stay inside the assets folder.
bool SafePath(const std::string& path) {
    // Expects a path already through Normalise, so that backslashes count as separators here on
    // every platform. Only a whole part equal to ".." is refused: "a/../b" fails, while "a..b"
    // passes. An empty path fails as well.
    if (path.empty()) return false;
    const fs::path p(path);
    if (p.is_absolute() || path.front() == '/' || path.front() == '\\') return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string Normalise(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

std::shared_ptr<Texture> PlaceholderTexture(const std::string& name) {
    // A texture of its own, so the name (and the sprite made from it) still says what is missing.
    auto t = Texture::FromPixels(Texture::Placeholder()->Pixels(), name);
    t->MarkPlaceholder();
    t->SetSmooth(false);
    return t;
}

} // namespace

std::string Resources::Root() {
    auto& s = S();
    if (!s.root.empty()) return s.root;
    // The one place that reads TS_ASSETS; every other reader of the assets folder asks here.
    if (const char* env = std::getenv("TS_ASSETS"); env && *env) return Normalise(env);
    // SDL returns the folder with a trailing separator, so "assets" is appended directly. The
    // string belongs to the caller and is released before either way out.
    if (char* base = SDL_GetBasePath()) {
        std::string next = std::string(base) + "assets";
        SDL_free(base);
        if (IsDir(next)) return next;
    }
    // The last resort is returned unchecked; if it does not exist, the lookups that follow simply
    // find no file.
    return "assets";
}

void Resources::SetRoot(std::string dir) { S().root = Normalise(std::move(dir)); }

// The path exactly as given wins over any extension, so "hero.png" is found without trying the
// list.
std::string Resources::ResolveFile(const std::string& rawPath, const std::vector<std::string>& extensions) {
    const std::string path = Normalise(rawPath);
    if (!SafePath(path)) return {};
    const fs::path base = fs::path(Root()) / path;
    if (IsFile(base)) return base.string();
    for (const auto& ext : extensions) {
        fs::path p = base;
        // Appends to the name rather than replacing its extension: "hero.v2" is tried as
        // "hero.v2.png", not "hero.png".
        p += ext;
        if (IsFile(p)) return p.string();
    }
    return {};
}

bool Resources::Exists(const std::string& path) {
    std::vector<std::string> all = kTextExt;
    all.insert(all.end(), kImageExt.begin(), kImageExt.end());
    all.insert(all.end(), kAudioExt.begin(), kAudioExt.end());
    return !ResolveFile(path, all).empty() || HasTemplate(path);
}

// Repeats the SafePath test to tell a refused path from one that merely has no file; an empty path
// is reported as refused.
void Resources::ReportMissing(const char* kind, const std::string& path) {
    if (!SafePath(Normalise(path)))
        Log::Warning(fmt::format("Resources: refused {} path '{}' (outside the assets folder)", kind, path));
    else
        Log::Warning(fmt::format("Resources: no {} at '{}' in {}", kind, path, Resources::Root()));
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    const std::string file = ResolveFile(path, kTextExt);
    if (file.empty()) {
        ReportMissing("text asset", path);
        return std::nullopt;
    }
    auto text = ReadWholeFile(file);
    if (!text) Log::Error("Resources: cannot read " + file);
    return text;
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    const std::string file = ResolveFile(path, kJsonExt);
    if (file.empty()) {
        ReportMissing("JSON asset", path);
        return std::nullopt;
    }
    auto text = ReadWholeFile(file);
    if (!text) {
        Log::Error("Resources: cannot read " + file);
        return std::nullopt;
    }
    std::string why;
    auto doc = ParseJson(*text, &why);
    // A failed parse is seen as a discarded value, with the reason left in `why`.
    if (doc.is_discarded()) {
        Log::Error(fmt::format("Resources: {} is not valid JSON: {}", file, why));
        return std::nullopt;
    }
    return doc;
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& rawPath) {
    const std::string path = Normalise(rawPath);
    auto& s = S();
    if (auto it = s.textures.find(path); it != s.textures.end()) return it->second;
    const std::string file = ResolveFile(path, kImageExt);
    std::shared_ptr<Texture> tex;
    if (file.empty()) {
        Log::Error(fmt::format("Resources: image '{}' not found in {}; showing a placeholder", path, Root()));
        tex = PlaceholderTexture(Stem(path));
    } else {
        PixelBuffer pixels = LoadImagePixels(file);
        if (pixels.Empty()) {
            Log::Error(fmt::format("Resources: image file {} is missing or corrupt; showing a placeholder", file));
            tex = PlaceholderTexture(Stem(path));
        } else {
            tex = Texture::FromPixels(pixels, Stem(path));
        }
    }
    // Failures are cached as well: a missing image logs its error once, and later calls get the
    // same placeholder until ClearCache.
    s.textures[path] = tex;
    return tex;
}

// Works in three steps: collect the asset paths, decode them in parallel, then make the textures
// one after another.
int Resources::PreloadImages(const std::string& rawFolder) {
    const std::string folder = Normalise(rawFolder);
    if (folder.empty() || !SafePath(folder)) {
        ReportMissing("folder", rawFolder);
        return 0;
    }
    const fs::path dir = fs::path(Root()) / folder;
    if (!IsDir(dir)) {
        ReportMissing("folder", rawFolder);
        return 0;
    }
    auto& s = S();
    // The asset paths (no extension, as the scenes ask for them) whose file LoadTexture would
    // decode as a PNG.
    std::set<std::string> paths;
    // Walk errors land in `ec` and end the loop; the images found up to then are still decoded.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || Lower(it->path().extension().string()) != ".png") continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Rebuilds the key a later LoadTexture will use: <root>/UI/hero.png becomes "UI/hero".
        fs::path rel = it->path().lexically_relative(Root());
        rel.replace_extension();
        const std::string path = Normalise(rel.generic_string());
        // Resolves the path again because the file found may not be the one LoadTexture would
        // pick: an extensionless file "hero" beside hero.png wins there, so the path is skipped.
        if (s.textures.count(path) || Lower(fs::path(ResolveFile(path, kImageExt)).extension().string()) != ".png")
            continue;
        paths.insert(path);
    }
    struct Job {
        std::string path, file;
        PixelBuffer pixels;
    };
    // Filled completely before Run, so no element moves while workers hold references. Each call
    // writes only its own job, which is why no lock is needed.
    std::vector<Job> jobs;
    for (const auto& p : paths) jobs.push_back({p, ResolveFile(p, kImageExt), {}});
    // Reading and decoding touch nothing shared; the cache is filled here, on the main thread.
    WorkerPool::Shared().Run(static_cast<int>(jobs.size()), [&jobs](int i) {
        Job& j = jobs[static_cast<size_t>(i)];
        const auto bytes = ReadWholeFile(j.file);
        std::string why;
        if (bytes) j.pixels = ImageDecoder::Decode(*bytes, why, ".png");
    });
    int decoded = 0;
    for (auto& j : jobs) {
        // A failed decode is not cached, so a later LoadTexture tries the file again and logs the
        // error.
        if (j.pixels.Empty()) continue;
        s.textures[j.path] = Texture::FromPixels(std::move(j.pixels), Stem(j.path));
        ++decoded;
    }
    return decoded;
}

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& rawPath, float pixelsPerUnit, glm::vec2 pivot) {
    const std::string path = Normalise(rawPath);
    // Scale and pivot are part of the key: the same image asked for at 100 and at 50 pixels per
    // unit gives two sprites over one cached texture.
    const std::string key = fmt::format("{}|{}|{},{}", path, pixelsPerUnit, pivot.x, pivot.y);
    auto& s = S();
    if (auto it = s.sprites.find(key); it != s.sprites.end()) return it->second;
    auto tex = LoadTexture(path);
    std::shared_ptr<Sprite> sprite;
    if (tex->IsPlaceholder()) {
        // One world unit square, whatever pixels per unit were asked for.
        sprite = Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, pivot,
                                static_cast<float>(tex->width()), Stem(path));
    } else {
        sprite = Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, pivot,
                                pixelsPerUnit, Stem(path));
    }
    s.sprites[key] = sprite;
    return sprite;
}

// Unlike PreloadImages, accepts an empty folder, meaning the root itself. `extensions` must be
// lower case with the dot, since each file's extension is lowered before comparing.
std::vector<std::string> Resources::List(const std::string& rawFolder, const std::vector<std::string>& extensions) {
    const std::string folder = Normalise(rawFolder);
    std::set<std::string> names;
    if (!folder.empty() && !SafePath(folder)) {
        ReportMissing("folder", rawFolder);
        return {};
    }
    const fs::path dir = folder.empty() ? fs::path(Root()) : fs::path(Root()) / folder;
    std::error_code ec;
    if (!IsDir(dir)) {
        ReportMissing("folder", rawFolder);
        return {};
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string file = entry.path().filename().string();
        if (file.empty() || file[0] == '.') continue;
        const std::string ext = Lower(entry.path().extension().string());
        if (!extensions.empty() && std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
        // The set both sorts and removes duplicates: click.ogg and click.wav in "Sound" give a
        // single "Sound/click".
        names.insert(folder.empty() ? entry.path().stem().string() : folder + "/" + entry.path().stem().string());
    }
    return {names.begin(), names.end()};
}

// Built copies for this path are forgotten in every store, but the objects are not destroyed here.
void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    auto& s = S();
    const std::string key = Normalise(path);
    s.builders[key] = std::move(builder);
    // A replaced builder applies to the next load.
    for (auto it = s.built.lower_bound({key, nullptr}); it != s.built.end() && it->first.first == key;)
        it = s.built.erase(it);
}

bool Resources::HasTemplate(const std::string& path) { return S().builders.count(Normalise(path)) > 0; }

GameObject* Resources::LoadTemplate(const std::string& rawPath) {
    const std::string path = Normalise(rawPath);
    auto& s = S();
    Engine* engine = Engine::Get();
    if (!engine) {
        Log::Error("Resources: no engine to hold template '" + path + "'");
        return nullptr;
    }
    Scene& store = engine->templates();
    const auto key = std::make_pair(path, static_cast<const Scene*>(&store));
    if (auto it = s.built.find(key); it != s.built.end()) {
        // The remembered object may have been destroyed, or the store's address may now belong to
        // a newer engine, so the entry counts only if the object still exists and lives in this
        // store.
        if (GameObject* g = it->second.Get(); g && g->scene() == &store) return g;
        s.built.erase(it);
    }
    auto b = s.builders.find(path);
    if (b == s.builders.end()) {
        ReportMissing("template", path);
        return nullptr;
    }
    GameObject* root = store.CreateGameObject(fs::path(path).filename().string());
    if (!Guard([&] { b->second(*root); },
               [&path](const Thrown& t) {
                   return t.error ? fmt::format("Resources: building template '{}' failed: {}", path, t.Text())
                                  : fmt::format("Resources: building template '{}' failed", path);
               })) {
        // Removes the half-built hierarchy. Nothing was stored in `built`, so the next load runs
        // the builder again.
        Destroy(root);
        return nullptr;
    }
    s.built[key] = Ref<GameObject>(root);
    return root;
}

// Textures and sprites still held elsewhere stay alive through their shared pointers; the next
// load makes a separate new copy.
void Resources::ClearCache() {
    auto& s = S();
    s.textures.clear();
    s.sprites.clear();
}

} // namespace engine
