#pragma once
// The analytics SDK: dependency check, default app instance and events.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::analytics {

/// Outcome of the dependency check; `Available` is the success status.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
/// The enumerator name ("Available", "UnavailableMissing", ...).
const char* DependencyStatusName(DependencyStatus s);
/// Parses a name back (for the services file); false when unknown.
bool ParseDependencyStatus(const std::string& name, DependencyStatus& out);

/// A text parameter and a number parameter of an event, and one of either kind.
using TextParameter = std::pair<std::string, std::string>;
using NumberParameter = std::pair<std::string, double>;
using Parameter = std::pair<std::string, std::variant<std::string, double>>;

/// Interface of the analytics SDK. Every event sent is appended to analytics.jsonl in the data
/// folder at once ({"event":..., "params":{...}, "t": clock seconds}). Thread-safe.
class Analytics {
public:
    virtual ~Analytics() = default;

    /// Checks (and pretends to fix) the SDK's dependencies; `onDone` runs on a worker thread with
    /// the configured status after the configured latency, never inside the call.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) = 0;
    /// Obtains the default app instance, which completes the SDK's start. Returns its name.
    virtual std::string DefaultInstance() = 0;
    virtual bool Started() const = 0;
    /// Sends an event with text parameters.
    virtual void LogEvent(const std::string& name, const std::vector<TextParameter>& params) = 0;
    /// The direct form with real-number parameters.
    virtual void LogEvent(const std::string& name, const std::vector<NumberParameter>& params) = 0;
    /// Texts and real numbers in one event, in the given order (each recorded in its own type).
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& params) = 0;
    virtual std::vector<std::string> Calls() const = 0;

    static Analytics& Get();
    static void Install(std::unique_ptr<Analytics> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::analytics
