#pragma once
// One topping button: shows the topping's picture and drops it when unlocked, otherwise offers a
// rewarded video that unlocks it for good.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Image.h"

namespace game {

/// On the button template; pooled, so Init rebinds a reused button to another topping. A reused
/// button keeps the image colour it last had; only the lock label follows the unlock state.
class TopingItemBtn : public engine::Component {
    ENGINE_COMPONENT(TopingItemBtn)
public:
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::AspectRatioFitter> _fitter;
    engine::Ref<engine::GameObject> _unlockText;   ///< the lock label: the button's first child
    int boundID = -1;                              ///< the topping this button drops

    void Awake() override;
    void Init(int ID);
    /// What a tap does (also the click listener).
    void OnClick();
    unsigned FrameCalls() const override { return 0; }

private:
    void FetchParts();
};

} // namespace game
