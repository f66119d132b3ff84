/*
 * Forwards the static accessors to one slot, built on first use, whose factory makes the local
 * service from the "social" section and the configured clock.
 */
#include "sdk/social/Social.h"

#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/social/LocalSocial.h"

namespace sdk::social {
namespace {
ServiceSlot<Social>& Slot() {
    static ServiceSlot<Social> slot(
        [] { return std::make_unique<LocalSocial>(ServicesConfig::Section("social"), ServicesConfig::GetClock()); });
    return slot;
}
} // namespace

Social& Social::Get() { return Slot().Get(); }
void Social::Install(std::unique_ptr<Social> service) { Slot().Install(std::move(service)); }

} // namespace sdk::social
