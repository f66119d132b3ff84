#pragma once
// The step menu of buffet mode: cup, pouring, toppings, straw, then the character drinks. It keeps
// the current step, builds each item step's page of tiles, applies the chosen item and drives the
// next, replay and home controls.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/ItemControl.h"
#include "game/menus/ItemMove.h"
#include "game/content/BuffetSO.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// `DataPick` holds the steps by index; an empty entry is a special step: 1 pours the colours of
/// the cup chosen in step 0, 4 is the drinking. Enabling the menu (re)starts the flow at step 0.
/// The tile page of a step is built after the end of the frame in which it was asked for.
class MenuBuffet : public engine::Component {
    ENGINE_COMPONENT(MenuBuffet)
public:
    static inline const std::string NEXT = "NEXT";
    static inline const std::string DRINK = "DRINK";

    engine::Ref<ItemControl> TemplatesItem;   ///< tile template
    engine::Ref<engine::GameObject> conten;   ///< parent of the tiles
    int idStep = 0;
    engine::Ref<engine::Button> replay;       ///< carries an ItemMove
    engine::Ref<engine::GameObject> btnHome;
    engine::Ref<engine::Text> txtTile;
    engine::Ref<engine::Button> btnNext;      ///< carries an ItemMove; child 0 holds its label
    std::vector<std::shared_ptr<BuffetSO>> DataPick;
    std::vector<engine::Ref<ItemControl>> _itemList;
    engine::Ref<ItemControl> itemTarget;
    engine::Ref<ItemMove> titleItem;
    engine::Ref<engine::GameObject> ScrollViewUI;
    bool isShowButton = true;
    bool isCanClick = true;    ///< gate of the next control (closed while a dispenser plays)
    bool isCanSelect = true;   ///< gate of item selection (closed while a dispenser plays)

    int IdStep() const { return idStep; }

    void GameStart();
    void UpdatePage();
    void ClearItem();
    /// Entry `id` of the current step's item list, or null (logged) when there is none.
    std::shared_ptr<LevelBuffet> dataBuffet(int id) const;
    void ItemSelect(ItemControl* item);
    void Select_Item();
    void ShowButtonNext();
    void HideButton();
    void ShowButtonReplay();
    void ShowUI();
    void HideScroview();
    void SetActice_Title(bool show);
    void Home_SetActice(bool home);
    void AddListener_BtnNext();
    void Onclick_Replay();

    /// The label the next control shows in the current step.
    const std::string& NextLabel() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    /// The current step's asset, or null for a special step or a step outside DataPick.
    BuffetSO* CurrentStep() const;
    engine::Routine PageRoutine();
    static ItemMove* MoverOf(engine::Component* c);
};

} // namespace game
