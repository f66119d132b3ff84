#include "engine/render/Screen.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

int Screen::Width() {
    auto* rs = RenderSystem::Get();
    return rs ? rs->renderer().Width() : kDefaultWidth;
}

int Screen::Height() {
    auto* rs = RenderSystem::Get();
    return rs ? rs->renderer().Height() : kDefaultHeight;
}

float Screen::Dpi() { return 160.0f; }

} // namespace engine
