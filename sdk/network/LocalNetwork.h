/*
 * Keeps a simulated network state in one atomic, so threads can read it without a lock, and logs
 * each switch through a CallRecorder. Online() and SetOnline() of the base class end up in the
 * overrides here.
 */
#pragma once
// The local reachability service: on or off line as configured, switchable while running.
#include "sdk/common/CallRecorder.h"
#include "sdk/network/Network.h"

#include <atomic>

namespace sdk::network {

class LocalNetwork final : public Network {
public:
    explicit LocalNetwork(bool online) {
        reach_.store(online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable);
    }
    NetworkReachability Reachability() const override { return reach_.load(); }
    void SetReachability(NetworkReachability r) override {
        // Recorded before the store, so a reader that sees the new state finds the switch already
        // noted.
        calls_.Record(std::string("SetReachability(") + NetworkReachabilityName(r) + ")");
        reach_.store(r);
    }
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

private:
    std::atomic<NetworkReachability> reach_{NetworkReachability::ReachableViaLocalAreaNetwork};
    CallRecorder calls_;
};

} // namespace sdk::network
