#pragma once
// The services file: one JSON object whose members configure the SDK stand-ins, one section per
// stand-in ("remoteconfig", "analytics", "attribution", "social", "review", "permissions",
// "network", and the ad stand-ins' "mediation" and "mobileads"). docs/services.md describes every
// member. A stand-in reads its section once, when it is first used.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {
class Clock;
}

namespace sdk {

/// Process-wide settings of the stand-ins: the parsed services file, the clock their worker
/// threads sleep on and the folder their JSON-lines records go to. The app (from --services and
/// --data-dir) or a test sets them before the first stand-in is used. Thread-safe.
class ServicesConfig {
public:
    /// Reads the services file. A missing or unreadable file, text that is not JSON, or a top level
    /// that is not an object logs one error line and leaves every section at its defaults.
    /// Returns whether the file was taken.
    static bool LoadFile(const std::string& path);
    /// As LoadFile, for text already in memory; `origin` names it in the error line.
    static bool LoadText(std::string_view text, std::string_view origin = "services text");
    /// Forgets the file: every section reads as empty again.
    static void Reset();

    /// Copy of the section `name`; an empty object when it is absent, or when it is not an object
    /// (then with a warning line).
    static nlohmann::json Section(const std::string& name);

    /// The clock the worker threads sleep on. Not owned; must outlive every stand-in. Without a
    /// setting: the current Engine's clock, else a real clock owned by this class.
    static void SetClock(engine::Clock* clock);
    static engine::Clock& GetClock();

    /// Folder of the JSON-lines records. Without a setting: the current Engine application's
    /// persistent data path, else the working directory.
    static void SetDataDir(std::string dir);
    static std::string DataDir();

    /// Folder of the packaged assets: engine::Resources::Root().
    static std::string AssetsDir();
};

/// The one reader of the services file's members. Keys are snake_case; a member written with the
/// old camelCase spelling of a key ("initLatencyMs" for "init_latency_ms") is still read, with one
/// warning naming the new key. `sectionName` is the member's place in the file for the warnings
/// ("mediation", "mediation.interstitial").

/// The member `key` of `section`, or nullptr when absent.
const nlohmann::json* FindMember(const nlohmann::json& section, std::string_view sectionName, const char* key);
/// The one warning form for a member that is not what it must be: "[services] <section>.<key>
/// must be <expected>; using the default".
void WarnMember(std::string_view sectionName, std::string_view key, std::string_view expected);
/// A member that is an object, to read as a section of its own: an empty object when absent, or
/// when it is not an object (then with a warning).
nlohmann::json ReadObject(const nlohmann::json& section, std::string_view sectionName, const char* key);

/// Checked readers for section members: a member of the wrong type or out of range logs a warning
/// naming `section` and `key` and yields the default.
double ReadNumber(const nlohmann::json& section, std::string_view sectionName, const char* key, double def,
                  double min, double max);
bool ReadBool(const nlohmann::json& section, std::string_view sectionName, const char* key, bool def);
std::string ReadString(const nlohmann::json& section, std::string_view sectionName, const char* key,
                       const std::string& def);

/// The readers above for a setting held in `out`, whose value is the default: numbers of any type
/// (checked against min..max), true/false and strings.
template <class T>
void ReadInto(const nlohmann::json& section, std::string_view sectionName, const char* key, T& out, double min,
              double max) {
    out = static_cast<T>(ReadNumber(section, sectionName, key, static_cast<double>(out), min, max));
}
inline void ReadInto(const nlohmann::json& section, std::string_view sectionName, const char* key, bool& out) {
    out = ReadBool(section, sectionName, key, out);
}
inline void ReadInto(const nlohmann::json& section, std::string_view sectionName, const char* key, std::string& out) {
    out = ReadString(section, sectionName, key, out);
}

} // namespace sdk
