/*
 * Checks that JSON text is refused when it is nested too deeply, with the reason given, and that
 * values already in memory are measured and turned into text without running out of stack.
 */
#include "engine/core/JsonInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonInputTest, ParsingRefusesNestingPastTheLimitAndSaysWhy) {
    std::string why;
    EXPECT_EQ(engine::ParseJson(R"({"a": [1, "b"]})", &why), nlohmann::json::parse(R"({"a": [1, "b"]})"));
    // A single level decides: kMaxJsonDepth brackets are read and one more is refused.
    EXPECT_FALSE(engine::ParseJson(Nested(engine::kMaxJsonDepth)).is_discarded()) << "the limit itself is read";
    EXPECT_TRUE(engine::ParseJson(Nested(engine::kMaxJsonDepth + 1), &why).is_discarded());
    EXPECT_EQ(why, "nested deeper than 64 levels");
    EXPECT_TRUE(engine::ParseJson(Nested(500000), &why).is_discarded()) << "a million brackets, far past a recursive copy";
    EXPECT_EQ(why, "nested deeper than 64 levels");
    EXPECT_TRUE(engine::ParseJson("{\"a\": ", &why).is_discarded());
    EXPECT_NE(why.find("parse error"), std::string::npos) << why;
}

TEST(JsonInputTest, DepthIsCountedWithoutRecursionAndDeepValuesAreMarked) {
    const std::pair<const char*, std::size_t> depths[] = {
        {"5", 0}, {"\"x\"", 0}, {"[]", 1}, {"{}", 1}, {"[[1], {\"a\": [2]}]", 3}, {"{\"a\": {\"b\": {}}}", 3},
    };
    // Depth counts lists and objects, not plain values: in [[1], {"a": [2]}] the outer list, the
    // object and the inner list make 3.
    for (const auto& [text, depth] : depths) EXPECT_EQ(engine::JsonDepth(nlohmann::json::parse(text)), depth) << text;

    EXPECT_EQ(engine::JsonText(nlohmann::json::parse(R"({"a":[1,"b"]})")), R"({"a":[1,"b"]})");
    const std::string edge = Nested(engine::kMaxJsonDepth);
    EXPECT_EQ(engine::JsonText(nlohmann::json::parse(edge)), edge);
    auto list = nlohmann::json::parse(Nested(300000));  // read without the limit, as a caller might
    EXPECT_EQ(engine::JsonDepth(list), 300000u);
    EXPECT_EQ(engine::JsonText(list), "(a list nested deeper than 64 levels)");
    nlohmann::json object = nlohmann::json::object();
    // Moved, not copied: a copy of a nlohmann::json value goes down level by level on the stack,
    // and 300000 levels could use it up.
    object["a"] = std::move(list);
    EXPECT_EQ(engine::JsonText(object), "(an object nested deeper than 64 levels)");
}

} // namespace
