/*
 * Checks that Debug lines are also written to an on-screen label once the NotiManager's panel is
 * active. Logging always reaches the platform log in these tests, while the label is changed on
 * the main thread alone: lines from a worker travel through the MainThreadQueue and show up on the
 * next frame.
 */
#include "support/SceneHarness.h"

#include "engine/ui/Text.h"
#include "framework/core/Debug.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/NotiManager.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::SceneHarness;
using ZOLT::Debug;

namespace {

TEST(NotiManagerTest, LinesAreMirroredOnlyOnceThePanelIsActive) {
    SceneHarness h;
    h.Create("Queue")->AddComponent<ZOLT::MainThreadQueue>();
    auto* panel = h.Create("NotiDebug");
    // The panel is inactive before the NotiManager is added, so the first line below has no label
    // to go to.
    panel->SetActive(false);
    auto* labelObj = h.Create("Label", &panel->transform());
    labelObj->SetActive(false);  // inactive children are searched too
    auto* label = labelObj->AddComponent<engine::Text>();
    panel->AddComponent<ZOLT::NotiManager>();
    h.Frame();

    Debug::Log("before the panel");
    EXPECT_EQ(label->GetText(), "");
    EXPECT_TRUE(h.log.Contains("before the panel")) << "the platform log gets it anyway";

    panel->SetActive(true);
    // Activation alone registers the instance and finds the label; no frame runs in between. The
    // later checks depend on this, hence the ASSERT.
    ASSERT_EQ(ZOLT::NotiManager::Instant()->Context, label);
    Debug::Log("plain");
    Debug::LogError("broken");
    Debug::LogWarning("careful", panel);
    const std::string& t = label->GetText();
    // Each mirrored line begins with a line break, so three calls give exactly three breaks, the
    // first at the very start of the text.
    EXPECT_NE(t.find("\n["), std::string::npos);
    EXPECT_NE(t.find("] plain"), std::string::npos);
    EXPECT_NE(t.find("<color=red>["), std::string::npos);
    EXPECT_NE(t.find("] broken</color>"), std::string::npos);
    EXPECT_NE(t.find("<color=yellow>["), std::string::npos);
    EXPECT_NE(t.find("] careful </color>"), std::string::npos);
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 3) << "one line each";
}

TEST(NotiManagerTest, LinesFromAnotherThreadReachThePanelThroughTheQueue) {
    SceneHarness h;
    h.Create("Queue")->AddComponent<ZOLT::MainThreadQueue>();
    auto* panel = h.Create("NotiDebug");
    auto* label = h.Create("Label", &panel->transform())->AddComponent<engine::Text>();
    panel->AddComponent<ZOLT::NotiManager>();
    h.Frame();
    // Joining first makes sure the line was logged before the label is checked, so its absence
    // shows waiting and not a slow thread.
    std::thread([] { Debug::Log("from a worker"); }).join();
    EXPECT_EQ(label->GetText().find("from a worker"), std::string::npos) << "not touched off the main thread";
    h.Frame();
    EXPECT_NE(label->GetText().find("] from a worker"), std::string::npos);
}

} // namespace
