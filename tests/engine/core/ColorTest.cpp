/*
 * Checks two readers of hex colours, one that takes the text with or without the hash and a
 * stricter one that needs it and also takes short forms, and the blending of two colours.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

TEST(ColorTest, HexForms) {
    EXPECT_EQ(engine::ColorFromHex("#00FF00"), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(engine::ColorFromHex("ff000080")->a, 128.0f / 255.0f);
    for (const char* bad : {"", "#12345", "#GG0000", "red", "#1234567"})
        EXPECT_FALSE(engine::ColorFromHex(bad).has_value()) << bad;
    // The share 2.0 lies past the end and is held at 1, so the result is white itself.
    EXPECT_EQ(engine::LerpColor(engine::colors::black, engine::colors::white, 2.0f), engine::colors::white);
}

TEST(ColorTest, HtmlHexNeedsTheHashAndTakesThreeFourSixOrEightDigits) {
    struct Case {
        const char* text;
        std::optional<engine::Color> want;
    };
    const Case cases[] = {
        {"#FF0000", engine::Color(1, 0, 0, 1)},
        {"#ff000080", engine::Color(1, 0, 0, 128.0f / 255.0f)},
        {"#F00", engine::Color(1, 0, 0, 1)},
        {"#0F08", engine::Color(0, 1, 0, 0x88 / 255.0f)},
        {"FF0000", std::nullopt},   {"#FF0000\n", std::nullopt}, {"# FF0000", std::nullopt},
        {"#red", std::nullopt},     {"#", std::nullopt},          {"#FF00000", std::nullopt},
        {"##FF0000", std::nullopt}, {"#GG0000", std::nullopt},    {"", std::nullopt},
    };
    // A short form doubles each digit: the 8 in #0F08 stands for 88, which is 136 of 255.
    for (const Case& c : cases) EXPECT_EQ(engine::ColorFromHtmlHex(c.text), c.want) << c.text;
}
