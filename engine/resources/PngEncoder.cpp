#include "engine/resources/PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace engine {

namespace {

struct Sink {
    std::string out;
    std::string error;
};

void Write(png_structp png, png_bytep data, png_size_t size) {
    static_cast<Sink*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), size);
}

void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    static_cast<Sink*>(png_get_error_ptr(png))->error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

std::string PngEncoder::Encode(const PixelBuffer& pixels, std::string& error) {
    if (pixels.Empty()) {
        error = "no picture";
        return {};
    }
    Sink sink;
    sink.out.reserve(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) / 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) {
        error = "out of memory";
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return {};
    }
    // Nothing with a destructor may be made between setjmp and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = sink.error.empty() ? "libpng error" : sink.error;
        return {};
    }
    png_set_write_fn(png, &sink, Write, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Captures are written while the game runs (and as it exits): the fastest deflate level and
    // one cheap filter make a full phone screen in a few tens of milliseconds, at a file size
    // near the default's for pictures of flat colours like ours.
    png_set_compression_level(png, 1);  // zlib's Z_BEST_SPEED
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const auto* rows = pixels.rgba.data();
    const size_t stride = static_cast<size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height; ++y) png_write_row(png, const_cast<png_bytep>(rows + stride * static_cast<size_t>(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::move(sink.out);
}

} // namespace engine
