#pragma once
// Buffet mode's cameras (the wide view of the table and the close view of the cup) and the
// inactive copies of cup, straw and toppings that the drinking character shows.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "framework/core/Singleton.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/AnimDrink.h"

#include <functional>
#include <memory>
#include <vector>

namespace game {

class LevelBuffet;

/// One per scene (`BuffetControler::Instant()`). The play screen uses its copy list and the
/// character's anchors (cup, straw and topping copies are made under `animDrink`'s transforms)
/// and resets it when a level is left. The buffet flow zooms between the wide view of the table
/// (`sizeOut`) and the close view of the cup (`sizeIn`) with tweens of the default easing.
class BuffetControler : public ZOLT::Singleton<BuffetControler> {
    ENGINE_COMPONENT(BuffetControler)
public:
    engine::Ref<game::MenuBuffet> menuBuffet;
    engine::Ref<engine::Camera> defaultCamera, effectCamera;
    float sizeOut = 17;   ///< orthographic size of the wide view of the table
    float sizeIn = 6;     ///< orthographic size of the close view of the cup
    bool isDone = false;  ///< the close view for pouring is on
    engine::Ref<AnimDrink> animDrink;
    std::vector<engine::Ref<engine::GameObject>> listItem;

    game::MenuBuffet* MenuBuffet() const { return menuBuffet.Get(); }

    /// Both cameras to the close view at once.
    void SetDafaulCam();
    /// Both cameras to the wide view at once.
    void SetZoomInCam();
    /// Widens both cameras to `sizeOut` in 1 s; then shows the tile page, runs `onAction` and
    /// clears `isDone`.
    void ZoomInCam(std::function<void()> onAction);
    /// Brings the default camera to `target` in 0.3 s; then builds one valve per colour of `data`,
    /// sets `isDone` and gives the effect camera the same size.
    void ZoomOutCam(float target, std::shared_ptr<LevelBuffet> data);
    /// The pouring step: page and title away, close view, then the cup's valves.
    void Action_ShowWaterTap(std::shared_ptr<LevelBuffet> data);
    /// Back to the wide view when the close view is on; the argument is not used.
    void StateDefault(std::function<void()> onAction);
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
