#pragma once
// One HTTP request: method, address, headers and body go out; status, headers and a buffered
// body come back. The transfer runs on a background thread (libcurl) while the main thread
// polls IsDone(), so a frame never waits on the network.
#include "engine/core/Worker.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Build it, set headers and body, call SendWebRequest() once, then poll IsDone() (a routine's
/// WaitUntil or an asynchronous operation's Delay loop). The accessors may be read from the
/// main thread at any time: before the end they show the transfer's progress so far, after it
/// its final state.
///
/// The transfer runs on its own engine::Worker on the running Engine's clock, so in a test
/// Worker::WaitAllIdle(clock) returns once the transfer has ended. Only http and https are
/// spoken (redirects too, at most 8 of them). The body is kept in memory up to
/// SetMaxDownloadBytes() (16 MiB by default); a longer one ends the transfer as a DataProcessingError, so a huge or
/// endless answer cannot exhaust memory.
///
/// Destroying the request while it runs aborts the transfer and waits for the thread to end
/// (within a few milliseconds). The clock of the Engine that was running at SendWebRequest()
/// must outlive the request. Setters take effect only before SendWebRequest(); call them and
/// SendWebRequest() from one thread (the main thread).
class WebRequest {
public:
    /// How the transfer ended (InProgress until it has).
    enum class Result {
        InProgress,           ///< not finished yet
        Success,              ///< an answer with a status below 400 was received whole
        ConnectionError,      ///< no answer: address, connection, abort or time-out failure
        ProtocolError,        ///< the server answered with a status of 400 or more
        DataProcessingError,  ///< the answer could not be kept (too large)
    };
    /// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
    static const char* ResultName(Result r);

    /// Default body limit: 16 MiB.
    static constexpr std::size_t kDefaultMaxDownloadBytes = std::size_t{16} << 20;

    /// A request of `method` ("GET", "POST", "PUT", "DELETE", ...) to `url`, without body.
    explicit WebRequest(std::string url, std::string method = "GET");
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return url_; }

    /// Sets a request header, replacing an earlier value of the same name (names compare
    /// without regard to case). Names or values holding a line break are refused with a
    /// warning, so no caller can smuggle extra header lines into the request.
    void SetRequestHeader(const std::string& name, const std::string& value);
    /// The value set for `name`, "" when none.
    std::string GetRequestHeader(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return requestHeaders_; }

    /// The body, sent byte for byte. An empty string still counts as a body (a POST of
    /// nothing); a request that never had one set sends none.
    void SetUploadData(std::string body);

    void SetMaxDownloadBytes(std::size_t n) { maxDownload_ = n; }
    /// Limit of the whole transfer in milliseconds of engine-clock time from SendWebRequest(), 0
    /// (the default) for none. A transfer still running then (a server that never answers, or
    /// drips) ends as a ConnectionError "timed out after N ms". On the manual clock of the tests
    /// the limit passes when the clock is advanced past it.
    void SetTimeoutMs(long long ms) { timeoutMs_ = ms; }

    /// Starts the transfer. A second call is ignored with a warning. Without a running Engine
    /// the request ends at once as a ConnectionError.
    void SendWebRequest();

    /// True once the transfer has ended, whatever the outcome.
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    Result result() const;
    /// The client's description of a failure: "HTTP/1.1 404 Not Found", "Couldn't connect to
    /// server", ...; "" on success.
    std::string Error() const;
    /// The HTTP status of the answer, 0 before one has arrived.
    std::int64_t ResponseCode() const;
    /// Download progress from 0 to 1; 1 once done; 0 while the length is unknown.
    float DownloadProgress() const;
    /// The body received so far (all of it once done).
    std::string Text() const;
    /// A response header by name (without regard to case), "" when absent. Repeated headers
    /// are joined with ", ".
    std::string GetResponseHeader(const std::string& name) const;
    std::map<std::string, std::string> ResponseHeaders() const;

    /// Ends a running transfer as a ConnectionError ("Request aborted"); harmless otherwise.
    void Abort();

private:
    void Run(const Clock& clock, Clock::Duration deadline);
    void Finish(Result r, std::string error);
    friend struct WebRequestCallbacks;  // the libcurl callbacks, in WebRequest.cpp

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::string body_;
    bool hasBody_ = false;
    std::size_t maxDownload_ = kDefaultMaxDownloadBytes;
    long long timeoutMs_ = 0;
    bool sent_ = false;

    // Written by the transfer thread, read by the main thread.
    mutable std::mutex mutex_;
    Result result_ = Result::InProgress;
    std::string error_;
    std::int64_t status_ = 0;
    std::string statusLine_;
    std::string received_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> abort_{false};
    void* multi_ = nullptr;  // the curl multi handle while the transfer runs (under mutex_)
    bool tooLarge_ = false;  // transfer thread only

    std::unique_ptr<Worker> worker_;  // last: destroyed (joined) first
};

} // namespace engine
