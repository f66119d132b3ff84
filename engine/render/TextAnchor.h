#pragma once
// Where text sits inside its box.

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// 0 = left, 1 = centre, 2 = right.
inline int HorizontalPart(TextAnchor a) { return static_cast<int>(a) % 3; }
/// 0 = upper, 1 = middle, 2 = lower.
inline int VerticalPart(TextAnchor a) { return static_cast<int>(a) / 3; }

} // namespace engine
