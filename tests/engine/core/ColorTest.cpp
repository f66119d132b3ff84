#include "engine/math/Color.h"

#include <gtest/gtest.h>

TEST(ColorTest, HexForms) {
    EXPECT_EQ(engine::ColorFromHex("#00FF00"), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(engine::ColorFromHex("ff000080")->a, 128.0f / 255.0f);
    for (const char* bad : {"", "#12345", "#GG0000", "red", "#1234567"})
        EXPECT_FALSE(engine::ColorFromHex(bad).has_value()) << bad;
    EXPECT_EQ(engine::LerpColor(engine::colors::black, engine::colors::white, 2.0f), engine::colors::white);
}
