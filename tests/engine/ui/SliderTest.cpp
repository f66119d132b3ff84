/*
 * Exercises a slider from 0 to 100: clamping, change events, changed limits, and pointer input.
 * SliderScene builds the slider with a fill and a handle inside a stretched area, and records the
 * raised values in one shared list that tests compare or clear. Value changes can be read at once,
 * while the fill and handle are checked after a frame has run.
 */
#include "UITestScene.h"

#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using ui_test::UITestScene;

namespace {

// Keeps the slider 200 wide and centred on x = 270, so one unit of value equals 2 pixels of
// pointer travel. The fill and handle are the slider's to move, and tests just read them.
struct SliderScene : UITestScene {
    Slider* slider;
    std::vector<float> events;
    RectTransform* fill;
    RectTransform* handle;

    SliderScene() {
        GameObject* g = Element("Slider", {270, 480}, {200, 20});
        slider = g->AddComponent<Slider>();
        GameObject* area = h.Create("Fill Area", &g->transform());
        auto* art = area->AddComponent<RectTransform>();
        art->SetAnchorMin({0, 0});
        art->SetAnchorMax({1, 1});
        // No size beyond the anchors, so the area is exactly as wide as the slider.
        art->SetSizeDelta({0, 0});
        // A zero size leaves the fill's width to its anchors alone.
        fill = Rect(Element("Fill", {0, 0}, {0, 0}, area));
        handle = Rect(Element("Handle", {0, 0}, {10, 10}, area));
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->SetMaxValue(100);
        // Added after the maximum is set, so the setup adds nothing to the recorded events.
        slider->onValueChanged.AddListener([this](float v) { events.push_back(v); });
        h.Frame();
    }
};

} // namespace

TEST(SliderTest, ValueIsClampedAndChangesAreRaisedOnlyWhenTheValueChanges) {
    SliderScene s;
    // The steps share one slider and run in order, so each expectation builds on the value left by
    // the step before. 120 raises nothing because 150 has already left the value at 100.
    struct Step {
        float set;
        float value;
        bool raised;
    } steps[] = {
        {20, 20, true},
        {20, 20, false},     // same value
        {150, 100, true},    // clamped to the maximum
        {120, 100, false},   // clamps to the current value
        {-5, 0, true},
        {0, 0, false},
        {99.5f, 99.5f, true},
        {std::nanf(""), 99.5f, false},   // refused
    };
    for (auto& st : steps) {
        // Comparing counts catches a missing event as well as a doubled one.
        size_t before = s.events.size();
        s.slider->SetValue(st.set);
        EXPECT_EQ(s.slider->Value(), st.value) << st.set;
        EXPECT_EQ(s.events.size() - before, st.raised ? 1u : 0u) << st.set;
        if (st.raised) {
            EXPECT_EQ(s.events.back(), st.value);
        }
    }
    EXPECT_EQ(s.h.log.Count("value is not a number", LogLevel::Warning), 1);

    s.slider->SetValueWithoutNotify(10);
    EXPECT_EQ(s.slider->Value(), 10);
    // The last recorded event is still 99.5, so the silent setter changed the value without
    // notifying.
    EXPECT_EQ(s.events.back(), 99.5f);
}

TEST(SliderTest, ChangingTheLimitsClampsTheValueAgain) {
    SliderScene s;
    s.slider->SetValue(80);
    // Drops the event from setting 80, so the final list covers just what follows.
    s.events.clear();
    s.slider->SetMaxValue(50);
    EXPECT_EQ(s.slider->Value(), 50);
    s.slider->SetMinValue(60);   // limits the wrong way round: the value stays within them
    EXPECT_EQ(s.slider->Value(), 50);
    s.slider->SetMinValue(0);
    s.slider->SetWholeNumbers(true);
    s.slider->SetValue(12.6f);
    EXPECT_EQ(s.slider->Value(), 13);
    // Two events: 80 cut to 50 by the new maximum, then 12.6 rounded to 13. Crossing the limits,
    // restoring the minimum and turning on whole numbers leave 50 as it is and raise nothing.
    EXPECT_EQ(s.events, (std::vector<float>{50, 13}));
    // 13 / 50 = 0.26, measured against the lowered maximum.
    EXPECT_NEAR(s.slider->NormalizedValue(), 0.26f, 1e-6f);
}

TEST(SliderTest, ListenersAreRemovableAndFillFollowsTheValue) {
    SliderScene s;
    // Also removes the fixture's own listener, which is why events stays empty below.
    s.slider->onValueChanged.RemoveAllListeners();
    int calls = 0;
    int id = s.slider->onValueChanged.AddListener([&](float) { ++calls; });
    s.slider->SetValue(25);
    s.slider->onValueChanged.RemoveListener(id);
    s.slider->SetValue(75);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s.events.empty());
    s.h.Frame();
    EXPECT_FLOAT_EQ(s.fill->AnchorMax().x, 0.75f);
    EXPECT_FLOAT_EQ(s.handle->AnchorMin().x, 0.75f);
    // The area is 200 wide, and 0.75 of it is 150.
    EXPECT_FLOAT_EQ(s.fill->Size().x, 150.0f);
}

TEST(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
    SliderScene s;
    // The slider spans x 170..370.
    s.Press({220, 480});
    // (220 - 170) / 200 = 0.25 of the range.
    EXPECT_FLOAT_EQ(s.slider->Value(), 25);
    s.MoveTo({320, 485});
    EXPECT_FLOAT_EQ(s.slider->Value(), 75);
    s.MoveTo({500, 485});   // beyond the end: clamped
    EXPECT_FLOAT_EQ(s.slider->Value(), 100);
    s.Release({500, 485});

    // Grabbing the handle (at 370, the end) does not move it; dragging keeps the grip.
    s.Press({366, 480});
    EXPECT_FLOAT_EQ(s.slider->Value(), 100);
    // The press was 4 left of the handle's centre and that offset is kept: 316 + 4 = 320, and (320
    // - 170) / 200 = 0.75. Without it the value would be 73.
    s.MoveTo({316, 480});
    EXPECT_FLOAT_EQ(s.slider->Value(), 75);
    s.Release({316, 480});
    s.slider->interactable = false;
    // On an interactable slider this press would set 25, as it did at the start.
    s.Press({220, 480});
    EXPECT_FLOAT_EQ(s.slider->Value(), 75) << "not interactable: unchanged";
}
