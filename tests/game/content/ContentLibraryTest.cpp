// The content read from the assets: the packaged catalogues, and drink files with mistakes.
#include "support/SceneHarness.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "game/content/ContentLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Walks the built templates instead of the catalogue text, so a picture that was not found shows
// up as a placeholder sprite here.
TEST(ContentLibraryTest, PackagedCataloguesBuildTheirTemplates) {
    testing_support::SceneHarness h;
    game::ContentLibrary::RegisterTemplates();
    const auto cups = game::ContentLibrary::LoadCups();
    ASSERT_GE(cups.size(), 6u);
    // insert() gives false in its second member for an ID already present, so a repeated ID is
    // reported with the name of the later cup.
    std::set<int> ids;
    for (const auto& c : cups) {
        EXPECT_TRUE(ids.insert(c.ID).second) << c.name;
        // The glass picture sits on child 0, so a template without children has to end the test
        // before GetChild(0) runs.
        ASSERT_GT(c.cupTemplate->transform().ChildCount(), 0) << c.name;
        auto* glass = c.cupTemplate->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(glass, nullptr) << c.name;
        EXPECT_FALSE(glass->sprite->IsPlaceholder()) << c.name;
        EXPECT_EQ(c.cupTemplate->GetComponents<engine::Collider2D>().size(), 3u) << "two walls and a floor";
        EXPECT_FALSE(c.button->IsPlaceholder()) << c.name;
    }
    const auto toppings = game::ContentLibrary::LoadToppings();
    ASSERT_EQ(toppings.size(), 12u);
    // Equal densities fall together in the set. The twelve toppings may share weights as long as
    // six different values remain.
    std::set<float> densities;
    for (auto* t : toppings) {
        EXPECT_NE(t->GetComponent<engine::Rigidbody2D>(), nullptr) << t->name;
        // An ASSERT, because the next line reads the density through this pointer.
        ASSERT_NE(t->GetComponent<engine::Collider2D>(), nullptr) << t->name;
        densities.insert(t->GetComponent<engine::Collider2D>()->density);
        EXPECT_FALSE(t->GetComponent<engine::SpriteRenderer>()->sprite->IsPlaceholder()) << t->name;
    }
    EXPECT_GE(densities.size(), 6u) << "toppings of different weights";
    EXPECT_EQ(game::ContentLibrary::LoadStraws().size(), 4u);
    const auto levels = game::ContentLibrary::LoadLevels();
    ASSERT_GE(levels.size(), 30u);
    for (const auto& l : levels) EXPECT_TRUE(l->Cup) << l->ID;
    // Checked last so that it covers the cups, toppings, straws and levels loaded above.
    EXPECT_EQ(h.log.Count("", engine::LogLevel::Error), 0) << h.log.Text();
}

// Of five files two survive: a.json with ID 3 and c.json with ID 1. The list comes back ordered by
// ID and not by file name, so c.json is levels[0].
TEST(ContentLibraryTest, DrinkFilesWithMistakesAreSkippedOrMended) {
    testing_support::SceneHarness h;
    game::ContentLibrary::RegisterTemplates();
    // A scratch assets folder: the drink files under test, the real pictures beside them.
    const auto root = std::filesystem::temp_directory_path() / ("tiltandsip-levels-" + std::to_string(::getpid()));
    const std::string folder = "Levels";
    const auto dir = root / folder;
    // Creates the scratch root as well as the folder in it; the link made next needs the root to
    // exist.
    std::filesystem::create_directories(dir);
    // Root() has to be read before SetRoot() below changes it, otherwise the link would point into
    // the scratch folder itself.
    std::filesystem::create_directory_symlink(std::filesystem::path(engine::Resources::Root()) / "Sprites", root / "Sprites");
    engine::Resources::SetRoot(root.string());
    std::ofstream(dir / "a.json") << R"({"ID": 3, "PreviewImage": "Sprites/Drinks/drink_03", "Cup": "Cups/no_such_cup", "Colors": []})";
    // Repeats the ID of a.json but names a known cup. levels[1] having no cup therefore shows that
    // a.json was the one kept.
    std::ofstream(dir / "b.json") << R"({"ID": 3, "PreviewImage": "Sprites/Drinks/drink_03", "Cup": "Cups/cup_tall"})";
    std::ofstream(dir / "c.json") << R"({"ID": 1, "PreviewImage": "Sprites/Drinks/drink_01", "Cup": "Cups/cup_mug", "Colors": [[1, 0, 0]]})";
    std::ofstream(dir / "d.json") << "{ not json";
    std::ofstream(dir / "e.json") << R"({"name": "no id"})";
    const auto levels = game::ContentLibrary::LoadLevels(folder);
    // The root is static state shared with the other tests. It is set again, and the folder
    // removed, before the first ASSERT, which would leave the function early.
    engine::Resources::SetRoot("");
    // remove_all() deletes the symbolic link without following it, so the real pictures stay.
    std::filesystem::remove_all(root);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]->ID, 1);
    EXPECT_EQ(levels[1]->ID, 3);
    EXPECT_FALSE(levels[1]->Cup) << "an unknown cup places no cup";
    EXPECT_TRUE(levels[1]->Colors.empty());
    EXPECT_TRUE(h.log.Contains("unknown cup template \"Cups/no_such_cup\""));
    EXPECT_TRUE(h.log.Contains("is already used"));
    EXPECT_TRUE(h.log.Contains("\"ID\" missing"));
}

// Each catalogue has one good entry, and the others have one wrongly typed member each. One
// mistake must cost its own entry and not the rest of the file.
TEST(ContentLibraryTest, WronglyTypedMembersSkipTheirEntryNamingFileEntryAndMember) {
    testing_support::SceneHarness h;
    // The process ID in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("tiltandsip-typed-" + std::to_string(::getpid()));
    for (const char* folder : {"Cups", "Toppings", "Straws"}) std::filesystem::create_directories(root / folder);
    // The last entry has a number as its name, so its log line cannot name it and quotes the entry
    // instead.
    std::ofstream(root / "Toppings/toppings.json") << R"([
        {"name": "t_good", "shape": "box", "size": 0.5},
        {"name": "t_shape", "shape": 5},
        {"name": "t_size", "size": "big"},
        {"name": "t_density", "density": [1]},
        {"name": "t_sprite", "sprite": 3},
        {"name": 7}])";
    // The ID of c_huge is 2^64 - 1. It is a whole number in JSON but does not fit an int, so it is
    // refused as if it were not whole.
    std::ofstream(root / "Cups/cups.json") << R"([
        {"name": "c_good", "ID": 91},
        {"name": "c_huge", "ID": 18446744073709551615},
        {"name": "c_height", "ID": 92, "height": "tall"},
        {"name": "c_button", "ID": 93, "button": true},
        {"name": "c_stem", "ID": 94, "stem": "long"}])";
    std::ofstream(root / "Straws/straws.json") << R"([{"name": "s_good"}, {"name": "s_sprite", "sprite": false}])";
    engine::Resources::SetRoot(root.string());
    game::ContentLibrary::RegisterTemplates();
    const auto toppings = game::ContentLibrary::LoadToppings();
    const auto cups = game::ContentLibrary::LoadCups();
    const auto straws = game::ContentLibrary::LoadStraws();
    engine::Resources::SetRoot("");
    std::filesystem::remove_all(root);

    // The size is asserted before element 0 is read; an empty list would have no element there.
    ASSERT_EQ(toppings.size(), 1u);
    EXPECT_EQ(toppings[0]->name, "t_good");
    ASSERT_EQ(cups.size(), 1u);
    EXPECT_EQ(cups[0].ID, 91);
    ASSERT_EQ(straws.size(), 1u);
    EXPECT_EQ(straws[0]->name, "s_good");
    // The lines read file, entry, member, reason. The nameless entry appears as {"name":7},
    // without the space the file has, because it is written out again from the parsed value.
    for (const char* line : {R"(Toppings/toppings.json: t_shape: "shape" is not a text, entry skipped)",
                             R"(Toppings/toppings.json: t_size: "size" is not a number, entry skipped)",
                             R"(Toppings/toppings.json: t_density: "density" is not a number, entry skipped)",
                             R"(Toppings/toppings.json: t_sprite: "sprite" is not a text, entry skipped)",
                             R"(Toppings/toppings.json: entry {"name":7} has no usable "name")",
                             R"(Cups/cups.json: c_huge: "ID" is not a whole number, entry skipped)",
                             R"(Cups/cups.json: c_height: "height" is not a number, entry skipped)",
                             R"(Cups/cups.json: c_button: "button" is not a text, entry skipped)",
                             R"(Cups/cups.json: c_stem: "stem" is not a number, entry skipped)",
                             R"(Straws/straws.json: s_sprite: "sprite" is not a text, entry skipped)"})
        EXPECT_TRUE(h.log.Contains(line)) << line << "\n" << h.log.Text();
}

} // namespace
