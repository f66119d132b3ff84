#pragma once
// The drinking character of buffet mode: plays its drinking animation, swaps the real cup, straw
// and toppings for the copies in its hands at the animation's "event" mark, then idles.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/skeletal/SkeletonAnimation.h"

#include <string>
#include <vector>

namespace game {

/// `cupPepe`, `straw` and `topping` are the anchors under which the cup, straw and topping
/// managers make their hidden copies. The rig's "event" listener is added at the first
/// SetAnimation and stays for the life of the rig; the end of each drinking animation shows the
/// buffet's Replay and clears the held copies.
class AnimDrink : public engine::Component {
    ENGINE_COMPONENT(AnimDrink)
public:
    engine::Ref<engine::SkeletonAnimation> skeleton;
    std::vector<std::string> anim;   ///< idle "feeling" animations
    std::string animStart;           ///< the drinking animation
    engine::Ref<engine::GameObject> item;   ///< the held items shown while drinking
    engine::Ref<engine::GameObject> cupPepe;
    engine::Ref<engine::GameObject> straw;
    engine::Ref<engine::GameObject> topping;

    void ActionShowAnim();
    void SetOff_Item();
    void SetAnimation();
    /// A uniformly drawn entry of `anim` ("" when there is none).
    std::string feeling() const;
    /// The character is drawn only while the whole of them is in the main camera's view (the
    /// rig's colour is made transparent otherwise; it goes on animating): the close view of the
    /// cup shows no half person at its edge.
    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }

private:
    /// Gives the held cup copy its drink: bands of the pour's colours under its glass.
    void FillHeldCup();
    engine::Routine ShowItemAtEndOfFrame();
    bool listening_ = false;
};

} // namespace game
