#pragma once
// The local in-app review service. A request completes after a configured latency with a ticket
// or the configured error; a launch opens the in-game review dialog, which closes when dismissed
// or after "dialog_seconds", completing with the configured launch error.
#include "sdk/common/CallRecorder.h"
#include "engine/core/Worker.h"
#include "sdk/review/Review.h"
#include "sdk/review/ReviewDialog.h"

#include <nlohmann/json.hpp>

namespace sdk::review {

class LocalReview final : public Review {
public:
    /// Reads "request_error", "launch_error", "request_latency_ms" and "dialog_seconds" from the
    /// "review" section.
    LocalReview(const nlohmann::json& section, engine::Clock& clock);

    std::shared_ptr<ReviewOperation<PlayReviewInfo>> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation<Nothing>> LaunchReviewFlow(const PlayReviewInfo& ticket) override;
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

    /// The review dialog is up.
    bool DialogVisible() const { return dialog_.load() != nullptr; }
    /// Closes the dialog now (the player tapped it); the launch completes.
    void DismissDialog();

private:
    void CloseDialog(ReviewOperation<Nothing>* op);

    ReviewErrorCode requestError_ = ReviewErrorCode::NoError;
    ReviewErrorCode launchError_ = ReviewErrorCode::NoError;
    long long requestLatencyMs_ = 100;
    long long dialogMs_ = 2000;
    std::atomic<int> nextTicket_{1};
    std::mutex mutex_;
    std::shared_ptr<ReviewOperation<Nothing>> open_;
    std::atomic<ReviewOperation<Nothing>*> dialog_{nullptr};
    std::unique_ptr<ReviewDialog> overlay_;  // made on the first launch, on the main thread
    CallRecorder calls_;
    engine::Worker workers_;  // last: stopped first, while everything above is still alive
};

} // namespace sdk::review
