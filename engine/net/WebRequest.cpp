/*
 * Carries one HTTP request on its own worker thread through libcurl and publishes the outcome to
 * the thread that polls it. SendWebRequest starts the worker, which executes Run. Run drives the
 * transfer while the callbacks gather status, headers and body, and Finish then stores the result
 * and raises done_. Answer data is shared under mutex_, while the abort, progress and done flags
 * are atomics. Url, method, request headers and body are read by the worker without that lock, so
 * they must be settled before sending. In the web build a send ends immediately as a connection
 * error.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

// The size test must come first, because std::equal reads as many characters from b as a has.
// Characters go through unsigned char since std::tolower is undefined for negative values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Text of only blanks becomes empty: the first erase then gets npos and removes everything, and in
// the second npos + 1 wraps to 0.
std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

#ifndef __EMSCRIPTEN__
// Runs before the worker is created, and the once flag keeps two requests from initialising
// libcurl's global state together.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#endif

} // namespace

#ifndef __EMSCRIPTEN__
// The libcurl callbacks; they run on the transfer thread.
struct WebRequestCallbacks {
    // Returning anything but n makes libcurl end with CURLE_WRITE_ERROR, which Run combines with
    // tooLarge_ to report the size limit. With a limit of 100 and 90 bytes held, a chunk of 10 is
    // accepted and one of 11 is refused whole, leaving the 90 in place.
    static std::size_t Body(char* data, std::size_t size, std::size_t count, void* user) {
        auto* r = static_cast<WebRequest*>(user);
        const std::size_t n = size * count;
        std::lock_guard lock(r->mutex_);
        // Refusing the chunk aborts the transfer: the answer is never kept beyond the limit.
        if (r->received_.size() + n > r->maxDownload_) {
            r->tooLarge_ = true;
            return 0;
        }
        r->received_.append(data, n);
        return n;
    }

    // libcurl calls this once per header line. The blank line that ends a header block matches
    // neither branch and is ignored. Splitting at the first colon keeps later colons in the value,
    // so "X-Time: 10:20" gives "10:20".
    static std::size_t Header(char* data, std::size_t size, std::size_t count, void* user) {
        auto* r = static_cast<WebRequest*>(user);
        const std::size_t n = size * count;
        std::string line = Trim(std::string(data, n));
        std::lock_guard lock(r->mutex_);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer (after a redirect or an interim 100): its headers replace the last ones.
            r->statusLine_ = line;
            r->responseHeaders_.clear();
            // For "HTTP/1.1 404 Not Found" parsing starts after the first space and stops at the
            // next, giving 404.
            if (auto space = line.find(' '); space != std::string::npos)
                r->status_ = std::strtoll(line.c_str() + space + 1, nullptr, 10);
        } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
            r->responseHeaders_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return n;
    }

    // A total of 0 means the length is not known, so progress keeps its last value until Finish
    // sets it to 1. A nonzero return makes libcurl abort the transfer.
    static int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* r = static_cast<WebRequest*>(user);
        if (dlTotal > 0)
            r->progress_.store(std::clamp(static_cast<float>(dlNow) / static_cast<float>(dlTotal), 0.0f, 1.0f));
        return r->abort_.load() ? 1 : 0;
    }
};
#endif

const char* WebRequest::ResultName(Result r) {
    switch (r) {
    case Result::InProgress: return "InProgress";
    case Result::Success: return "Success";
    case Result::ConnectionError: return "ConnectionError";
    case Result::ProtocolError: return "ProtocolError";
    case Result::DataProcessingError: return "DataProcessingError";
    }
    return "InProgress";
}

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() {
    // Without the abort first, the join below would wait for the transfer to end by itself.
    Abort();
    worker_.reset();  // joins the transfer thread before the members it writes go away
}

// A line break would let a value start a further header line, and a colon in the name would shift
// where the name ends. Setting a name again, in any letter case, replaces the value but keeps the
// first spelling, so each name is sent once.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        Log::Warning(fmt::format("WebRequest {}: header name or value refused (empty name, ':' or line break)", url_));
        return;
    }
    for (auto& [n, v] : requestHeaders_)
        if (SameName(n, name)) {
            v = value;
            return;
        }
    requestHeaders_.emplace_back(name, value);
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& [n, v] : requestHeaders_)
        if (SameName(n, name)) return v;
    return {};
}

void WebRequest::SetUploadData(std::string body) {
    body_ = std::move(body);
    // Kept apart from body_ so that an empty body still counts as one when Run picks the method
    // options.
    hasBody_ = true;
}

void WebRequest::SendWebRequest() {
    if (sent_) {
        Log::Warning(fmt::format("WebRequest {}: already sent; the second send is ignored", url_));
        return;
    }
    // Set before anything can fail, so a request that ends early is used up too and cannot be sent
    // again.
    sent_ = true;
    Engine* engine = Engine::Get();
    if (!engine) {
        Finish(Result::ConnectionError, "no engine is running to carry the request");
        return;
    }
#ifdef __EMSCRIPTEN__
    // The page's own requests are not carried yet: a request ends at once, as with no network.
    static bool told = false;
    if (!told) Log::Warning("WebRequest: HTTP is not available in the web build; requests end as connection errors");
    told = true;
    Finish(Result::ConnectionError, "HTTP is not available in the web build");
    return;
#else
    GlobalInit();
    Clock& clock = engine->clock();
    worker_ = std::make_unique<Worker>(clock, "web request");
    // The deadline is fixed here rather than in Run, so the time the worker needs to start counts
    // towards the limit.
    const Clock::Duration deadline = clock.Now() + std::chrono::milliseconds(timeoutMs_);
    // The task holds this and the clock by reference. The destructor's join keeps this valid, and
    // the engine's clock must outlive the request.
    worker_->Post(Clock::Duration::zero(), [this, &clock, deadline] { Run(clock, deadline); });
#endif
}

// Only asks for the stop; the worker still ends through Finish, so done_ may rise a little later.
// The flag is set before the wake-up so the woken loop sees it, and the lock keeps Run from
// destroying the multi handle during the call.
void WebRequest::Abort() {
    abort_.store(true);
#ifndef __EMSCRIPTEN__
    std::lock_guard lock(mutex_);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
#endif
}

// done_ is stored last, with release order, so a thread that sees it through an acquire load also
// sees the result and error. Progress becomes 1 for failures as well.
void WebRequest::Finish(Result r, std::string error) {
    {
        std::lock_guard lock(mutex_);
        result_ = r;
        error_ = std::move(error);
    }
    progress_.store(1.0f);
    done_.store(true, std::memory_order_release);
}

void WebRequest::Run(const Clock& clock, Clock::Duration deadline) {
#ifdef __EMSCRIPTEN__
    (void)clock;
    (void)deadline;
#else
    CURL* easy = curl_easy_init();
    // The multi interface is used for a single transfer because its poll can be woken from another
    // thread by Abort.
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        Finish(Result::ConnectionError, "cannot start an HTTP client");
        return;
    }
    // Zeroed so that an empty buffer means libcurl left no message. It outlives the easy handle
    // and is read after the clean-up.
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    // Limits both the first address and redirects to HTTP, so no other scheme libcurl supports,
    // such as file, can be reached.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    // Keeps libcurl from using signals, which are unsuitable on a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestCallbacks::Body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequestCallbacks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequestCallbacks::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    if (method_ == "GET" && !hasBody_) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        // Tells libcurl to expect no body; a custom "HEAD" verb alone would leave it waiting for
        // one.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (hasBody_) {
            // The explicit size lets the body contain zero bytes. libcurl does not copy
            // POSTFIELDS, so body_ must stay unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
        }
        // POSTFIELDS already implies POST, so only other verbs need naming: a PUT with a body is
        // set up as a POST and then renamed. A POST without a body gets just the verb.
        if (method_ != "POST" || !hasBody_) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    curl_slist* headers = nullptr;
    bool expectSet = false;
    for (const auto& [name, value] : requestHeaders_) {
        expectSet = expectSet || SameName(name, "Expect");
        // "Name;" is libcurl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    if (!expectSet) headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    // The time-out is read on the engine clock between waits; the waits are short when there is one,
    // so a limit that passed (on the manual clock: a jump of the tests) ends the transfer soon.
    const bool limited = timeoutMs_ > 0;
    bool timedOut = false;
    int running = 1;
    while (running && !abort_.load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        // Testing running keeps a transfer that completed in this very step from being reported as
        // timed out.
        if (limited && running && clock.Now() >= deadline) {
            timedOut = true;
            break;
        }
        if (running) curl_multi_poll(multi, nullptr, 0, limited ? 20 : 1000, nullptr);
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared under the lock before the handle is destroyed, so a later Abort finds null and
        // skips the wake-up.
        multi_ = nullptr;
    }
    CURLcode rc = abort_.load() ? CURLE_ABORTED_BY_CALLBACK : CURLE_OK;
    bool finished = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            finished = true;
            if (!abort_.load()) rc = msg->data.result;
        }
    long status = 0;
    // Must be read before the easy handle is cleaned up; it stays 0 when no answer arrived.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    // The easy handle uses this list without copying it, so it is freed only after that handle.
    curl_slist_free_all(headers);

    std::string statusLine;
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        statusLine = statusLine_;
    }
    // The order decides the message: an aborted or timed-out transfer usually has no completion
    // record either, so both are tested before the general "without an outcome" case.
    if (abort_.load()) return Finish(Result::ConnectionError, "Request aborted");
    if (timedOut) return Finish(Result::ConnectionError, fmt::format("timed out after {} ms", timeoutMs_));
    if (!finished) return Finish(Result::ConnectionError, "the transfer stopped without an outcome");
    if (rc == CURLE_WRITE_ERROR && tooLarge_)
        return Finish(Result::DataProcessingError,
                      fmt::format("the answer is larger than the limit of {} bytes", maxDownload_));
    if (rc != CURLE_OK) return Finish(Result::ConnectionError, errbuf[0] ? Trim(errbuf) : curl_easy_strerror(rc));
    // The transfer itself worked here, so the error is the server's status line and the received
    // body stays available through Text().
    if (status >= 400)
        return Finish(Result::ProtocolError, statusLine.empty() ? fmt::format("HTTP/1.1 {}", status) : statusLine);
    Finish(Result::Success, {});
#endif
}

WebRequest::Result WebRequest::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

std::string WebRequest::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::int64_t WebRequest::ResponseCode() const {
    std::lock_guard lock(mutex_);
    return status_;
}

float WebRequest::DownloadProgress() const { return progress_.load(); }

// Returns a copy, since the worker may still be appending; before the end it holds just what has
// arrived so far.
std::string WebRequest::Text() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Repeated headers are joined in order of arrival: "no-cache" and "no-store" under one name give
// "no-cache, no-store". An absent header gives an empty string.
std::string WebRequest::GetResponseHeader(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& [n, v] : responseHeaders_)
        if (SameName(n, name)) out += (out.empty() ? "" : ", ") + v;
    return out;
}

// Joins repeats likewise, but the map's keys are case-sensitive, so names differing in case get
// separate entries.
std::map<std::string, std::string> WebRequest::ResponseHeaders() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> out;
    for (const auto& [n, v] : responseHeaders_) {
        auto& slot = out[n];
        slot += (slot.empty() ? "" : ", ") + v;
    }
    return out;
}

} // namespace engine
