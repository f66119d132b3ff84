#pragma once
// The drink menu: a horizontal strip of pages of drink tiles with a row of page dots, the
// drink unlock list and the new-drink popup.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "framework/core/Singleton.h"
#include "game/content/LevelData.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace game {

/// One per scene (`MenuSelection::Instant()`). The scene sets the scroll view, its content
/// (`_horizonManager`, whose children are the pages), the dot row, the templates, the popup and
/// the catalogue `_levelDatas`. Tiles, pages and dots are made on demand and kept; a refresh
/// only updates them. A null catalogue entry is a native-ad slot: the menu inserts one at index
/// 4 and one at index 13 once the matching native ads are loaded, and they stay.
///
/// Tile template: a button with its own image and four children — 0 a frame the menu leaves
/// alone, 1 the preview (with an AspectRatioFitter), 2 the hot badge, 3 the lock icon. A tile is
/// named "Drink <ID>" (native slots "NativeSlot"). Dot template: an image whose first child is
/// shown on every dot but the current page's.
///
/// The drink list `_drinkLockID` (unlocked IDs, despite the name) is loaded by Init from key
/// "DRINK" and the remote configuration, with drinks 16, 0 and 1 always unlocked; those three
/// are never stored. Tiles and IsDrinkUnlocked test it by number (" 7" and "07" mean 7).
///
/// Paging reads the primary pointer each frame; a release counts only when the menu saw its
/// press, so the tap that brings the menu up does not turn a page.
class MenuSelection : public ZOLT::Singleton<MenuSelection> {
    ENGINE_COMPONENT(MenuSelection)
public:
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::GameObject> _horizonManager;
    engine::Ref<engine::GameObject> _pagingManager;
    engine::Ref<engine::GameObject> _itemTemplate;
    engine::Ref<engine::GameObject> _gridTemplate;
    engine::Ref<engine::Image> _dotPage;
    engine::Ref<engine::GameObject> _newDrinkPopUp;
    engine::Ref<engine::Image> _newDrinkImage;
    int _maxNumberGrid = 9;
    int _currentPage = 0;
    /// Normalised horizontal scroll position the view eases towards: 0 first page, 1 last.
    float _targetHorizonPosition = 0;
    std::vector<engine::Ref<engine::Button>> _itemList;
    float _timeHoldMouse = 0;
    glm::vec2 _originMousePos{0.0f};
    std::vector<std::shared_ptr<LevelData>> _levelDatas;
    std::vector<std::string> _drinkLockID;
    std::vector<int> _drinkHotID;
    int _oldPage = 0;

    const std::vector<std::shared_ptr<LevelData>>& LevelDatas() const { return _levelDatas; }

    /// Loads the drink list, adds the built-in unlocked and hot drinks, builds the pages. Called
    /// once loading is done; a second call adds the built-in entries again.
    void Init();
    /// Builds or refreshes every tile (inserting native slots first), then the dots, then lays
    /// the UI out at once. Sets the time scale to 1.
    void updatePage();
    /// Colours the dots (one per page, made when missing, never removed).
    void showPaging();
    /// Unlocks drink `id` unless IsDrinkUnlocked already says so: shows the popup with its
    /// picture, refreshes the tiles and extends the stored "DRINK" text. An ID that no drink of
    /// the catalogue has is refused with an error line.
    void UpdateDrinkUnlocked(int id);
    /// The numeric test of the drink list.
    bool IsDrinkUnlocked(int ID) const;

    /// Where a page turn settles: 0 for the first page, 1 for the last; 0 with a single page.
    static float TargetFor(int page, int tileCount, int perPage);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    int PerPage() const { return _maxNumberGrid > 0 ? _maxNumberGrid : 1; }
    void InsertNativeSlots();
    engine::Button* TileAt(size_t i);
    void RefreshNativeSlot(engine::Button& tile, size_t i);
    void RefreshDrinkTile(engine::Button& tile, const std::shared_ptr<LevelData>& data);
    int NearestPage() const;
    bool pressSeen_ = false;   // the current press began while the menu was shown
};

} // namespace game
