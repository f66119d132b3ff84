#pragma once
// The toppings that fall into the cup: the catalogue (an ID is an index into it), the row of
// topping buttons, the automatic drop of a prepared drink, single drops, buffet drops (directly
// or through a dispenser animation), their hidden copies for the drinking animation, and the two
// topping unlock lists.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/core/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class TrackEntry;
struct SkeletonEvent;
}

namespace game {

/// One per scene (`TopingManager::Instant()`). A topping template carries a sprite renderer (its
/// picture) and a 2D rigid body. Dropped toppings come from the object pool and go back to it by
/// deactivation; `_spawnedToping` keeps every drop of the run (the pool reuses objects, so an
/// object may appear in it more than once).
class TopingManager : public ZOLT::Singleton<TopingManager> {
    ENGINE_COMPONENT(TopingManager)
public:
    engine::Ref<engine::GameObject> _topingBtnTemplate;   ///< carries a TopingItemBtn
    engine::Ref<engine::GameObject> _UITopingManager;     ///< container of the buttons
    std::vector<engine::Ref<engine::GameObject>> _allTopings;
    std::vector<engine::Ref<engine::GameObject>> _spawnedToping;
    engine::RoutineHandle _autoSpawnToping;
    std::vector<std::string> _IDTopingUnlocks;         ///< key "TOPING"
    std::vector<std::string> _IDTopingBuffetUnlocks;   ///< key "TOPPINGBUFFET"
    engine::Ref<engine::GameObject> model;             ///< topping dropped by the dispenser's events

    std::vector<std::string>& IDTopingUnlocks() { return _IDTopingUnlocks; }
    std::vector<std::string>& IDTopingBuffetUnlocks() { return _IDTopingBuffetUnlocks; }

    /// Builds the buttons of a level: with a list, one per ID and the automatic drop starts;
    /// with null, one per catalogue entry and no drop. IDs outside the catalogue get no button
    /// (an error line names them).
    void InitTopingBtn(const std::vector<int>* topingIDs);
    void DisableAllTopingBtn();
    /// Drops one play-screen topping; an ID outside the catalogue does nothing.
    void SpawToping(int IDToping);
    void SpawnTopingNew(engine::GameObject* toppingModel);
    void SpawnSpinAnim(engine::GameObject* anim, engine::GameObject* toppingModel);
    void SpawmTopping(engine::GameObject* go, engine::Transform* tf, engine::Transform* pos);
    /// The topping's picture, or null (outside the catalogue, or no sprite renderer: logged).
    std::shared_ptr<engine::Sprite> GetImageToping(int IDToping) const;
    void HandleEvent(engine::TrackEntry* trackEntry, const engine::SkeletonEvent& e);

    bool CheckUnlockItem(const std::vector<std::string>& list, int ID) const;
    void UnlockItem(std::vector<std::string>& list, int ID, const std::string& Keys);

    void Start() override;
    unsigned FrameCalls() const override { return 0; }

private:
    bool InCatalogue(int id) const { return id >= 0 && id < static_cast<int>(_allTopings.size()); }
    void AddButton(int id);
    engine::Routine AutoSpawnToping(std::vector<int> topingIDs);
    engine::Routine SetPos(engine::Ref<engine::GameObject> go, engine::Ref<engine::GameObject> pos);
    engine::Routine waitTime(engine::Ref<engine::GameObject> toping);
};

} // namespace game
