#pragma once
// Where the no-ad notice rests on the screen that is up.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace app {

/// Sits on the notice's parent and moves it, before the notice shows, to the free band of the
/// screen beneath: over the play screen (`playScreen` showing) between its top-left controls and
/// the valves, `fromTop` canvas units below the top; elsewhere (the menus, the buffet) just above
/// the bottom strip, `fromBottom` units above the bottom edge. Titles and the cup stay uncovered.
class NoticePlace : public engine::Component {
    ENGINE_COMPONENT(NoticePlace)
public:
    engine::Ref<engine::GameObject> playScreen;
    float fromTop = 290.0f;
    float fromBottom = 500.0f;
    float rise = 60.0f;   ///< how far the notice rises while it fades

    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }
};

} // namespace app
