/*
 * Serves configuration values in two steps: a fetch fills fetched_ from a JSON document plus the
 * overrides, and an activation copies that into active_, the map GetKeys and GetValue read. Both
 * steps are posted to workers_ with a configured latency and report through a callback. The
 * configured outcome decides whether a fetch reads its source at all or just reports a prepared
 * result. mutex_ guards the settings, overrides, both maps and the fetch information; it is
 * released while a source is read and before a worker task calls back.
 */
#include "sdk/remoteconfig/LocalRemoteConfig.h"

#include "engine/core/Clock.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "sdk/common/PostAfter.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/network/Network.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <fmt/format.h>

#include <filesystem>

namespace sdk::remoteconfig {
namespace {

using Outcome = LocalRemoteConfigSettings::Outcome;

// Matches the exact lower-case word. An unknown word leaves `out` untouched, which is how
// FromSection keeps its default after the warning.
bool ParseOutcome(const std::string& s, Outcome& out) {
    static const std::pair<const char*, Outcome> kNames[] = {
        {"success", Outcome::Success},     {"failure", Outcome::Failure},     {"throttled", Outcome::Throttled},
        {"pending", Outcome::Pending},     {"cancelled", Outcome::Cancelled}, {"never", Outcome::Never},
    };
    for (auto& [name, v] : kNames)
        if (s == name) {
            out = v;
            return true;
        }
    return false;
}

#ifndef __EMSCRIPTEN__
// Returning fewer bytes than were offered makes curl end with CURLE_WRITE_ERROR, which HttpGet
// turns into its size message. A body of exactly the limit is still accepted.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    // Refusing the rest aborts the transfer, so an endless body cannot exhaust memory.
    if (body->size() + n > LocalRemoteConfig::kMaxDocumentBytes) return 0;
    body->append(data, n);
    return n;
}
#endif

// The transfer runs on the multi interface in short waits, so a quit (`stop`) ends it at once
// rather than after the whole time-out: quitting never waits on the network.
bool HttpGet(const std::string& url, long long timeoutMs, std::string& body, std::string& error,
             const std::atomic<bool>& stop) {
#ifdef __EMSCRIPTEN__
    (void)url;
    (void)timeoutMs;
    (void)body;
    (void)stop;
    error = "HTTP is not available in the web build";
    return false;
#else
    CURL* curl = curl_easy_init();
    CURLM* multi = curl ? curl_multi_init() : nullptr;
    // A null `multi` covers both failures, so the easy handle is freed only when it was created.
    if (!multi) {
        if (curl) curl_easy_cleanup(curl);
        error = "cannot start an HTTP client";
        return false;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which a program with several threads needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    // Redirects are not followed, so a 301 or 302 ends as an HTTP status error below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_multi_add_handle(multi, curl);
    // This value stands when the loop ends before curl reports a result, so an unfinished transfer
    // cannot pass for CURLE_OK.
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running && !stop.load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        // The wait is capped at 20 ms, which bounds how long a set `stop` goes unnoticed while the
        // connection is idle.
        if (running) curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    int left = 0;
    // With the multi interface the transfer's own result arrives only as a message;
    // curl_multi_perform reports just errors of the multi handle.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) rc = msg->data.result;
    long status = 0;
    // The status has to be read before the easy handle is freed, and that handle must leave the
    // multi handle before either is cleaned up.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    // Tested before `rc`, so a transfer cut short by a quit is reported as a shutdown and not as a
    // curl failure.
    if (stop.load()) {
        error = "the service is shutting down";
        return false;
    }
    if (rc != CURLE_OK) {
        // The error buffer has the more specific text but may be empty, in which case the general
        // text for the code is used.
        error = rc == CURLE_WRITE_ERROR ? "response larger than 1 MiB" : (errbuf[0] ? errbuf : curl_easy_strerror(rc));
        return false;
    }
    if (status != 200) {
        error = fmt::format("HTTP status {}", status);
        return false;
    }
    return true;
#endif
}

} // namespace

const char* LastFetchStatusName(LastFetchStatus s) {
    switch (s) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

const char* FetchFailureReasonName(FetchFailureReason r) {
    switch (r) {
    case FetchFailureReason::Invalid: return "Invalid";
    case FetchFailureReason::Throttled: return "Throttled";
    case FetchFailureReason::Error: return "Error";
    }
    return "Invalid";
}

std::string DateTimeText(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // localtime_r fills the caller's own structure, so threads do not share a static buffer.
    localtime_r(&tt, &tm);
    int h12 = tm.tm_hour % 12;
    // Twelve-hour clock: hour 0 prints as 12 AM, 12 as 12 PM and 13 as 1 PM.
    if (h12 == 0) h12 = 12;
    return fmt::format("{}/{}/{} {}:{:02}:{:02} {}", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, h12, tm.tm_min,
                       tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
}

LocalRemoteConfigSettings LocalRemoteConfigSettings::FromSection(const nlohmann::json& sec) {
    constexpr std::string_view n = "remoteconfig";
    LocalRemoteConfigSettings s;
    s.source = ReadString(sec, n, "source", s.source);
    std::string fetch = ReadString(sec, n, "fetch", "success");
    if (!ParseOutcome(fetch, s.fetch))
        engine::Log::Warning(fmt::format("[services] remoteconfig.fetch \"{}\" is not one of success, failure, "
                                         "throttled, pending, cancelled, never; using success",
                                         fetch));
    const double kDay = 86400000.0;
    // Latencies may go down to -1, the value FetchAsync itself passes for "never"; the upper bound
    // is one day in milliseconds.
    s.fetchLatencyMs = static_cast<long long>(ReadNumber(sec, n, "fetch_latency_ms", 300, -1, kDay));
    s.activateLatencyMs = static_cast<long long>(ReadNumber(sec, n, "activate_latency_ms", 50, -1, kDay));
    s.activateFails = ReadBool(sec, n, "activate_fails", false);
    s.throttleSeconds = ReadNumber(sec, n, "throttle_seconds", 3600, 0, 1e7);
    s.httpTimeoutMs = static_cast<long long>(ReadNumber(sec, n, "http_timeout_ms", 10000, 1, 600000));
    return s;
}

LocalRemoteConfig::LocalRemoteConfig(LocalRemoteConfigSettings settings, engine::Clock& clock)
    : clock_(clock),
      settings_(std::move(settings)),
      workers_(clock, "remoteconfig") {}

// A fetch still waiting on its server gives up at once (HttpGet checks the flag between short
// waits), so the worker is joined without waiting for the network.
LocalRemoteConfig::~LocalRemoteConfig() { stopping_.store(true); }

// A fetch already posted keeps the settings it copied. An activation already posted keeps its
// latency but reads activateFails when it runs.
void LocalRemoteConfig::SetSettings(LocalRemoteConfigSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
}

std::chrono::system_clock::time_point LocalRemoteConfig::WallNow() const { return clock_.Wall(); }

void LocalRemoteConfig::SetOverride(const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    calls_.Record(fmt::format("SetOverride({})", key));
    overrides_[key] = std::move(value);
    // Makes the next fetch bypass the cache, since overrides are merged only by a successful
    // fetch. Until one succeeds, activation leaves active_ as it is.
    haveFetched_ = false;
}

std::map<std::string, std::string> LocalRemoteConfig::Fetched() const {
    std::lock_guard lock(mutex_);
    return fetched_;
}

bool LocalRemoteConfig::ParseDocument(const std::string& text, std::map<std::string, std::string>& out,
                                      std::string& error) {
    // Each error return comes before `out` is cleared, so a rejected document leaves the caller's
    // map unchanged.
    if (text.size() > kMaxDocumentBytes) {
        error = fmt::format("document of {} bytes is larger than 1 MiB", text.size());
        return false;
    }
    std::string why;
    auto doc = engine::ParseJson(text, &why);
    if (doc.is_discarded() || !doc.is_object()) {
        error = doc.is_discarded() ? "document is not valid JSON: " + why : "document is not a JSON object";
        return false;
    }
    out.clear();
    // Strings are stored without quotes and other values as their JSON text: 5 becomes "5", true
    // becomes "true", and a nested object stays readable as JSON.
    for (auto& [key, value] : doc.items())
        out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return true;
}

// Only the word "default" is translated, to a file in the assets directory; other sources are
// returned as written, so the result also serves in error messages.
std::string LocalRemoteConfig::SourceName(const LocalRemoteConfigSettings& s) {
    if (s.source == "default")
        return (std::filesystem::path(ServicesConfig::AssetsDir()) / "remote_config_default.json").string();
    return s.source;
}

bool LocalRemoteConfig::ReadSource(const LocalRemoteConfigSettings& s, std::string& text, std::string& error) const {
    if (s.source.rfind("http://", 0) == 0 || s.source.rfind("https://", 0) == 0)
        return HttpGet(s.source, s.httpTimeoutMs, text, error, stopping_);
    const std::filesystem::path path = SourceName(s);
    std::error_code ec;
    // The error_code overload reports a missing file without throwing, and checking the size first
    // keeps an oversized file out of memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = fmt::format("cannot read {}: {}", path.string(), ec.message());
        return false;
    }
    if (size > kMaxDocumentBytes) {
        error = fmt::format("{} is larger than 1 MiB", path.string());
        return false;
    }
    auto read = engine::ReadWholeFile(path.string());
    if (!read) {
        error = fmt::format("{} cannot be read", path.string());
        return false;
    }
    text = std::move(*read);
    return true;
}

void LocalRemoteConfig::FetchAsync(uint64_t cacheExpirationSeconds, std::function<void(TaskStatus)> onDone) {
    calls_.Record(fmt::format("Fetch({})", cacheExpirationSeconds));
    LocalRemoteConfigSettings s;
    {
        std::lock_guard lock(mutex_);
        // The task works on this copy, so later changes to the settings do not affect a fetch
        // under way.
        s = settings_;
        // A fresh enough earlier fetch is reused, as the service's cache does.
        if (haveFetched_ && cacheExpirationSeconds > 0 &&
            clock_.Millis() - lastSuccessMs_ < static_cast<long long>(cacheExpirationSeconds) * 1000) {
            // A cache hit completes through workers_ as well, and leaves fetched_ and the fetch
            // information untouched. With an expiry of 3600, a success 3599999 ms old is reused
            // and one 3600000 ms old is not; an expiry of 0 skips the cache.
            PostAfter(workers_, 0, [onDone = std::move(onDone)] {
                if (onDone) onDone(TaskStatus::Completed);
            });
            return;
        }
    }
    const long long latency = s.fetch == Outcome::Never ? -1 : s.fetchLatencyMs;  // "never": dropped
    PostAfter(workers_, latency, [this, s, onDone = std::move(onDone)] {
        TaskStatus status = TaskStatus::Completed;
        // Asked once the latency has run out, so a connection lost or regained during the wait
        // counts.
        if (!network::Network::Get().Online()) {
            // Off line: the fetch fails as the service's does, whatever the configured outcome.
            engine::Log::Error("[remoteconfig] fetch failed: no network connection");
            {
                std::lock_guard lock(mutex_);
                info_.last_fetch_status = LastFetchStatus::Failure;
                info_.last_fetch_failure_reason = FetchFailureReason::Error;
            }
            if (onDone) onDone(TaskStatus::Failed);
            return;
        }
        {
            std::unique_lock lock(mutex_);
            switch (s.fetch) {
            case Outcome::Success: {
                // Reading may last as long as the HTTP time-out; holding the mutex meanwhile would
                // block GetValue and the other readers.
                lock.unlock();
                std::string text, error;
                std::map<std::string, std::string> values;
                bool ok = ReadSource(s, text, error);
                if (ok && !ParseDocument(text, values, error)) {
                    ok = false;
                    error = fmt::format("{}: {}", SourceName(s), error);  // which document is broken
                }
                if (stopping_.load()) return;  // shutting down: pending completions are dropped
                lock.lock();
                if (ok) {
                    // Overrides win over the document and may add keys it lacks. They are read
                    // after relocking, so one set during the read is included.
                    for (const auto& [key, value] : overrides_) values[key] = value;
                    // The map is replaced whole, so keys absent from the new document disappear at
                    // the next activation. A failed fetch keeps the earlier values and their cache
                    // time.
                    fetched_ = std::move(values);
                    haveFetched_ = true;
                    lastSuccessMs_ = clock_.Millis();
                    info_.last_fetch_status = LastFetchStatus::Success;
                    info_.fetch_time = WallNow();
                } else {
                    engine::Log::Error(fmt::format("[remoteconfig] fetch from the configured source failed: {}", error));
                    info_.last_fetch_status = LastFetchStatus::Failure;
                    info_.last_fetch_failure_reason = FetchFailureReason::Error;
                    status = TaskStatus::Failed;
                }
                break;
            }
            case Outcome::Failure:
                info_.last_fetch_status = LastFetchStatus::Failure;
                info_.last_fetch_failure_reason = FetchFailureReason::Error;
                status = TaskStatus::Failed;
                break;
            case Outcome::Throttled:
                info_.last_fetch_status = LastFetchStatus::Failure;
                info_.last_fetch_failure_reason = FetchFailureReason::Throttled;
                // The cast converts fractional seconds to the clock's own tick, so 0.5 gives an
                // end time half a second ahead.
                info_.throttled_end_time =
                    WallNow() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    std::chrono::duration<double>(s.throttleSeconds));
                status = TaskStatus::Failed;
                break;
            case Outcome::Pending:
                // The callback still receives Completed here; the pending state shows only in
                // GetInfo.
                info_.last_fetch_status = LastFetchStatus::Pending;
                break;
            case Outcome::Cancelled:
                // The fetch information keeps whatever the previous fetch left there.
                status = TaskStatus::Cancelled;
                break;
            case Outcome::Never:
                return;
            }
        }
        // Called after the lock's scope has ended, so the callback may call GetInfo or
        // ActivateAsync without deadlocking on the mutex.
        if (onDone) onDone(status);
    });
}

ConfigInfo LocalRemoteConfig::GetInfo() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void LocalRemoteConfig::ActivateAsync(std::function<void(TaskStatus, bool)> onDone) {
    calls_.Record("Activate");
    long long latency;
    {
        std::lock_guard lock(mutex_);
        latency = settings_.activateLatencyMs;
    }
    PostAfter(workers_, latency, [this, onDone = std::move(onDone)] {
        bool changed = false;
        bool fails = false;
        {
            std::lock_guard lock(mutex_);
            fails = settings_.activateFails;
            if (haveFetched_) {
                // Compared before copying, so activating again without newly fetched values
                // reports no change. Without a successful fetch active_ stays as it is and
                // `changed` is false.
                changed = active_ != fetched_;
                active_ = fetched_;
            }
        }
        if (onDone) onDone(fails ? TaskStatus::Failed : TaskStatus::Completed, changed);
    });
}

std::vector<std::string> LocalRemoteConfig::GetKeys() const {
    calls_.Record("GetKeys");
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(active_.size());
    // Keys come out in the map's sorted order, not in the document's.
    for (auto& [k, v] : active_) keys.push_back(k);
    return keys;
}

ConfigValue LocalRemoteConfig::GetValue(const std::string& key) const {
    calls_.Record("GetValue");
    std::lock_guard lock(mutex_);
    auto it = active_.find(key);
    // An unknown key gives a value whose HasData is false, which tells it apart from a key stored
    // with empty text.
    if (it == active_.end()) return ConfigValue();
    return ConfigValue(key, it->second);
}

} // namespace sdk::remoteconfig
