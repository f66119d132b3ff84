#include "game/menus/MenuSelection.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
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
#include "game/items/UnlockLedger.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"
#include "game/play/IdList.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace game {

namespace {

constexpr int kPreviewChild = 1;
constexpr int kHotChild = 2;
constexpr int kLockChild = 3;
/// A tile with more children than its four has its native panel attached.
constexpr int kTileChildren = 4;
/// Presses up to this long turn the page in the direction of the swipe.
constexpr float kFlickSeconds = 0.3f;

engine::GameObject* Child(engine::Component* c, int index) {
    engine::Transform& t = c->transform();
    return index < t.ChildCount() ? &t.GetChild(index)->gameObject() : nullptr;
}

/// The first child's object, or null.
engine::GameObject* FirstChild(engine::Transform* t) {
    return t->ChildCount() > 0 ? &t->GetChild(0)->gameObject() : nullptr;
}

/// Makes a native panel fill the tile it is handed to.
void AttachPanel(const engine::Ref<engine::Button>& tile, ZOLT::AdNativeObject* panel) {
    if (!tile || !panel) return;
    panel->transform().SetParent(&tile->transform());
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalPosition({0, 0, 0});
    if (auto* rect = panel->GetComponent<engine::RectTransform>()) {
        rect->SetSizeDelta({0, 0});
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetAnchoredPosition({0, 0});
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unlock list

void MenuSelection::Init() {
    UnlockLedger::Load(_drinkLockID, CONSTANTS::DRINK_keys, this);
    // Drinks 16, 0 and 1 are always unlocked; they are never written to the store.
    for (const char* id : {"16", "0", "1"}) _drinkLockID.emplace_back(id);
    _drinkHotID.push_back(16);
    updatePage();
}

bool MenuSelection::IsDrinkUnlocked(int ID) const {
    return IdList::Contains(_drinkLockID, ID, IdList::BadEntry::SkipEntry, CONSTANTS::DRINK_keys);
}

void MenuSelection::UpdateDrinkUnlocked(int id) {
    if (IsDrinkUnlocked(id)) return;
    auto it = std::find_if(_levelDatas.begin(), _levelDatas.end(),
                           [id](const std::shared_ptr<LevelData>& d) { return d && d->ID == id; });
    if (it == _levelDatas.end()) {
        ZOLT::Debug::LogError("MenuSelection: drink " + std::to_string(id) + " is not in the menu, nothing unlocked");
        return;
    }
    if (auto* image = _newDrinkImage.Get()) image->sprite = (*it)->PreviewImage;
    if (auto* popup = _newDrinkPopUp.Get()) popup->SetActive(true);
    UnlockLedger::Unlock(_drinkLockID, id, CONSTANTS::DRINK_keys, false, false);
    updatePage();
}

// ---------------------------------------------------------------------------------------------
// Pages

int MenuSelection::TilesPerPage() {
    if (_maxNumberGrid < 1) {
        ZOLT::Debug::LogError("MenuSelection: _maxNumberGrid must be at least 1, not " + std::to_string(_maxNumberGrid) +
                              "; using 1");
        _maxNumberGrid = 1;
    }
    return _maxNumberGrid;
}

int MenuSelection::PageCount() const {
    const int perPage = std::max(1, _maxNumberGrid);
    return (static_cast<int>(_itemList.size()) + perPage - 1) / perPage;
}

void MenuSelection::InsertNativeSlots() {
    if (static_cast<int>(_levelDatas.size()) <= kNativeSlotSecond && !warnedShortCatalogue_) {
        warnedShortCatalogue_ = true;
        ZOLT::Debug::LogWarning("MenuSelection: the menu holds " + std::to_string(_levelDatas.size()) +
                                " drinks; the native-ad places at 4 and 13 need at least 14");
    }
    auto* ads = ZOLT::AdManager::Instant();
    if (!ads) return;
    auto slotFree = [this](int index) {
        return index < static_cast<int>(_levelDatas.size()) && _levelDatas[static_cast<size_t>(index)] != nullptr;
    };
    // A place, once made, is null: each is made at most once.
    if (slotFree(kNativeSlotFirst) && ads->NativeAdLoaded(1))
        _levelDatas.insert(_levelDatas.begin() + kNativeSlotFirst, nullptr);
    if (slotFree(kNativeSlotSecond) && ads->NativeAdLoaded(2))
        _levelDatas.insert(_levelDatas.begin() + kNativeSlotSecond, nullptr);
}

engine::Button* MenuSelection::MakeTile() {
    engine::RectTransform* content = _horizonManager.Get();
    if (!content || !_itemTemplate || !_gridTemplate) {
        ZOLT::Debug::LogError("MenuSelection: no scroll content, tile template or page template; the menu stays empty");
        return nullptr;
    }
    engine::Transform& pages = content->transform();
    engine::Transform* parent = nullptr;
    if (pages.ChildCount() > 0) {
        engine::Transform* last = pages.GetChild(pages.ChildCount() - 1);
        if (last->ChildCount() < TilesPerPage()) parent = last;
    }
    if (!parent) {
        engine::GameObject* grid = engine::Instantiate(_gridTemplate.Get(), pages.Position(), glm::quat(1, 0, 0, 0), &pages);
        if (!grid) return nullptr;
        parent = &grid->transform();
    }
    engine::GameObject* tile = engine::Instantiate(_itemTemplate.Get(), parent->Position(), glm::quat(1, 0, 0, 0), parent);
    auto* button = tile ? tile->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        ZOLT::Debug::LogError("MenuSelection: the tile template has no button; the menu stays as it is");
        if (tile) engine::Destroy(tile);
    }
    return button;
}

void MenuSelection::ShowNativeSlot(engine::Button* tile, int index) {
    tile->gameObject().name = "NativeAd";
    if (tile->transform().ChildCount() > kTileChildren) return;   // its panel is attached
    for (engine::Transform* child : tile->transform().Children()) child->gameObject().SetActive(false);
    tile->interactable = false;
    auto* image = tile->GetComponent<engine::Image>();
    if (image) image->raycastTarget = false;
    ZOLT::Debug::Log("vorn #1");
    auto* ads = ZOLT::AdManager::Instant();
    engine::Ref<engine::Button> ref(tile);
    if (index == kNativeSlotSecond) {
        if (image) image->SetEnabled(false);
        if (ads) ads->ShowNativeAsync(3, [ref](ZOLT::AdNativeObject* panel) { AttachPanel(ref, panel); });
    } else if (index == kNativeSlotFirst) {
        ZOLT::Debug::Log("vorn #2");
        if (image) image->SetEnabled(false);
        if (ads)
            ads->ShowNativeAsync(2, [ref](ZOLT::AdNativeObject* panel) {
                ZOLT::Debug::Log("vorn #3");
                AttachPanel(ref, panel);
            });
    }
}

void MenuSelection::ShowDrinkTile(engine::Button* tile, const std::shared_ptr<LevelData>& drink) {
    const int id = drink->ID;
    tile->gameObject().name = "Drink " + std::to_string(id);
    if (tile->transform().ChildCount() < kTileChildren) {
        ZOLT::Debug::LogError("MenuSelection: a drink tile needs four children (frame, preview, hot badge, lock), this "
                              "one has " + std::to_string(tile->transform().ChildCount()),
                              &tile->gameObject());
        return;
    }
    if (auto* image = tile->GetComponent<engine::Image>()) image->raycastTarget = true;
    engine::GameObject* preview = Child(tile, kPreviewChild);
    if (auto* image = preview->GetComponent<engine::Image>()) image->sprite = drink->PreviewImage;
    preview->SetActive(true);
    if (auto* fitter = preview->GetComponent<engine::AspectRatioFitter>(); fitter && drink->PreviewImage) {
        const engine::Rect r = drink->PreviewImage->rect();
        if (r.height > 0) fitter->SetAspectRatio(r.width / r.height);
    }
    tile->onClick.RemoveAllListeners();

    // The lock shows what the unlock test answers, so an ID the remote list spells " 7" shows
    // drink 7 unlocked instead of selling a video that then unlocks nothing.
    const bool unlocked = IsDrinkUnlocked(id);
    Child(tile, kLockChild)->SetActive(!unlocked);
    engine::Ref<MenuSelection> self(this);
    if (unlocked) {
        tile->interactable = true;
        tile->onClick.AddListener([self, drink] {
            if (auto* gm = GameManager::Instant()) {
                gm->showiInterSequance();
                gm->InitLevel(drink);
            }
            if (self) self->gameObject().SetActive(false);
        });
    } else {
        tile->onClick.AddListener([self, id] {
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
    Child(tile, kHotChild)->SetActive(std::find(_drinkHotID.begin(), _drinkHotID.end(), id) != _drinkHotID.end());
}

void MenuSelection::updatePage() {
    engine::Time::SetTimeScale(1.0f);
    InsertNativeSlots();
    for (size_t i = 0; i < _levelDatas.size(); ++i) {
        engine::Button* tile = nullptr;
        if (i < _itemList.size()) {
            tile = _itemList[i].Get();
            if (!tile) continue;   // destroyed by someone else: its place stays empty
        } else {
            tile = MakeTile();
            if (!tile) break;
            _itemList.emplace_back(tile);
        }
        if (!_levelDatas[i]) ShowNativeSlot(tile, static_cast<int>(i));
        else ShowDrinkTile(tile, _levelDatas[i]);
    }
    showPaging();
    if (auto* content = _horizonManager.Get()) engine::LayoutRebuilder::ForceRebuildLayout(*content);
}

void MenuSelection::showPaging() {
    engine::RectTransform* content = _horizonManager.Get();
    engine::RectTransform* dots = _pagingManager.Get();
    if (!content || !dots) return;
    const int pages = content->transform().ChildCount();
    for (int p = 0; p < pages; ++p) {
        engine::Transform* dot = p < dots->transform().ChildCount() ? dots->transform().GetChild(p) : nullptr;
        if (!dot) {
            if (!_dotPage) {
                ZOLT::Debug::LogError("MenuSelection: no page dot template, the dots are missing");
                return;
            }
            engine::GameObject* copy = engine::Instantiate(&_dotPage->gameObject(), &dots->transform());
            if (!copy) return;
            copy->SetActive(true);
            dot = &copy->transform();
        }
        if (engine::GameObject* mark = FirstChild(dot)) mark->SetActive(true);
        if (auto* image = dot->gameObject().GetComponent<engine::Image>()) image->color = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    if (_currentPage < 0 || _currentPage >= dots->transform().ChildCount()) return;
    engine::Transform* current = dots->transform().GetChild(_currentPage);
    if (auto* image = current->gameObject().GetComponent<engine::Image>()) image->color = {1, 1, 1, 1};
    if (engine::GameObject* mark = FirstChild(current)) mark->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Paging

void MenuSelection::SetCurrentPageToNearest() {
    engine::RectTransform* content = _horizonManager.Get();
    if (!content) return;
    engine::Transform* viewport = content->transform().Parent();
    if (!viewport) return;
    const glm::vec2 centre(viewport->Position());
    float best = std::numeric_limits<float>::max();
    const auto& pages = content->transform().Children();
    for (size_t p = 0; p < pages.size(); ++p) {
        const float d = glm::distance(glm::vec2(pages[p]->Position()), centre);
        if (d < best) {
            best = d;
            _currentPage = static_cast<int>(p);
        }
    }
}

void MenuSelection::Update() {
    const glm::vec2 pointer(engine::Input::MousePosition());
    if (engine::Input::GetMouseButtonDown(0)) {
        _timeHoldMouse = 0;
        _oldPage = _currentPage;
        _originMousePos = pointer;
        pressSeen_ = true;
    }
    if (engine::Input::GetMouseButton(0)) {
        _timeHoldMouse += engine::Time::DeltaTime();
        SetCurrentPageToNearest();
        showPaging();
    } else if (auto* scroll = scrollRect.Get()) {
        const float position = scroll->HorizontalNormalizedPosition();
        if (_targetHorizonPosition != position)
            scroll->SetHorizontalNormalizedPosition(position + (_targetHorizonPosition - position) / 7.0f);
    }
    // A release whose press the menu did not see (the tap that showed the menu) is no swipe:
    // it would be measured from an old press and turn the page.
    if (!engine::Input::GetMouseButtonUp(0) || !pressSeen_) return;
    pressSeen_ = false;
    if (_timeHoldMouse >= 0 && _timeHoldMouse <= kFlickSeconds) {
        const float dx = pointer.x - _originMousePos.x;
        const int lastPage = _horizonManager ? _horizonManager->transform().ChildCount() - 1 : 0;
        if (dx > 0) {
            if (_oldPage > 0) --_oldPage;
            _currentPage = _oldPage;
        } else if (dx < 0) {
            if (_oldPage < lastPage) ++_oldPage;
            _currentPage = _oldPage;
        }
        showPaging();
    }
    _timeHoldMouse = 0;
    // With a single page there is nowhere to scroll: the target is the start.
    const int pages = PageCount();
    _targetHorizonPosition = pages > 1 ? static_cast<float>(_currentPage) / static_cast<float>(pages - 1) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void MenuSelection::OnEnable() { updatePage(); }

void MenuSelection::OnDisable() {
    pressSeen_ = false;
    if (auto* ads = ZOLT::AdManager::Instant()) ads->HideMenuSelectionNativeAds();
}

} // namespace game
