#pragma once
// The local analytics SDK: a configurable dependency check and events appended to analytics.jsonl.
#include "sdk/analytics/Analytics.h"
#include "sdk/common/CallRecorder.h"
#include "sdk/common/JsonLinesWriter.h"
#include "engine/core/Worker.h"

#include <atomic>

namespace sdk::analytics {

struct LocalAnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    long long latencyMs = 100;
    static LocalAnalyticsSettings FromSection(const nlohmann::json& section);
};

/// Owns its worker threads and the record file's writer.
class LocalAnalytics final : public Analytics {
public:
    LocalAnalytics(LocalAnalyticsSettings settings, engine::Clock& clock);

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) override;
    std::string DefaultInstance() override;
    bool Started() const override { return started_.load(); }
    void LogEvent(const std::string& name, const std::vector<TextParameter>& params) override;
    void LogEvent(const std::string& name, const std::vector<NumberParameter>& params) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& params) override;
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

    /// Every event sent so far, as written to the file.
    std::vector<nlohmann::json> Records() const { return writer_.Records(); }

private:
    engine::Clock& clock_;
    LocalAnalyticsSettings settings_;
    std::atomic<bool> started_{false};
    CallRecorder calls_;
    JsonLinesWriter writer_;
    engine::Worker workers_;  // last: stopped first, while everything above is still alive
};

} // namespace sdk::analytics
