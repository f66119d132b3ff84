/*
 * Answers the analytics interface locally: the dependency check reports a configured status, and
 * events become JSON lines in a file. The check's answer goes through the worker after the
 * configured latency, while LogEvent stamps and appends its record on the calling thread.
 * DefaultInstance raises the started flag, but LogEvent does not consult it.
 */
#include "sdk/analytics/LocalAnalytics.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "sdk/common/PostAfter.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>

namespace sdk::analytics {

LocalAnalyticsSettings LocalAnalyticsSettings::FromSection(const nlohmann::json& sec) {
    constexpr std::string_view n = "analytics";
    LocalAnalyticsSettings s;
    std::string status = ReadString(sec, n, "dependency_status", "Available");
    if (!ParseDependencyStatus(status, s.dependencyStatus))
        engine::Log::Warning(fmt::format("[services] analytics.dependency_status \"{}\" is unknown; using Available", status));
    // The lowest accepted value, -1, makes PostAfter drop the job, so the check never answers; the
    // upper limit is 24 hours in milliseconds.
    s.latencyMs = static_cast<long long>(ReadNumber(sec, n, "latency_ms", 100, -1, 86400000.0));
    return s;
}

LocalAnalytics::LocalAnalytics(LocalAnalyticsSettings settings, engine::Clock& clock)
    : clock_(clock), settings_(settings), writer_("analytics.jsonl"), workers_(clock, "analytics") {}

void LocalAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
    calls_.Record("CheckAndFixDependenciesAsync");
    const auto status = settings_.dependencyStatus;
    // The status is captured by value, so the job needs nothing from this object.
    PostAfter(workers_, settings_.latencyMs, [status, onDone = std::move(onDone)] {
        if (onDone) onDone(status);
    });
}

std::string LocalAnalytics::DefaultInstance() {
    calls_.Record("DefaultInstance");
    started_.store(true);
    return "[DEFAULT]";
}

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<TextParameter>& params) {
    calls_.Record(fmt::format("LogEvent({})", name));
    // Starting from an explicit object makes an event without parameters write {} instead of null.
    // A repeated key keeps its last value.
    nlohmann::json p = nlohmann::json::object();
    for (auto& [k, v] : params) p[k] = v;
    writer_.Append({{"t", clock_.Seconds()}, {"event", name}, {"params", p}});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<NumberParameter>& params) {
    calls_.Record(fmt::format("LogEvent({})", name));
    nlohmann::json p = nlohmann::json::object();
    for (auto& [k, v] : params) p[k] = v;
    // The "kind" member marks this overload's records; the other two write none.
    writer_.Append({{"t", clock_.Seconds()}, {"event", name}, {"kind", "number"}, {"params", p}});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& params) {
    calls_.Record(fmt::format("LogEvent({})", name));
    nlohmann::json p = nlohmann::json::object();
    for (const auto& param : params) {
        const std::string& k = param.first;
        // Visiting keeps the held type: the text "3" stays a quoted string and the number 3 stays
        // a number.
        std::visit([&p, &k](const auto& value) { p[k] = value; }, param.second);
    }
    writer_.Append({{"t", clock_.Seconds()}, {"event", name}, {"params", p}});
}

} // namespace sdk::analytics
