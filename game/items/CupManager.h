#pragma once
// The cup the drink is made in: the live cup in the play area, its hidden copy for the drinking
// animation, the "count_glass_" entries of the play record, and the two cup unlock lists.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/core/Singleton.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace game {

/// One per scene (`CupManager::Instant()`). A cup template is an object whose first child carries
/// the sprite renderer drawn in the drinking animation; the template's name is its analytics
/// identity. There is at most one live cup and one animation copy at a time. ChangeCup never lets
/// a failure escape: it writes it as an error line and leaves the cup state as far as it got.
class CupManager : public ZOLT::Singleton<CupManager> {
    ENGINE_COMPONENT(CupManager)
public:
    // Scene settings.
    engine::Ref<engine::GameObject> _cupSpot;   ///< place and parent of the live cup
    engine::Ref<engine::GameObject> _currentCup;
    engine::Ref<engine::GameObject> _cupAnim;
    glm::vec3 scaleCup{1.0f};      ///< local scale of a buffet cup
    glm::vec3 positionCup{0.0f};   ///< local position of a buffet cup
    std::vector<std::string> _IDCupUnlock;         ///< key "CUP"
    std::vector<std::string> _IDCupBuffetUnlock;   ///< key "CUPBUFFET"

    engine::GameObject* CupAnim() const { return _cupAnim.Get(); }
    engine::GameObject* CurrentCup() const { return _currentCup.Get(); }
    std::vector<std::string>& IDCupUnlock() { return _IDCupUnlock; }
    std::vector<std::string>& IDCupBuffetUnlock() { return _IDCupBuffetUnlock; }

    /// Puts a new live cup made from `newCup` in place; `newMode` for buffet cups (scaleCup and
    /// positionCup applied). While a drink is `Playing` outside buffet mode the level is first
    /// restarted (BackMenu, then InitLevel with no data).
    void ChangeCup(engine::GameObject* newCup, bool newMode);
    /// Rebuilds the hidden drinking-animation copy of template `go` under `tf` (may be null).
    /// Throws when the template has no first child with a sprite renderer.
    void SpawnCupAnim(engine::GameObject* go, engine::Transform* tf);
    void ChangeTransformCup();
    /// Hands the animation copy to the buffet controller's item list.
    void AddCupInList();
    void DestroyCup();

    bool CheckUnlockItem(const std::vector<std::string>& idTopingUnlock, int ID) const;
    void UnlockItem(std::vector<std::string>& idTopingUnlock, int ID, const std::string& Keys);

    /// Loads both unlock lists.
    void Start() override;
    unsigned FrameCalls() const override { return 0; }

private:
    void RecordCup(const engine::GameObject* cupTemplate);
};

} // namespace game
