/*
 * Sets up a GET with size and time limits, and opens the body when the content is first asked for
 * after a successful transfer.
 */
#include "engine/net/AssetBundleRequest.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace engine {

AssetBundleRequest::AssetBundleRequest(std::string url) : request_(std::move(url), "GET") {
    request_.SetMaxDownloadBytes(AssetBundle::kMaxBytes);
    request_.SetTimeoutMs(kTimeoutMs);
}

std::shared_ptr<AssetBundle> AssetBundleRequest::GetContent() {
    if (opened_) return bundle_;
    if (!request_.IsDone() || request_.result() != WebRequest::Result::Success) return nullptr;
    // Set before the body is opened, so one that fails is neither parsed nor warned about again.
    opened_ = true;
    std::string why;
    bundle_ = AssetBundle::Open(request_.Text(), &why);
    if (!bundle_) Log::Warning(fmt::format("AssetBundleRequest {}: the download is not an asset bundle: {}", Url(), why));
    return bundle_;
}

} // namespace engine
