#pragma once
// Base of the components that fetch one downloadable asset bundle at creation and apply one of
// its assets to the user-interface element they sit on.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace engine {
class AssetBundle;
}

namespace game {

/// One attempt per loader, started at creation, no retry. `IsDone` turns true once the attempt
/// has ended, whether it worked or not, and stays true. Failures only log: a failed download
/// logs the request's error text, a download that is not a bundle logs "Failed to download "
/// and the asset name; the target element then keeps its look.
class WebLoader : public engine::Component {
public:
    bool IsDone = false;

    /// The loader's routine: download, apply, unload.
    virtual engine::Routine LoadBundle() = 0;

    void Awake() override { StartCoroutine(LoadBundle()); }
    unsigned FrameCalls() const override { return 0; }

protected:
    /// The common steps: downloads `bundleUrl` (no checksum), logs failures, hands the opened
    /// bundle to `apply`, unloads it keeping the loaded assets and sets IsDone. The download
    /// request lives in the routine and is released when it ends, however it ends.
    engine::Routine LoadFrom(std::string bundleUrl, std::string assetName,
                             std::function<void(engine::AssetBundle&)> apply);
};

} // namespace game
