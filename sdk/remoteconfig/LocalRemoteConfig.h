#pragma once
// The local remote-configuration service: values from the packaged default document, a file or an
// HTTP URL, with configurable latency and outcome (see docs/services.md, section "remoteconfig").
#include "sdk/common/CallRecorder.h"
#include "engine/core/Worker.h"
#include "sdk/remoteconfig/RemoteConfig.h"

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace sdk::remoteconfig {

/// What a fetch does; read from the "remoteconfig" section.
struct LocalRemoteConfigSettings {
    enum class Outcome { Success, Failure, Throttled, Pending, Cancelled, Never };
    std::string source = "default";
    Outcome fetch = Outcome::Success;
    long long fetchLatencyMs = 300;
    long long activateLatencyMs = 50;
    bool activateFails = false;
    double throttleSeconds = 3600;
    long long httpTimeoutMs = 10000;

    static LocalRemoteConfigSettings FromSection(const nlohmann::json& section);
};

/// Owns its worker threads; destruction drops pending completions. Settings may be changed while
/// running (the next fetch uses them).
class LocalRemoteConfig final : public RemoteConfig {
public:
    explicit LocalRemoteConfig(LocalRemoteConfigSettings settings, engine::Clock& clock);
    ~LocalRemoteConfig() override;

    void FetchAsync(uint64_t cacheExpirationSeconds, std::function<void(TaskStatus)> onDone) override;
    ConfigInfo GetInfo() const override;
    void ActivateAsync(std::function<void(TaskStatus, bool changed)> onDone) override;
    std::vector<std::string> GetKeys() const override;
    ConfigValue GetValue(const std::string& key) const override;
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

    void SetSettings(LocalRemoteConfigSettings settings);

    /// Makes every later fetch answer `value` for `key`, whatever the source holds (a tester's
    /// edit from the developer console). The cached fetch is dropped, so the next fetch reads
    /// again; the active values change only through Activate, as with a real change.
    void SetOverride(const std::string& key, std::string value);
    /// The values of the last successful fetch (not yet active until activated).
    std::map<std::string, std::string> Fetched() const;

    /// Turns a values document into key -> text. False (with `error` set) when it is not a JSON
    /// object or is larger than kMaxDocumentBytes.
    static bool ParseDocument(const std::string& text, std::map<std::string, std::string>& out, std::string& error);
    static constexpr size_t kMaxDocumentBytes = 1u << 20;

private:
    /// Reads the configured source; false with `error` set when it cannot be had.
    bool ReadSource(const LocalRemoteConfigSettings& s, std::string& text, std::string& error) const;
    /// The configured document as error lines name it: its file path or URL.
    static std::string SourceName(const LocalRemoteConfigSettings& s);
    std::chrono::system_clock::time_point WallNow() const;

    engine::Clock& clock_;
    mutable std::mutex mutex_;
    LocalRemoteConfigSettings settings_;
    ConfigInfo info_;
    bool haveFetched_ = false;
    long long lastSuccessMs_ = 0;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> overrides_;
    mutable CallRecorder calls_;
    std::atomic<bool> stopping_{false};  // set at destruction: a running HTTP fetch gives up
    engine::Worker workers_;  // last: stopped first, while everything above is still alive
};

} // namespace sdk::remoteconfig
