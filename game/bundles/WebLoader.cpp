/*
 * Runs one bundle download as a coroutine, from request to unload, and leaves the use of the
 * bundle to the caller's function.
 */
#include "game/bundles/WebLoader.h"

#include "engine/net/AssetBundleRequest.h"
#include "framework/core/Debug.h"

#include <memory>

namespace game {

engine::Routine WebLoader::LoadFrom(std::string bundleUrl, std::string assetName,
                                    std::function<void(engine::AssetBundle&)> apply) {
    auto request = std::make_unique<engine::AssetBundleRequest>(bundleUrl);
    request->SendWebRequest();
    // The raw pointer stays valid: the request is owned by this suspended routine.
    co_await engine::WaitUntil([r = request.get()] { return r->IsDone(); });

    if (request->result() != engine::WebRequest::Result::Success) {
        ZOLT::Debug::LogError(request->Error());
        IsDone = true;
        co_return;
    }
    auto bundle = request->GetContent();
    if (!bundle) {
        ZOLT::Debug::LogError("Failed to download " + assetName);
        IsDone = true;
        co_return;
    }
    // Must run before Unload, while assets can still be read.
    if (apply) apply(*bundle);
    bundle->Unload();
    IsDone = true;
}

} // namespace game
