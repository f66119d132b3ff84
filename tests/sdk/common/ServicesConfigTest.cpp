/*
 * Checks how the services configuration finds its assets folder, reports broken JSON and reads
 * single members out of a section. Faulty text goes through LoadText and the captured log is
 * searched for the position of the fault. The member readers are then called on a section parsed
 * in the test, where a wrong value gives the caller's default plus a warning. The resources root
 * is global state, so the test that changes it also sets it back.
 */
#include "sdk/common/ServicesConfig.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "sdk/StandInTestBase.h"

#include <gtest/gtest.h>

namespace {

class ServicesConfigTest : public StandInTestBase {};

TEST_F(ServicesConfigTest, PackagedFilesComeFromTheOneAssetsFolder) {
    EXPECT_EQ(sdk::ServicesConfig::AssetsDir(), engine::Resources::Root());
    // AssetsDir() has to follow a root set later, so a value cached at the first call would fail
    // the next check.
    engine::Resources::SetRoot(dir);
    EXPECT_EQ(sdk::ServicesConfig::AssetsDir(), dir) << "a root set for the resources holds for the services too";
    engine::Resources::SetRoot("");
}

TEST_F(ServicesConfigTest, ABrokenFileIsNamedWithTheLineAndColumnOfTheFault) {
    engine::LogCapture log;
    struct Case {
        const char* text;
        const char* where;
    };
    for (const Case& c : {Case{"{\n  \"network\": {\"online\": tru}\n}", "(line 2, column 28)"},
                          Case{"{\"a\": 1,", "(line 1, column 9)"},
                          Case{"", "(line 1, column 1)"},
                          Case{"{\n\n\n  \"x\" 1}", "(line 4, column 7)"}}) {
        SCOPED_TRACE(c.text);
        log.Clear();
        EXPECT_FALSE(sdk::ServicesConfig::LoadText(c.text, "services.json"));
        EXPECT_TRUE(log.Contains(std::string("[services] services.json is not valid JSON ") + c.where)) << log.Text();
    }
}

TEST_F(ServicesConfigTest, MembersOfTheWrongKindKeepTheDefaultWithOneWarningInOneForm) {
    engine::LogCapture log;
    const auto section = nlohmann::json::parse(R"({"count": "many", "on": 1, "name": 5, "inner": [], "old_name": 1,
                                                   "rate": 7, "oldKey": 2})");
    EXPECT_EQ(sdk::ReadNumber(section, "demo", "count", 3, 0, 10), 3);
    EXPECT_TRUE(sdk::ReadBool(section, "demo", "on", true));
    EXPECT_EQ(sdk::ReadString(section, "demo", "name", "x"), "x");
    EXPECT_TRUE(sdk::ReadObject(section, "demo", "inner").empty());
    EXPECT_EQ(sdk::ReadNumber(section, "demo", "rate", 1, 0, 5), 1);
    EXPECT_EQ(sdk::ReadNumber(section, "demo", "old_key", 0, 0, 5), 2) << "the old spelling is still read";
    EXPECT_EQ(sdk::ReadNumber(section, "demo", "absent_key", 4, 0, 5), 4);
    for (const char* line : {"demo.count must be a number", "demo.on must be true or false", "demo.name must be a string",
                             "demo.inner must be an object", "demo.rate = 7 is outside 0..5",
                             "demo.oldKey is an old spelling: write demo.old_key"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    // Five wrong values and one old spelling make six lines, so the missing absent_key must take
    // its default 4 silently.
    EXPECT_EQ(log.Count("[services]"), 6) << log.Text();
}

} // namespace
