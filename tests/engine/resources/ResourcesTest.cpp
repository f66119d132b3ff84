/*
 * Checks how asset paths become text, JSON, sprites, templates and audio clips, and what comes
 * back when they can't. The fixture writes its own small assets folder and points Resources at it;
 * the root and audio tests do without the fixture and use the folder Resources finds by itself.
 * The root and the cache are static and outlive a test, so the fixture resets both before and
 * after its body. Failures are mostly checked from two sides: an empty result or placeholder for
 * the caller, and a line in the captured log.
 */
#include "engine/resources/Resources.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A throw-away assets folder with good and broken files.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        root = fs::path(h.DataDir()) / "assets";
        Write("Languages/EN.txt", "key,value\n");
        Write("Data/config.json", R"({"version": 3, "name": "cfg"})");
        Write("Data/broken.json", R"({"version": 3,)");
        Write("Art/broken.png", "this is not a png");
        // Written b before a, so creation order can't pass for the name order that List is
        // expected to give.
        Write("Sound/b_second.wav", "x");
        Write("Sound/a_first.ogg", "x");
        Write("Sound/notes.txt", "x");
        Write("Sound/.hidden.wav", "x");
        // The path "../assets/secret" leads back to this existing file, so its refusal comes from
        // the path and not from a missing file.
        Write("secret.txt", "outside");
        PixelBuffer px(4, 2);
        for (size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i] = px.rgba[i + 3] = 255;
        // EXPECT, because ASSERT_TRUE contains a return that a constructor can't hold.
        EXPECT_TRUE(SavePng(px, (root / "Art/cup.png").string()));
        Resources::SetRoot(root.string());
        // Each test asks for the same paths, so an entry cached under an earlier root could answer
        // for this folder's file.
        Resources::ClearCache();
    }
    // Runs while h is still alive; without the reset, later tests would go on looking in this
    // test's folder.
    ~ResourcesTest() override {
        Resources::SetRoot("");
        Resources::ClearCache();
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a test reads it.
        std::ofstream(root / rel) << text;
    }

    testing_support::SceneHarness h;
    fs::path root;
};

TEST(ResourcesRootTest, SetRootThenTsAssetsThenTheFolderBesideTheBinary) {
    const char* saved = std::getenv("TS_ASSETS");
    // Copied because unsetenv and setenv may invalidate the pointer getenv returned; afterwards
    // saved only tells whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    unsetenv("TS_ASSETS");
    Resources::SetRoot("");
    // The build links the assets folder beside every program, this test binary included.
    const std::string beside = Resources::Root();
    EXPECT_TRUE(fs::is_directory(beside)) << beside;
    EXPECT_TRUE(fs::exists(fs::path(beside) / "Languages")) << beside;
    EXPECT_NE(beside, "assets") << "found beside the binary, not through the working directory";
    // Root() has already answered once, so this also shows that the answer follows later changes.
    // The trailing slash is dropped from the result.
    setenv("TS_ASSETS", "/elsewhere/assets/", 1);
    EXPECT_EQ(Resources::Root(), "/elsewhere/assets");
    Resources::SetRoot("/chosen");
    EXPECT_EQ(Resources::Root(), "/chosen");
    // An empty root means "none chosen": with the variable gone too, the search must end at the
    // same folder as at the start.
    Resources::SetRoot("");
    unsetenv("TS_ASSETS");
    EXPECT_EQ(Resources::Root(), beside);
    if (saved) setenv("TS_ASSETS", savedValue.c_str(), 1);
}

TEST_F(ResourcesTest, TextAndJsonByPathWithOrWithoutExtension) {
    EXPECT_EQ(Resources::LoadText("Languages/EN"), "key,value\n");
    EXPECT_EQ(Resources::LoadText("Languages/EN.txt"), "key,value\n");
    auto json = Resources::LoadJson("Data/config");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["version"], 3);
    EXPECT_TRUE(Resources::Exists("Data/config"));
    EXPECT_FALSE(Resources::Exists("Data/nothing"));
}

TEST_F(ResourcesTest, MissingBrokenAndEscapingPathsGiveEmptyResultsAndALine) {
    struct Case {
        // A plain function pointer is enough: LoadText fits as it is, and the json lambda converts
        // to one because it captures nothing.
        std::optional<std::string> (*load)(const std::string&);
        const char* path;
        const char* logPart;
    };
    auto json = [](const std::string& p) -> std::optional<std::string> {
        auto j = Resources::LoadJson(p);
        return j ? std::optional<std::string>(j->dump()) : std::nullopt;
    };
    const std::vector<Case> cases = {
        {&Resources::LoadText, "Languages/XX", "Languages/XX"},
        {json, "Data/broken", "broken.json"},
        {json, "Data/missing", "Data/missing"},
        {&Resources::LoadText, "../assets/secret", "refused"},
        {&Resources::LoadText, "Data/../../secret", "refused"},
        {&Resources::LoadText, "/etc/hostname", "refused"},
        {&Resources::LoadText, "", "refused"},
    };
    for (const auto& c : cases) {
        // Several cases in a row expect "refused", so a line left from the previous one would
        // satisfy the next.
        h.log.Clear();
        EXPECT_FALSE(c.load(c.path)) << c.path;
        EXPECT_TRUE(h.log.Contains(c.logPart)) << c.path << "\n" << h.log.Text();
    }
    // The last Clear() removed the line from the loop's own load of this file. The count going
    // from 0 to 1 shows that a repeated load of broken JSON is reported again.
    EXPECT_EQ(h.log.Count("not valid JSON"), 0);
    Resources::LoadJson("Data/broken");
    EXPECT_EQ(h.log.Count("not valid JSON", LogLevel::Error), 1);
}

TEST_F(ResourcesTest, SpritesAreSharedAndBrokenImagesShowThePlaceholder) {
    auto cup = Resources::LoadSprite("Art/cup", 2.0f);
    ASSERT_TRUE(cup);
    EXPECT_FALSE(cup->IsPlaceholder());
    EXPECT_EQ(cup->name(), "cup");
    // The picture is 4x2 pixels at 2 pixels per unit: 4 / 2 = 2 wide and 2 / 2 = 1 high.
    EXPECT_EQ(cup->WorldSize(), glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(Resources::LoadSprite("Art/cup", 2.0f).get(), cup.get());
    EXPECT_EQ(Resources::LoadTexture("Art/cup").get(), cup->texture().get());
    EXPECT_EQ(cup->texture()->Pixels().At(0, 0)[0], 255);

    // One file exists but can't be decoded, the other doesn't exist; both must end in the same 1x1
    // unit placeholder.
    for (const char* path : {"Art/broken", "Art/none"}) {
        h.log.Clear();
        auto s = Resources::LoadSprite(path);
        ASSERT_TRUE(s) << path;
        EXPECT_TRUE(s->IsPlaceholder()) << path;
        EXPECT_EQ(s->name(), fs::path(path).filename().string());
        EXPECT_EQ(s->WorldSize(), glm::vec2(1.0f, 1.0f));
        EXPECT_GE(h.log.Count(fs::path(path).filename().string(), LogLevel::Error), 1) << h.log.Text();
        const auto* px = s->texture()->Pixels().At(0, 0);
        // Opaque magenta. The bytes are widened to int so a failure prints numbers, and the extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), (std::array<int, 4>{255, 0, 255, 255}));
    }
}

TEST_F(ResourcesTest, ListsAFolderByName) {
    EXPECT_EQ(Resources::List("Sound", {".wav", ".ogg"}), (std::vector<std::string>{"Sound/a_first", "Sound/b_second"}));
    // The folder holds four files; without a filter notes.txt counts, but the one whose name
    // starts with a dot doesn't.
    EXPECT_EQ(Resources::List("Sound").size(), 3u);
    EXPECT_TRUE(Resources::List("NoFolder").empty());
    EXPECT_TRUE(h.log.Contains("NoFolder"));
    // This names the root itself by way of its parent, and is still turned away.
    EXPECT_TRUE(Resources::List("../assets").empty());
}

TEST_F(ResourcesTest, TemplatesAreBuiltOnceIntoTheTemplateStore) {
    int builds = 0;
    Resources::RegisterTemplate("Ads/item_ad", [&](GameObject& root) {
        ++builds;
        // The child is created in the scene of the root it was handed, so the whole template lives
        // in the template store and not in the running scene.
        auto* child = root.scene()->CreateGameObject("icon", &root.transform());
        child->AddComponent<SpriteRenderer>()->sortingOrder = 7;
    });
    GameObject* t = Resources::LoadTemplate("Ads/item_ad");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "item_ad");
    EXPECT_EQ(t->scene(), &h.engine.templates());
    EXPECT_EQ(Resources::LoadTemplate("Ads/item_ad"), t);
    EXPECT_EQ(builds, 1);
    // No file has this path: a registered template is enough for Exists.
    EXPECT_TRUE(Resources::Exists("Ads/item_ad"));
    // The copy goes into the running scene and brings the child along with the value set on its
    // component.
    GameObject* copy = Instantiate(t);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->transform().ChildCount(), 1);
    EXPECT_EQ(copy->transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>()->sortingOrder, 7);
    EXPECT_EQ(copy->scene(), &h.engine.scene());

    EXPECT_EQ(Resources::LoadTemplate("Ads/unknown"), nullptr);
    EXPECT_TRUE(h.log.Contains("Ads/unknown"));
    // An exception from a builder stops at LoadTemplate, which turns it into a null result and one
    // error line with its message.
    Resources::RegisterTemplate("Ads/throws", [](GameObject&) { throw std::runtime_error("no art"); });
    EXPECT_EQ(Resources::LoadTemplate("Ads/throws"), nullptr);
    EXPECT_EQ(h.log.Count("no art", LogLevel::Error), 1);
}

TEST_F(ResourcesTest, PreloadedImagesAreTheOnesLoadTextureWouldMake) {
    PixelBuffer px(3, 5);
    // The product wraps at 256, for example 7 * 37 = 259 is stored as 3, so alpha varies too and
    // the later comparison covers partly transparent pixels.
    for (size_t i = 0; i < px.rgba.size(); ++i) px.rgba[i] = static_cast<std::uint8_t>(i * 37);
    ASSERT_TRUE(SavePng(px, (root / "Art/Deep/er/mug.png").string()));
    Write("Art/notes.txt", "not an image");
    // Started after the files are written, so it covers only what preloading and the loads after
    // it report.
    engine::LogCapture log;
    EXPECT_EQ(Resources::PreloadImages("Art"), 2) << "cup and mug; the broken PNG is left alone";
    EXPECT_FALSE(log.Contains("broken")) << "reported when it is asked for, not before";
    const auto mug = Resources::LoadTexture("Art/Deep/er/mug");
    EXPECT_EQ(mug->name(), "mug");
    EXPECT_TRUE(mug->Pixels().rgba == px.rgba);
    EXPECT_EQ(Resources::LoadSprite("Art/cup", 2.0f)->texture().get(), Resources::LoadTexture("Art/cup").get());
    // Cached already: nothing decoded again, and the cached texture stays.
    EXPECT_EQ(Resources::PreloadImages("Art"), 0);
    EXPECT_EQ(Resources::LoadTexture("Art/Deep/er/mug").get(), mug.get());
    EXPECT_TRUE(Resources::LoadTexture("Art/broken")->IsPlaceholder());
    EXPECT_TRUE(log.Contains("broken"));
    // A path out of the root and a folder that doesn't exist both count as 0 images.
    EXPECT_EQ(Resources::PreloadImages("../Art"), 0);
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_EQ(Resources::PreloadImages("NoSuchFolder"), 0);
}

} // namespace

namespace {

// The packaged sounds, through the audio layer's loader.
TEST(ResourcesAudio, LoadsTheSoundFolderByName) {
    engine::LogCapture log;
    auto clips = Resources::LoadAllAudioClips("Sound");
    ASSERT_GE(clips.size(), 3u);
    std::vector<std::string> names;
    for (const auto& c : clips) names.push_back(c->name());
    // The clips must arrive in name order already; nothing here sorts them.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "btn_click"), names.end());
    EXPECT_GT(Resources::LoadAudioClip("Sound/water_pour")->length(), 0.0f);
    EXPECT_EQ(Resources::LoadAudioClip("Sound/no_such_sound"), nullptr);
    EXPECT_TRUE(log.Contains("Sound/no_such_sound"));
    EXPECT_EQ(Resources::LoadAudioClip("../Sound/btn_click"), nullptr);
    EXPECT_TRUE(log.Contains("refused"));
}

} // namespace
