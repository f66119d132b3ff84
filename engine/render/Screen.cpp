/*
 * Size queries go to the current renderer whenever a render system exists; otherwise they use a
 * fallback pair kept in this file.
 */
#include "engine/render/Screen.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
int widthWithout = 0, heightWithout = 0;
}

int Screen::Width() {
    auto* rs = RenderSystem::Get();
    if (rs) return rs->renderer().Width();
    // The pair counts only as a whole: after setting 800 × 0, this gives 540 and Height gives 960.
    return widthWithout > 0 && heightWithout > 0 ? widthWithout : kDefaultWidth;
}

int Screen::Height() {
    auto* rs = RenderSystem::Get();
    if (rs) return rs->renderer().Height();
    return widthWithout > 0 && heightWithout > 0 ? heightWithout : kDefaultHeight;
}

void Screen::SetSizeWithoutRenderer(int width, int height) {
    widthWithout = width;
    heightWithout = height;
}

float Screen::Dpi() { return 160.0f; }

} // namespace engine
