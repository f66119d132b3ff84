/*
 * Holds the process-wide settings in one mutex-guarded state: parsed JSON, clock and data folder.
 * LoadFile checks the size, reads the text and hands it to LoadText, which replaces the root only
 * after its checks have passed. Callers take a section by copy and give it to the Read functions,
 * which find their member through FindMember and fall back to a default. Clock and folder are
 * looked up in the same order: explicit setting, current engine, built-in fallback.
 */
#include "sdk/common/ServicesConfig.h"

#include "engine/core/Engine.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/core/RealClock.h"
#include "engine/resources/Resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>

namespace sdk {
namespace {

struct ConfigState {
    std::mutex mutex;
    nlohmann::json root = nlohmann::json::object();
    // Null means no explicit clock, so SetClock(nullptr) brings the fallbacks of GetClock back.
    engine::Clock* clock = nullptr;
    std::string dataDir;
};

// The function-local static is built on first use, and thread-safely, so code running during
// static initialisation elsewhere can already call in.
ConfigState& State() {
    static ConfigState state;
    return state;
}

// A services file is small; anything far larger is a mistake, not configuration.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

} // namespace

bool ServicesConfig::LoadFile(const std::string& path) {
    std::error_code ec;
    // The error-code form reports a missing file without throwing. Checking the size before the
    // read keeps an oversized file out of memory: the limit is 4 << 20 = 4194304 bytes, and a file
    // of exactly that size is still read.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        engine::Log::Error(fmt::format("[services] cannot read services file {}: {}; using defaults", path, ec.message()));
        return false;
    }
    if (size > kMaxFileBytes) {
        engine::Log::Error(fmt::format("[services] services file {} is {} bytes, more than the {} allowed; using defaults",
                                       path, size, kMaxFileBytes));
        return false;
    }
    auto text = engine::ReadWholeFile(path);
    if (!text) {
        engine::Log::Error(fmt::format("[services] cannot read services file {}; using defaults", path));
        return false;
    }
    return LoadText(*text, path);
}

bool ServicesConfig::LoadText(std::string_view text, std::string_view origin) {
    // The JSON reader takes a NUL byte for the end of the text and would drop the rest unseen.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        engine::Log::Error(fmt::format("[services] {} holds a NUL byte at offset {}, the text after it would be lost; "
                                       "using defaults",
                                       origin, nul));
        return false;
    }
    std::string why;
    auto parsed = engine::ParseJson(text, &why);
    // A discarded value marks text that did not parse. It is tested before is_object so that the
    // error names a place in the text and not a type.
    if (parsed.is_discarded()) {
        // Name the place as an editor shows it: the parser's "line L, column C".
        std::smatch at;
        // A message without such a place is logged whole. The match points into `why`, which
        // therefore has to stay alive and unchanged until at.str() has copied the text out.
        const std::string where = std::regex_search(why, at, std::regex("line [0-9]+, column [0-9]+")) ? at.str() : why;
        engine::Log::Error(fmt::format("[services] {} is not valid JSON ({}); using defaults", origin, where));
        return false;
    }
    if (!parsed.is_object()) {
        engine::Log::Error(fmt::format("[services] {} must hold a JSON object, found {}; using defaults", origin,
                                       parsed.type_name()));
        return false;
    }
    auto& s = State();
    // The lock is taken only after parsing, so a slow parse never holds up readers, and they see
    // either the old root or the new one, never a mix.
    std::lock_guard lock(s.mutex);
    s.root = std::move(parsed);
    return true;
}

void ServicesConfig::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.root = nlohmann::json::object();
}

// The copy lets a caller read without the lock and keeps its section intact through a later
// LoadText or Reset. Section names are matched exactly; the old spelling is tried for members
// only.
nlohmann::json ServicesConfig::Section(const std::string& name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.root.find(name);
    if (it == s.root.end()) return nlohmann::json::object();
    if (!it->is_object()) {
        engine::Log::Warning(fmt::format("[services] section \"{}\" must be an object, found {}; using defaults", name,
                                         it->type_name()));
        return nlohmann::json::object();
    }
    return *it;
}

void ServicesConfig::SetClock(engine::Clock* clock) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.clock = clock;
}

engine::Clock& ServicesConfig::GetClock() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (s.clock) return *s.clock;
    }
    if (auto* e = engine::Engine::Get()) return e->clock();
    // Created on the first call that finds neither a set clock nor an engine, then kept until the
    // process ends, so the returned reference stays good.
    static engine::RealClock fallback;
    return fallback;
}

void ServicesConfig::SetDataDir(std::string dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataDir = std::move(dir);
}

std::string ServicesConfig::DataDir() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.dataDir.empty()) return s.dataDir;
    }
    // Looked up anew on each call, so the answer can change once an engine exists. JsonLinesWriter
    // asks once, in its constructor, and does not follow later changes.
    if (auto* e = engine::Engine::Get()) return e->app().PersistentDataPath();
    return ".";
}

std::string ServicesConfig::AssetsDir() { return engine::Resources::Root(); }

namespace {
// "init_latency_ms" -> "initLatencyMs": how the key was spelt before the file went snake_case.
std::string OldSpelling(std::string_view key) {
    // Each underscore is dropped and raises the character after it: "ad_unit_id" gives "adUnitId".
    // A key without underscores comes back unchanged, which tells FindMember that there is no
    // second spelling to try.
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char first.
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}
} // namespace

// The result points into `section`, which must outlive it and stay unmodified. When both spellings
// are present the snake_case one wins and no warning is logged.
const nlohmann::json* FindMember(const nlohmann::json& section, std::string_view sectionName, const char* key) {
    if (!section.is_object()) return nullptr;
    if (auto it = section.find(key); it != section.end()) return &*it;
    const std::string old = OldSpelling(key);
    if (old == key) return nullptr;
    auto it = section.find(old);
    if (it == section.end()) return nullptr;
    engine::Log::Warning(fmt::format("[services] {0}.{1} is an old spelling: write {0}.{2}", sectionName, old, key));
    return &*it;
}

// The typed readers below log their own text, since they also name the type found and the default
// used.
void WarnMember(std::string_view sectionName, std::string_view key, std::string_view expected) {
    engine::Log::Warning(fmt::format("[services] {}.{} must be {}; using the default", sectionName, key, expected));
}

nlohmann::json ReadObject(const nlohmann::json& section, std::string_view sectionName, const char* key) {
    const nlohmann::json* m = FindMember(section, sectionName, key);
    if (!m) return nlohmann::json::object();
    if (!m->is_object()) {
        WarnMember(sectionName, key, "an object");
        return nlohmann::json::object();
    }
    return *m;
}

// Both bounds are inclusive, and `def` is returned without being checked against them. With min 0,
// max 100 and def 30, a member of 100 yields 100, while 100.5 or the string "50" logs a warning
// and yields 30.
double ReadNumber(const nlohmann::json& section, std::string_view sectionName, const char* key, double def, double min,
                  double max) {
    const nlohmann::json* it = FindMember(section, sectionName, key);
    if (!it) return def;
    if (!it->is_number()) {
        engine::Log::Warning(fmt::format("[services] {}.{} must be a number, found {}; using {}", sectionName, key,
                                         it->type_name(), def));
        return def;
    }
    // Integers are converted as well; beyond 2^53 a double can no longer hold each of them
    // exactly.
    double v = it->get<double>();
    if (!std::isfinite(v) || v < min || v > max) {
        engine::Log::Warning(fmt::format("[services] {}.{} = {} is outside {}..{}; using {}", sectionName, key, v, min,
                                         max, def));
        return def;
    }
    return v;
}

// Only JSON true and false are taken: 0, 1 or "true" in quotes logs a warning and yields the
// default.
bool ReadBool(const nlohmann::json& section, std::string_view sectionName, const char* key, bool def) {
    const nlohmann::json* it = FindMember(section, sectionName, key);
    if (!it) return def;
    if (!it->is_boolean()) {
        engine::Log::Warning(fmt::format("[services] {}.{} must be true or false, found {}; using {}", sectionName, key,
                                         it->type_name(), def));
        return def;
    }
    return it->get<bool>();
}

// A member set to null is present but not a string, so unlike an absent one it logs a warning
// before the default is returned.
std::string ReadString(const nlohmann::json& section, std::string_view sectionName, const char* key,
                       const std::string& def) {
    const nlohmann::json* it = FindMember(section, sectionName, key);
    if (!it) return def;
    if (!it->is_string()) {
        engine::Log::Warning(fmt::format("[services] {}.{} must be a string, found {}; using \"{}\"", sectionName, key,
                                         it->type_name(), def));
        return def;
    }
    return it->get<std::string>();
}

} // namespace sdk
