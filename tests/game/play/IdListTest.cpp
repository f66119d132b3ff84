/*
 * Checks ID lists stored as comma-separated text: cutting the text into entries, reading an entry
 * as a whole number, looking a number up and adding one. Splitting keeps blank entries, so the
 * lookup has to pass over them itself. Its BadEntry argument decides whether an entry that is no
 * number ends the lookup with false or is stepped over.
 */
#include "game/play/IdList.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using game::IdList;

namespace {

// The result has one entry more than the text has commas, so empty text gives one blank entry, not
// an empty list. Spaces and leading zeros are kept.
TEST(IdListTest, SplitKeepsEveryEntry) {
    struct Case { std::string text; std::vector<std::string> entries; };
    const Case cases[] = {
        {"", {""}},
        {"5", {"5"}},
        {"5,8,12", {"5", "8", "12"}},
        {"5,,8", {"5", "", "8"}},
        {",5", {"", "5"}},
        {"5,", {"5", ""}},
        {" 3 , 03", {" 3 ", " 03"}},
    };
    for (const auto& c : cases) EXPECT_EQ(IdList::Split(c.text), c.entries) << '"' << c.text << '"';
}

TEST(IdListTest, ParseAcceptsSignsSpacesAndZerosOnly) {
    struct Case { std::string entry; std::optional<int> value; };
    const Case cases[] = {
        {"7", 7}, {" 7", 7}, {"7 ", 7}, {"+7", 7}, {"07", 7}, {"-3", -3}, {"\t12\n", 12},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", std::nullopt}, {"  ", std::nullopt}, {"+", std::nullopt}, {"7a", std::nullopt},
        {"1.5", std::nullopt}, {"1 2", std::nullopt}, {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"--1", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(IdList::Parse(c.entry), c.value) << '"' << c.entry << '"';
}

TEST(IdListTest, ContainsSkipsBlanksAndFindsPaddedNumbers) {
    const auto list = IdList::Split(",5");
    EXPECT_TRUE(IdList::Contains(list, 5, IdList::BadEntry::FailTest, "CUP"));
    // A blank entry must not read as 0, or every list with a stray comma would contain ID 0.
    EXPECT_FALSE(IdList::Contains(list, 0, IdList::BadEntry::FailTest, "CUP"));
    const std::vector<std::string> padded{" 3", "03", "", "  "};
    EXPECT_TRUE(IdList::Contains(padded, 3, IdList::BadEntry::SkipEntry, "CUP"));
    EXPECT_FALSE(IdList::Contains({"", "  "}, 0, IdList::BadEntry::SkipEntry, "CUP"));
    EXPECT_FALSE(IdList::Contains(IdList::Split(""), 0, IdList::BadEntry::FailTest, "TOPING"));
}

TEST(IdListTest, GarbageEntryFailsTheToppingTestButIsSkippedByTheCupTest) {
    engine::LogCapture log;
    const std::vector<std::string> list{"abc", "4"};
    // "abc" stands before the 4, so the lookup ends there with false although 4 is in the list.
    EXPECT_FALSE(IdList::Contains(list, 4, IdList::BadEntry::FailTest, "TOPING"));
    EXPECT_EQ(log.Count("not a whole number", engine::LogLevel::Error), 1);

    log.Clear();
    EXPECT_TRUE(IdList::Contains(list, 4, IdList::BadEntry::SkipEntry, "CUP_test_skip"));
    EXPECT_TRUE(IdList::Contains(list, 4, IdList::BadEntry::SkipEntry, "CUP_test_skip"));
    EXPECT_FALSE(IdList::Contains(list, 9, IdList::BadEntry::SkipEntry, "CUP_test_skip"));
    // Logged once for the life of the process, however often the list is tested.
    EXPECT_EQ(log.Count("skipping entry \"abc\"", engine::LogLevel::Error), 1);
}

TEST(IdListTest, AppendBuildsTheStoredText) {
    // Empty text gets no comma in front of the first number.
    EXPECT_EQ(IdList::Append("", 0), "0");
    EXPECT_EQ(IdList::Append("", 5), "5");
    EXPECT_EQ(IdList::Append("5", 8), "5,8");
    // One leading comma goes: ",5" + ",8" starts with one.
    EXPECT_EQ(IdList::Append(",5", 8), "5,8");
}

} // namespace
