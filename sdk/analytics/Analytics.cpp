/*
 * Translates dependency statuses to and from their names and holds the process-wide analytics
 * service. Both translations search one table, while Get and Install go through one shared slot.
 */
#include "sdk/analytics/Analytics.h"

#include "sdk/analytics/LocalAnalytics.h"
#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"

namespace sdk::analytics {
namespace {

// A new status needs a row here, or it is named "UnavailableOther" and its own name fails to
// parse.
constexpr std::pair<DependencyStatus, const char*> kNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

// The slot is built on first use, which avoids depending on the order of static initialisation.
// Its factory reads the configuration section and clock when it runs, not earlier.
ServiceSlot<Analytics>& Slot() {
    static ServiceSlot<Analytics> slot([] {
        return std::make_unique<LocalAnalytics>(LocalAnalyticsSettings::FromSection(ServicesConfig::Section("analytics")),
                                                ServicesConfig::GetClock());
    });
    return slot;
}

} // namespace

const char* DependencyStatusName(DependencyStatus s) {
    for (auto& [v, n] : kNames)
        if (v == s) return n;
    return "UnavailableOther";
}

bool ParseDependencyStatus(const std::string& name, DependencyStatus& out) {
    for (auto& [v, n] : kNames)
        if (name == n) {
            out = v;
            return true;
        }
    // On failure `out` is untouched, so a default set by the caller survives.
    return false;
}

Analytics& Analytics::Get() { return Slot().Get(); }
void Analytics::Install(std::unique_ptr<Analytics> service) { Slot().Install(std::move(service)); }

} // namespace sdk::analytics
