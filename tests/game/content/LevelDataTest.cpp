/*
 * Checks how one parsed JSON object becomes a drink, or is refused with a log line. FromJson takes
 * the object and a label, puts the label in its messages as "level <label>:" and gives back an
 * empty result on refusal. Mistakes have two sizes: a bad element in a colour or topping list
 * costs that element, while an unusable ID or a member of the wrong type costs the whole drink.
 * The last test sends the packaged files down the same path, from the folder listing through
 * LoadJson to FromJson.
 */
#include "game/content/LevelData.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

using game::LevelData;

namespace {

TEST(LevelDataTest, ReadsEveryField) {
    // The three colours use the three accepted forms: four numbers, a hex text with alpha, and
    // three numbers.
    auto d = LevelData::FromJson(nlohmann::json::parse(R"({
        "ID": 16, "name": "Rainbow", "PreviewImage": "Sprites/Drinks/drink_16",
        "IDTopings": [10, 4], "Colors": [[1, 0.5, 0, 1], "#00ff0080", [0, 0, 1]],
        "Cup": "Cups/cup_jar", "autoChangeWater": true})"), "test");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ID, 16);
    EXPECT_EQ(d->IDTopings, (std::vector<int>{10, 4}));
    ASSERT_EQ(d->Colors.size(), 3u);
    // 1, 0.5 and 0 are exact in a float, so plain equality works here. The alpha below is hex 80,
    // that is 128 / 255 or about 0.502, and needs a tolerance.
    EXPECT_EQ(d->Colors[0], glm::vec4(1, 0.5f, 0, 1));
    EXPECT_NEAR(d->Colors[1].a, 128.0f / 255.0f, 1e-6);
    // A colour of three numbers gets alpha 1.
    EXPECT_EQ(d->Colors[2], glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(d->cupPath, "Cups/cup_jar");
    EXPECT_TRUE(d->autoChangeWater);
    EXPECT_EQ(d->PreviewName(), "drink_16");
}

TEST(LevelDataTest, BadInputIsRefusedWithALogLine) {
    // The two counts are compared for kept drinks; a refused one has nothing to count.
    struct Case { const char* json; bool kept; size_t colors; size_t toppings; };
    // In the colour case 2 is out of range, [0, 0] is too short and "red" is no hex text, which
    // leaves one. In the last topping case 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits,
    // and -2147483649 is one below the smallest int, so 7 alone stays.
    const Case cases[] = {
        {R"([1,2])", false, 0, 0},
        {R"({"name": "no id"})", false, 0, 0},
        {R"({"ID": "3"})", false, 0, 0},
        {R"({"ID": 1.5})", false, 0, 0},
        {R"({"ID": 1, "PreviewImage": "a", "Cup": "c", "Colors": [[2, 0, 0], [0, 0], "red", [0.1, 0.2, 0.3]]})", true, 1, 0},
        {R"({"ID": 1, "PreviewImage": "a", "Cup": "c", "IDTopings": [1, "x", 2.5, 3]})", true, 0, 2},
        {R"({"ID": 1, "PreviewImage": "a", "Cup": "c", "IDTopings": [4294967297, -2147483649, 7]})", true, 0, 1},
        // The largest whole number JSON gives must not wrap to -1 and pass the range check.
        {R"({"ID": 18446744073709551615, "PreviewImage": "a", "Cup": "c"})", false, 0, 0},
        {R"({"ID": 2147483648, "PreviewImage": "a", "Cup": "c"})", false, 0, 0},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a line from an earlier one cannot satisfy the count
        // below.
        engine::LogCapture log;
        auto d = LevelData::FromJson(nlohmann::json::parse(c.json), "case");
        EXPECT_EQ(static_cast<bool>(d), c.kept) << c.json;
        // Kept drinks must log too: dropping a list element is not silent.
        EXPECT_GE(log.Count("level case:", engine::LogLevel::Error), 1) << c.json;
        if (d) {
            EXPECT_EQ(d->Colors.size(), c.colors) << c.json;
            EXPECT_EQ(d->IDTopings.size(), c.toppings) << c.json;
        }
    }
}

// An explicit null counts as a wrong type and not as an absent member, as the "name" case shows.
TEST(LevelDataTest, AWronglyTypedMemberSkipsTheDrinkNamingFileDrinkAndMember) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("Colors": "blue")", R"(level case: drink 1: "Colors" is not a list, entry skipped)"},
        {R"("IDTopings": 3)", R"(level case: drink 1: "IDTopings" is not a list, entry skipped)"},
        {R"("autoChangeWater": "yes")", R"(level case: drink 1: "autoChangeWater" is not true or false, entry skipped)"},
        {R"("Cup": 5)", R"(level case: drink 1: "Cup" is not a text, entry skipped)"},
        {R"("PreviewImage": {})", R"(level case: drink 1: "PreviewImage" is not a text, entry skipped)"},
        {R"("name": null)", R"(level case: drink 1: "name" is not a text, entry skipped)"},
    };
    for (const auto& [member, line] : cases) {
        engine::LogCapture log;
        // The bad member goes last. For "Cup" and "PreviewImage" the key then stands twice in the
        // object, and the parser keeps the later value, the bad one.
        const std::string json = std::string(R"({"ID": 1, "PreviewImage": "a", "Cup": "c", )") + member + "}";
        EXPECT_FALSE(LevelData::FromJson(nlohmann::json::parse(json), "case")) << json;
        EXPECT_TRUE(log.Contains(line)) << log.Text();
    }
}

// Leaving "Colors" out is allowed and logs nothing, unlike giving it a wrong type.
TEST(LevelDataTest, NoColoursIsAValidDrinkWithoutValves) {
    engine::LogCapture log;
    auto d = LevelData::FromJson(nlohmann::json::parse(R"({"ID": 2, "PreviewImage": "p", "Cup": "c"})"), "x");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Colors.empty());
    EXPECT_EQ(log.Count("level x:"), 0);
}

// The packaged drinks: at least 30, IDs 0, 1 and 16 among them, 1 to 4 colours each, all clean.
TEST(LevelDataTest, PackagedDrinksAreComplete) {
    engine::LogCapture log;
    std::set<int> ids;
    int autoChange = 0;
    const auto paths = engine::Resources::List("Levels", {".json"});
    for (const auto& path : paths) {
        auto j = engine::Resources::LoadJson(path);
        ASSERT_TRUE(j) << path;
        auto d = LevelData::FromJson(*j, path);
        ASSERT_TRUE(d) << path;
        // FromJson sees one drink at a time and cannot notice a repeated ID, so the set compares
        // them across files.
        EXPECT_TRUE(ids.insert(d->ID).second) << "duplicate ID in " << path;
        EXPECT_GE(d->Colors.size(), 1u) << path;
        EXPECT_LE(d->Colors.size(), 4u) << path;
        // Preview paths are written without an extension, so the lookup is told to try .png.
        EXPECT_FALSE(engine::Resources::ResolveFile(d->previewPath, {".png"}).empty()) << path;
        // The flag adds 0 or 1, which makes this the number of drinks that change their water by
        // themselves.
        autoChange += d->autoChangeWater;
    }
    EXPECT_GE(ids.size(), 30u);
    for (int id : {0, 1, 16}) EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_GT(autoChange, 0);
    EXPECT_EQ(log.Count("level "), 0) << log.Text();
}

} // namespace
