/*
 * Wraps a shared engine::WebRequest: the constructors choose method and body, setHeader adds
 * headers, and Send runs a coroutine that polls for the end of the transfer and then calls one of
 * two callbacks. The accessors read the same shared request, so they show the answer both inside
 * the callbacks and after the await. A handle without a request is tested for in each method that
 * would use it.
 */
#include "framework/core/RequestBase.h"

#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"

#include <exception>

namespace ZOLT {

const char* RequestBase::RequestTypeName(RequestType type) {
    switch (type) {
    case RequestType::GET: return "GET";
    case RequestType::POST: return "POST";
    case RequestType::PUT: return "PUT";
    case RequestType::DELETE: return "DELETE";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "GET";
}

RequestBase::RequestBase(const std::string& endPoin) : request(std::make_shared<engine::WebRequest>(endPoin, "GET")) {}

RequestBase::RequestBase(const std::string& endPoin, const std::string& postData, RequestType type) {
    if (postData.empty()) {
        request = std::make_shared<engine::WebRequest>(endPoin, "POST");
        request->SetUploadData({});
    } else {
        request = std::make_shared<engine::WebRequest>(endPoin, RequestTypeName(type));
        request->SetUploadData(postData);
    }
}

RequestBase& RequestBase::setHeader(const std::string& name, const std::string& value) {
    if (request) request->SetRequestHeader(name, value);
    return *this;
}

void RequestBase::Invoke(const Action& action, RequestBase& self, const std::string& errorLine) {
    // Calling an empty std::function throws, which would be logged as a callback error, so it is
    // skipped first.
    if (!action) return;
    Guarded(errorLine, "", [&] { action(self); });
}

engine::Task<RequestBase> RequestBase::Send(Action onDone, Action onFail) {
    return SendRequest(*this, std::move(onDone), std::move(onFail));
}

// Static, with self taken by value: the coroutine frame owns its copy, so nothing after a
// suspension depends on the handle Send was called on.
engine::Task<RequestBase> RequestBase::SendRequest(RequestBase self, Action onDone, Action onFail) {
    const std::string url = self.request ? self.request->Url() : std::string();
    if (self.request) {
        // Set after the caller's own headers, so these two values replace any given through
        // setHeader.
        self.request->SetRequestHeader("Content-Type", "application/json");
        self.request->SetRequestHeader("Accept", "application/json");
        self.request->SendWebRequest();
        float timer = 0;
        // The timer adds up requested delays, not measured time: at 10 ms a step, 240000 is
        // reached after 24000 polls.
        while (!self.request->IsDone() && timer < kTimeoutMs) {
            co_await engine::Delay(kPollMs);
            timer += static_cast<float>(kPollMs);
        }
    }

    const auto result = self.request ? self.request->result() : engine::WebRequest::Result::ConnectionError;
    if (result == engine::WebRequest::Result::Success) {
        Invoke(onDone, self, "request--> " + url + "---- invoke done error: \n ");
        co_return self;
    }

    const std::string error = self.request ? self.request->Error() : std::string("no request to send");
    Debug::LogError("send request--> " + url + "---- FAIL!!! \n " + engine::WebRequest::ResultName(result) + "\n " +
                    error);
    Invoke(onFail, self, "request--> " + url + "---- invoke fail error: \n ");
    co_return self;
}

std::string RequestBase::getResHeader(const std::string& key) const {
    return request ? request->GetResponseHeader(key) : std::string();
}

bool RequestBase::isDone() const { return request && request->IsDone(); }

float RequestBase::progress() const { return request ? request->DownloadProgress() : 0.0f; }

std::string RequestBase::access_token() const { return getResHeader("x-access-token"); }

std::string RequestBase::response() const { return request ? request->Text() : std::string(); }

std::int64_t RequestBase::responseCode() const { return request ? request->ResponseCode() : 0; }

} // namespace ZOLT
