#pragma once
// The straw of the drink (chosen only in the buffet flow), its copy for the drinking animation,
// and the straw unlock list.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/core/Singleton.h"

#include <string>
#include <vector>

namespace game {

/// One per scene (`StrawManager::Instant()`). At most one live straw and one animation copy. A
/// straw template carries a sprite renderer on its own object.
class StrawManager : public ZOLT::Singleton<StrawManager> {
    ENGINE_COMPONENT(StrawManager)
public:
    engine::Ref<engine::GameObject> _currentStraw;
    engine::Ref<engine::GameObject> _strawAnim;
    engine::Ref<engine::GameObject> strawPos;       ///< parent of the live straw
    std::vector<std::string> _IDTopingUnlocks;      ///< the straw list, key "STRAW"

    engine::GameObject* StrawAnim() const { return _strawAnim.Get(); }

    void ChangeStraw(engine::GameObject* model);
    /// Rebuilds the hidden animation copy of `go` under `tf` (may be null): sorting order -2,
    /// local rotation 180 radians about the vertical axis, scale 0.7, position (0.5, 3, 0).
    void SpawnCupAnim(engine::GameObject* go, engine::Transform* tf);
    void AddCupInList();
    void DestoyStraw();
    bool CheckUnlockItem(int ID) const;
    void UnlockItem(int ID);

    void Start() override;
    unsigned FrameCalls() const override { return 0; }
};

} // namespace game
