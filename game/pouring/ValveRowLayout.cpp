/*
 * Converts fixed world distances into the row's scale and spacing. Apply reads camera, screen and
 * canvas afresh on each call, so the row follows a change of any of them.
 */
#include "game/pouring/ValveRowLayout.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <glm/vec3.hpp>

namespace game {

float ValveRowLayout::PitchFor(int valves) {
    switch (valves) {
    case 0:
    case 1: return 0.0f;
    case 2: return 2.1f;
    case 3: return 2.3f;
    case 4: return 1.58f;
    // Five valves stand 4.74 / 4 = 1.185 apart, which keeps the outer two at +-2.37.
    default: return 4.74f / static_cast<float>(valves - 1);   // the four's outer span, shared out
    }
}

void ValveRowLayout::Apply() {
    auto* cam = camera.Get();
    auto* group = row.Get();
    // Both numbers are divisors below, so zero or less leaves the row as it was.
    if (!cam || !group || cam->orthographicSize <= 0 || unitsPerWorld <= 0) return;
    const float canvasScale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    // Canvas units per world unit on this screen.
    const float canvasPerWorld =
        static_cast<float>(engine::Screen::Height()) / (2.0f * cam->orthographicSize) / canvasScale;
    const float scale = canvasPerWorld / unitsPerWorld;
    if (scale > 0) transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    int valves = 0;
    // Hidden valves can remain children of the row, so only active ones count.
    for (engine::Transform* child : transform().Children())
        if (child->gameObject().ActiveSelf()) ++valves;
    const float pitch = PitchFor(valves) * unitsPerWorld;
    // Spacing is the gap between edges, hence the width taken off: two valves give 2.1 * 85.71 -
    // 128 = 52.
    group->spacing = valves > 1 ? pitch - valveWidth : 0.0f;
}

} // namespace game
