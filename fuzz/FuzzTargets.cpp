/*
 * Feeds arbitrary bytes to the program's parsers, with one function per target and a table that
 * pairs each function with its name. A caller walks Targets or asks Find for one entry, then calls
 * its run pointer with a buffer and a length. Parse results are dropped, so a target has no return
 * value to inspect. Some state outlives a single input: the log switch, the engines held in
 * statics, the scratch folder and the process-wide settings of Resources and ServicesConfig.
 */
#include "fuzz/FuzzTargets.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/input/ScriptedInput.h"
#include "engine/net/AssetBundle.h"
#include "engine/render/RichText.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/skeletal/SkeletonData.h"
#include "framework/localisation/LanguageManager.h"
#include "game/content/BuffetContent.h"
#include "game/content/ContentLibrary.h"
#include "game/content/LevelData.h"
#include "sdk/analytics/LocalAnalytics.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace fuzz {
namespace {

// The length is passed explicitly, so zero bytes survive: the three bytes 'a', 0, 'b' give a
// string of size 3, not 1.
std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The log goes nowhere: each input writes many error lines by design.
void Quiet() {
    // The static's initialiser runs on the first call only, whichever target makes it.
    static const bool once = [] {
        engine::Log::SetStderr(false);
        return true;
    }();
    (void)once;
}

// An engine on a manual clock, as the game scene's content readers expect one to be running.
struct World {
    // Declaration order matters: the engine is built from the clock and the application, so both
    // must exist before it and be destroyed after it.
    engine::ManualClock clock;
    engine::Application app;
    engine::Engine engine{clock, &app};
};

void Script(const std::uint8_t* data, std::size_t size) {
    Quiet();
    engine::ManualClock clock;
    engine::ScriptedInput input(clock);
    input.Load(Text(data, size), "fuzz");
}

void RichText(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const std::string text = Text(data, size);
    engine::RichText::Parse(text, {1, 1, 1, 1});
    engine::RichText::StripTags(text);
    engine::RichText::ParseColor(text);
}

void Services(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (sdk::ServicesConfig::LoadText(Text(data, size), "fuzz")) {
        sdk::remoteconfig::LocalRemoteConfigSettings::FromSection(sdk::ServicesConfig::Section("remoteconfig"));
        sdk::analytics::LocalAnalyticsSettings::FromSection(sdk::ServicesConfig::Section("analytics"));
    }
    // Runs after a refused load too, since the configuration is shared by the whole process and
    // must not leak into the next input.
    sdk::ServicesConfig::Reset();
}

void Level(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const auto j = engine::ParseJson(Text(data, size));  // as Resources::LoadJson reads the files
    // Only unparsable text stops here; valid JSON of the wrong shape, such as [] or 3, still
    // reaches FromJson.
    if (!j.is_discarded()) game::LevelData::FromJson(j, "fuzz");
}

// The three catalogues and a drink, all from the same bytes, read from a scratch assets folder.
void Content(const std::uint8_t* data, std::size_t size) {
    Quiet();
    // Made once per process; the process id in the name keeps parallel runs from overwriting each
    // other's files.
    static const std::filesystem::path root = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("tiltandsip-fuzz-" + std::to_string(::getpid()));
        for (const char* folder : {"Cups", "Toppings", "Straws", "Levels"}) std::filesystem::create_directories(dir / folder);
        return dir;
    }();
    // Opening truncates the old file, so a shorter input leaves no tail of the last one. Each
    // temporary stream closes at the end of its statement, before the loaders read.
    for (const char* file : {"Cups/cups.json", "Toppings/toppings.json", "Straws/straws.json", "Levels/a.json"})
        std::ofstream(root / file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // One engine for the whole run: its template store keeps the first build of each name, which
    // is the engine's business; the readers above it are what is fuzzed here.
    static World world;
    engine::Resources::SetRoot(root.string());
    game::ContentLibrary::RegisterTemplates();
    game::ContentLibrary::LoadCups();
    game::ContentLibrary::LoadToppings();
    game::ContentLibrary::LoadStraws();
    game::ContentLibrary::LoadLevels("Levels");
    engine::Resources::SetRoot("");
    // Every input reuses the same four paths, so nothing cached under them may remain for the next
    // call.
    engine::Resources::ClearCache();
}

void Buffet(const std::uint8_t* data, std::size_t size) {
    Quiet();
    // Must precede the registration below, which needs a running engine; both happen on the first
    // call only.
    static World world;
    static const bool registered = [] {
        game::ContentLibrary::RegisterTemplates();
        return true;
    }();
    (void)registered;
    const auto j = engine::ParseJson(Text(data, size));  // as Resources::LoadJson reads the files
    if (!j.is_discarded()) game::BuffetContent::ReadSteps(j, "fuzz");
}

void Skeleton(const std::uint8_t* data, std::size_t size) {
    Quiet();
    engine::SkeletonData::Parse(Text(data, size), "fuzz");
}

// Opens the bundle and loads every asset, sprites decoded.
void Bundle(const std::uint8_t* data, std::size_t size) {
    Quiet();
    std::string why;
    // The view does not copy the bytes, so the caller's buffer has to stay valid until the
    // function returns.
    auto bundle = engine::AssetBundle::Open(std::string_view(reinterpret_cast<const char*>(data), size), &why);
    if (!bundle) return;
    for (const auto& name : bundle->GetAllAssetNames()) {
        if (bundle->TypeOf(name) == "text") bundle->LoadTextAsset(name);
        else bundle->LoadSpriteAsset(name);
    }
    bundle->Unload();
}

void Translations(const std::uint8_t* data, std::size_t size) {
    Quiet();
    // A new manager per input starts with an empty table; LoadTable is called directly, without
    // Awake or Start.
    ZOLT::LanguageManager manager;
    manager.LoadTable(Text(data, size));
}

void RemoteConfig(const std::uint8_t* data, std::size_t size) {
    Quiet();
    std::map<std::string, std::string> values;
    std::string error;
    sdk::remoteconfig::LocalRemoteConfig::ParseDocument(Text(data, size), values, error);
}

} // namespace

const std::vector<FuzzTarget>& Targets() {
    // Static storage keeps the entries in place, so pointers handed out by Find stay valid between
    // calls.
    static const std::vector<FuzzTarget> targets = {
        {"script", Script},   {"richtext", RichText}, {"services", Services},         {"level", Level},
        {"content", Content}, {"buffet", Buffet},     {"skeleton", Skeleton},         {"bundle", Bundle},
        {"translations", Translations},               {"remoteconfig", RemoteConfig},
    };
    return targets;
}

const FuzzTarget* Find(const std::string& name) {
    // Compares contents exactly, case included: "level" finds its entry, "Level" yields null.
    for (const auto& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace fuzz
