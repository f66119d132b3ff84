/*
 * Checks where the UI layout code puts rectangles, by building small object trees in a UITestScene
 * and comparing sizes and positions with numbers worked out by hand. Coordinates grow upward, so a
 * rectangle's y is its bottom edge and the first row or line sits at the highest y. Plain
 * RectTransform and canvas results are read straight after the setters, while groups and fitters
 * need a layout pass first, either a forced rebuild or a whole frame. TestGrid is a layout group
 * that records the order of its passes, so one test can check both the call sequence and the cells
 * it computes.
 */
#include "UITestScene.h"

#include "engine/render/Rect.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using ui_test::UITestScene;

namespace {

// Compares the four numbers of a rectangle within 0.001, to absorb float rounding from anchor and
// scale arithmetic. The checks do not stop the test, so one run can report several wrong edges,
// each tagged with the given text.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

// The index counts inactive children too, so it can differ from an index into a group's
// rectChildren(). The child must exist and carry a RectTransform, because callers use the result
// without a null check.
RectTransform* ChildRect(GameObject* g, int i) { return g->transform().GetChild(i)->gameObject().GetComponent<RectTransform>(); }

/// A grid in the manner of the drink menu's pages: rows and columns from the child count,
/// computed in the vertical input step after the base has collected the child rectangles.
class TestGrid : public LayoutGroup {
    ENGINE_COMPONENT(TestGrid)
public:
    int columns = 0, rows = 0;
    glm::vec2 cell{0.0f};
    // Log of the passes in the order they ran, which the test compares as a whole.
    std::vector<std::string> calls;
    void CalculateLayoutInputHorizontal() override {
        // The base step has to run here, since the vertical step later loops over the
        // rectChildren() list it fills.
        LayoutGroup::CalculateLayoutInputHorizontal();
        calls.push_back("inputH");
    }
    void CalculateLayoutInputVertical() override {
        calls.push_back("inputV");
        int n = gameObject().transform().ChildCount();
        // The smallest square grid that holds n children: 10 gives ceil(3.16) = 4, so four rows
        // and four columns with some cells left empty. ChildCount() includes inactive children, so
        // hiding one does not change the cell size.
        rows = columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        Rect r = rectTransform()->LocalRect();
        cell = {(r.width - padding.horizontal()) / columns, (r.height - padding.vertical()) / rows};
        for (size_t k = 0; k < rectChildren().size(); ++k) {
            // Fills row by row. With four columns, k = 5 gives column 5 % 4 = 1 and row 5 / 4 = 1.
            int col = static_cast<int>(k) % columns, row = static_cast<int>(k) / columns;
            SetChildAlongAxis(rectChildren()[k], 0, cell.x * col + padding.left, cell.x);
            // On axis 1 the offset is measured from the top edge downward, which is why row 0 ends
            // up at the highest y.
            SetChildAlongAxis(rectChildren()[k], 1, cell.y * row + padding.top, cell.y);
        }
    }
    // The children were already placed in the vertical input step, so the two set passes just
    // leave a trace in the log.
    void SetLayoutHorizontal() override { calls.push_back("setH"); }
    void SetLayoutVertical() override { calls.push_back("setV"); }
};

} // namespace

TEST(LayoutTest, RectTransformPlacesByAnchorsPivotAndSize) {
    UITestScene s;
    GameObject* parent = s.Element("Parent", {270, 480}, {400, 200});   // x 70..470, y 380..580
    // Size is the anchor span plus sizeDelta, and the pivot point is placed at the anchor point
    // plus the position. For the inset case 400 - 20 = 380 and 200 - 40 = 160, centred on (270,
    // 480), so the left edge is 80 and the bottom 400. For the top-right case the pivot lands on
    // (460, 570), and taking off 50 x 30 gives (410, 540).
    struct Case {
        glm::vec2 aMin, aMax, pivot, sizeDelta, pos;
        float x, y, w, h;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, 220, 455, 100, 50},    // centred
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 70, 380, 400, 200},                  // stretched
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, 80, 400, 380, 160},              // inset
        {{1, 1}, {1, 1}, {1, 1}, {50, 30}, {-10, -10}, 410, 540, 50, 30},                   // top-right corner
        {{0, 0}, {0, 0}, {0, 0}, {50, 30}, {10, 5}, 80, 385, 50, 30},                       // bottom-left corner
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 0}, 70, 380, 400, 40},                     // bottom bar
    };
    int i = 0;
    for (auto& c : cases) {
        GameObject* g = s.h.Create("Case", &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetAnchorMin(c.aMin);
        rt->SetAnchorMax(c.aMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.pos);
        ExpectRect(rt->WorldRect(), c.x, c.y, c.w, c.h, "case " + std::to_string(i++));
    }
}

TEST(LayoutTest, TransformAndAnchoredPositionStayInAgreement) {
    UITestScene s;
    GameObject* parent = s.Element("Parent", {270, 480}, {400, 200});
    GameObject* badge = s.Element("Badge", {0, 0}, {20, 20}, parent);
    RectTransform* rt = s.Rect(badge);
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetAnchoredPosition({-10, -10});
    // The parent's top-right corner is (200, 100) from its centre, so an offset of (-10, -10)
    // gives (190, 90).
    EXPECT_EQ(badge->transform().LocalPosition(), glm::vec3(190, 90, 0));
    badge->transform().SetLocalPosition({180, 80, 3});   // moved through the Transform
    // The anchored position is derived back from the new local position: 180 - 200 and 80 - 100.
    // The z of 3 has no part in it.
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(-20, -20));
    // Half of 600 x 300 puts the corner at (300, 150). The anchored offset is what stays fixed, so
    // the local position becomes (280, 130) and z is kept.
    s.Rect(parent)->SetSizeDelta({600, 300});   // the corner moves, the badge stays at it
    EXPECT_EQ(badge->transform().LocalPosition(), glm::vec3(280, 130, 3));
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(-20, -20));
    // One bad component rejects the whole vector: the valid 5 is not taken over either.
    rt->SetSizeDelta({std::nanf(""), 5});   // refused
    EXPECT_EQ(rt->SizeDelta(), glm::vec2(20, 20));
}

TEST(LayoutTest, CanvasScalesToTheReferenceResolution) {
    // A match of 0 takes the width ratio and 1 the height ratio. Between them the ratios are
    // blended as logarithms: for 1080 x 1080 they are 1 and 0.5625, and halfway is sqrt(1 *
    // 0.5625) = 0.75, not the plain average 0.78.
    struct Case {
        glm::vec2 screen, reference;
        float match, scale;
    } cases[] = {
        {{540, 960}, {1080, 1920}, 0, 0.5f},
        {{540, 960}, {1080, 1920}, 1, 0.5f},
        {{1080, 1080}, {1080, 1920}, 0, 1.0f},        // match width
        {{1080, 1080}, {1080, 1920}, 1, 0.5625f},     // match height
        {{1080, 1080}, {1080, 1920}, 0.5f, 0.75f},    // halfway in log space
        {{540, 960}, {0, 1920}, 0, 1.0f},             // a broken reference falls back to 1
    };
    for (auto& c : cases) {
        UITestScene s;
        s.ui.SetScreenSize(c.screen);
        s.canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        s.canvas->referenceResolution = c.reference;
        s.canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.canvas->ScaleFactor(), c.scale, 1e-5f) << c.screen.x << " match " << c.match;
        RectTransform* rt = s.Rect(s.root);
        glm::vec2 size = rt->Size();
        // The canvas is sized in its own units so that size times scale gives back the screen: 540
        // / 0.5 = 1080 units wide.
        EXPECT_NEAR(size.x * c.scale, c.screen.x, 1e-2f);
        EXPECT_NEAR(size.y * c.scale, c.screen.y, 1e-2f);
        ExpectRect(rt->WorldRect(), 0, 0, c.screen.x, c.screen.y, "canvas covers the screen");
    }
}

TEST(LayoutTest, RowsAndColumnsWithPaddingSpacingAndAlignment) {
    UITestScene s;
    GameObject* row = s.Element("Row", {270, 480}, {500, 100});   // x 20..520, y 430..530
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    // Padding is given as left, right, top, bottom.
    h->padding = {10, 10, 5, 5};
    h->spacing = 20;
    // Without forced expansion the spare width is not shared out among the items, so they stay
    // packed and the alignment moves them as one block.
    h->childForceExpandWidth = false;
    h->childAlignment = TextAnchor::MiddleCenter;
    for (int i = 0; i < 3; ++i) s.Element("Item" + std::to_string(i), {0, 0}, {100, 40}, row);
    GameObject* hidden = s.Element("Hidden", {0, 0}, {100, 40}, row);
    // Switched off before the rebuild, so it takes neither width nor spacing. Counted in, it would
    // raise the preferred width from 360 to 480.
    hidden->SetActive(false);
    LayoutRebuilder::ForceRebuildLayout(*s.Rect(row));
    EXPECT_FLOAT_EQ(h->PreferredWidth(), 10 + 100 * 3 + 20 * 2 + 10);
    // 360 wide with the padding, centred in 500: the first item starts at 20 + 70 + 10.
    for (int i = 0; i < 3; ++i)
        ExpectRect(ChildRect(row, i)->WorldRect(),
                   100.0f + i * 120.0f, 460, 100, 40, "item " + std::to_string(i));

    GameObject* column = s.Element("Column", {270, 480}, {200, 400});   // y 280..680
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    v->padding = {0, 0, 10, 0};
    v->spacing = 5;
    // Width control lets the group stretch the 50 wide lines to the column's 200, while their
    // height stays at their own 30.
    v->childControlWidth = true;
    v->childControlHeight = false;
    v->childForceExpandHeight = false;
    auto* fitter = column->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 2; ++i) s.Element("Line" + std::to_string(i), {0, 0}, {50, 30}, column);
    s.h.Frame();   // the UI lays out every canvas each frame
    EXPECT_FLOAT_EQ(s.Rect(column)->Size().y, 10 + 30 + 5 + 30);
    // Read after the frame, because the fitter has shrunk the column from 400 to 75 by then. The
    // expected lines are measured down from this new top edge.
    Rect col = s.Rect(column)->WorldRect();
    ExpectRect(ChildRect(column, 0)->WorldRect(),
               col.x, col.yMax() - 10 - 30, 200, 30, "first line fills the width, below the top padding");
    ExpectRect(ChildRect(column, 1)->WorldRect(),
               col.x, col.yMax() - 10 - 30 - 5 - 30, 200, 30, "second line");
}

TEST(LayoutTest, GroupsComputeInTheVerticalInputStepWithActiveChildrenOnly) {
    UITestScene s;
    GameObject* page = s.Element("Page", {270, 480}, {300, 300});   // x 120..420, y 330..630
    auto* grid = page->AddComponent<TestGrid>();
    for (int i = 0; i < 10; ++i) s.Element("Tile" + std::to_string(i), {0, 0}, {10, 10}, page);
    page->transform().GetChild(0)->gameObject().SetActive(false);
    LayoutRebuilder::ForceRebuildLayout(*s.Rect(page));
    // Both horizontal passes finish before the vertical input step starts.
    EXPECT_EQ(grid->calls, (std::vector<std::string>{"inputH", "setH", "inputV", "setV"}));
    // Nine active children alone would give a 3 x 3 grid, so 4 shows that the inactive tile is
    // counted.
    EXPECT_EQ(grid->rows, 4);   // ten children, inactive ones counted
    EXPECT_EQ(grid->rectChildren().size(), 9u);
    // The first active child takes the top-left cell, the fifth the second row's second cell.
    ExpectRect(ChildRect(page, 1)->WorldRect(),
               120, 630 - 75, 75, 75, "first cell");
    // Child 6 is entry 5 of rectChildren(), because child 0 is inactive. Cells are 300 / 4 = 75
    // wide and high.
    ExpectRect(ChildRect(page, 6)->WorldRect(),
               120 + 75, 630 - 150, 75, 75, "second row, second column");
}

TEST(LayoutTest, AspectRatioFitterModes) {
    // The picture starts at 100 x 50. Width-controlled gives 100 / 4 = 25 high, and
    // height-controlled 50 * 4 = 200 wide. Fitting stays inside the parent, enveloping covers it:
    // ratio 2 in 400 x 400 yields 400 x 200 or 800 x 400.
    struct Case {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        glm::vec2 parent;
        glm::vec2 size;
    } cases[] = {
        {AspectRatioFitter::AspectMode::FitInParent, 2.0f, {400, 400}, {400, 200}},
        {AspectRatioFitter::AspectMode::FitInParent, 0.5f, {400, 400}, {200, 400}},
        {AspectRatioFitter::AspectMode::FitInParent, 1200.0f / 627.0f, {300, 100}, {100 * 1200.0f / 627.0f, 100}},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 2.0f, {400, 400}, {800, 400}},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 0.5f, {400, 400}, {400, 800}},
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 4.0f, {400, 400}, {100, 25}},
        {AspectRatioFitter::AspectMode::HeightControlsWidth, 4.0f, {400, 400}, {200, 50}},
        {AspectRatioFitter::AspectMode::FitInParent, 0.0f, {400, 400}, {0.4f, 400}},   // clamped to 0.001
    };
    for (auto& c : cases) {
        UITestScene s;
        GameObject* parent = s.Element("Parent", {270, 480}, c.parent);
        // Placed off centre on purpose, so the centre check below passes only if the fitter moves
        // the picture as well as resizing it.
        GameObject* pic = s.Element("Picture", {30, -20}, {100, 50}, parent);
        auto* fit = pic->AddComponent<AspectRatioFitter>();
        fit->SetAspectRatio(c.ratio);
        fit->SetAspectMode(c.mode);
        s.h.Frame();
        glm::vec2 size = s.Rect(pic)->Size();
        EXPECT_NEAR(size.x, c.size.x, 1e-2f) << static_cast<int>(c.mode) << " ratio " << c.ratio;
        EXPECT_NEAR(size.y, c.size.y, 1e-2f) << static_cast<int>(c.mode) << " ratio " << c.ratio;
        if (c.mode == AspectRatioFitter::AspectMode::FitInParent) {
            Rect r = s.Rect(pic)->WorldRect();
            EXPECT_NEAR(r.center().x, 270, 1e-2f) << "centred in the parent";
            EXPECT_NEAR(r.center().y, 480, 1e-2f);
        }
    }
    UITestScene s;
    auto* fit = s.Element("P", {270, 480}, {10, 10})->AddComponent<AspectRatioFitter>();
    fit->SetAspectRatio(1.5f);
    // The refused value leaves the earlier 1.5 in place and logs a single warning.
    fit->SetAspectRatio(std::nanf(""));
    EXPECT_FLOAT_EQ(fit->aspectRatio(), 1.5f);
    EXPECT_EQ(s.h.log.Count("aspect ratio is not a number", LogLevel::Warning), 1);
}
