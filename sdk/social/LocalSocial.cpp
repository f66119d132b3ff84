/*
 * Simulates the SDK's start-up: Init posts a delayed task that raises a flag, and activations
 * count only once that flag is up.
 */
#include "sdk/social/LocalSocial.h"

#include "engine/core/Log.h"
#include "sdk/common/PostAfter.h"
#include "sdk/common/ServicesConfig.h"

namespace sdk::social {

LocalSocial::LocalSocial(const nlohmann::json& sec, engine::Clock& clock) : workers_(clock, "social") {
    initialized_ = ReadBool(sec, "social", "initialized", false);
    latencyMs_ = static_cast<long long>(ReadNumber(sec, "social", "init_latency_ms", 200, -1, 86400000.0));
}

void LocalSocial::Init(std::function<void()> onInitComplete) {
    calls_.Record("Init");
    const long long latency = initialized_.load() ? 0 : latencyMs_;
    PostAfter(workers_, latency, [this, cb = std::move(onInitComplete)] {
        // Set before the callback, so that code run from it already sees the SDK as initialised
        // and can activate the app.
        initialized_.store(true);
        if (cb) cb();
    });
}

void LocalSocial::ActivateApp() {
    // Recorded before the check, so ignored calls show up in Calls() too.
    calls_.Record("ActivateApp");
    if (!initialized_.load()) {
        engine::Log::Warning("[social] ActivateApp before the SDK was initialised; ignored");
        return;
    }
    ++activations_;
}

} // namespace sdk::social
