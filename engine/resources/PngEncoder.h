#pragma once
// Pictures encoded as PNG files in memory.
#include "engine/render/PixelBuffer.h"

#include <string>

namespace engine {

class PngEncoder {
public:
    /// The PNG file of `pixels` (RGBA, 8 bits a channel), or "" with `error` saying why.
    static std::string Encode(const PixelBuffer& pixels, std::string& error);
};

} // namespace engine
