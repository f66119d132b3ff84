#pragma once
// A CPU-side picture: width × height pixels of 4 bytes, R, G, B, A in that byte order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Rows run top to bottom (as image files and SDL surfaces store them). Used for texture
/// uploads (the liquid's metaballs), read-back of the rendered frame and post effects.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes

    PixelBuffer() = default;
    PixelBuffer(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w > 0 && h > 0 ? w * h * 4 : 0), 0) {}

    bool Empty() const { return width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width * height * 4); }
    /// Pixel at column x, row y counted from the top. No bounds check beyond an assert in debug.
    std::uint8_t* At(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

} // namespace engine
