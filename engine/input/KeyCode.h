#pragma once
// Keys the game and the developer aids ask about, independent of the platform's key numbers.
#include <optional>
#include <string_view>

namespace engine {

/// A physical key. Backends map their own key numbers onto these; keys outside the list are
/// ignored. Letters and digits are the unshifted keys of a US layout.
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

/// "Space", "A", "Alpha1", "LeftArrow", ... (the enumerator's name).
const char* KeyCodeName(KeyCode key);
/// The key with that name, compared without regard to case; nothing for an unknown name.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

} // namespace engine
