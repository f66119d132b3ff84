/*
 * Feeds damaged, oversized and valid image bytes to the decoder and checks that it returns either
 * a full picture or an empty one with a reason. The helpers build the input by hand: they patch a
 * shipped PNG or assemble BMP, JPEG and TGA headers byte by byte. The last test sends the same bad
 * bytes through Resources and through an asset bundle, which answer differently: a placeholder
 * sprite with an error, or null with a warning.
 */
#include "engine/resources/ImageDecoder.h"

#include "engine/core/ReadWholeFile.h"
#include "engine/net/AssetBundle.h"
#include "engine/net/AssetBundleWriter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads the sprite through Resources, so the root must point at the packaged assets when this is
// called. The test that changes the root therefore takes its bytes first.
std::string IcePng() {
    auto bytes = ReadWholeFile(Resources::ResolveFile("Sprites/Toppings/ice", {".png"}));
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

void PutBig32(std::string& s, std::size_t at, std::uint32_t v) {
    // Writes the highest byte first, as PNG stores numbers: 60000 is 0x0000EA60 and becomes 00 00
    // EA 60. The four bytes at the position must already exist, since nothing is appended.
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A PNG whose header announces `w` x `h` pixels, with a valid checksum (the rest of the file is
// the shipped sprite's).
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
    std::string png = IcePng();
    // A PNG starts with an 8-byte signature, then the length and the type of the IHDR chunk at 4
    // bytes each, which puts the width at 16 and the height at 20.
    PutBig32(png, 16, w);
    PutBig32(png, 20, h);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
    // stored right after them at 12 + 17 = 29. Without the new checksum a decoder could reject the
    // file for that and never reach its size limit.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    PutBig32(png, 29, static_cast<std::uint32_t>(crc));
    return png;
}

// The low n bytes of a number, lowest first, as BMP and TGA store them: Le(60000, 2) gives 60 EA.
std::string Le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

TEST(ImageDecoderTest, AShippedSpriteCutAnywhereEndsInAnError) {
    const std::string png = IcePng();
    std::string why;
    const PixelBuffer whole = ImageDecoder::Decode(png, why);
    ASSERT_FALSE(whole.Empty()) << why;
    // 41 bytes ends inside the bKGD chunk, which once made the reader loop for ever. A file cut
    // only in its closing IEND chunk still holds the whole picture and may decode.
    const std::size_t pictureEnd = png.rfind("IEND") - 4;
    // A chunk's 4-byte length stands before its type, so the closing chunk begins 4 bytes ahead of
    // the letters IEND. The assertion makes sure that the 41-byte cut lies before that point.
    ASSERT_GT(pictureEnd, 41u);
    // Tries each shorter length in turn. The decoder must return for all of them, so a reader that
    // stopped advancing at the end of the data would hang here.
    for (std::size_t n = 1; n < png.size(); ++n) {
        why.clear();
        const PixelBuffer part = ImageDecoder::Decode(png.substr(0, n), why);
        if (n < pictureEnd) {
            EXPECT_TRUE(part.Empty()) << n;
            EXPECT_FALSE(why.empty()) << n;
        } else if (!part.Empty()) {
            // A cut inside the closing chunk may be accepted or refused, but an accepted picture
            // must match the whole one byte for byte.
            EXPECT_EQ(part.rgba, whole.rgba) << n;
        }
    }
}

TEST(ImageDecoderTest, HeadersClaimingHugePicturesAreRefusedBeforeDecoding) {
    // The 14-byte file header and the first field of the 40-byte info header. The next two fields
    // are width and height, which the cases append; no pixel data follows, so the refusal has to
    // come from the header.
    const std::string bmpHead = "BM" + Le(0, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4);
    std::string jpeg = "\xFF\xD8\xFF\xC0";
    // The length is passed because the bytes contain a zero, at which a plain string literal would
    // end.
    jpeg += std::string("\x00\x11\x08\xEA\x60\xEA\x60\x03", 8);  // SOF0, 60000 x 60000
    // An 18-byte TGA header: byte 2 is the image type, 2 for uncompressed true colour, and bytes
    // 12 to 15 hold width and height in two bytes each.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga.replace(12, 4, Le(60000, 2) + Le(60000, 2));
    struct Case {
        const char* what;
        std::string bytes;
        const char* hint;
        const char* why;
    };
    // The two TGA rows use the same bytes and differ in the hint alone. TGA has no signature at
    // its start, so without the hint the decoder cannot recognise it. The top-down BMP stores a
    // negative height, whose size has to be judged without its sign.
    const Case cases[] = {
        {"png 60000x60000", PngClaiming(60000, 60000), "", "60000x60000 pixels; at most 4096"},
        {"png 4097 wide", PngClaiming(4097, 1), "", "at most 4096"},
        {"png no pixels", PngClaiming(0, 5), "", ""},
        {"bmp 60000x60000", bmpHead + Le(60000, 4) + Le(60000, 4), "", "at most 4096"},
        {"bmp top-down", bmpHead + Le(16, 4) + Le(static_cast<std::uint32_t>(-60000), 4), "", "at most 4096"},
        {"jpeg 60000x60000", jpeg, "", "at most 4096"},
        {"tga 60000x60000", tga, ".tga", "at most 4096"},
        {"tga without a hint", tga, "", "not a PNG, JPEG, BMP or TGA"},
        {"text", "just text", ".png", "not a PNG"},
        {"empty", "", ".png", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_TRUE(ImageDecoder::Decode(c.bytes, why, c.hint).Empty());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(why.empty());
    }
}

TEST(ImageDecoderTest, OtherFormatsAndSavedCapturesDecode) {
    testing_support::SceneHarness h;
    PixelBuffer px(3, 2);
    // The 24 bytes run from 0 to 23 * 9 = 207, so nothing wraps and the alpha values differ from
    // pixel to pixel. The round trip then also proves that alpha is kept.
    for (std::size_t i = 0; i < px.rgba.size(); ++i) px.rgba[i] = static_cast<std::uint8_t>(i * 9);
    const std::string file = (fs::path(h.DataDir()) / "shot.png").string();
    ASSERT_TRUE(SavePng(px, file));
    const PixelBuffer back = LoadImagePixels(file);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.rgba, px.rgba);
    // A 1x1 BMP, blue, bottom-up, 24 bits.
    std::string bmp = "BM" + Le(58, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(1, 4) + Le(1, 4) + Le(1, 2) + Le(24, 2) +
                      Le(0, 4) + Le(4, 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4) + std::string("\xFF\x00\x00\x00", 4);
    std::string why;
    // The file is 54 header bytes plus one row of 4: three colour bytes and one of padding, since
    // BMP rows are filled up to a multiple of four. The bytes FF 00 00 are in blue, green, red
    // order, so they decode to 0, 0, 255 with full alpha.
    const PixelBuffer b = ImageDecoder::Decode(bmp, why);
    ASSERT_FALSE(b.Empty()) << why;
    EXPECT_EQ((std::array<int, 4>{b.rgba[0], b.rgba[1], b.rgba[2], b.rgba[3]}), (std::array<int, 4>{0, 0, 255, 255}));
}

// The same files through the game's two ways of loading a sprite: packaged and from a bundle.
TEST(ImageDecoderTest, CutAndHugeSpritesGiveThePlaceholderOrNullWithALine) {
    testing_support::SceneHarness h;
    const fs::path root = fs::path(h.DataDir()) / "assets";
    fs::create_directories(root / "Art");
    const std::string cut = IcePng().substr(0, 41);
    const std::string huge = PngClaiming(60000, 60000);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything loads them.
    std::ofstream(root / "Art/cut.png", std::ios::binary) << cut;
    std::ofstream(root / "Art/huge.png", std::ios::binary) << huge;
    Resources::SetRoot(root.string());
    // Drops what was loaded under the previous root, so that the lookups below go to the new
    // folder.
    Resources::ClearCache();
    for (const char* name : {"cut", "huge"}) {
        SCOPED_TRACE(name);
        h.log.Clear();
        auto sprite = Resources::LoadSprite(std::string("Art/") + name);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->IsPlaceholder());
        EXPECT_EQ(h.log.Count(std::string(name) + ".png is missing or corrupt; showing a placeholder", LogLevel::Error), 1)
            << h.log.Text();
    }
    // The log is cleared at the start of each pass, so this reads the lines of the last one,
    // "huge".
    EXPECT_TRUE(h.log.Contains("60000x60000"));
    // The root and the cache are shared by the whole program; later tests need the packaged assets
    // back.
    Resources::SetRoot("");
    Resources::ClearCache();

    auto bundle = AssetBundle::Open(AssetBundleWriter("b").AddSprite("cut", cut).Bytes());
    ASSERT_TRUE(bundle);
    h.log.Clear();
    // A bundle gives null where Resources gives a placeholder, so its callers have to check the
    // pointer.
    EXPECT_EQ(bundle->LoadSpriteAsset("cut"), nullptr);
    EXPECT_EQ(h.log.Count("sprite \"cut\" cannot be decoded", LogLevel::Warning), 1) << h.log.Text();
}

} // namespace
