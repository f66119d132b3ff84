/*
 * Drives ScriptedInput with short text scripts and checks what the game would see of them: clicks,
 * pointer and touch states, acceleration, keys, pause and quit. A ScriptScene gives each test a
 * clock of fixed steps, a canvas and an event system. A test loads a script, runs a number of
 * frames and reads the static Input state, which describes the latest frame only. Frame counts
 * therefore matter: the first frame is t = 0, so n frames end at t = (n - 1) * 0.1. The last two
 * tests mostly look at parsing, through the value Load returns, the log and the command list.
 */
#include "../ui/UITestScene.h"

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/UILocator.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cmath>

using namespace engine;

namespace {

/// The canvas scene of the UI tests, with a ScriptedInput instead of the fed input.
struct ScriptScene {
    testing_support::SceneHarness h{0.1};   // ten frames per second keeps the arithmetic readable
    // Built from the clock in h, so h has to stay declared above it.
    ScriptedInput input{h.clock};
    UISystem ui{glm::vec2(540.0f, 960.0f)};
    GameObject* root;

    ScriptScene() {
        h.engine.AddSystem(&input);
        h.engine.AddSystem(&ui);
        root = h.Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        h.Create("EventSystem")->AddComponent<EventSystem>();
    }
    // The engine was given plain pointers to ui and input, which are destroyed before h because
    // they are declared after it. Taking both out here keeps h from being torn down with systems
    // that are already gone.
    ~ScriptScene() {
        h.engine.RemoveSystem(&ui);
        h.engine.RemoveSystem(&input);
    }
    // Takes the centre in screen pixels. Anchored positions count from the middle of the 540 x 960
    // canvas, hence the (270, 480) taken off: a centre of (270, 300) becomes (0, -180).
    Button* MakeButton(const std::string& name, glm::vec2 centre) {
        GameObject* g = h.Create(name, &root->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetSizeDelta({100, 60});
        rt->SetAnchoredPosition(centre - glm::vec2(270, 480));
        g->AddComponent<Image>();
        return g->AddComponent<Button>();
    }
};

/// Records OnApplicationPause calls.
class PauseProbe : public Component {
    ENGINE_COMPONENT(PauseProbe)
public:
    // Keeps every call in order, so a comparison also shows a repeated or swapped notification.
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

} // namespace

TEST(ScriptedInputTest, TapOnANamedButtonClicksIt) {
    ScriptScene s;
    int play = 0, other = 0;
    s.MakeButton("Play", {270, 300})->onClick.AddListener([&] { ++play; });
    s.MakeButton("Other", {270, 700})->onClick.AddListener([&] { ++other; });
    // Load returns the number of lines it refused. "Missing" is not one of them: a name is looked
    // up only when its command runs, so that error appears in the log during the frames below,
    // with the line number 3.
    EXPECT_EQ(s.input.Load("0.2 tap Play\n0.5 tap \"Other\"\n0.8 tap Missing\n"), 0);
    s.h.RunFrames(12);
    EXPECT_EQ(play, 1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(s.h.log.Count("script:3: no active UI element named 'Missing'", LogLevel::Error), 1);
    EXPECT_TRUE(s.input.Finished());
}

TEST(ScriptedInputTest, NamesMayCarryTheirParentsAndOnlyActiveElementsCount) {
    ScriptScene s;
    GameObject* menu = s.h.Create("Menu", &s.root->transform());
    menu->AddComponent<RectTransform>()->SetSizeDelta({540, 960});
    GameObject* shop = s.h.Create("Shop", &s.root->transform());
    shop->AddComponent<RectTransform>()->SetSizeDelta({540, 960});
    int inMenu = 0, inShop = 0;
    // Both parents are as large as the canvas, so the two buttons called "Buy" centre on x = 170
    // and x = 370. At 80 wide they do not overlap, and a tap can reach only the one it was aimed
    // at.
    auto add = [&](GameObject* parent, glm::vec2 at, int& count) {
        GameObject* g = s.h.Create("Buy", &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetSizeDelta({80, 80});
        rt->SetAnchoredPosition(at);
        g->AddComponent<Image>();
        // count is a reference itself, so the listener holds on to inMenu or inShop and stays
        // valid after add has returned.
        g->AddComponent<Button>()->onClick.AddListener([&count] { ++count; });
        return g;
    };
    GameObject* first = add(menu, {-100, 0}, inMenu);
    add(shop, {100, 0}, inShop);
    s.input.Load("0.1 tap Shop/Buy\n0.4 tap Buy\n0.7 tap Buy\n");
    // Ends at t = 0.5, one frame after the second tap starts, because a tap is a press and a
    // release and the release needs a later frame. The third tap, at 0.7, is left for after the
    // menu's button is switched off.
    s.h.RunFrames(6);
    EXPECT_EQ(inShop, 1);
    EXPECT_EQ(inMenu, 1) << "a plain name takes the first in creation order";
    first->SetActive(false);
    s.h.RunFrames(4);
    EXPECT_EQ(inShop, 2) << "an inactive element is not found";
    EXPECT_EQ(UILocator::Find("Menu/Buy"), nullptr);
    EXPECT_EQ(UILocator::ScreenPointOf("Shop/Buy"), glm::vec2(370, 480));
}

TEST(ScriptedInputTest, HoldKeepsThePointerDownForItsDurationAndPressesLastAFrame) {
    ScriptScene s;
    s.input.Load("0 hold 100,200 0.5\n"
                 "1 press 10,10\n"
                 "1 release\n");   // due in the same frame as its press: waits a frame
    std::vector<std::string> seen;
    // Each entry is read after its frame, so entry i shows t = i * 0.1. The hold goes down in
    // entry 0 and up in entry 5, where the button no longer counts as held; the press at 1 s is
    // entry 10 and its delayed release entry 11.
    for (int i = 0; i < 14; ++i) {
        s.h.Frame();
        std::string f;
        if (Input::GetMouseButtonDown(0)) f += "D";
        if (Input::GetMouseButton(0)) f += "H";
        if (Input::GetMouseButtonUp(0)) f += "U";
        seen.push_back(f.empty() ? "-" : f);
    }
    // Frames at 0.1 s steps; the script starts at the first frame (t = 0).
    EXPECT_EQ(seen, (std::vector<std::string>{"DH", "H", "H", "H", "H", "U", "-", "-", "-", "-", "DH", "U", "-", "-"}));
    EXPECT_EQ(Input::MousePosition(), glm::vec3(10, 10, 0));
}

TEST(ScriptedInputTest, DragMovesInAStraightLineAndFingersAreSeparateContacts) {
    ScriptScene s;
    // A time with a plus counts from the line before, so "+0" puts finger 4 down at 1 s together
    // with finger 3.
    s.input.Load("0 drag 0,0 100,200 0.4\n"
                 "1 finger 3 down 50,50\n"
                 "+0 finger 4 down 60,60\n"
                 "1.2 finger 3 move 70,50\n"
                 "1.3 finger 3 up\n");
    s.h.Frame();   // t = 0
    EXPECT_EQ(Input::MousePosition(), glm::vec3(0, 0, 0));
    s.h.Frame();   // t = 0.1
    // A quarter of the 0.4 s drag has passed, so the pointer is a quarter of the way to (100,
    // 200).
    EXPECT_NEAR(Input::MousePosition().x, 25.0f, 1e-3f);
    EXPECT_NEAR(Input::MousePosition().y, 50.0f, 1e-3f);
    s.h.RunFrames(3);   // t = 0.4: at the end, released
    EXPECT_EQ(Input::MousePosition(), glm::vec3(100, 200, 0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    s.h.RunFrames(6);   // t = 1.0
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    s.h.RunFrames(2);   // t = 1.2
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(70, 50));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    s.h.Frame();   // t = 1.3
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    s.h.Frame();
    // A lifted finger is still listed in the frame that reports Ended and is dropped in the next,
    // so finger 4 moves from index 1 to index 0. Code that follows a contact has to go by
    // fingerId, not by index.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
    EXPECT_TRUE(s.h.log.Contains("Input.GetTouch: index 5 out of range"));
}

TEST(ScriptedInputTest, TiltTurnsTheDeviceAndShakeJoltsIt) {
    ScriptScene s;
    // The angle is absolute and the optional second number is the time taken to reach it. At angle
    // a the reading is (sin a, -cos a): 90 gives x = 1 and 180 gives y = 1. Were the second tilt
    // relative, 180 - 90 would give x = 1 instead of the -1 expected at t = 2.
    s.input.Load("0 tilt 180 1\n"
                 "2 tilt -90\n"
                 "3 shake 0.3\n");
    s.h.Frame();   // t = 0: upright
    EXPECT_NEAR(Input::Acceleration().y, -1.0f, 1e-5f);
    s.h.RunFrames(5);   // t = 0.5: half way, on its right side
    EXPECT_NEAR(Input::Acceleration().x, 1.0f, 1e-5f);
    s.h.RunFrames(5);   // t = 1.0: upside down
    EXPECT_NEAR(Input::Acceleration().y, 1.0f, 1e-5f);
    s.h.RunFrames(10);   // t = 2.0: at once on its left side
    EXPECT_NEAR(Input::Acceleration().x, -1.0f, 1e-5f);
    s.h.RunFrames(10);   // t = 3.0
    int shaking = 0;
    // Reads before it advances, so the first pass sees t = 3.0. The 0.3 s shake covers 3.0, 3.1
    // and 3.2, and the other three passes find the device at rest.
    for (int i = 0; i < 6; ++i) {
        if (glm::length(Input::Acceleration()) > 3.0f) ++shaking;
        s.h.Frame();
    }
    EXPECT_EQ(shaking, 3);
    EXPECT_NEAR(glm::length(Input::Acceleration()), 1.0f, 1e-5f);
}

TEST(ScriptedInputTest, BackgroundCancelsContactsAndPausesTheApp) {
    ScriptScene s;
    auto* probe = s.h.Create("Probe")->AddComponent<PauseProbe>();
    s.input.Load("0 finger 1 down 10,10\n0.2 background\n0.5 foreground\n0.6 key Space\n0.7 quit\n");
    s.h.RunFrames(3);   // t = 0.2
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // The script goes on while the app is in the background; otherwise the foreground line at 0.5
    // could never run.
    s.h.RunFrames(4);   // t = 0.6
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(s.h.app.QuitRequested());
    s.h.Frame();
    EXPECT_TRUE(s.h.app.QuitRequested());
}

TEST(ScriptedInputTest, UnreadableLinesAreReportedAndSkipped) {
    ScriptScene s;
    const char* script =
        "# a comment\n"
        "\n"
        "0.1 tap 100,100\n"
        "0.2 jump 1,2\n"            // unknown command
        "x tap 1,1\n"               // bad time
        "0.3 hold 1,1\n"            // missing seconds
        "0.3 tap \"Play\n"          // unclosed quote
        "0.4 tilt sideways\n"       // bad number
        "0.5 key Hyper\n"           // unknown key
        "0.6 finger -1 down 1,1\n"  // bad finger
        "0.05 shake\n";             // before the last good line: warned, runs at 0.1
    EXPECT_EQ(s.input.Load(script, "demo.txt"), 7);
    EXPECT_EQ(s.h.log.Count("input script demo.txt:", LogLevel::Error), 7);
    EXPECT_TRUE(s.h.log.Contains("demo.txt:4: unknown command 'jump'"));
    EXPECT_EQ(s.h.log.Count("is before the previous line", LogLevel::Warning), 1);
    ASSERT_EQ(s.input.Commands().size(), 3u);   // the tap's press and release, the shake
    EXPECT_NEAR(s.input.Commands()[2].time, 0.1, 1e-9);

    EXPECT_FALSE(s.input.LoadFile("/nonexistent/script.txt"));
    EXPECT_TRUE(s.h.log.Contains("input script '/nonexistent/script.txt' could not be opened"));
    // A failed LoadFile also drops the script loaded before it.
    EXPECT_TRUE(s.input.Commands().empty());
    // A folder, an endless device and an oversized file are refused before anything is read.
    const std::string big = s.h.DataDir() + "/big.txt";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before it is loaded. It holds nothing but blank lines, which Load accepts, so only its size
    // can get it refused.
    std::ofstream(big) << std::string(ScriptedInput::kMaxScriptBytes + 1, '\n');
    const std::pair<std::string, std::string> refused[] = {
        {s.h.DataDir(), "is not a file (a folder or a device)"},
        {"/dev/zero", "is not a file (a folder or a device)"},
        {big, "is 4194305 bytes, more than the 4194304 allowed"},
    };
    for (const auto& [path, line] : refused) {
        // Loads a working script on each pass, so that the empty list below shows the refusal
        // cleared it.
        ASSERT_TRUE(s.input.Load("0.1 shake\n", "demo.txt") == 0);
        EXPECT_FALSE(s.input.LoadFile(path)) << path;
        EXPECT_TRUE(s.h.log.Contains("input script '" + path + "' " + line)) << s.h.log.Text();
        EXPECT_TRUE(s.input.Commands().empty()) << path;
    }
    s.h.RunFrames(3);   // an empty script runs nothing and is finished
    EXPECT_TRUE(s.input.Finished());
}

// Values far beyond anything a scenario needs are named and their lines skipped; the lines
// within the limits, up to the limits themselves, run.
TEST(ScriptedInputTest, LinesBeyondTheLimitsAreNamedAndSkipped) {
    ScriptScene s;
    struct Case {
        const char* line;
        const char* named;  // nullptr: within the limits
    };
    // Times, durations, angles and finger numbers are reported as parsed (1e+300), positions as
    // written in the script (1e300,1).
    const Case cases[] = {
        {"1e300 tap 1,1", "time 1e+300 is beyond the 1000000 seconds a script may span"},
        {"+1e300 tap 1,1", "time 1e+300 is beyond the 1000000 seconds a script may span"},
        {"1000001 shake", "time 1000001 is beyond the 1000000 seconds a script may span"},
        {"0.1 hold 1,1 1e300", "1e+300 seconds is beyond the 1000000 a script may use"},
        {"0.1 drag 1,1 2,2 1e300", "1e+300 seconds is beyond the 1000000 a script may use"},
        {"0.1 finger 0 drag 1,1 2,2 1e300", "1e+300 seconds is beyond the 1000000 a script may use"},
        {"0.1 tilt 90 1e300", "1e+300 seconds is beyond the 1000000 a script may use"},
        {"0.1 shake 1e300", "1e+300 seconds is beyond the 1000000 a script may use"},
        {"0.1 tap 1e300,1", "position 1e300,1 is beyond the 100000 pixels a coordinate may reach"},
        {"0.1 drag 1,1 1,-1e300 1", "position 1,-1e300 is beyond the 100000 pixels a coordinate may reach"},
        {"0.1 finger 1 down 5,1e300", "position 5,1e300 is beyond the 100000 pixels a coordinate may reach"},
        {"0.1 tilt 1e300", "tilt 1e+300 is beyond the 3600 degrees either way a script may turn"},
        {"0.1 finger 20000 down 1,1", "finger 20000 is beyond the fingers a script may use (0 to 9)"},
        {"0.1 finger 10 up", "finger 10 is beyond the fingers a script may use (0 to 9)"},
        {"1000000 shake", nullptr},
        {"0.1 tap -100000,100000", nullptr},
        {"0.1 tilt -3600 1000000", nullptr},
        {"0.1 finger 9 down 1,1", nullptr},
    };
    std::string script;
    int beyond = 0;
    for (const Case& c : cases) {
        // One line per case in table order, so case n is line n of the script, which the loop
        // below relies on.
        script += std::string(c.line) + "\n";
        if (c.named) ++beyond;
    }
    EXPECT_EQ(s.input.Load(script, "limits.txt"), beyond);
    EXPECT_EQ(s.h.log.Count("input script limits.txt:", LogLevel::Error), beyond) << s.h.log.Text();
    int number = 0;
    for (const Case& c : cases) {
        ++number;
        const std::string at = "limits.txt:" + std::to_string(number) + ":";
        if (c.named)
            EXPECT_TRUE(s.h.log.Contains(at + " " + c.named)) << c.line << "\n" << s.h.log.Text();
        else
            EXPECT_EQ(s.h.log.Count(at, LogLevel::Error), 0) << c.line;
    }
    // The shake at the limit, the tap, the tilt and the finger: one command each, the tap two.
    EXPECT_EQ(s.input.Commands().size(), 5u);
}
