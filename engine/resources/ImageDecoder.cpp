/*
 * Recognises an image by its first bytes, checks the size it announces and only then decodes it to
 * RGBA. Decode sends PNG to libpng, which reads the header itself; JPEG, BMP and TGA headers are
 * parsed here by HeaderSize before SDL_image sees the bytes. SizeOk guards both paths, so a small
 * file announcing a huge picture is turned away before its pixels are allocated. Failures return
 * an empty buffer and put the reason in error.
 */
#include "engine/resources/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <png.h>

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The cast to unsigned char keeps bytes of 0x80 and above from turning negative where char is
// signed. For the bytes 01 00, Big16 gives 256 and Little16 gives 1. Callers check the length
// first.
std::uint32_t Byte(std::string_view s, std::size_t at) { return static_cast<unsigned char>(s[at]); }
std::uint32_t Big16(std::string_view s, std::size_t at) { return Byte(s, at) << 8 | Byte(s, at + 1); }
std::uint32_t Little16(std::string_view s, std::size_t at) { return Byte(s, at) | Byte(s, at + 1) << 8; }
// Goes through int32 so the sign survives, then widens, so that negating even -2147483648 in
// HeaderSize cannot overflow.
std::int64_t Little32(std::string_view s, std::size_t at) {
    return static_cast<std::int32_t>(Little16(s, at) | Little16(s, at + 2) << 16);
}

// The order of the first four must match kTypes in DecodeWithSdl, which is indexed by this value.
enum class Format { Png, Jpeg, Bmp, Tga, Unknown };

Format Sniff(std::string_view b, std::string_view hint) {
    if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return Format::Png;
    if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) return Format::Jpeg;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
    // The hint is consulted only after the signatures, so a PNG named .tga is still read as PNG.
    std::string h(hint);
    for (auto& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (h == ".tga" || h == "tga") return Format::Tga;
    return Format::Unknown;
}

/// Width and height a JPEG announces in its first start-of-frame segment.
bool JpegSize(std::string_view b, std::int64_t& w, std::int64_t& h) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (Byte(b, at) != 0xFF) return false;
        const std::uint32_t marker = Byte(b, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length field to skip.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = Big16(b, at + 2);
        if (length < 2) return false;
        // C4, C8 and CC lie in the start-of-frame range but mark other segments, so their bytes
        // must not be read as a size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Two marker bytes, two of length and one of precision come before the height, and the
            // width ends at byte 9.
            if (at + 9 > b.size()) return false;
            h = Big16(b, at + 5);
            w = Big16(b, at + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + length;
    }
    return false;
}

/// The size in the header of a JPEG, BMP or TGA file; false when there is no complete header.
bool HeaderSize(Format f, std::string_view b, std::int64_t& w, std::int64_t& h) {
    switch (f) {
    case Format::Jpeg: return JpegSize(b, w, h);
    case Format::Bmp:
        if (b.size() < 26) return false;
        if (Little32(b, 14) == 12) {  // OS/2 header: 16-bit sizes
            w = Little16(b, 18);
            h = Little16(b, 20);
        } else {
            w = Little32(b, 18);
            h = Little32(b, 22);
            if (h < 0) h = -h;  // top-down rows
        }
        return true;
    case Format::Tga:
        if (b.size() < 18) return false;
        w = Little16(b, 12);
        h = Little16(b, 14);
        return true;
    default: return false;
    }
}

std::string TooLarge(std::int64_t w, std::int64_t h) {
    return fmt::format("the picture is {}x{} pixels; at most {} a side is accepted", w, h, ImageDecoder::kMaxSide);
}

bool SizeOk(std::int64_t w, std::int64_t h, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = fmt::format("the header gives a size of {}x{} pixels", w, h);
        return false;
    }
    if (w > ImageDecoder::kMaxSide || h > ImageDecoder::kMaxSide) {
        error = TooLarge(w, h);
        return false;
    }
    return true;
}

PixelBuffer DecodePng(std::string_view bytes, std::string& error) {
    // libpng's simplified reader over memory fails a read past the end instead of repeating old
    // bytes, and keeps its warnings in `message` rather than printing them.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        png_image_free(&image);
        return {};
    }
    if (!SizeOk(image.width, image.height, error)) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    PixelBuffer pixels(static_cast<int>(image.width), static_cast<int>(image.height));
    // Row stride 0 asks for tightly packed rows. libpng releases its own state when this succeeds.
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return {};
    }
    return pixels;
}

PixelBuffer DecodeWithSdl(std::string_view bytes, Format f, std::string& error) {
    static const char* kTypes[] = {"PNG", "JPG", "BMP", "TGA"};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw, also on failure.
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, kTypes[static_cast<int>(f)]) : nullptr;
    if (!s) {
        error = IMG_GetError();
        return {};
    }
    // Checked again because the decoder's size, not the parsed header's, sets the allocation
    // below.
    if (!SizeOk(s->w, s->h, error)) {
        SDL_FreeSurface(s);
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = SDL_GetError();
        return {};
    }
    PixelBuffer p(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(p.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return p;
}

} // namespace

PixelBuffer ImageDecoder::Decode(std::string_view bytes, std::string& error, std::string_view typeHint) {
    if (bytes.empty()) {
        error = "the file is empty";
        return {};
    }
    // SDL takes the length as an int, so the cast in DecodeWithSdl relies on this limit.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "the file is too large";
        return {};
    }
    const Format f = Sniff(bytes, typeHint);
    if (f == Format::Unknown) {
        error = "not a PNG, JPEG, BMP or TGA file";
        return {};
    }
    if (f == Format::Png) return DecodePng(bytes, error);
    std::int64_t w = 0, h = 0;
    if (!HeaderSize(f, bytes, w, h)) {
        error = "the header is cut short or unreadable";
        return {};
    }
    if (!SizeOk(w, h, error)) return {};
    return DecodeWithSdl(bytes, f, error);
}

} // namespace engine
