/*
 * Checks the settings side of UIManager: the sound and vibration toggles with their icons, and the
 * language list with its highlight. The fixture wires up the icons, sprites and four language
 * entries by hand, and closes PlayerPrefs before and after each test. The toggles share their
 * state with the tests through the stored keys SOUND and VIBRA, and an icon shows the opposite of
 * the stored state because it pictures what a tap will bring.
 */
#include "game/play/UIManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>

using engine::Image;
using engine::PlayerPrefs;
using game::UIManager;

namespace {

std::shared_ptr<engine::Sprite> Pic() { return engine::Sprite::Placeholder(); }

class UIManagerSettingsTest : public ::testing::Test {
protected:
    UIManagerSettingsTest() {
        PlayerPrefs::Close();
        ui = h.Create("UIManager")->AddComponent<UIManager>();
        ui->_sound_icon = h.Create("sound")->AddComponent<Image>();
        ui->_vibra_icon = h.Create("vibra")->AddComponent<Image>();
        // Distinct sprites, so the test can tell which one is shown.
        ui->sound_on = std::make_shared<engine::Sprite>(*Pic());
        // Each copy has its own address, which is what tells the sprites apart when the pointers
        // are compared, though all show the same placeholder.
        ui->sound_off = std::make_shared<engine::Sprite>(*Pic());
        ui->vibrate_on = std::make_shared<engine::Sprite>(*Pic());
        ui->vibrate_off = std::make_shared<engine::Sprite>(*Pic());
        ui->_languageSelected = std::make_shared<engine::Sprite>(*Pic());
        ui->_languageNormal = std::make_shared<engine::Sprite>(*Pic());
        for (const char* name : {"EN", "PO", "HI", "SP"}) {
            auto* entry = h.Create(name);
            // The order of the two children matters: the label has to be child 1, where LabelColor
            // looks for it.
            h.Create("flag", &entry->transform());
            h.Create("label", &entry->transform())->AddComponent<engine::Text>();
            ui->_imageSelectLanguage.push_back(entry->AddComponent<Image>());
        }
    }
    ~UIManagerSettingsTest() override { PlayerPrefs::Close(); }
    glm::vec4 LabelColor(int i) const {
        return ui->_imageSelectLanguage[static_cast<size_t>(i)]->transform().GetChild(1)->gameObject().GetComponent<engine::Text>()->color;
    }

    testing_support::SceneHarness h;
    UIManager* ui = nullptr;
};

TEST_F(UIManagerSettingsTest, TheFirstFrameShowsWhatATapWillDo) {
    struct Case { int sound, vibra; bool soundShowsOff, vibraShowsOff; };
    // -1 = never stored (default 1).
    for (auto c : {Case{-1, -1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false}, Case{2, 2, true, true}}) {
        SCOPED_TRACE(testing::Message() << "SOUND " << c.sound << " VIBRA " << c.vibra);
        // Clears what the previous case stored; without this the -1 case would read old values
        // instead of the default.
        PlayerPrefs::DeleteAll();
        if (c.sound >= 0) PlayerPrefs::SetInt("SOUND", c.sound);
        if (c.vibra >= 0) PlayerPrefs::SetInt("VIBRA", c.vibra);
        ui->SetDefaultSound();
        EXPECT_EQ(ui->_sound_icon->sprite, c.soundShowsOff ? ui->sound_off : ui->sound_on);
        EXPECT_EQ(ui->_vibra_icon->sprite, c.vibraShowsOff ? ui->vibrate_off : ui->vibrate_on);
    }
    // The cases above call SetDefaultSound directly. This part leaves the call to the first frame,
    // with 0 stored so that the default of 1 cannot give the expected icon.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("SOUND", 0);
    h.Frame();  // Start runs SetDefaultSound
    EXPECT_EQ(ui->_sound_icon->sprite, ui->sound_on);
}

TEST_F(UIManagerSettingsTest, TogglesStoreTheirValueAndFlipTheirIcon) {
    ui->Sound(nullptr);
    // The fallback of -1 is a value no toggle stores, so a key that was never written cannot pass
    // for a stored 0 or 1. Here the unset SOUND counts as 1, and the tap turns it to 0.
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", -1), 0);
    EXPECT_EQ(ui->_sound_icon->sprite, ui->sound_on);
    ui->Sound(ui->_sound_icon.Get());
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", -1), 1);
    EXPECT_EQ(ui->_sound_icon->sprite, ui->sound_off);

    PlayerPrefs::SetInt("VIBRA", 2);  // not written by the game: the first tap stores 1
    // From 2 the tap must give 1, so the toggle cannot be a plain 1 - value, which would store -1.
    // The next tap goes from 1 to 0.
    ui->Vibra(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("VIBRA", -1), 1);
    EXPECT_EQ(ui->_vibra_icon->sprite, ui->vibrate_off);
    ui->Vibra(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("VIBRA", -1), 0);
    EXPECT_EQ(ui->_vibra_icon->sprite, ui->vibrate_on);
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", -1), 1);  // each toggle keeps to its own key

    ui->_sound_icon = nullptr;  // no icon: the value is still stored
    // SOUND was left at 1 above, so this tap stores 0.
    ui->Sound(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", -1), 0);
}

TEST_F(UIManagerSettingsTest, ChangeLanguageMovesTheHighlightLikeARadioGroup) {
    const glm::vec4 white(1, 1, 1, 1), black(0, 0, 0, 1);
    // The entry is picked by the image passed in, not by an index. Its label turns white and the
    // other three black.
    ui->changeLanguage(ui->_imageSelectLanguage[2].Get());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ui->_imageSelectLanguage[static_cast<size_t>(i)]->sprite, i == 2 ? ui->_languageSelected : ui->_languageNormal);
        EXPECT_EQ(LabelColor(i), i == 2 ? white : black);
    }
    // An image that is not in the list: every entry looks normal.
    Image* stranger = h.Create("stranger")->AddComponent<Image>();
    // This also has to undo the highlight that entry 2 still carries from the call above.
    ui->changeLanguage(stranger);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui->_imageSelectLanguage[static_cast<size_t>(i)]->sprite, ui->_languageNormal);
        EXPECT_EQ(LabelColor(i), black);
    }
    // An entry without its label: an error line, the others still follow.
    Image* bare = h.Create("bare")->AddComponent<Image>();
    ui->_imageSelectLanguage.push_back(bare);
    // The new entry has no children, so there is no label to colour. Its sprite must still change,
    // and the missing label is reported once under the object's name.
    ui->changeLanguage(bare);
    EXPECT_EQ(bare->sprite, ui->_languageSelected);
    EXPECT_EQ(h.log.Count("bare", engine::LogLevel::Error), 1) << h.log.Text();
    EXPECT_EQ(LabelColor(0), black);
}

} // namespace
