/*
 * Tests scrolling of a four-page strip through a masked viewport, both by setting a normalised
 * position and by simulated pointer input. PagedScroll builds the strip and runs one frame, so the
 * layout has given the content its width before a test scrolls it. The content's anchored x is the
 * quantity most checks read: 0 shows the first page and -1200 the last. The drag tests depend on
 * press, move and release coming in that order, with extra frames run where a spring or glide
 * needs time.
 */
#include "UITestScene.h"

#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

using namespace engine;
using ui_test::UITestScene;

namespace {

/// A horizontal strip of four pages of 400 × 400 in a 400 × 400 viewport (the drink menu's shape).
struct PagedScroll : UITestScene {
    ScrollRect* scroll;
    RectTransform* content;
    // Values received from onValueChanged, in order of arrival.
    std::vector<glm::vec2> changes;

    PagedScroll() {
        GameObject* view = Element("View", {270, 480}, {400, 400});
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->vertical = false;
        GameObject* c = h.Create("Content", &view->transform());
        content = c->AddComponent<RectTransform>();
        // Anchored to the left edge over the full height, with the pivot on the left too. The
        // content therefore grows to the right as it gets wider, and x = 0 keeps the first page
        // flush with the view.
        content->SetAnchorMin({0, 0});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 0.5f});
        content->SetSizeDelta({0, 0});
        auto* row = c->AddComponent<HorizontalLayoutGroup>();
        row->childForceExpandWidth = false;
        // Sets the content's width to the row's preferred width, 4 * 400 = 1600. The content
        // starts with a width of 0 and gets this size in the frame at the end.
        c->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 4; ++i) Element("Page" + std::to_string(i), {0, 0}, {400, 400}, c);
        scroll->content = content;
        scroll->onValueChanged.AddListener([this](glm::vec2 v) { changes.push_back(v); });
        h.Frame();
    }
};

} // namespace

TEST(ScrollRectTest, NormalisedPositionMapsTheContentOntoTheViewport) {
    PagedScroll s;
    EXPECT_FLOAT_EQ(s.content->Size().x, 1600);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 0.0f, 1e-5f);
    for (float target : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 0.0f}) {
        s.scroll->SetHorizontalNormalizedPosition(target);
        EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), target, 1e-5f);
        // The scrollable distance is 1600 - 400 = 1200, so a target of 1/3 moves the content by
        // 400, exactly one page.
        EXPECT_NEAR(s.content->AnchoredPosition().x, -1200.0f * target, 1e-2f) << target;
    }
    s.h.Frame();
    EXPECT_EQ(s.scroll->VerticalNormalizedPosition(), 0.0f) << "content no taller than the view";
}

TEST(ScrollRectTest, DraggingMovesTheContentAndItSpringsBackFromTheEdge) {
    PagedScroll s;
    // Without inertia the content stays where the release leaves it, so the position can be
    // checked exactly.
    s.scroll->inertia = false;
    s.Press({400, 480});
    s.MoveTo({300, 480});
    EXPECT_NEAR(s.content->AnchoredPosition().x, -100.0f, 1e-3f) << "the content follows from the press";
    s.MoveTo({300, 400});   // vertical movement is ignored
    EXPECT_NEAR(s.content->AnchoredPosition().y, 0.0f, 1e-3f);
    s.Release({300, 400});
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 100.0f / 1200.0f, 1e-4f);
    EXPECT_FALSE(s.changes.empty());

    // Pull past the first page: rubber band while held, back to the edge after release.
    s.Press({100, 480});
    // The pointer moves 200 to the right from x = -100. Without resistance the content would reach
    // +100, hence the upper bound below.
    s.MoveTo({300, 480});
    float pulled = s.content->AnchoredPosition().x;
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 100.0f) << "less than the pointer moved";
    s.Release({300, 480});
    // The return to the edge takes time, so frames must run before the position is read.
    s.h.RunSeconds(1.0);
    EXPECT_NEAR(s.content->AnchoredPosition().x, 0.0f, 0.5f);

    // In clamped mode the same pull leaves the content at the edge, with no rubber band.
    s.scroll->movementType = ScrollRect::MovementType::Clamped;
    s.Press({100, 480});
    s.MoveTo({300, 480});
    EXPECT_NEAR(s.content->AnchoredPosition().x, 0.0f, 1e-3f);
    s.Release({300, 480});
}

TEST(ScrollRectTest, InertiaGlidesOnAndSlowsDown) {
    PagedScroll s;
    // Starts in the middle, at x = -600, leaving room to glide left before the last page's edge at
    // -1200.
    s.scroll->SetHorizontalNormalizedPosition(0.5f);
    s.h.Frame();
    s.Press({300, 480});
    s.MoveTo({250, 480});
    s.MoveTo({200, 480});
    s.Release({200, 480});
    float atRelease = s.content->AnchoredPosition().x;
    float speed = s.scroll->velocity.x;
    EXPECT_LT(speed, 0.0f);
    s.h.RunSeconds(0.5);
    float later = s.content->AnchoredPosition().x;
    EXPECT_LT(later, atRelease) << "keeps moving left";
    // The velocity is negative here, so a greater value means a slower glide.
    EXPECT_GT(s.scroll->velocity.x, speed) << "slower than at the release";
    s.h.RunFrames(30, 0.3);
    // An exact comparison: the speed has to end at zero, not just become very small.
    EXPECT_EQ(s.scroll->velocity.x, 0.0f);
}
