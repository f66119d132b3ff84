#pragma once
// One step of the buffet builder: its title, its item tiles and which action a chosen item runs.
#include "game/play/LevelBuffet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

/// An authored data asset; `onAction` is run-time only.
class BuffetSO {
public:
    std::string nameStep;
    /// 0 ChangeCup, 1 SpawnTopping, 2 ChangeStraw; any other value binds nothing new.
    int idList = 0;
    float sizeScaleItem = 1.0f;
    std::vector<std::shared_ptr<LevelBuffet>> listItem;
    /// The item action bound by the last Action call; none at first.
    std::function<void()> onAction;

    /// Binds `onAction` to `item`'s action chosen by `idList`; for an unknown `idList` it keeps
    /// what it held. The caller runs `onAction` afterwards. The item must outlive the binding.
    void Action(std::shared_ptr<LevelBuffet> item);
};

} // namespace game
