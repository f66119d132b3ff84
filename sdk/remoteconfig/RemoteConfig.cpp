/*
 * Provides the process's remote configuration through a slot whose factory builds a
 * LocalRemoteConfig from the "remoteconfig" section and the clock of ServicesConfig. The service
 * keeps a reference to that clock, so the clock has to outlive it.
 */
#include "sdk/remoteconfig/RemoteConfig.h"

#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"

namespace sdk::remoteconfig {
namespace {
ServiceSlot<RemoteConfig>& Slot() {
    static ServiceSlot<RemoteConfig> slot([] {
        return std::make_unique<LocalRemoteConfig>(LocalRemoteConfigSettings::FromSection(ServicesConfig::Section("remoteconfig")),
                                                   ServicesConfig::GetClock());
    });
    return slot;
}
} // namespace

RemoteConfig& RemoteConfig::Get() { return Slot().Get(); }
void RemoteConfig::Install(std::unique_ptr<RemoteConfig> service) { Slot().Install(std::move(service)); }

} // namespace sdk::remoteconfig
