/*
 * Gives the process one network service through a slot whose factory builds a LocalNetwork from
 * the "online" flag of the "network" section. Get and Install both go through that slot.
 */
#include "sdk/network/Network.h"

#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/network/LocalNetwork.h"

namespace sdk::network {
namespace {
ServiceSlot<Network>& Slot() {
    // Constructed on the first call, which C++ makes thread-safe for a local static.
    static ServiceSlot<Network> slot([] {
        return std::make_unique<LocalNetwork>(ReadBool(ServicesConfig::Section("network"), "network", "online", true));
    });
    return slot;
}
} // namespace

const char* NetworkReachabilityName(NetworkReachability r) {
    switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached just for a value outside the enumerators, such as a cast integer.
    return "NotReachable";
}

Network& Network::Get() { return Slot().Get(); }
void Network::Install(std::unique_ptr<Network> service) { Slot().Install(std::move(service)); }

} // namespace sdk::network
