#pragma once
// Padding of a layout group: distances from the edges of its rectangle.

namespace engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

} // namespace engine
