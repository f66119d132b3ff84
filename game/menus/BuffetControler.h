#pragma once
// Buffet mode's cameras (the wide view of the table and the close view of the cup) and the
// inactive copies of cup, straw and toppings that the drinking character shows.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "framework/core/Singleton.h"
#include "game/play/AnimDrink.h"

#include <vector>

namespace game {

/// One per scene (`BuffetControler::Instant()`). The play screen uses its copy list and the
/// character's anchors (cup, straw and topping copies are made under `animDrink`'s transforms)
/// and resets it when a level is left; the zoom operations serve the buffet flow.
class BuffetControler : public ZOLT::Singleton<BuffetControler> {
    ENGINE_COMPONENT(BuffetControler)
public:
    engine::Ref<engine::Camera> defaultCamera, effectCamera;
    float sizeOut = 17;   ///< orthographic size of the wide view of the table
    float sizeIn = 6;     ///< orthographic size of the close view of the cup
    bool isDone = false;  ///< the close view for pouring is on
    engine::Ref<AnimDrink> animDrink;
    std::vector<engine::Ref<engine::GameObject>> listItem;

    /// Both cameras to the close view at once.
    void SetDafaulCam();
    /// Both cameras to the wide view at once.
    void SetZoomInCam();
    void AddItem(engine::GameObject* obj);
    void ShowItem();
    /// Destroys every copy and empties the list.
    void ClearItem();

    void Start() override { SetDafaulCam(); }
    unsigned FrameCalls() const override { return 0; }

private:
    void SetSizes(float size);
};

} // namespace game
