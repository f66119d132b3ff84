/*
 * Checks the way from AssetBundleWriter through AssetBundle::Open to the asset loaders, and what
 * is refused on that way. The writer builds the bundle bytes in memory, Open turns them into a
 * bundle or gives null with a reason, and the loaders hand out text and sprites until Unload.
 * Faults in the JSON structure or the base64 text stop Open, while a picture that does not decode
 * passes Open and shows up at LoadSpriteAsset as null and a warning. The bundle tests that load
 * assets keep a SceneHarness alive for this and read its log.
 */
#include "support/SceneHarness.h"

#include "engine/net/AssetBundle.h"
#include "engine/net/AssetBundleWriter.h"
#include "engine/net/Base64.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using engine::AssetBundle;
using engine::AssetBundleWriter;

namespace {

// Opened as binary so that the PNG bytes arrive unchanged. A file that cannot be opened gives an
// empty string and no error, so the tests assert on the size before they rely on the bytes.
std::string IcePng() {
    std::ifstream in(engine::Resources::ResolveFile("Sprites/Toppings/ice", {".png"}), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Base64Test, RoundTripsAndRefusesBadText) {
    // Lengths 0 to 4 cover every remainder modulo 3 and so every form of padding. The last string
    // needs its explicit length of 4, because it starts with a NUL and would otherwise be empty.
    for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                              std::string("\0\xff\x10\x80", 4)})
        EXPECT_EQ(engine::DecodeBase64(engine::EncodeBase64(bytes)), bytes);
    EXPECT_EQ(engine::EncodeBase64("foobar"), "Zm9vYmFy");
    // The line break between groups is skipped: "Zm9v" gives "foo" and "YmE=" gives "ba".
    EXPECT_EQ(engine::DecodeBase64("Zm9v\nYmE="), "fooba");
    EXPECT_EQ(engine::DecodeBase64("Zm9vYmE"), "fooba");  // padding optional
    // In order: a character outside the alphabet, a lone character whose 6 bits cannot fill a
    // byte, padding inside a group, too much padding, and data after the padding.
    for (const char* bad : {"Zm9v!", "Z", "Zm=9", "Zm9vY===", "Zg==Zg=="})
        EXPECT_FALSE(engine::DecodeBase64(bad).has_value()) << bad;
}

TEST(AssetBundleTest, WrittenBundleOpensWithItsAssets) {
    testing_support::SceneHarness h;
    const std::string png = IcePng();
    ASSERT_FALSE(png.empty());
    auto bundle = AssetBundle::Open(
        AssetBundleWriter("uievent").AddText("color", "FF0000\n").AddSprite("pic", png, 50, {0, 1}).Bytes());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "uievent");
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"color", "pic"}));
    EXPECT_EQ(bundle->LoadTextAsset("color"), "FF0000\n");  // byte for byte
    EXPECT_EQ(bundle->TypeOf("color"), "text");
    EXPECT_EQ(bundle->TypeOf("pic"), "sprite");
    EXPECT_EQ(bundle->TypeOf("none"), "");

    auto sprite = bundle->LoadSpriteAsset("pic");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(bundle->LoadSpriteAsset("pic"), sprite);  // one object per asset
    EXPECT_EQ(sprite->name(), "pic");
    EXPECT_EQ(sprite->pixelsPerUnit(), 50);
    EXPECT_EQ(sprite->pivot(), glm::vec2(0, 1));
    // Compares decoded pixels, not file bytes: the picture must look the same whether it comes
    // from the bundle or from Resources.
    EXPECT_EQ(sprite->texture()->Pixels().rgba, engine::Resources::LoadTexture("Sprites/Toppings/ice")->Pixels().rgba);

    // Unload stops new loads but leaves a sprite already handed out usable, since the caller still
    // holds its texture.
    bundle->Unload();
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_EQ(sprite->texture()->width(), engine::Resources::LoadTexture("Sprites/Toppings/ice")->width());  // kept
    EXPECT_FALSE(bundle->LoadTextAsset("color").has_value());
    EXPECT_EQ(bundle->LoadSpriteAsset("pic"), nullptr);
    EXPECT_TRUE(h.log.Contains("has been unloaded"));
}

TEST(AssetBundleTest, BytesThatAreNoBundleAreRefusedWithAReason) {
    // Ends just before the value of "assets", so a case appends that value and the closing brace
    // of the outer object.
    const std::string head = R"({"format":"tiltandsip-bundle","version":1,"assets":)";
    struct Case {
        std::string bytes, why;
    };
    // The second member is a fragment of the expected reason. 1e300 is valid JSON but lies beyond
    // the range of a float. The last case is one byte over the limit, and its reason must be the
    // size, not the missing JSON object.
    const Case cases[] = {
        {"", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"format":"zip","version":1,"assets":{}})", "\"format\""},
        {R"({"format":1,"version":1,"assets":{}})", "\"format\" is not \"tiltandsip-bundle\""},
        {R"({"format":null,"version":1,"assets":{}})", "\"format\""},
        {head + R"({"a":{"type":"sprite","png":"","pixelsPerUnit":1e300}}})", "pixelsPerUnit"},
        {head + R"({"a":{"type":"sprite","png":"","pivot":[1e300, 0]}}})", "pivot"},
        {R"({"format":"tiltandsip-bundle","version":"1","assets":{}})", "\"version\""},
        {R"({"format":"tiltandsip-bundle","assets":{}})", "\"version\""},
        {head + "[]}", "\"assets\""},
        {head + R"({"a":{"type":"text","text":5}}})", "asset \"a\": \"text\" is not a string"},
        {head + R"({"a":{"type":"sound","data":""}}})", "neither"},
        {head + R"({"a":7}})", "no \"type\""},
        {head + R"({"":{"type":"text","text":""}}})", "empty name"},
        {head + R"({"a":{"type":"sprite","png":"@@"}}})", "not base64"},
        {head + R"({"a":{"type":"sprite","png":"","pixelsPerUnit":0}}})", "pixelsPerUnit"},
        {head + R"({"a":{"type":"sprite","png":"","pivot":[1]}}})", "pivot"},
        {std::string(AssetBundle::kMaxBytes + 1, ' '), "more than"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, or a failure in the last case would print more than kMaxBytes
        // spaces.
        SCOPED_TRACE(c.bytes.substr(0, 80));
        std::string why;
        EXPECT_EQ(AssetBundle::Open(c.bytes, &why), nullptr);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(AssetBundleTest, BadSpritesGiveNullWithAWarning) {
    testing_support::SceneHarness h;
    std::string huge = IcePng();
    // A PNG has 8 signature bytes, 4 of chunk length and 4 of chunk type, then the width at 16 to
    // 19 and the height at 20 to 23.
    ASSERT_GE(huge.size(), 24u);
    // Byte 16 is the top byte of the big-endian width, which becomes at least 0x7f000000 =
    // 2,130,706,432.
    huge[16] = 0x7f;  // the header claims a picture of some two billion pixels a side
    const std::string notPng = "just text";
    // Signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep a valid header and the
    // failure comes from the decoding.
    std::string truncated = IcePng().substr(0, 40);
    auto bundle = AssetBundle::Open(AssetBundleWriter()
                                        .AddSprite("huge", huge)
                                        .AddSprite("text", notPng)
                                        .AddSprite("cut", truncated)
                                        .AddText("words", "hi")
                                        .Bytes());
    ASSERT_NE(bundle, nullptr);
    struct Case {
        const char* asset;
        const char* why;
    };
    for (const Case& c : {Case{"huge", "at most 4096"}, Case{"text", "is not a PNG"}, Case{"cut", "cannot be decoded"},
                          Case{"words", "is not a sprite"}, Case{"absent", "no asset \"absent\""}}) {
        SCOPED_TRACE(c.asset);
        // Cleared for each case, so that a count of 1 means one warning from this load alone.
        h.log.Clear();
        EXPECT_EQ(bundle->LoadSpriteAsset(c.asset), nullptr);
        EXPECT_EQ(h.log.Count(c.why, engine::LogLevel::Warning), 1) << h.log.Text();
    }
    EXPECT_FALSE(bundle->LoadTextAsset("huge").has_value());
}

} // namespace
