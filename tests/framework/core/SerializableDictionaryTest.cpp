/*
 * Exercises a dictionary that mirrors its map into two parallel arrays for JSON. Save fills m_keys
 * and m_values in enumeration order, and Load pairs them up again by index to rebuild the map.
 * Each test builds its own dictionaries, so nothing carries over between them.
 */
#include "framework/core/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using ZOLT::SerializableDictionary;

namespace {

// The value sits in an inherited data member. Argument-dependent lookup finds to_json and
// from_json, so they must stay in the same namespace as IntBox.
struct IntBox : SerializableDictionary<>::Storage<int> {};
void to_json(nlohmann::json& j, const IntBox& b) { j = nlohmann::json{{"data", b.data}}; }
void from_json(const nlohmann::json& j, IntBox& b) { b.data = j.at("data").get<int>(); }

TEST(SerializableDictionaryTest, RoundTripThroughAFile) {
    SerializableDictionary<std::string, int> d;
    d["cup"] = 1;
    d["straw"] = 2;
    d.Add("topping", 3);
    nlohmann::json saved = d.Save();
    ASSERT_EQ(saved["m_keys"].size(), 3u);
    EXPECT_TRUE(d.m_keys.has_value()) << "arrays stay after saving";
    const std::string path = testing::TempDir() + "dict.json";
    // The temporary stream closes at the end of this statement, which flushes the text before the
    // next line reads it back.
    std::ofstream(path) << saved.dump();
    nlohmann::json loaded = nlohmann::json::parse(std::ifstream(path));
    std::remove(path.c_str());

    SerializableDictionary<std::string, int> back;
    back.Load(loaded);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back["cup"], 1);
    EXPECT_EQ(back["topping"], 3);
    EXPECT_FALSE(back.m_keys.has_value()) << "arrays dropped after loading";
    // The arrays follow the map's enumeration order.
    size_t i = 0;
    for (auto& [k, v] : d) {
        EXPECT_EQ(saved["m_keys"][i], k);
        EXPECT_EQ(saved["m_values"][i], v);
        ++i;
    }
}

TEST(SerializableDictionaryTest, RepeatedKeysKeepTheLastValueAndMismatchedArraysChangeNothing) {
    SerializableDictionary<std::string, int> d;
    // Entries are applied in index order: a=1, b=2, then a=3 overwrites the first. Three array
    // slots therefore give two keys.
    d.Load(nlohmann::json{{"m_keys", {"a", "b", "a"}}, {"m_values", {1, 2, 3}}});
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d["a"], 3);

    d.Load(nlohmann::json{{"m_keys", {"x", "y"}}, {"m_values", {9}}});
    EXPECT_EQ(d.Count(), 2) << "lengths differ: the map stays as it was";
    EXPECT_TRUE(d.m_keys.has_value()) << "and the arrays stay as loaded";

    // A missing array or a value that is not an array is refused like a length mismatch, and the
    // two entries from the first Load remain.
    d.Load(nlohmann::json{{"m_keys", {"x"}}});
    EXPECT_EQ(d.Count(), 2);
    d.Load(nlohmann::json{{"m_keys", "not an array"}, {"m_values", {1}}});
    EXPECT_EQ(d.Count(), 2);
}

TEST(SerializableDictionaryTest, WrappedValuesSitInTheirOwnCells) {
    SerializableDictionary<std::string, int, IntBox> d;
    d["a"] = 5;
    nlohmann::json j = d.Save();
    EXPECT_EQ(j["m_values"][0]["data"], 5);
    SerializableDictionary<std::string, int, IntBox> back;
    back.Load(j);
    EXPECT_EQ(back["a"], 5);
}

TEST(SerializableDictionaryTest, CopyFromReplacesAndAddRefusesDuplicates) {
    SerializableDictionary<std::string, int> d;
    d["old"] = 1;
    // CopyFrom drops the old entries and lets the later duplicate win, so a ends as 2, whereas Add
    // throws on a key already present.
    std::vector<std::pair<std::string, int>> src{{"a", 1}, {"a", 2}, {"b", 3}};
    d.CopyFrom(src);
    EXPECT_FALSE(d.ContainsKey("old"));
    EXPECT_EQ(d["a"], 2);
    EXPECT_THROW(d.Add("b", 4), std::invalid_argument);
    int v = 0;
    EXPECT_TRUE(d.TryGetValue("b", v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_FALSE(d.TryGetValue("b", v));
}

} // namespace
