#pragma once
// Recolours the text label it sits on with a colour read from a downloaded asset bundle.
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"
#include "game/bundles/WebLoader.h"

#include <string>

namespace game {

/// The text asset `assetName` holds the colour as hex digits without '#' ("FF0000",
/// "FF000080", "F00"); its whole content is read, untrimmed, so "FF0000" followed by a line
/// break is no colour and the label keeps its own.
class BundleColorLoader : public WebLoader {
    ENGINE_COMPONENT(BundleColorLoader)
public:
    BundleColorLoader();

    std::string bundleUrl;
    std::string assetName = "color";
    /// The label on the same object, taken at creation.
    engine::Ref<engine::Text> _currentText;
    /// The colour parsed from the bundle (unset until one was read).
    engine::Color c{};

    void Awake() override;
    engine::Routine LoadBundle() override;

private:
    void Apply(engine::AssetBundle& bundle);
};

} // namespace game
