// The content read from the assets: the packaged catalogues, and drink files with mistakes.
#include "support/SceneHarness.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "game/play/ContentLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

TEST(ContentLibraryTest, PackagedCataloguesBuildTheirTemplates) {
    testing_support::SceneHarness h;
    // Templates come first: the catalogues and drinks refer to them when they load.
    game::ContentLibrary::RegisterTemplates();
    const auto cups = game::ContentLibrary::LoadCups();
    ASSERT_GE(cups.size(), 6u);
    std::set<int> ids;
    for (const auto& c : cups) {
        // insert reports false for a value already in the set, so a repeated cup ID fails here
        // under the cup's name.
        EXPECT_TRUE(ids.insert(c.ID).second) << c.name;
        ASSERT_GT(c.cupTemplate->transform().ChildCount(), 0) << c.name;
        // The glass picture sits on the template's first child; the ASSERT above makes sure that
        // child exists.
        auto* glass = c.cupTemplate->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(glass, nullptr) << c.name;
        EXPECT_FALSE(glass->sprite->IsPlaceholder()) << c.name;
        EXPECT_EQ(c.cupTemplate->GetComponents<engine::Collider2D>().size(), 3u) << "two walls and a floor";
        EXPECT_FALSE(c.button->IsPlaceholder()) << c.name;
    }
    const auto toppings = game::ContentLibrary::LoadToppings();
    ASSERT_EQ(toppings.size(), 12u);
    std::set<float> densities;
    for (auto* t : toppings) {
        EXPECT_NE(t->GetComponent<engine::Rigidbody2D>(), nullptr) << t->name;
        ASSERT_NE(t->GetComponent<engine::Collider2D>(), nullptr) << t->name;
        densities.insert(t->GetComponent<engine::Collider2D>()->density);
        EXPECT_FALSE(t->GetComponent<engine::SpriteRenderer>()->sprite->IsPlaceholder()) << t->name;
    }
    // The set keeps equal densities once, so its size is the number of different weights among the
    // 12 toppings.
    EXPECT_GE(densities.size(), 6u) << "toppings of different weights";
    EXPECT_EQ(game::ContentLibrary::LoadStraws().size(), 4u);
    const auto levels = game::ContentLibrary::LoadLevels();
    ASSERT_GE(levels.size(), 30u);
    for (const auto& l : levels) EXPECT_TRUE(l->Cup) << l->ID;
    EXPECT_EQ(h.log.Count("", engine::LogLevel::Error), 0) << h.log.Text();
}

TEST(ContentLibraryTest, DrinkFilesWithMistakesAreSkippedOrMended) {
    testing_support::SceneHarness h;
    game::ContentLibrary::RegisterTemplates();
    // A scratch assets folder: the drink files under test, the real pictures beside them.
    const auto root = std::filesystem::temp_directory_path() / ("tiltandsip-levels-" + std::to_string(::getpid()));
    const std::string folder = "Levels";
    const auto dir = root / folder;
    std::filesystem::create_directories(dir);
    // The real pictures are linked in while Root() still names the real assets; after SetRoot the
    // link would point at the scratch folder itself.
    std::filesystem::create_directory_symlink(std::filesystem::path(engine::Resources::Root()) / "Sprites", root / "Sprites");
    engine::Resources::SetRoot(root.string());
    // The first file names a cup that does not exist and has no colours, yet it is kept: the drink
    // loads without a cup.
    std::ofstream(dir / "a.json") << R"({"ID": 3, "PreviewImage": "Sprites/Drinks/drink_03", "Cup": "Cups/no_such_cup", "Colors": []})";
    // Same ID as a.json. The earlier file wins, as the missing cup of levels[1] shows further
    // down.
    std::ofstream(dir / "b.json") << R"({"ID": 3, "PreviewImage": "Sprites/Drinks/drink_03", "Cup": "Cups/cup_tall"})";
    // ID 1 comes after the two files with ID 3 but first in the result, as the list is ordered by
    // ID.
    std::ofstream(dir / "c.json") << R"({"ID": 1, "PreviewImage": "Sprites/Drinks/drink_01", "Cup": "Cups/cup_mug", "Colors": [[1, 0, 0]]})";
    std::ofstream(dir / "d.json") << "{ not json";
    std::ofstream(dir / "e.json") << R"({"name": "no id"})";
    const auto levels = game::ContentLibrary::LoadLevels(folder);
    // The root is switched and the folder removed before the ASSERT, which would leave the test at
    // once on a failure and skip them.
    engine::Resources::SetRoot("");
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

} // namespace
