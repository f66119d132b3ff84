/*
 * Builds the paged drink menu and lets the player swipe through it. updatePage is the single
 * refresh: it puts ad slots into _levelDatas as null entries, then walks that list in order,
 * creating or reusing the tile of the same index and filling it as a drink or an ad. Taps start a
 * level or lead through a rewarded video to UpdateDrinkUnlocked, which refreshes everything again.
 * Update handles swiping on its own, choosing _currentPage while the pointer is down and setting
 * _targetHorizonPosition on release.
 */
#include "game/menus/MenuSelection.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprite.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ads/AdManager.h"
#include "framework/ads/AdNativeObject.h"
#include "framework/core/Debug.h"
#include "framework/localisation/LanguageChild.h"
#include "game/items/UnlockLedger.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"
#include "game/play/IdList.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr size_t kNativeSlotA = 4;    // shows native ad 2 once native ad 1 is loaded
constexpr size_t kNativeSlotB = 13;   // shows native ad 3 once native ad 2 is loaded
/// The children of a tile (frame, picture, hot badge, lock, name); a native panel comes after.
constexpr int kTileParts = 5;
/// How much of its cell a native ad panel takes.
constexpr float kNativeFill = 0.96f;

// Pads the id to two digits: 7 becomes drink_07 and 16 becomes drink_16.
std::string NameKey(int id) { return fmt::format("drink_{:02d}", id); }

engine::GameObject* Child(engine::Button& tile, int index) {
    auto& t = tile.transform();
    return index < t.ChildCount() ? &t.GetChild(index)->gameObject() : nullptr;
}

void SetChildActive(engine::Button& tile, int index, bool on) {
    if (auto* c = Child(tile, index)) c->SetActive(on);
}

} // namespace

void MenuSelection::Awake() { Singleton<MenuSelection>::Awake(); }

void MenuSelection::OnEnable() { updatePage(); }

void MenuSelection::OnDisable() {
    // Forgets a press that was still open, so its release after the menu returns is not taken for
    // a swipe.
    pressSeen_ = false;
    if (auto* ads = ZOLT::AdManager::_instant.Get()) ads->HideMenuSelectionNativeAds();
}

void MenuSelection::Init() {
    UnlockLedger::Load(_drinkLockID, CONSTANTS::DRINK_keys, this);
    // Despite its name, _drinkLockID lists the drinks that are unlocked. These three are added in
    // memory only, so they are open without a stored entry.
    for (const char* id : {"16", "0", "1"}) _drinkLockID.emplace_back(id);
    _drinkHotID.push_back(16);
    updatePage();
}

bool MenuSelection::IsDrinkUnlocked(int ID) const {
    // The tile refresh, the reward callback and UpdateDrinkUnlocked share this test, so a tile's
    // lock and the unlock behind it agree.
    return IdList::Contains(_drinkLockID, ID, IdList::BadEntry::SkipEntry, CONSTANTS::DRINK_keys);
}

// Checking that a slot's index still holds a drink keeps repeated refreshes from inserting a
// second null entry at the same place.
void MenuSelection::InsertNativeSlots() {
    auto* ads = ZOLT::AdManager::_instant.Get();
    if (!ads) return;
    // A slot past the end of the catalogue is left out (the catalogue is meant to be longer).
    if (kNativeSlotA < _levelDatas.size() && _levelDatas[kNativeSlotA] && ads->NativeAdLoaded(1))
        _levelDatas.insert(_levelDatas.begin() + kNativeSlotA, nullptr);
    // Index 13 is counted after the first insertion: with both ads loaded, the drink first at
    // index 12 has moved to 13 and is now pushed to 14.
    if (kNativeSlotB < _levelDatas.size() && _levelDatas[kNativeSlotB] && ads->NativeAdLoaded(2))
        _levelDatas.insert(_levelDatas.begin() + kNativeSlotB, nullptr);
}

engine::Button* MenuSelection::TileAt(size_t i) {
    // Tiles are kept between refreshes. A new one goes to the end of _itemList, so callers must
    // ask for indices in rising order without gaps, as updatePage does.
    if (i < _itemList.size()) {
        if (auto* tile = _itemList[i].Get()) return tile;
        ZOLT::Debug::LogError("MenuSelection: tile " + std::to_string(i) + " was destroyed");
        return nullptr;
    }
    engine::GameObject* content = _horizonManager.Get();
    if (!content || !_itemTemplate || !_gridTemplate) {
        ZOLT::Debug::LogError(std::string("MenuSelection: the content, the tile or the page template is missing"));
        return nullptr;
    }
    engine::Transform& strip = content->transform();
    engine::Transform* page = nullptr;
    // Fills the last page before opening another. With room for 9 tiles, the tenth finds 9
    // children there and gets a new page.
    if (strip.ChildCount() > 0 && strip.GetChild(strip.ChildCount() - 1)->ChildCount() < PerPage())
        page = strip.GetChild(strip.ChildCount() - 1);
    else
        page = &engine::Instantiate(_gridTemplate.Get(), strip.Position(), glm::quat(1, 0, 0, 0), &strip)->transform();
    engine::GameObject* copy = engine::Instantiate(_itemTemplate.Get(), page->Position(), glm::quat(1, 0, 0, 0), page);
    auto* button = copy->GetComponent<engine::Button>();
    if (!button) {
        ZOLT::Debug::LogError("MenuSelection: the tile template " + _itemTemplate->name + " has no button");
        engine::Destroy(copy);
        return nullptr;
    }
    _itemList.emplace_back(button);
    return button;
}

void MenuSelection::RefreshNativeSlot(engine::Button& tile, size_t i) {
    tile.gameObject().name = "NativeSlot";
    if (tile.transform().ChildCount() > kTileParts) return;   // its native panel is attached
    // The same tile may have shown a drink before the slot was inserted, so its parts are hidden
    // and it stops taking taps.
    for (engine::Transform* c : tile.transform().Children()) c->gameObject().SetActive(false);
    tile.interactable = false;
    auto* image = tile.GetComponent<engine::Image>();
    if (image) image->raycastTarget = false;
    ZOLT::Debug::Log(std::string("vorn #1"));
    if (i != kNativeSlotA && i != kNativeSlotB) return;
    if (i == kNativeSlotA) ZOLT::Debug::Log(std::string("vorn #2"));
    if (image) image->SetEnabled(false);
    auto* ads = ZOLT::AdManager::_instant.Get();
    if (!ads) return;
    // The panel can arrive after the tile has gone, so the callback keeps a Ref and checks it.
    engine::Ref<engine::Button> tileRef(&tile);
    const bool slotA = i == kNativeSlotA;
    ads->ShowNativeAsync(slotA ? 2 : 3, [tileRef, slotA](ZOLT::AdNativeObject* panel) {
        if (slotA) ZOLT::Debug::Log(std::string("vorn #3"));
        if (!panel || !tileRef) return;
        panel->transform().SetParent(&tileRef->transform());
        panel->transform().SetLocalPosition({0, 0, 0});
        // The panel keeps its own layout and is scaled down whole to fit the tile, centred: its
        // parts are placed for its own size and would spill out of a panel squeezed to the cell.
        auto* rect = panel->GetComponent<engine::RectTransform>();
        auto* cell = tileRef->GetComponent<engine::RectTransform>();
        if (!rect || !cell) return;
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
        const glm::vec2 own = rect->SizeDelta(), room = cell->Size() * kNativeFill;
        // The smaller ratio keeps the proportions and fits both sides: a 300 by 250 panel in a 200
        // by 200 cell has 192 by 192 of room and gets min(0.64, 0.768) = 0.64. A panel without a
        // size stays at scale 1.
        const float scale = own.x > 0 && own.y > 0 ? std::min(room.x / own.x, room.y / own.y) : 1.0f;
        panel->transform().SetLocalScale({scale, scale, 1});
    });
}

void MenuSelection::RefreshDrinkTile(engine::Button& tile, const std::shared_ptr<LevelData>& data) {
    tile.gameObject().name = "Drink " + std::to_string(data->ID);
    if (auto* image = tile.GetComponent<engine::Image>()) image->raycastTarget = true;
    if (auto* preview = Child(tile, 1)) {
        if (auto* picture = preview->GetComponent<engine::Image>()) picture->sprite = data->PreviewImage;
        preview->SetActive(true);
        if (auto* fitter = preview->GetComponent<engine::AspectRatioFitter>(); fitter && data->PreviewImage) {
            const auto r = data->PreviewImage->rect();
            if (r.height > 0) fitter->SetAspectRatio(r.width / r.height);
        }
    }
    // Tiles are reused, so the listeners of the previous refresh go first; otherwise a drink just
    // unlocked would still offer its video as well as start.
    tile.onClick.RemoveAllListeners();
    // The same test as IsDrinkUnlocked: a tile comparing the entries as plain text would keep
    // a drink unlocked as " 7" locked and sell a video that unlocks nothing.
    const bool unlocked = IsDrinkUnlocked(data->ID);
    engine::Ref<MenuSelection> self(this);
    if (unlocked) {
        SetChildActive(tile, 3, false);
        tile.interactable = true;
        tile.onClick.AddListener([self, data] {
            if (auto* gm = GameManager::Instant()) {
                gm->showiInterSequance();
                gm->InitLevel(data);
            }
            if (self) self->gameObject().SetActive(false);
        });
    } else {
        SetChildActive(tile, 3, true);
        const int id = data->ID;
        tile.onClick.AddListener([self, id] {
            auto* ads = ZOLT::AdManager::Instant();
            if (!ads) return;
            ads->ShowRewardVideo(
                [self, id](ZOLT::RewardVideoState state) {
                    if (state != ZOLT::RewardVideoState::Watched || !self) return;
                    if (!self->IsDrinkUnlocked(id)) self->UpdateDrinkUnlocked(id);
                },
                true);
        });
    }
    if (auto* name = Child(tile, 4)) {
        name->SetActive(true);
        for (auto* label : name->GetComponentsInChildren<ZOLT::LanguageChild>(true)) label->SetKey(NameKey(data->ID));
    }
    SetChildActive(tile, 2, std::find(_drinkHotID.begin(), _drinkHotID.end(), data->ID) != _drinkHotID.end());
}

void MenuSelection::updatePage() {
    engine::Time::SetTimeScale(1);
    // Has to come before the loop, because an inserted slot moves every later drink on by one
    // tile.
    InsertNativeSlots();
    for (size_t i = 0; i < _levelDatas.size(); ++i) {
        engine::Button* tile = TileAt(i);
        if (!tile) return;   // logged; without templates nothing more can be built
        if (!_levelDatas[i]) RefreshNativeSlot(*tile, i);
        else RefreshDrinkTile(*tile, _levelDatas[i]);
    }
    showPaging();
    if (HasOwner()) {
        auto* rect = GetComponent<engine::RectTransform>();
        if (!rect && _horizonManager) rect = _horizonManager->GetComponent<engine::RectTransform>();
        // Done last, so that the layout is computed with the tiles and pages in place.
        if (rect) engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    }
}

void MenuSelection::showPaging() {
    engine::GameObject* content = _horizonManager.Get();
    engine::GameObject* dots = _pagingManager.Get();
    if (!content || !dots) return;
    const int pages = content->transform().ChildCount();
    // Resets each page's dot to grey with its child shown, adding dots while pages outnumber them.
    // The current page's dot is marked afterwards, or this loop would undo it.
    for (int p = 0; p < pages; ++p) {
        engine::Image* dot = nullptr;
        if (p < dots->transform().ChildCount()) {
            dot = dots->transform().GetChild(p)->gameObject().GetComponent<engine::Image>();
        } else if (_dotPage) {
            dot = engine::Instantiate(_dotPage.Get(), &dots->transform());
            if (dot) dot->gameObject().SetActive(true);
        }
        if (!dot) continue;
        if (dot->transform().ChildCount() > 0) dot->transform().GetChild(0)->gameObject().SetActive(true);
        dot->color = {0.5f, 0.5f, 0.5f, 1};
    }
    if (_currentPage >= 0 && _currentPage < dots->transform().ChildCount()) {
        auto& current = dots->transform().GetChild(_currentPage)->gameObject();
        if (auto* dot = current.GetComponent<engine::Image>()) dot->color = {1, 1, 1, 1};
        if (current.transform().ChildCount() > 0) current.transform().GetChild(0)->gameObject().SetActive(false);
    }
}

void MenuSelection::UpdateDrinkUnlocked(int id) {
    // Without this, a second unlock of the same drink would show the popup and append the id
    // again.
    if (IsDrinkUnlocked(id)) return;
    std::shared_ptr<LevelData> drink;
    for (const auto& d : _levelDatas)
        if (d && d->ID == id) {
            drink = d;
            break;
        }
    if (!drink) {
        ZOLT::Debug::LogError("MenuSelection: no drink " + std::to_string(id) + " in the menu, nothing unlocked");
        return;
    }
    if (_newDrinkImage) _newDrinkImage->sprite = drink->PreviewImage;
    if (_newDrinkPopUp) _newDrinkPopUp->SetActive(true);
    // The id must be in the list before updatePage runs, or the tile would be drawn locked again.
    _drinkLockID.push_back(std::to_string(id));
    updatePage();
    // Extends the stored text rather than writing _drinkLockID out, so the ids that Init adds are
    // not saved with it.
    engine::PlayerPrefs::SetString(CONSTANTS::DRINK_keys,
                                   IdList::Append(engine::PlayerPrefs::GetString(CONSTANTS::DRINK_keys, ""), id));
}

float MenuSelection::TargetFor(int page, int tileCount, int perPage) {
    const int per = perPage > 0 ? perPage : 1;
    const int pages = (tileCount + per - 1) / per;
    // One page (or none) has nowhere to go: stay at the start instead of dividing by zero.
    if (pages <= 1) return 0.0f;
    // Maps a page to the scroll range 0 to 1. Twenty tiles at 9 per page make (20 + 8) / 9 = 3
    // pages, so page 1 goes to 0.5 and page 2 to 1.
    return static_cast<float>(page) / static_cast<float>(pages - 1);
}

int MenuSelection::NearestPage() const {
    engine::GameObject* content = _horizonManager.Get();
    if (!content) return _currentPage;
    const engine::Transform* view = content->transform().Parent();
    // Measured from the content's parent, which does not move with the scrolling pages as the
    // content itself does.
    const glm::vec3 at = view ? view->Position() : content->transform().Position();
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int p = 0; p < content->transform().ChildCount(); ++p) {
        const glm::vec3 page = content->transform().GetChild(p)->Position();
        const float d = glm::length(glm::vec2(page) - glm::vec2(at));
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    return nearest;
}

void MenuSelection::Update() {
    const glm::vec2 pointer(engine::Input::MousePosition());
    if (engine::Input::GetMouseButtonDown(0)) {
        _timeHoldMouse = 0;
        // The page at the press is kept apart, because _currentPage follows the nearest page while
        // the button is held.
        _oldPage = _currentPage;
        _originMousePos = pointer;
        pressSeen_ = true;
    }
    if (engine::Input::GetMouseButton(0)) {
        _timeHoldMouse += engine::Time::DeltaTime();
        _currentPage = NearestPage();
        showPaging();
    } else if (auto* view = scrollRect.Get(); view && _targetHorizonPosition != view->HorizontalNormalizedPosition()) {
        const float now = view->HorizontalNormalizedPosition();
        // Covers a seventh of the remaining way each frame: from 0 towards 1 it goes to about
        // 0.143, then 0.265.
        view->SetHorizontalNormalizedPosition(now + (_targetHorizonPosition - now) / 7.0f);
    }
    // A release whose press the menu did not see — the tap on "Play" or on the back control that
    // showed the menu — is no swipe: measured from an older press it would turn the page.
    if (engine::Input::GetMouseButtonUp(0) && pressSeen_) {
        pressSeen_ = false;
        // A press of at most 0.3 seconds counts as a swipe and moves one page from where it began,
        // right for the previous page and left for the next, stopping at the ends. A longer drag,
        // or a tap without sideways movement, keeps the nearest page found while held.
        if (_timeHoldMouse >= 0 && _timeHoldMouse <= 0.3f) {
            const float dx = pointer.x - _originMousePos.x;
            const int lastPage = _horizonManager ? _horizonManager->transform().ChildCount() - 1 : 0;
            if (dx > 0) {
                if (_oldPage > 0) _currentPage = --_oldPage;
                else _currentPage = _oldPage;
            } else if (dx < 0) {
                if (_oldPage < lastPage) _currentPage = ++_oldPage;
                else _currentPage = _oldPage;
            }
            showPaging();
        }
        _timeHoldMouse = 0;
        // Set after slow drags as well, so the strip settles on the chosen page from the next
        // frame on.
        _targetHorizonPosition = TargetFor(_currentPage, static_cast<int>(_itemList.size()), PerPage());
    }
}

} // namespace game
