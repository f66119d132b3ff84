/*
 * Turns a pixel buffer into an in-memory PNG with libpng's simplified writer, called twice: once
 * without a destination to learn the size, once to fill a string of that size.
 */
#include "engine/resources/PngEncoder.h"

#include <png.h>

#include <cstring>

namespace engine {

std::string PngEncoder::Encode(const PixelBuffer& pixels, std::string& error) {
    if (pixels.Empty()) {
        error = "no picture";
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.rgba.data(), 0, nullptr)) {
        error = image.message;
        return {};
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.rgba.data(), 0, nullptr)) {
        error = image.message;
        return {};
    }
    // The second write sets size to the bytes actually used, so the string is cut to that length.
    out.resize(size);
    return out;
}

} // namespace engine
