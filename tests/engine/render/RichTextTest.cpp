/*
 * Checks how colour tags in a string become runs of text with a colour. Parse takes the text and a
 * base colour and gives spans in reading order; a tag that is not understood, or has no partner,
 * stays in the text as written. ParseColor turns the value inside a tag into a colour or an empty
 * optional, and StripTags gives the text without the tags that Parse would act on.
 */
#include "engine/render/RichText.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The colour of text outside any tag. It differs from the tag colours used here, so a span that
// wrongly kept or lost its tag colour shows up in the comparison.
const glm::vec4 kBase{0.2f, 0.3f, 0.4f, 1.0f};
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kYellow{1, 1, 0, 1};
const glm::vec4 kLime{0, 1, 0, 1};

struct Case {
    const char* input;
    std::vector<TextSpan> spans;
};

TEST(RichText, ParsesColourTagsAndKeepsEverythingElseAsText) {
    // A closing tag pairs with the innermost open one. In the case with two opening tags and one
    // closing tag, yellow gets the partner and the outer red tag falls back to plain text in the
    // base colour.
    const std::vector<Case> cases = {
        {"plain", {{"plain", kBase}}},
        {"", {}},
        {"<color=red>Hot</color> drink", {{"Hot", kRed}, {" drink", kBase}}},
        {"a<color=#00FF00>b</color>c", {{"a", kBase}, {"b", kLime}, {"c", kBase}}},
        {"<color=\"yellow\">y</color>", {{"y", kYellow}}},
        {"<color=#FF000080>half</color>", {{"half", {1, 0, 0, 128.0f / 255.0f}}}},
        // Nested tags restore the outer colour.
        {"<color=red>r<color=yellow>y</color>r</color>", {{"r", kRed}, {"y", kYellow}, {"r", kRed}}},
        // Unknown, malformed, unclosed and unopened tags stay as written.
        {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
        {"<color=redish>x</color>", {{"<color=redish>x</color>", kBase}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", kBase}}},
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kBase}}},
        {"<color=red>never closed", {{"<color=red>never closed", kBase}}},
        {"closed</color> only", {{"closed</color> only", kBase}}},
        {"<color=red>a</color></color>", {{"a", kRed}, {"</color>", kBase}}},
        {"<color=red><color=yellow>y</color>", {{"<color=red>", kBase}, {"y", kYellow}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", kBase}}},
        {"<<color=red>x</color>", {{"<", kBase}, {"x", kRed}}},
        {"[Kestan3rdLib]==> <color=yellow>ready</color> <==", {{"[Kestan3rdLib]==> ", kBase}, {"ready", kYellow}, {" <==", kBase}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RichText::Parse(c.input, kBase), c.spans) << c.input;
    }
}

TEST(RichText, ColourValues) {
    // Names and hex digits match in either case. Six digits leave the alpha at 1, while the eight
    // digits of #FF000080 above give 0x80 = 128, so 128/255.
    EXPECT_EQ(RichText::ParseColor("RED"), kRed);
    EXPECT_EQ(RichText::ParseColor("#ffff00"), kYellow);
    EXPECT_EQ(RichText::ParseColor("green"), glm::vec4(0, 128.0f / 255.0f, 0, 1));
    EXPECT_FALSE(RichText::ParseColor(""));
    EXPECT_FALSE(RichText::ParseColor("#"));
    // A single quote mark is one character, so it cannot serve as both the opening and the closing
    // quote around a value.
    EXPECT_FALSE(RichText::ParseColor("\""));
    // The matched colour pair goes and its content stays; the unknown tag is text and survives.
    EXPECT_EQ(RichText::StripTags("<color=red>a</color>b<i>"), "ab<i>");
}

} // namespace
