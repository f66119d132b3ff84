#pragma once
// Image files decoded from bytes in memory, with the size read from the header first.
#include "engine/render/PixelBuffer.h"

#include <string>
#include <string_view>

namespace engine {

/// PNG is decoded by libpng straight from the buffer: a read past the end of the bytes is an
/// error, never a re-read of stale data, so a file cut anywhere ends in an error. JPEG, BMP and
/// TGA go through SDL_image. Every format's picture size is read from its header before any
/// pixel memory is taken, and a picture larger than kMaxSide a side is refused.
class ImageDecoder {
public:
    /// The largest accepted width or height, for packaged images and bundle sprites alike.
    static constexpr int kMaxSide = 4096;

    /// The picture as RGBA rows top to bottom, or an empty buffer with `error` saying why.
    /// `typeHint` is the file's extension (".png", ".jpg", ...) and only matters for TGA, which
    /// has no signature; the other formats are told by their first bytes.
    static PixelBuffer Decode(std::string_view bytes, std::string& error, std::string_view typeHint = {});
};

} // namespace engine
