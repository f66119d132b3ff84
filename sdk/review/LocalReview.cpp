/*
 * Runs the review service locally: each operation is handed back at once and completed later by
 * the service's worker, or by whatever ends the dialog. A request yields a numbered ticket, and a
 * launch checks that number before making its operation the open one. The timer, a tap and a newer
 * launch can each end an open dialog, and all of them complete it under the same mutex.
 */
#include "sdk/review/LocalReview.h"

#include "engine/core/Log.h"
#include "sdk/common/PostAfter.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>

namespace sdk::review {
namespace {

ReviewErrorCode ReadError(const nlohmann::json& sec, const char* key) {
    std::string name = ReadString(sec, "review", key, "NoError");
    // A failed parse leaves this preset value untouched, which is how the fallback named in the
    // warning comes about.
    ReviewErrorCode e = ReviewErrorCode::NoError;
    if (!ParseReviewErrorCode(name, e))
        engine::Log::Warning(fmt::format("[services] review.{} \"{}\" is not an error code; using NoError", key, name));
    return e;
}

} // namespace

LocalReview::LocalReview(const nlohmann::json& sec, engine::Clock& clock) : workers_(clock, "review") {
    requestError_ = ReadError(sec, "request_error");
    launchError_ = ReadError(sec, "launch_error");
    requestLatencyMs_ = static_cast<long long>(ReadNumber(sec, "review", "request_latency_ms", 100, 0, 86400000.0));
    // Scaled to milliseconds before the cast so that fractions survive: 0.25 seconds gives 250,
    // where casting first would give 0.
    dialogMs_ = static_cast<long long>(ReadNumber(sec, "review", "dialog_seconds", 2, 0, 86400.0) * 1000.0);
}

std::shared_ptr<ReviewOperation<PlayReviewInfo>> LocalReview::RequestReviewFlow() {
    calls_.Record("RequestReviewFlow");
    auto op = std::make_shared<ReviewOperation<PlayReviewInfo>>();
    const auto error = requestError_;
    const int id = nextTicket_++;
    PostAfter(workers_, requestLatencyMs_, [op, error, id] {
        if (error == ReviewErrorCode::NoError) op->Complete(error, PlayReviewInfo{id});
        else op->Complete(error);
    });
    return op;
}

std::shared_ptr<ReviewOperation<Nothing>> LocalReview::LaunchReviewFlow(const PlayReviewInfo& ticket) {
    calls_.Record(fmt::format("LaunchReviewFlow({})", ticket.id));
    auto op = std::make_shared<ReviewOperation<Nothing>>();
    // Ids start at 1, so a default-made ticket with id 0 fails here, as does a number not yet
    // reached: with nextTicket_ at 3, only 1 and 2 pass.
    if (ticket.id <= 0 || ticket.id >= nextTicket_.load()) {
        engine::Log::Warning("[review] launch with a ticket this service did not hand out");
        PostAfter(workers_, 0, [op] { op->Complete(ReviewErrorCode::InvalidRequest); });
        return op;
    }
    if (!overlay_)
        overlay_ = std::make_unique<ReviewDialog>([this] { return DialogVisible(); }, [this] { DismissDialog(); });
    {
        std::lock_guard lock(mutex_);
        if (open_) open_->Complete(launchError_);  // a newer dialog replaces the old one
        open_ = op;
        dialog_.store(op.get());
    }
    // The raw pointer is only compared, never dereferenced, so the operation need not outlive its
    // timer.
    PostAfter(workers_, dialogMs_, [this, raw = op.get()] { CloseDialog(raw); });
    return op;
}

void LocalReview::CloseDialog(ReviewOperation<Nothing>* which) {
    std::lock_guard lock(mutex_);
    // Null means whichever dialog is open, while a timer passes its own operation. If a tap came
    // first, open_ is empty and the timer does nothing.
    if (!open_ || (which && open_.get() != which)) return;
    open_->Complete(launchError_);
    open_.reset();
    dialog_.store(nullptr);
}

void LocalReview::DismissDialog() {
    calls_.Record("DismissDialog");
    CloseDialog(nullptr);
}

} // namespace sdk::review
