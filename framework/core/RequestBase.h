#pragma once
// One HTTP request to a JSON web service: built, given headers, sent with the JSON content
// headers, waited for with a 240-second limit, then handed to a done or a fail callback.
#include "engine/core/Task.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZOLT {

/// A handle: copies share one request, so the asynchronous operation of Send keeps the request
/// alive on its own and the caller's object may go away meanwhile. Main thread only; the
/// transfer itself runs on a background thread (engine::WebRequest).
///
///   ZOLT::RequestBase("https://api.example.com/score", body, ZOLT::RequestBase::RequestType::PUT)
///       .setHeader("x-access-token", token)
///       .Send([](ZOLT::RequestBase& r) { use(r.response()); }, [](ZOLT::RequestBase& r) { retry(); });
class RequestBase {
public:
    /// The HTTP method; its enumerator name is the method sent.
    enum class RequestType { GET = 0, POST = 1, PUT = 2, DELETE = 3 };
    /// "GET", "POST", "PUT" or "DELETE".
    static const char* RequestTypeName(RequestType type);

    /// Done and fail callbacks; an empty one is skipped.
    using Action = std::function<void(RequestBase&)>;

    /// The longest Send waits for the transfer, in milliseconds, and the step of its polling.
    static constexpr float kTimeoutMs = 240000.0f;
    static constexpr long long kPollMs = 10;

    /// An empty handle without request (what a failed asynchronous operation yields): the
    /// accessors read empty, Send fails at once.
    RequestBase() = default;
    /// A GET of `endPoin`, its answer buffered.
    explicit RequestBase(const std::string& endPoin);
    /// With an empty postData: a POST of an empty body, whatever `type` says. Otherwise a
    /// request of method `type` whose body is postData's bytes as they are.
    RequestBase(const std::string& endPoin, const std::string& postData, RequestType type);

    /// Sets a request header (replacing an earlier value of that name); chainable.
    RequestBase& setHeader(const std::string& name, const std::string& value);

    /// Sets "Content-Type" and "Accept" to "application/json", starts the transfer and polls
    /// every 10 ms of engine-clock time until it has finished or 240 s have passed. Success
    /// (an answer with a status below 400) calls onDone; anything else, a time-out included,
    /// writes the failure line and calls onFail. Errors thrown by the callbacks are logged and
    /// swallowed. Yields this request. A timed-out transfer is not cancelled: it may still end
    /// later and the accessors then show its final state. Send once per request.
    engine::Task<RequestBase> Send(Action onDone = {}, Action onFail = {});

    /// A response header by name (any case), "" when absent.
    std::string getResHeader(const std::string& key) const;
    /// The transfer has finished (successfully or not).
    bool isDone() const;
    /// Download progress from 0 to 1.
    float progress() const;
    /// The response header "x-access-token".
    std::string access_token() const;
    /// The response body as text.
    std::string response() const;
    /// The HTTP status code, 0 before an answer.
    std::int64_t responseCode() const;

    /// The engine request this helper drives (shared by every copy of the handle).
    std::shared_ptr<engine::WebRequest> request;

private:
    static engine::Task<RequestBase> SendRequest(RequestBase self, Action onDone, Action onFail);
    /// Runs a done or fail callback; what it throws is logged after `errorLine` and swallowed.
    static void Invoke(const Action& action, RequestBase& self, const std::string& errorLine);
};

} // namespace ZOLT
