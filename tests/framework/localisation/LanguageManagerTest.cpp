/*
 * Runs the language manager against a small settings screen and translated labels. In its first
 * frame the manager reads the stored LAN value, loads the translation table and announces through
 * the observer whether a choice existed. After that, ChangeLanguage or a button press stores the
 * new choice and refreshes the labels and button highlights. Prefs and resource roots must
 * therefore be prepared before the first frame.
 */
#include "framework/core/Observer.h"
#include "framework/localisation/LanguageChild.h"
#include "framework/localisation/LanguageManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <unistd.h>

using namespace ZOLT;

namespace {

class LanguageManagerTest : public ::testing::Test {
protected:
    // A LAN value left by another test would turn a first launch into a second one.
    void SetUp() override { engine::PlayerPrefs::DeleteAll(); }

    /// The settings screen with four language buttons (EN, PO, HI, SP), each with a background
    /// image as first child and a label.
    void Build() {
        auto* bus = h.Create("Observer");
        observer = bus->AddComponent<Observer>();
        // Subscribes before any frame runs, so the announcement made during start-up is not
        // missed. The payload must be exactly a bool, because any_cast throws std::bad_any_cast
        // for another type.
        observer->Subcribe("LAN_1ST", [this](const std::any& v) { notified.push_back(std::any_cast<bool>(v)); });
        auto* g = h.Create("Language");
        lm = g->AddComponent<LanguageManager>();
        menu = h.Create("Menu");
        // The menu starts hidden and the settings screen visible. A first launch leaves them so,
        // and a stored language swaps them.
        menu->SetActive(false);
        setting = h.Create("Setting");
        auto* row = h.Create("Buttons", &setting->transform());
        // Creation order ties a button to its language number: 0 is EN, 1 PO, 2 HI and 3 SP.
        for (const char* code : {"EN", "PO", "HI", "SP"}) {
            auto* b = h.Create(code, &row->transform());
            buttons.push_back(b->AddComponent<engine::Button>());
            // Must be created before the label to become the button's first child.
            images.push_back(h.Create("Bg", &b->transform())->AddComponent<engine::Image>());
            labels.push_back(h.Create("Label", &b->transform())->AddComponent<engine::Text>());
        }
        // The fields are wired before the first frame, since the manager already switches screens
        // and highlights a button during start-up.
        lm->_canvasMenu = menu;
        lm->_canvasSetting = setting;
        lm->_languageBtnManager = row;
        lm->_selectedLan = selected;
        lm->_normalLan = normal;
        lm->choose_color = {1, 0, 0, 1};
        lm->normal_color = {0, 0, 0, 1};
    }
    engine::Text* Label(const std::string& key) {
        auto* g = h.Create("Label-" + key);
        auto* text = g->AddComponent<engine::Text>();
        // This text differs from any key or translation, so a test can tell an untouched label
        // from one that fell back to its key.
        text->SetText("own text");
        g->AddComponent<LanguageChild>()->_key = key;
        return text;
    }

    // Owns the scene. The raw pointers below refer to objects inside it and are valid only while
    // those objects live.
    testing_support::SceneHarness h;
    Observer* observer = nullptr;
    LanguageManager* lm = nullptr;
    engine::GameObject* menu = nullptr;
    engine::GameObject* setting = nullptr;
    std::vector<engine::Button*> buttons;
    std::vector<engine::Image*> images;
    std::vector<engine::Text*> labels;
    std::shared_ptr<engine::Sprite> selected = engine::Sprite::Placeholder();
    std::shared_ptr<engine::Sprite> normal = engine::Sprite::Placeholder();
    std::vector<bool> notified;
};

TEST_F(LanguageManagerTest, FirstLaunchChoosesEnglishSecondLaunchRestoresTheChoice) {
    Build();
    auto* play = Label("play");
    h.Frame();
    EXPECT_EQ(lm->_currentLanguage, LanguageName::EN);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LAN", -1), 0);
    // The announced value tells whether a stored language was found: false on a first launch, true
    // later, even if the stored number is unusable.
    EXPECT_EQ(notified, std::vector<bool>{false});
    EXPECT_FALSE(menu->ActiveSelf());
    EXPECT_TRUE(setting->ActiveSelf());
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Observer Lan False! <===="));
    h.Frame();
    EXPECT_EQ(play->GetText(), "Play");
    EXPECT_EQ(images[0]->sprite, selected);
    EXPECT_EQ(images[1]->sprite, normal);

    // Index 2 becomes the current language and the stored number 2. Label text, background and
    // colours change within the press itself, as no frame runs before the checks.
    buttons[2]->Press();  // the third button: Hindi
    EXPECT_EQ(lm->_currentLanguage, LanguageName::HI);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LAN", -1), 2);
    EXPECT_EQ(play->GetText(), "खेलें");
    EXPECT_EQ(images[2]->sprite, selected);
    EXPECT_EQ(labels[2]->color, lm->choose_color);
    EXPECT_EQ(labels[0]->color, lm->normal_color);

}

TEST_F(LanguageManagerTest, SecondLaunchRestoresTheStoredLanguageAndShowsTheMenu) {
    engine::PlayerPrefs::SetInt("LAN", 2);  // what the first launch left behind
    Build();
    auto* play = Label("play");
    h.RunFrames(2);
    EXPECT_EQ(lm->_currentLanguage, LanguageName::HI);
    EXPECT_EQ(notified, std::vector<bool>{true});
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Observer Lan True! <===="));
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(setting->ActiveSelf());
    EXPECT_EQ(play->GetText(), "खेलें");
}

TEST_F(LanguageManagerTest, TranslatorFallsBackToTheKeyNeverToEnglish) {
    Build();
    h.Frame();
    // The new table is merged into the packaged one, so "play" still translates afterwards. A
    // language code outside the four, such as ZZ, is stored as it is.
    lm->LoadTable(R"({"only_en": {"EN": "Hello"}, "xx": {"PO": "Olá", "ZZ": "kept"}})");
    lm->ChangeLanguage(LanguageName::PO);
    // English text exists for this key, yet the Portuguese lookup returns the key itself, which
    // makes a gap visible on screen.
    EXPECT_EQ(lm->Translator("only_en"), "only_en");
    EXPECT_EQ(lm->Translator("xx"), "Olá");
    EXPECT_EQ(lm->Translator("missing"), "missing");
    EXPECT_EQ(lm->Translator("play"), "Jogar");
    EXPECT_EQ(lm->_languageDict["xx"]["ZZ"], "kept");
    // A miss is logged once per key and language, however often a label asks.
    EXPECT_EQ(lm->Translator("missing"), "missing");
    EXPECT_EQ(h.log.Count("No PO text for the label key \"missing\""), 1);
    EXPECT_EQ(h.log.Count("No PO text for the label key \"only_en\""), 1);
    lm->ChangeLanguage(LanguageName::HI);
    EXPECT_EQ(lm->Translator("missing"), "missing");
    EXPECT_EQ(h.log.Count("No HI text for the label key \"missing\""), 1);
    EXPECT_EQ(h.log.Count("label key \"play\""), 0);
}

TEST_F(LanguageManagerTest, BadTablesAreLoggedAndSkipped) {
    Build();
    h.Frame();
    // Taken before the bad input. The unreadable text adds nothing, and of the second table only b
    // is accepted, so the size grows by one.
    const size_t before = lm->_languageDict.size();
    lm->LoadTable("{ not json");
    EXPECT_EQ(h.log.Count("Translation table Languages/EN is not a JSON object", engine::LogLevel::Error), 1);
    lm->LoadTable(R"({"a": "flat text", "b": {"EN": 5, "PO": "cinco"}})");
    EXPECT_EQ(h.log.Count("Translation key a holds string instead of an object", engine::LogLevel::Warning), 1);
    EXPECT_EQ(lm->_languageDict.count("a"), 0u);
    // A number is accepted as a translation and turned into its text form.
    EXPECT_EQ(lm->_languageDict["b"]["EN"], "5");
    EXPECT_EQ(lm->_languageDict.size(), before + 1);
}

TEST_F(LanguageManagerTest, MissingTableIsLoggedAndLabelsShowTheirKeys) {
    const auto root = std::filesystem::temp_directory_path() / ("tiltandsip-nolang-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // Points the resources at an empty folder before the manager's first frame, so the table
    // lookup fails.
    engine::Resources::SetRoot(root.string());
    Build();
    h.Frame();
    // The root is shared beyond this test, so it is changed back before the folder is deleted.
    engine::Resources::SetRoot("");
    std::filesystem::remove_all(root);
    EXPECT_EQ(h.log.Count("Translation table Languages/EN is missing", engine::LogLevel::Error), 1) << h.log.Text();
    EXPECT_TRUE(lm->_languageDict.empty());
    EXPECT_EQ(lm->Translator("play"), "play");
}

TEST_F(LanguageManagerTest, StoredLanguageOutsideTheFourShowsKeysAndHighlightsNothing) {
    // The number is kept, not replaced by a default. Since no language code matches 7, labels show
    // their keys and all four buttons stay normal.
    engine::PlayerPrefs::SetInt("LAN", 7);
    Build();
    auto* play = Label("play");
    h.RunFrames(2);
    EXPECT_EQ(static_cast<int>(lm->_currentLanguage), 7);
    EXPECT_TRUE(h.log.Contains("Stored language 7 is not one of EN, PO, HI, SP"));
    EXPECT_EQ(play->GetText(), "play");
    for (auto* img : images) EXPECT_EQ(img->sprite, normal);
    EXPECT_EQ(notified, std::vector<bool>{true});
}

TEST_F(LanguageManagerTest, LabelMadeBeforeTheManagerKeepsItsTextUntilTheManagerAppears) {
    // Without a manager there is nothing to translate with, so the label keeps its own text. It
    // must pick the manager up later, although it was created first.
    auto* early = Label("ads_break");
    h.RunFrames(2);
    EXPECT_EQ(early->GetText(), "own text");
    Build();
    h.RunFrames(2);
    EXPECT_EQ(early->GetText(), "Ads break");
    lm->ChangeLanguage(LanguageName::SP);
    EXPECT_EQ(early->GetText(), "Pausa publicitaria");
    engine::Destroy(&early->gameObject());
    h.Frame();
    // The destroyed label was the only one registered, so its removal leaves the list empty.
    EXPECT_EQ(lm->_observerLanguage.size(), 0u);
    lm->ChangeLanguage(LanguageName::EN);  // no dangling label is called
}

TEST_F(LanguageManagerTest, SetKeyRefreshesAndChains) {
    Build();
    auto* text = Label("play");
    h.RunFrames(2);
    auto* child = text->gameObject().GetComponent<LanguageChild>();
    // Returning the same component allows chained calls, and the text changes at once without
    // another frame.
    EXPECT_EQ(child->SetKey("loading"), child);
    EXPECT_EQ(text->GetText(), "Loading...");
    lm->gameObject().SetActive(false);
    // The manager logs this word when it is disabled. The spelling has to match the logged text.
    EXPECT_TRUE(h.log.Contains("disavkl"));
}

TEST(TranslationTableTest, EveryKeyHasAllFourLanguages) {
    testing_support::SceneHarness h;
    auto* lm = h.Create("Language")->AddComponent<LanguageManager>();
    h.Frame();
    // Guards the loop below, which would pass without checking anything if the table had not
    // loaded.
    ASSERT_GT(lm->_languageDict.size(), 40u);
    for (auto& [key, texts] : lm->_languageDict)
        for (const char* code : {"EN", "PO", "HI", "SP"}) {
            auto it = texts.find(code);
            // ASSERT rather than EXPECT, because the next line dereferences the iterator.
            ASSERT_NE(it, texts.end()) << key << " " << code;
            EXPECT_FALSE(it->second.empty()) << key << " " << code;
        }
}

} // namespace
