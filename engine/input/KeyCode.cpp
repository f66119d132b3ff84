/*
 * Converts keys to their names and back through one table indexed by the enumerator's value.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
// Must keep the enum's order: A is 1 and Alpha0 is 27 in both. A name left out would shift those
// after it and leave a null pointer at the end, which ParseKeyCode would read.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::F12) + 1> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Backspace", "Tab",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter, as std::tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

const char* KeyCodeName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : "None";
}

// The word "None" is found too and gives KeyCode::None, so a caller that needs a real key has to
// check for it.
std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (EqualNoCase(name, kNames[i])) return static_cast<KeyCode>(i);
    return std::nullopt;
}

} // namespace engine
