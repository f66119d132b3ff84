/*
 * Holds the process's permission service in a slot whose factory builds a LocalPermissions from
 * the "permissions" section; Get and Install share that slot.
 */
#include "sdk/permissions/Permissions.h"

#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/permissions/LocalPermissions.h"

namespace sdk::permissions {
namespace {
ServiceSlot<Permissions>& Slot() {
    static ServiceSlot<Permissions> slot(
        [] { return std::make_unique<LocalPermissions>(ServicesConfig::Section("permissions")); });
    return slot;
}
} // namespace

Permissions& Permissions::Get() { return Slot().Get(); }
void Permissions::Install(std::unique_ptr<Permissions> service) { Slot().Install(std::move(service)); }

} // namespace sdk::permissions
