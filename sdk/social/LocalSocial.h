#pragma once
// The local social SDK: initialisation after a configurable latency, counted app activations.
#include "sdk/common/CallRecorder.h"
#include "engine/core/Worker.h"
#include "sdk/social/Social.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace sdk::social {

class LocalSocial final : public Social {
public:
    /// Reads "initialized" and "init_latency_ms" from the "social" section.
    LocalSocial(const nlohmann::json& section, engine::Clock& clock);
    bool IsInitialized() const override { return initialized_.load(); }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    int Activations() const override { return activations_.load(); }
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

private:
    std::atomic<bool> initialized_{false};
    std::atomic<int> activations_{0};
    long long latencyMs_ = 200;
    CallRecorder calls_;
    engine::Worker workers_;  // last: stopped first, while everything above is still alive
};

} // namespace sdk::social
