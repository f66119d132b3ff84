#pragma once
// The in-app review service: request a review flow, then launch it with the returned ticket.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk::review {

enum class ReviewErrorCode { NoError, ErrorRequestingFlow, ErrorLaunchingFlow, InvalidRequest, Unknown };
/// The enumerator name ("NoError", "ErrorRequestingFlow", ...).
const char* ReviewErrorCodeName(ReviewErrorCode e);
bool ParseReviewErrorCode(const std::string& name, ReviewErrorCode& out);

/// The ticket a successful request returns; launching needs it.
struct PlayReviewInfo {
    int id = 0;
};

/// An operation that completes later (on a later frame at the earliest). Poll IsDone(), e.g. from
/// a routine's WaitUntil; Error() and Result() are meaningful once done. Thread-safe.
template <class T>
class ReviewOperation {
public:
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    ReviewErrorCode Error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    T Result() const {
        std::lock_guard lock(mutex_);
        return result_;
    }
    /// Completes the operation (called by the service).
    void Complete(ReviewErrorCode error, T result = {}) {
        {
            std::lock_guard lock(mutex_);
            error_ = error;
            result_ = result;
        }
        done_.store(true, std::memory_order_release);
    }

private:
    mutable std::mutex mutex_;
    std::atomic<bool> done_{false};
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    T result_{};
};

struct Nothing {};

/// Interface of the review service. Thread-safe.
class Review {
public:
    virtual ~Review() = default;
    /// Asks for a review flow; completes with a ticket or an error code.
    virtual std::shared_ptr<ReviewOperation<PlayReviewInfo>> RequestReviewFlow() = 0;
    /// Shows the review dialog for the ticket; completes with an error code when it is closed.
    virtual std::shared_ptr<ReviewOperation<Nothing>> LaunchReviewFlow(const PlayReviewInfo& ticket) = 0;
    virtual std::vector<std::string> Calls() const = 0;

    static Review& Get();
    static void Install(std::unique_ptr<Review> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::review
