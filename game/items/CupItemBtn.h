#pragma once
// A cup button of the play screen: puts its cup in place when unlocked, otherwise offers a
// rewarded video that unlocks it for good.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace game {

/// Lives on a button object whose first child is the lock overlay. The lock look is decided once,
/// on the first frame, and changes again only after a watched reward.
class CupItemBtn : public engine::Component {
    ENGINE_COMPONENT(CupItemBtn)
public:
    int ID = 0;                                  ///< the cup's unlock ID
    engine::Ref<engine::GameObject> _template;   ///< the cup template this button places

    void Start() override;
    unsigned FrameCalls() const override { return 0; }

    /// What a tap does (also the click listener).
    void OnClick();

private:
    void SetUnlockedLook();
};

} // namespace game
