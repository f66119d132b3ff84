#pragma once
// Layer names and layer masks: the 32 layers a game object can be on.
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

/// A set of layers as a bit mask (bit n = layer n), plus the project's table of layer names.
///
/// The name table is a project setting: fill it once at start-up (SetLayerName) before anything
/// looks names up. Layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI"
/// are named from the start; the others are unnamed until set. Main thread only.
class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    int value = 0;

    LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(value) >> layer) & 1u) != 0;
    }

    /// The layer with this name, or -1 (no warning: callers test for -1).
    static int NameToLayer(const std::string& name);
    /// The layer's name; empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    /// The mask of the named layers. Unknown names add nothing and are reported with a warning.
    static int GetMask(std::initializer_list<std::string> names);
    static int GetMask(const std::vector<std::string>& names);
    /// Names a layer (0..31). An out-of-range layer or a name already used by another layer is
    /// refused with a warning and returns false; an empty name clears the layer's name.
    static bool SetLayerName(int layer, const std::string& name);
    /// Restores the start-up table (tests use it to leave the table as they found it).
    static void ResetNames();
};

} // namespace engine
