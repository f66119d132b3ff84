#pragma once
// Network reachability, switchable while the game runs.
#include <memory>
#include <string>
#include <vector>

namespace sdk::network {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
const char* NetworkReachabilityName(NetworkReachability r);

/// Interface of the reachability service. Thread-safe.
class Network {
public:
    virtual ~Network() = default;
    virtual NetworkReachability Reachability() const = 0;
    bool Online() const { return Reachability() != NetworkReachability::NotReachable; }
    /// Switches the device on or off line (tests, scripted play, the developer).
    virtual void SetReachability(NetworkReachability r) = 0;
    /// Switches received so far ("SetReachability(NotReachable)"), oldest first.
    virtual std::vector<std::string> Calls() const = 0;
    void SetOnline(bool online) {
        SetReachability(online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable);
    }

    static Network& Get();
    static void Install(std::unique_ptr<Network> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::network
