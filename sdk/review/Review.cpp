/*
 * Translates error codes to names and back through one table, and forwards the static service
 * calls to a shared slot whose factory builds the local service from the configuration.
 */
#include "sdk/review/Review.h"

#include "sdk/common/ServiceSlot.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/review/LocalReview.h"

namespace sdk::review {
namespace {

constexpr std::pair<ReviewErrorCode, const char*> kNames[] = {
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::ErrorRequestingFlow, "ErrorRequestingFlow"},
    {ReviewErrorCode::ErrorLaunchingFlow, "ErrorLaunchingFlow"},
    {ReviewErrorCode::InvalidRequest, "InvalidRequest"},
    {ReviewErrorCode::Unknown, "Unknown"},
};

// A function-local static is built on first use, not during program start-up.
ServiceSlot<Review>& Slot() {
    static ServiceSlot<Review> slot(
        [] { return std::make_unique<LocalReview>(ServicesConfig::Section("review"), ServicesConfig::GetClock()); });
    return slot;
}

} // namespace

const char* ReviewErrorCodeName(ReviewErrorCode e) {
    for (auto& [v, n] : kNames)
        if (v == e) return n;
    return "Unknown";
}

// Matches the exact spelling, case included, and leaves out unchanged on failure, so a caller can
// preset its own fallback.
bool ParseReviewErrorCode(const std::string& name, ReviewErrorCode& out) {
    for (auto& [v, n] : kNames)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

Review& Review::Get() { return Slot().Get(); }
void Review::Install(std::unique_ptr<Review> service) { Slot().Install(std::move(service)); }

} // namespace sdk::review
