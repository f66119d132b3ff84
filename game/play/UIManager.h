#pragma once
// The play screen's controller for the valve row (one valve per liquid colour, the automatic pour
// of `Drink` mode) and for the settings controls (sound, vibration, language highlight).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/core/Singleton.h"
#include "game/pouring/ValveItem.h"

#include <glm/vec4.hpp>

#include <vector>

namespace game {

/// One per scene (`UIManager::Instant()`). Valves come from the object pool and return to it by
/// deactivation; `_valveList` holds the valves of the current level in colour order and keeps
/// its entries after DisableValvle until the next InitValve.
class UIManager : public ZOLT::Singleton<UIManager> {
    ENGINE_COMPONENT(UIManager)
public:
    // --- valves ---
    engine::Ref<engine::GameObject> _valveTemplate;   ///< carries a ValveItem
    engine::Ref<engine::GameObject> _valveManager;    ///< parent of the valves; lays them out
    std::vector<engine::Ref<ValveItem>> _valveList;
    engine::Ref<engine::GameObject> objectTable;      ///< buffet table scenery

    engine::GameObject* ValueManager() const { return _valveManager.Get(); }
    engine::GameObject* Table() const { return objectTable.Get(); }

    /// Builds the valve row, one valve per colour; in `Drink` mode the valves then pour by
    /// themselves, one after the other, 1.5 s in all. A previous automatic pour is stopped first.
    void InitValve(const std::vector<glm::vec4>& colors);
    /// Recolours the existing valves from `c`, index by index, while both have an entry.
    void Init_ColorWhite(const std::vector<glm::vec4>& c);
    /// Releases (stopping any flow and its sound) and hides every valve; stops the automatic
    /// pour, so a level left or rebuilt early pours nothing more.
    void DisableValvle();

    unsigned FrameCalls() const override { return 0; }

private:
    engine::Routine AutoPour();
    engine::RoutineHandle _autoPour;
};

} // namespace game
