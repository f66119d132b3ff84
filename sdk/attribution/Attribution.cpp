/*
 * Gives the process one attribution service through a slot created on first use, whose factory
 * makes a LocalAttribution on the configured clock; Get and Install share that slot.
 */
#include "sdk/attribution/Attribution.h"

#include "sdk/attribution/LocalAttribution.h"
#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"

namespace sdk::attribution {
namespace {
ServiceSlot<Attribution>& Slot() {
    static ServiceSlot<Attribution> slot([] { return std::make_unique<LocalAttribution>(ServicesConfig::GetClock()); });
    return slot;
}
} // namespace

Attribution& Attribution::Get() { return Slot().Get(); }
void Attribution::Install(std::unique_ptr<Attribution> service) { Slot().Install(std::move(service)); }

} // namespace sdk::attribution
