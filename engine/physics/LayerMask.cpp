/*
 * Keeps one process-wide table of 32 layer names and turns names into indices and bit masks.
 * Lookups and changes go through Names(), and SetLayerName keeps non-empty names unique so that
 * NameToLayer has one answer.
 */
#include "engine/physics/LayerMask.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <array>

namespace engine {

namespace {
using Table = std::array<std::string, LayerMask::kLayerCount>;

Table DefaultNames() {
    Table t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    return t;
}

// Built on first use, so static initialisers elsewhere can look names up without depending on
// initialisation order.
Table& Names() {
    static Table names = DefaultNames();
    return names;
}
} // namespace

int LayerMask::NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    const Table& t = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    return GetMask(std::vector<std::string>(names));
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    // Unsigned, so that layer 31 can set the top bit without shifting into a sign. \"Default\" and
    // \"Water\" give 1 | 16 = 17.
    unsigned mask = 0;
    for (const auto& n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Warning(fmt::format("LayerMask: no layer is named \"{}\"", n));
            continue;
        }
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning(fmt::format("LayerMask: layer {} is out of range 0..31; name \"{}\" not set", layer, name));
        return false;
    }
    // An empty name finds no layer, so clearing a name passes this test however many layers are
    // unnamed already.
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer) {
        Log::Warning(fmt::format("LayerMask: \"{}\" already names layer {}; not given to layer {}", name,
                                 existing, layer));
        return false;
    }
    Names()[layer] = name;
    return true;
}

void LayerMask::ResetNames() { Names() = DefaultNames(); }

} // namespace engine
