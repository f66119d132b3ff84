#pragma once
// The local reachability service: on or off line as configured, switchable while running.
#include "sdk/network/Network.h"

#include <atomic>

namespace sdk::network {

class LocalNetwork final : public Network {
public:
    explicit LocalNetwork(bool online) { SetOnline(online); }
    NetworkReachability Reachability() const override { return reach_.load(); }
    void SetReachability(NetworkReachability r) override { reach_.store(r); }

private:
    std::atomic<NetworkReachability> reach_{NetworkReachability::ReachableViaLocalAreaNetwork};
};

} // namespace sdk::network
