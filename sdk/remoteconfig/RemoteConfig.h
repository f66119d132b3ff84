#pragma once
// The remote-configuration service: fetch, fetch information, activate, keys and values.
#include "sdk/common/TaskStatus.h"
#include "sdk/remoteconfig/ConfigValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk::remoteconfig {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
const char* LastFetchStatusName(LastFetchStatus s);
const char* FetchFailureReasonName(FetchFailureReason r);

/// What the service knows about its last fetch. Times are wall-clock times.
struct ConfigInfo {
    std::chrono::system_clock::time_point fetch_time{};
    LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
    FetchFailureReason last_fetch_failure_reason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttled_end_time{};
};

/// The platform's default date-time text of a wall-clock time, local time: "12/23/2026 1:05:09 AM".
std::string DateTimeText(std::chrono::system_clock::time_point t);

/// Interface of the remote-configuration service. Fetched values become visible only after
/// Activate. Completion callbacks run on the service's worker threads, never inside the call; the
/// callbacks must stay valid until they ran (or the service is reset). All members are thread-safe.
class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    /// Fetches the values; a successful fetch younger than `cacheExpirationSeconds` is reused
    /// instead (0: always fetch fresh). `onDone` gets how the task ended.
    virtual void FetchAsync(uint64_t cacheExpirationSeconds, std::function<void(TaskStatus)> onDone) = 0;
    virtual ConfigInfo GetInfo() const = 0;
    /// Makes the last fetched values the active ones; `onDone` gets the task's end and whether
    /// anything changed.
    virtual void ActivateAsync(std::function<void(TaskStatus, bool changed)> onDone) = 0;
    /// Keys of all active values.
    virtual std::vector<std::string> GetKeys() const = 0;
    /// The active value of `key`; the empty value when the key is not held.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    /// Calls received so far, oldest first.
    virtual std::vector<std::string> Calls() const = 0;

    /// The process's service: created from the "remoteconfig" section on first use.
    static RemoteConfig& Get();
    /// Replaces the service (tests); nullptr drops it, and the next Get creates a fresh one.
    static void Install(std::unique_ptr<RemoteConfig> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::remoteconfig
