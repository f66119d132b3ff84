#pragma once
// Downloads one asset bundle by address and opens it.
#include "engine/net/AssetBundle.h"
#include "engine/net/WebRequest.h"

#include <memory>
#include <string>

namespace engine {

/// A GET of the bundle file whose body is kept up to AssetBundle::kMaxBytes; no checksum is
/// checked. Poll IsDone() after SendWebRequest(), then take the bundle with GetContent().
/// The transfer's own failure (connection, HTTP status, size) shows in result() and Error(),
/// as for any WebRequest; a transfer that succeeded but brought something that is not a bundle
/// gives a null GetContent() with a warning saying why. Main thread only.
class AssetBundleRequest {
public:
    /// A bundle download that has not ended after this long (engine-clock time, as the JSON
    /// request helper's 240-second limit) ends as a ConnectionError "timed out after 240000 ms":
    /// a server that never answers or drips cannot leave a loader waiting for ever.
    static constexpr long long kTimeoutMs = 240000;

    explicit AssetBundleRequest(std::string url);

    void SendWebRequest() { request_.SendWebRequest(); }
    bool IsDone() const { return request_.IsDone(); }
    WebRequest::Result result() const { return request_.result(); }
    std::string Error() const { return request_.Error(); }
    const std::string& Url() const { return request_.Url(); }
    WebRequest& request() { return request_; }

    /// The downloaded bundle, opened on the first call (later calls give the same one). Null
    /// before the transfer is done, when it failed, or when the body is not a bundle.
    std::shared_ptr<AssetBundle> GetContent();

private:
    WebRequest request_;
    std::shared_ptr<AssetBundle> bundle_;
    bool opened_ = false;
};

} // namespace engine
