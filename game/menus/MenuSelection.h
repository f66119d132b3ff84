#pragma once
// The drink menu: a horizontally scrolling strip of pages of drink tiles with a row of page dots.
// Unlocked tiles start their drink, locked ones offer a rewarded video that unlocks it; two tile
// places can be given over to native ads.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/core/Singleton.h"
#include "game/play/LevelData.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace game {

/// One per scene (`MenuSelection::Instant()`). The scene sets the scroll view, the scroll content
/// (`_horizonManager`, whose children are the pages), the dot row, the templates, the popup and
/// the catalogue; the menu builds tiles, pages and dots on demand and keeps them.
///
/// Tile template: a button with its own image and four children — 0 left alone (a frame),
/// 1 the preview image (with an AspectRatioFitter), 2 the hot badge, 3 the lock icon; a native
/// panel, once attached, is a fifth child. Tiles are named "Drink <ID>" (or "NativeAd" for an ad
/// place) at every refresh, so scripts find them by name. Dot template: an image whose first
/// child shows on every dot but the current page's.
///
/// `Init` (once loading is done) loads the drink unlock list "DRINK" — stored entries, then the
/// built-in "16", "0", "1", then whatever the remote configuration adds for this run — and builds
/// the pages; every enabling refreshes them; disabling hides the menu's native ads. Each frame the
/// pointer drives the paging: a press shorter than 0.3 s turns the page in the direction of the
/// swipe, a longer one settles on the page nearest the viewport, and the scroll position eases
/// towards the chosen page by a seventh of the way per frame. A release counts only when the menu
/// saw its press, so the tap that shows the menu does not turn a page. Main thread only.
class MenuSelection : public ZOLT::Singleton<MenuSelection> {
    ENGINE_COMPONENT(MenuSelection)
public:
    // --- scene settings ---
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> _horizonManager;
    engine::Ref<engine::RectTransform> _pagingManager;
    engine::Ref<engine::GameObject> _itemTemplate;
    engine::Ref<engine::GameObject> _gridTemplate;
    engine::Ref<engine::Image> _dotPage;
    engine::Ref<engine::GameObject> _newDrinkPopUp;
    engine::Ref<engine::Image> _newDrinkImage;
    /// Tiles per page; a value below 1 is refused with an error line and taken as 1.
    int _maxNumberGrid = 9;

    // --- state ---
    int _currentPage = 0;
    /// Normalised horizontal scroll position the view eases towards (0 first page, 1 last).
    float _targetHorizonPosition = 0;
    std::vector<engine::Ref<engine::Button>> _itemList;
    float _timeHoldMouse = 0;
    glm::vec2 _originMousePos{0.0f};
    /// The drink catalogue in menu order; null entries are native-ad places.
    std::vector<std::shared_ptr<LevelData>> _levelDatas;
    /// Unlocked drink IDs (the name is historical).
    std::vector<std::string> _drinkLockID;
    std::vector<int> _drinkHotID;
    int _oldPage = 0;

    /// Catalogue indexes given over to native ads, and the native ads involved: the place at 4 is
    /// made once native ad 1 is loaded and shows native ad 2; the place at 13 is made once native
    /// ad 2 is loaded and shows native ad 3.
    static constexpr int kNativeSlotFirst = 4;
    static constexpr int kNativeSlotSecond = 13;

    const std::vector<std::shared_ptr<LevelData>>& LevelDatas() const { return _levelDatas; }

    /// Loads the unlock list, adds the built-in unlocked drinks (16, 0, 1) and the hot drink 16,
    /// builds the pages. Calling it again reloads the list and adds the built-in entries again.
    void Init();
    /// Builds or refreshes every tile, then the dots; sets the time scale back to 1.
    void updatePage();
    /// Refreshes the dots (one per page; dots are never removed).
    void showPaging();
    /// Unlocks drink `id` unless it is unlocked already: shows the new-drink popup with its
    /// picture, refreshes the tiles and adds the ID to the stored "DRINK" list. An ID that is not
    /// in the catalogue is refused with an error line.
    void UpdateDrinkUnlocked(int id);
    /// Whether the unlock list holds `ID` as a number (" 7", "+7" and "07" all mean 7).
    bool IsDrinkUnlocked(int ID) const;

    /// Page count for the tiles built so far (native places included).
    int PageCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    engine::Button* MakeTile();
    void ShowNativeSlot(engine::Button* tile, int index);
    void ShowDrinkTile(engine::Button* tile, const std::shared_ptr<LevelData>& drink);
    void InsertNativeSlots();
    int TilesPerPage();
    void SetCurrentPageToNearest();
    bool warnedShortCatalogue_ = false;
    bool pressSeen_ = false;   // the current press began while the menu was shown
};

} // namespace game
