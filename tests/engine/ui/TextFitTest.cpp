// A label set to best fit: it keeps its size when its text fits, shrinks (to its least size at
// the most) to keep a text on one line, and wraps inside its rectangle when even that is too
// wide; the size it shows is what the renderer is asked for.
#include "UITestScene.h"

#include "engine/render/TextRasterizer.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using ui_test::UITestScene;

namespace {

struct Shown {
    engine::TextRequest req;
    glm::ivec2 size;
};

Shown Show(engine::Text& label, engine::TextRasterizer& text) {
    Shown s;
    float scale = 0;
    EXPECT_TRUE(label.ShownRequest(s.req, scale, &text));
    s.size = text.Measure(s.req);
    return s;
}

TEST(TextFitTest, ShrinksThenWrapsInsideItsRectangle) {
    UITestScene scene;
    engine::TextRasterizer text;
    auto* g = scene.Element("Label", {270, 480}, {360, 120});
    auto* label = g->AddComponent<engine::Text>();
    label->fontSize = 40;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 24;

    struct Case {
        const char* text;
        bool shrinks, wraps;
    };
    const Case cases[] = {
        {"Lemonade", false, false},
        {"Escolha uma bebida", true, false},
        {"Assista a um anúncio para desbloquear", true, true},
    };
    for (const Case& c : cases) {
        label->SetText(c.text);
        const Shown s = Show(*label, text);
        EXPECT_LE(s.size.x, 360) << c.text;
        EXPECT_LE(s.size.y, 120) << c.text;
        if (c.shrinks) EXPECT_LT(s.req.fontSize, 40) << c.text;
        else EXPECT_EQ(s.req.fontSize, 40) << c.text;
        if (!c.wraps) {
            EXPECT_EQ(s.req.wrapWidth, 0) << c.text << ": one line";
            EXPECT_GE(s.req.fontSize, 24) << c.text;
        } else {
            EXPECT_EQ(s.req.wrapWidth, 360) << c.text << ": wrapped at the rectangle";
        }
    }

    // Without best fit the size is the label's own, whatever the text.
    label->resizeTextForBestFit = false;
    label->SetText("Escolha uma bebida");
    EXPECT_EQ(Show(*label, text).req.fontSize, 40);
}

} // namespace
