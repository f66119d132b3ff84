/*
 * Runs a drink-pouring game scene: starting and leaving levels, pouring, drinking by tilting the
 * device, and pacing ads. InitLevel loads a drink and BackMenu, through Replay, undoes it; in
 * between, SpawnWater and StopWater drive the spawner. ShowTitlToDrink snapshots the liquid and,
 * four seconds later, sets isStartDrink, after which FixedUpdate turns gravity with the tilt.
 * Update measures the liquid into each area's surfaceLevel, which colour switching, the buffet
 * button and the empty-cup check read. Once the cup stays empty, a shake brings the snapshot back.
 * Ad timers wait for isLoadingDone, and remote values arrive through callbacks that may outlive
 * the object.
 */
#include "game/play/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/core/Debug.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/localisation/LanguageManager.h"
#include "game/audio/SoundManager.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/AnimDrink.h"
#include "game/play/CameraRenderer.h"
#include "game/play/GameRandom.h"
#include "game/play/IdList.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <iomanip>
#include <sstream>

namespace game {

namespace {
/// The ad-break countdown in the current language ("Ads break: 3").
std::string AdsBreakText(int seconds) {
    // Without a language manager in the scene the English words stand in, so the countdown still
    // has a label.
    auto* languages = ZOLT::LanguageManager::_instant.Get();
    return fmt::format("{0}: {1}", languages ? languages->Translator("ads_break") : std::string("Ads break"), seconds);
}
} // namespace


namespace {
// Gauge height, in world units, at which ColorSwitch turns the colours white; it lies below
// kNextLevel, so while filling, the switch comes before the next button.
constexpr float kSwitchLevel = 6.5f;
/// Buffet pouring: the next control shows once both gauges reach this level.
constexpr float kNextLevel = 7.0f;
constexpr float kGravity = 9.81f;
constexpr const char* kLiquidTag = "Metaball_liquid";

bool AdShowing() {
    auto* ads = ZOLT::AdManager::Instant();
    return ads && ads->IsShowAd();
}

/// Where a control sits in the world: a UI element under a screen-space canvas is placed in screen
/// pixels, so its position (its pivot, a valve's spout) is taken through the main camera;
/// anything else is a world object.
glm::vec3 WorldPositionOf(engine::GameObject& g) {
    // Example: a rect at (100, 200) of size 50 x 80 with pivot (0.5, 0) gives the screen point
    // (125, 200), which the camera turns into a world point. Without a camera the plain transform
    // position is used even for a UI element.
    auto* rect = g.GetComponent<engine::RectTransform>();
    auto* canvas = rect ? g.GetComponentInParent<engine::Canvas>(true) : nullptr;
    auto* cam = engine::Camera::Get();
    if (rect && canvas && canvas->IsScreenSpace() && cam) {
        const engine::Rect r = rect->WorldRect();
        const glm::vec2 c = r.position() + r.size() * rect->Pivot();
        glm::vec3 p = cam->ScreenToWorldPoint({c.x, c.y, 0.0f});
        p.z = 0;
        return p;
    }
    return g.transform().Position();
}

bool AnyActiveLiquid() {
    auto* e = engine::Engine::Get();
    return e && e->scene().FindWithTag(kLiquidTag) != nullptr;
}
} // namespace


// ---------------------------------------------------------------------------------------------
// Dates of the ad break: "2026-12-23T00:05:09Z", written and read back with the same format.

namespace {
/// A remote day count as a whole number of days, its fraction dropped: beyond the int range it
/// saturates (a live-ops "practically never" stays never), and what is not a number means never.
int SaturatedDays(double v) {
    // NaN has to be caught first, since both comparisons below are false for it and it would reach
    // the cast.
    if (std::isnan(v)) return std::numeric_limits<int>::max();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // A cast from double to int is defined only within the int range, which the checks above
    // ensure. 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(std::trunc(v));
}

/// A remote number of seconds as a float: beyond the float range it saturates, not a number is 0.
float SaturatedSeconds(double v) {
    // std::clamp would let NaN through, because its comparisons with NaN are false. Zero makes
    // startCountBreakAds skip its waiting loop.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -static_cast<double>(std::numeric_limits<float>::max()),
                                         static_cast<double>(std::numeric_limits<float>::max())));
}
} // namespace

std::string GameManager::FormatUtc(std::chrono::system_clock::time_point t) {
    // Rounding down keeps times before 1970 right: half a second before the epoch becomes second
    // -1, 23:59:59 of the previous day, not second 0.
    const std::time_t secs = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    // Broken down as UTC, to match the literal Z in the format and the timegm call in ParseUtc.
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Reverses FormatUtc. Text that does not have exactly that shape, or lies outside the clock's
// range, gives nullopt, not a guessed date.
std::optional<std::chrono::system_clock::time_point> GameManager::ParseUtc(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
    // Twenty characters is what FormatUtc writes for a four-digit year, so shortened fields or
    // added text are refused even where get_time would accept them.
    if (in.fail() || text.size() != 20 || text.back() != 'Z') return std::nullopt;
    // Failing to read anything here is the good case: rest stays empty when the format has used up
    // the whole text.
    std::string rest;
    in >> rest;
    if (!rest.empty()) return std::nullopt;
    // Second 60 is let through for leap seconds; timegm carries it over, so 23:59:60 becomes
    // 00:00:00 of the next day.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return std::nullopt;
    // timegm reads the fields as UTC; mktime would apply the device's time zone and shift the
    // result by its offset.
    const std::time_t secs = timegm(&tm);
    // -1 is how timegm reports failure. It is also the value of 1969-12-31T23:59:59Z, so that one
    // second is refused as well.
    if (secs == static_cast<std::time_t>(-1)) return std::nullopt;
    // The clock counts a few centuries either side of 1970: a date beyond it (a year 9999) cannot
    // be one of its readings, so it is as unreadable as a malformed one.
    using Clock = std::chrono::system_clock;
    // The range is compared in seconds, before converting, because a far date would overflow the
    // clock's finer unit. Rounding min() down can give a second just below what the clock can
    // hold, which is why the test below leaves out the end values too.
    const auto first = std::chrono::floor<std::chrono::seconds>(Clock::time_point::min()).time_since_epoch().count();
    const auto last = std::chrono::floor<std::chrono::seconds>(Clock::time_point::max()).time_since_epoch().count();
    if (secs <= first || secs >= last) return std::nullopt;
    return Clock::time_point(std::chrono::seconds(secs));
}

// ---------------------------------------------------------------------------------------------
// First frame

void GameManager::Start() {
    // The callbacks registered in this method capture a Ref and test it first, since an answer can
    // come after the object is gone.
    InitValueAdsBreak();
    if (auto* e = engine::Engine::Get()) e->app().SetTargetFrameRate(120);
    StartCoroutine(DrinkSound());
    if (titlToDrink && titlToDrink->transform().ChildCount() > 0) {
        // The first child is what swings, so the title object itself keeps its rotation. Only z
        // changes, going between its starting angle and -10 degrees, half a second each way,
        // without end.
        auto& wobble = *titlToDrink->transform().GetChild(0);
        const glm::vec3 e = wobble.LocalEulerAngles();
        engine::Tween::Rotate(wobble, {e.x, e.y, -10.0f}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (Shake) {
        const glm::vec3 e = Shake->transform().LocalEulerAngles();
        engine::Tween::Rotate(Shake->transform(), {e.x, e.y, 30.0f}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    auto* firebase = ZOLT::FireBaseManager::Instant();
    engine::Ref<GameManager> self(this);
    if (firebase)
        firebase->GetValueRemoteAsync("Time_Inter", [self](ZOLT::RemoteValue v) {
            if (!self) return;
            self->interTimeMax = static_cast<float>(v.DoubleValue());
            // The remote interval restarts the countdown in full, dropping whatever had already
            // elapsed of the default 20 seconds.
            self->_interTimeCountDown = self->interTimeMax;
        });
    if (auto* loading = ZOLT::LoadingManager::Instant())
        loading->AddOnDoneLoadingAsync([self](const std::vector<bool>&) {
            // Until this is set, InterCounters holds both timers still and showiInterSequance
            // refuses to show an ad.
            if (self) self->isLoadingDone = true;
        });
    if (firebase)
        firebase->GetValueRemoteAsync("ads_collapsible", [self](ZOLT::RemoteValue v) {
            if (!self) return;
            self->counter_banner_collapsible_remote_config = static_cast<float>(v.DoubleValue());
            ZOLT::Debug::Log(fmt::format("get value remote ads banner collapsibale {0}",
                                         self->counter_banner_collapsible_remote_config));
        });
    // The -1 default makes the first run number 0, so an entry 3 in Back_Game_Rate asks for a
    // rating on the fourth start.
    startNumber_ = engine::PlayerPrefs::GetInt("TIME_PLAY", -1) + 1;
    engine::PlayerPrefs::SetInt("TIME_PLAY", startNumber_);
    if (firebase) {
        firebase->GetValueRemoteAsync("Level_Rate", [self](ZOLT::RemoteValue v) {
            // The list is empty until this answer arrives, and CheckLevelRating returns false in
            // the meantime.
            if (self) self->_levelShowRate = IdList::Split(v.StringValue());
        });
        firebase->GetValueRemoteAsync("Back_Game_Rate", [self](ZOLT::RemoteValue v) {
            if (!self) return;
            // Entries that do not parse as a number are skipped, and the return after the first
            // match keeps a repeated number from opening the popup twice.
            for (const auto& entry : IdList::Split(v.StringValue()))
                if (auto n = IdList::Parse(entry); n && *n == self->startNumber_) {
                    if (auto* root = ZOLT::ZOLT3rdLib::Instant()) root->ShowPopUpRate(true, nullptr);
                    return;
                }
        });
    } else {
        ZOLT::Debug::LogError("GameManager: no remote configuration in the scene, remote defaults stay");
    }
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void GameManager::Update() {
    InterCounters();
    BannerCollapsible();
    HandInteract();
    // Runs before MeasureSurface on purpose: FixedUpdate zeroes the levels while gravity does not
    // point down, and the check has to read those zeros before new measurements replace them.
    if (isStartDrink) EmptyCupCheck();
    MeasureSurface();
    const bool buffet = _gameMode == game::GameMode::Buffet;
    // Outside buffet mode, colours switch only with a level loaded that asks for it and with
    // gravity pointing down; while the cup is tipped past level the gauges say nothing about how
    // full it is.
    if (!buffet && (!_currentData || engine::Physics2D::Gravity().y >= 0.0f || !_currentData->autoChangeWater)) return;
    ColorSwitch();
    if (buffet && BuffetStep() == 1) BuffetPouring();
}

// Shows the next button when both gauges are full and hides it when both have dropped. With one on
// each side, say 7.2 and 6.8, the button stays as it was, which stops it flickering as the surface
// moves. isShow keeps each call to a single change.
void GameManager::BuffetPouring() {
    auto* buffet = BuffetControler::Instant();
    auto* menu = buffet ? buffet->MenuBuffet() : nullptr;
    if (!menu) return;
    const float g0 = Gauge(0), g2 = Gauge(2);
    if (g0 >= kNextLevel && g2 >= kNextLevel && !isShow) {
        menu->ShowButtonNext();
        isShow = true;
    }
    if (g0 < kNextLevel && g2 < kNextLevel && isShow) {
        menu->HideButton();
        isShow = false;
    }
}

void GameManager::InterCounters() {
    const float dt = engine::Time::DeltaTime();
    if (_interTimeCountDown > 0 && isLoadingDone) _interTimeCountDown -= dt;
    // Counting while at or below 20 lets the value step just past 20 and then stop. SetGameMode
    // tests for more than 20, so stopping at exactly 20 would block its ad.
    if (counter_interAds_home <= 20 && isLoadingDone) counter_interAds_home += dt;
}

void GameManager::BannerCollapsible() {
    // From the first level on the timer runs everywhere, in the menu too: a level left after
    // the delay has passed brings the collapsible banner back in the very next frame.
    if (!isPlaying) return;
    counter_banner_collapsible += engine::Time::DeltaTime();
    // The timer restarts at 0 when the banner shows and goes on counting while the flag is set.
    // With the default 45 seconds, leaving the level 50 seconds later brings the banner back at
    // once; leaving after 30 means 15 more seconds of waiting.
    if (counter_banner_collapsible >= counter_banner_collapsible_remote_config && !isCollapBannerShowed) {
        counter_banner_collapsible = 0;
        ZOLT::Debug::Log("---------Banner Collap Showed------------");
        if (auto* ads = ZOLT::AdManager::Instant()) {
            ads->DestroyBanner();
            ads->ShowBanner(true);
        }
        isCollapBannerShowed = true;
    }
}

void GameManager::HandInteract() {
    if (!_hand) return;
    // The pointer indicator stays hidden while liquid is pouring, even with the button held.
    if (isSpawningWater()) {
        _hand->SetActive(false);
        return;
    }
    if (engine::Input::GetMouseButton(0)) {
        _hand->SetActive(true);
        if (auto* cam = engine::Camera::Get()) {
            glm::vec3 p = cam->ScreenToWorldPoint(engine::Input::MousePosition());
            // Puts the indicator in the z = 0 plane, whatever depth the camera's conversion
            // returned.
            p.z = 0;
            _hand->transform().SetPosition(p);
        }
    } else {
        _hand->SetActive(false);
    }
}

// Asks for a shake once the cup has been empty for duration_confirm_empty_cup seconds, 3 by
// default. counter_empty is not reset when liquid is measured again, so those seconds may add up
// over several empty spells. While the prompt is up, each frame tests for the shake that refills
// the cup.
void GameManager::EmptyCupCheck() {
    if (IsEmptyCup() && !isShowedShaked) {
        counter_empty += engine::Time::DeltaTime();
        if (counter_empty > duration_confirm_empty_cup) {
            ShowShake(true);
            counter_empty = 0;
        }
    }
    if (isShowedShaked) {
        engine::Ref<GameManager> self(this);
        ShakeCompleted([self] {
            if (self) self->SpawnSavedWater();
        });
    }
}

void GameManager::MeasureSurface() {
    // Rays start at the spawner's height, so the spawner must sit above the liquid for them to
    // meet its surface from above.
    const float spawnerY = _waterSpawner ? _waterSpawner->transform().Position().y : 0.0f;
    for (auto& area : _waterEffector) {
        if (!area) continue;
        const glm::vec3 at = area->transform().Position();
        auto hit = engine::Physics2D::Raycast({at.x, spawnerY}, {0.0f, -1.0f}, 1000.0f, _rayMaskLayer);
        // The ray keeps the area's x, so this distance is purely vertical. A hit at y = 2.5 over
        // an area at y = -4 gives 6.5, just enough for kSwitchLevel. No hit counts as empty.
        area->surfaceLevel = hit ? glm::distance(hit.point, glm::vec2(at.x, at.y)) : 0.0f;
    }
}

// A missing or destroyed area reads as 0, so a cup lacking a gauge never reaches the switch or
// next level.
float GameManager::Gauge(size_t index) const {
    return index < _waterEffector.size() && _waterEffector[index] ? _waterEffector[index]->surfaceLevel : 0.0f;
}

void GameManager::ColorSwitch() {
    if (!_currentData || colorList.empty()) return;
    const float g0 = Gauge(0), g2 = Gauge(2);
    const auto& colors = _currentData->Colors;
    // Bounded by both lists, since colorList is filled separately from the level's colours. When
    // just one gauge has reached the level, the entries keep their values.
    for (size_t i = 0; i < colorList.size() && i < colors.size(); ++i) {
        if (g0 < kSwitchLevel && g2 < kSwitchLevel) {
            colorList[i] = colors[i];
        } else if (g0 >= kSwitchLevel && g2 >= kSwitchLevel) {
            colorList[i] = glm::vec4(1.0f);
            canChange = true;
        }
    }
    // canChange stays set until InitLevel or Replay clears it, so from the first switch on, every
    // call passes the current colours to the UI and reapplies the selected control's colour, even
    // if the level drops again.
    if (!canChange) return;
    if (auto* ui = _UIManager.Get()) ui->Init_ColorWhite(colorList);
    if (itemSelect) SetColorWater(itemSelect->waterColor());
}

void GameManager::SetAllSurfaceLevels(float level) {
    for (auto& area : _waterEffector)
        if (area) area->surfaceLevel = level;
}

// Returns -1 when the buffet or its menu is missing; this differs from the pouring step 1, so
// FixedUpdate then leaves gravity alone.
int GameManager::BuffetStep() const {
    auto* buffet = BuffetControler::Instant();
    auto* menu = buffet ? buffet->MenuBuffet() : nullptr;
    return menu ? menu->IdStep() : -1;
}

// Turns gravity by 90 degrees per unit of x acceleration, rounded to tenths so small jitters do
// not move the liquid. At 0.25 the angle is 18 + 90 = 108 degrees, giving about (3.03, -9.33).
// When not drinking, the angle stays at 90 degrees, which is straight down at 9.81.
glm::vec2 GameManager::TiltGravity(bool drinking, float accelerationX, float accelerationY) {
    double angle = M_PI / 2.0;
    if (drinking) {
        // One decimal, halves to the even digit: 0.25 -> 0.2 (18 degrees), 0.75 -> 0.8 (72).
        const double rounded = std::nearbyint(static_cast<double>(accelerationX) * 10.0) / 10.0;
        const double tilt = rounded * 90.0;
        angle = (tilt + 90.0) * M_PI / 180.0;
    }
    glm::vec2 g(static_cast<float>(std::cos(angle) * -kGravity), static_cast<float>(std::sin(angle) * -kGravity));
    // A positive y acceleration mirrors the vertical part, so an upright (0, -9.81) becomes (0,
    // 9.81) and the liquid runs out upwards.
    if (drinking && accelerationY > 0) g.y = -g.y;
    return g;
}

void GameManager::FixedUpdate() {
    if (_gameMode == game::GameMode::Buffet && BuffetStep() != 1) return;
    // While the shake prompt is up, gravity goes back to straight down, so the drops that
    // SpawnSavedWater restores fall into the cup.
    const bool drinking = isStartDrink && !isShowedShaked;
    const glm::vec3 acc = engine::Input::Acceleration();
    const glm::vec2 g = TiltGravity(drinking, acc.x, acc.y);
    engine::Physics2D::SetGravity(g);
    // With gravity level or upward the cup counts as empty: IsEmptyCup sees these zeros and the
    // empty timer can run.
    if (g.y >= 0.0f) SetAllSurfaceLevels(0.0f);
}

// ---------------------------------------------------------------------------------------------
// Level

void GameManager::InitLevel(std::shared_ptr<const LevelData> data) {
    if (!data && !_currentData) {
        ZOLT::Debug::LogError("InitLevel: no drink given and none loaded, nothing started");
        return;
    }
    isPlaying = true;
    if (auto* ads = ZOLT::AdManager::Instant()) ads->ShowBanner(false);
    _gameState = GameState::Stop;
    isStartDrink = false;
    // A null argument keeps the loaded drink, which is how a restart works; Replay leaves
    // _currentData in place for it.
    if (data) _currentData = std::move(data);
    canChange = false;
    if (auto* cups = _CupManager.Get()) cups->ChangeCup(_currentData->Cup.Get(), false);
    if (auto* ui = _UIManager.Get()) ui->InitValve(_currentData->Colors);
    // The colours are appended, so the list relies on Replay having emptied it since the previous
    // level.
    colorList.insert(colorList.end(), _currentData->Colors.begin(), _currentData->Colors.end());
    // Outside Play mode the buttons are limited to the drink's own toppings; Play mode passes no
    // list.
    if (auto* toppings = TopingManager::Instant())
        toppings->InitTopingBtn(_gameMode != game::GameMode::Play ? &_currentData->IDTopings : nullptr);
    if (_canVasGame) _canVasGame->SetActive(true);
    // Counts level starts, restarts included, during this run. BackMenu looks this number up in
    // the Level_Rate list.
    ++_countTimePlay;
}

void GameManager::BackMenu() {
    if (CheckLevelRating(_countTimePlay))
        if (auto* root = ZOLT::ZOLT3rdLib::Instant()) root->ShowPopUpRate(true, nullptr);
    if (auto* ads = ZOLT::AdManager::Instant()) ads->DestroyBanner();
    // Lets the collapsible banner show again, as BannerCollapsible allows one per stay in a level.
    isCollapBannerShowed = false;
    if (button_Finish) button_Finish->gameObject().SetActive(false);
    // Forgotten here so a later SpawnSavedWater cannot bring back toppings from this level. Replay
    // on its own keeps them.
    savedToping = {};
    Replay();
}

// Returns the scene to its state before a level while keeping _currentData. The title routine has
// to be stopped, because at the end of its wait it would set isStartDrink after this reset had
// cleared it.
void GameManager::Replay() {
    // Nothing of the drinking phase outlives the level: the title's routine, the title and the
    // shake prompt go with it.
    if (titleRoutine_.Running()) StopCoroutine(titleRoutine_);
    titleRoutine_ = {};
    if (titlToDrink) titlToDrink->SetActive(false);
    isStartDrink = false;
    if (Shake && Shake->transform().Parent()) Shake->transform().Parent()->gameObject().SetActive(false);
    isShowedShaked = false;
    counter_empty = 0;
    _gameState = GameState::Stop;
    if (_cameraRenderer) _cameraRenderer->TurnOffCam();
    if (auto* ui = _UIManager.Get()) ui->DisableValvle();
    // InitLevel appends to this list, so it must be empty before the next level starts.
    colorList.clear();
    ClearModel();
    if (_canVasGame) _canVasGame->SetActive(false);
    canChange = false;
    if (auto* buffet = BuffetControler::Instant()) {
        buffet->SetDafaulCam();
        buffet->ClearItem();
    }
    if (_actionControler) _actionControler->SetOff_Item();
    SetAllSurfaceLevels(0.0f);
}

void GameManager::SetGameMode(int gameMode) {
    // Checked before the cast, since a number from outside could otherwise become an enum value
    // that no branch expects.
    if (gameMode < 0 || gameMode > 2) {
        ZOLT::Debug::LogError(fmt::format("SetGameMode: {0} is not a game mode (0 Play, 1 Drink, 2 Buffet), ignored", gameMode));
        return;
    }
    _gameMode = static_cast<game::GameMode>(gameMode);
    // Spaces out the ads shown on mode changes: the counter needs more than 20 seconds after
    // loading, and again after each ad.
    if (counter_interAds_home > 20) {
        counter_interAds_home = 0;
        if (auto* ads = ZOLT::AdManager::Instant()) ads->ShowInterstitial(nullptr, false);
    }
    if (auto* ui = _UIManager.Get(); ui && ui->objectTable) {
        ui->objectTable->SetActive(false);
        if (_gameMode == game::GameMode::Buffet) ui->objectTable->SetActive(true);
    }
    if (ImgBg) ImgBg->sprite = _gameMode == game::GameMode::Buffet ? imgnew : imgold;
}

void GameManager::ShowFinishButton() {
    if (button_Finish) button_Finish->gameObject().SetActive(true);
}

void GameManager::ClearModel() {
    if (auto* toppings = TopingManager::Instant()) toppings->DisableAllTopingBtn();
    if (auto* straws = StrawManager::Instant()) straws->DestoyStraw();
    if (_waterSpawner) _waterSpawner->Restore();
}

// ---------------------------------------------------------------------------------------------
// Pouring

bool GameManager::isSpawningWater() const { return _waterSpawner && _waterSpawner->IsSpawning(); }

void GameManager::SpawnWater(ValveItem* data) {
    if (!data) return;
    // Remembered so that ColorSwitch can reapply this control's colour after a switch.
    itemSelect = data;
    SetColorWater(data->waterColor());
    if (_waterSpawner) {
        _waterSpawner->transform().SetPosition(WorldPositionOf(data->gameObject()));
        // Each colour of the drink is a little lighter than the one before it, so its colours
        // settle in the drink's layers, the first at the bottom as its picture shows, whatever
        // order they are poured in.
        float lightness = 0.0f;
        // The step is the control's place in the valve list: three valves get 0, 0.5 and 1. A
        // single valve stays at 0, which also avoids dividing by zero, and so does a control that
        // is not in the list.
        if (auto* ui = _UIManager.Get()) {
            const auto& valves = ui->_valveList;
            for (size_t i = 0; i < valves.size(); ++i)
                if (valves[i].Get() == data && valves.size() > 1)
                    lightness = static_cast<float>(i) / static_cast<float>(valves.size() - 1);
        }
        _waterSpawner->lightness = lightness;
        // Started last, once position, colour and lightness are set, so no drop leaves with the
        // previous control's values.
        _waterSpawner->StartSpawning();
    }
    if (auto* sound = SoundManager::Instant()) sound->PlaySound("water_pour", true);
}

void GameManager::StopWater() {
    if (_waterSpawner) _waterSpawner->StopSpawning();
    if (auto* sound = SoundManager::Instant()) sound->StopSound("water_pour");
}

void GameManager::SetColorWater(const glm::vec4& color) {
    if (!_waterSpawner) return;
    _waterSpawner->SetFillColor(color);
    // The outline takes the fill's colour with a fixed alpha of 0.85, whatever the fill's own
    // alpha; SpawnSavedWater does the same for restored drops.
    _waterSpawner->SetStrokeColor(glm::vec4(color.r, color.g, color.b, 0.85f));
}

// ---------------------------------------------------------------------------------------------
// Liquid snapshot

bool GameManager::IsEmptyCup() const {
    // One area with any liquid is enough to count as not empty. With no areas at all the cup
    // counts as empty.
    for (const auto& area : _waterEffector)
        if (area && area->surfaceLevel > 0) return false;
    return true;
}

void GameManager::SaveWaterDrop() {
    auto* e = engine::Engine::Get();
    const auto drops = e ? e->scene().FindGameObjectsWithTag(kLiquidTag) : std::vector<engine::GameObject*>{};
    // Finding no drops keeps the earlier snapshot, so there is still something to refill from.
    if (!drops.empty()) savedWaterDrop.assign(drops.begin(), drops.end());
    ZOLT::Debug::Log(fmt::format("vorn water drop: {0}", drops.size()));
}

// Refills the cup by switching the saved objects back on, not by making new ones. Drops destroyed
// since the snapshot are skipped.
void GameManager::SpawnSavedWater() {
    for (auto& drop : savedWaterDrop) {
        if (!drop) continue;
        // Scattered over a box 2 wide and 1 high, and before activation, so the drops do not
        // reappear where they were drunk or all on one point.
        drop->transform().SetPosition({GameRandom::Range(-1.0f, 1.0f), GameRandom::Range(0.0f, 1.0f), 0.0f});
        if (!colorList.empty())
            if (auto* particle = drop->GetComponent<engine::LiquidParticle>()) {
                // Picks a colour per drop from the current list. The index must stay below the
                // size, so this relies on the integer Range leaving out its upper bound.
                const glm::vec4 c = colorList[static_cast<size_t>(GameRandom::Range(0, static_cast<int>(colorList.size())))];
                particle->SetColor(c);
                particle->SetStrokeColor({c.r, c.g, c.b, 0.85f});
            }
        drop->SetActive(true);
    }
    for (auto& t : savedToping) {
        if (!t) continue;
        t->transform().SetPosition(glm::vec3(0.0f));
        t->SetActive(true);
    }
}

// Hides the snapshot without dropping its references, so SpawnSavedWater can still restore it.
void GameManager::ClearWater() {
    for (auto& drop : savedWaterDrop) {
        if (drop) drop->SetActive(false);
    }
    for (auto& t : savedToping)
        if (t) t->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Drinking, shake, rating

void GameManager::ShowTitlToDrink() {
    // The snapshot is taken before drinking begins, because the trigger area then deactivates
    // drops one by one.
    SaveWaterDrop();
    // A second call during the wait replaces the first, so the four seconds start over and
    // drinking is switched on once.
    if (titleRoutine_.Running()) StopCoroutine(titleRoutine_);
    titleRoutine_ = StartCoroutine(TitleRoutine());
}

engine::Routine GameManager::TitleRoutine() {
    co_await engine::WaitForSeconds(4.0);
    if (titlToDrink) titlToDrink->SetActive(false);
    // From here FixedUpdate follows the device's tilt and Update watches for an empty cup.
    isStartDrink = true;
    ZOLT::Debug::Log("vorn ok show titl");
}

// Started once in Start and loops from then on, checking every 0.6 seconds. While the cup is
// tipped it gulps as long as liquid is found, and reports the finished drink when there is none.
engine::Routine GameManager::DrinkSound() {
    for (;;) {
        co_await engine::WaitForSeconds(0.6);
        if (engine::Physics2D::Gravity().y < 0.0f) continue;
        if (AnyActiveLiquid()) {
            if (auto* sound = SoundManager::Instant()) sound->PlaySound("human_swallow_gulp_drink", false);
        } else if (!Session_item.empty()) {
            if (_currentData) Session_item["count_drink_" + _currentData->PreviewName()] = 1;
            if (auto* firebase = ZOLT::FireBaseManager::Instant())
                firebase->LogEventWithParameterAsync("session_play_data", Session_item);
            // Emptying the record makes the event go out once per drink; later turns find it empty
            // and do nothing.
            Session_item.clear();
        }
    }
}

void GameManager::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->HasOwner()) return;
    // A liquid particle's active flag is its object's: deactivating takes it out of the fluid.
    other->gameObject().SetActive(false);
}

void GameManager::HideUIForDrink() {
    if (canvaValve) canvaValve->SetActive(false);
    if (_canVasGame) _canVasGame->SetActive(false);
    if (ButtonBack) ButtonBack->SetActive(true);
}

void GameManager::ShowBackUI() {
    BackMenu();
    isStartDrink = false;
}

void GameManager::TriggerActive(engine::GameObject* g) {
    if (g) g->SetActive(!g->ActiveSelf());
}

void GameManager::Quit() {
    if (auto* e = engine::Engine::Get()) e->app().Quit();
}

void GameManager::ShowShake(bool isActive) {
    if (Shake && Shake->transform().Parent()) Shake->transform().Parent()->gameObject().SetActive(isActive);
    isShowedShaked = true;
}

void GameManager::ShakeCompleted(const std::function<void()>& onShakeFinish) {
    // Called each frame while the prompt is up, so it returns quietly until the acceleration's
    // length exceeds 3 in whatever direction.
    if (glm::length(engine::Input::Acceleration()) <= 3.0f) return;
    // Cleared before the callback runs, so the refill starts with the empty-cup check and tilt
    // gravity enabled again.
    isShowedShaked = false;
    if (onShakeFinish) onShakeFinish();
    if (Shake && Shake->transform().Parent()) Shake->transform().Parent()->gameObject().SetActive(false);
}

bool GameManager::CheckLevelRating(int time) const {
    for (const auto& entry : _levelShowRate)
        if (auto n = IdList::Parse(entry); n && *n == time) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Ad pacing

void GameManager::showiInterSequance() {
    // An ad needs loading finished, the countdown run down to 0 and no pouring, so a break
    // countdown can end here without one.
    if (!isLoadingDone || _interTimeCountDown > 0 || isSpawningWater()) return;
    current_second_counter_ads_break = 0;
    if (auto* ads = ZOLT::AdManager::Instant()) ads->ShowInterstitial(nullptr, false);
    _interTimeCountDown = interTimeMax;
}

// Asks for the two remote values one after the other: the second request starts inside the first's
// callback, so both are set before the day count is compared. Without remote configuration no ad
// break runs.
void GameManager::InitValueAdsBreak() {
    auto* firebase = ZOLT::FireBaseManager::Instant();
    if (!firebase) return;
    engine::Ref<GameManager> self(this);
    firebase->GetValueRemoteAsync("date_ads_break", [self](ZOLT::RemoteValue v) {
        if (!self) return;
        self->date_ads_break = SaturatedDays(v.DoubleValue());
        ZOLT::Debug::Log(fmt::format("date_ads_break: {0}", self->date_ads_break));
        auto* fb = ZOLT::FireBaseManager::Instant();
        if (!fb) return;
        fb->GetValueRemoteAsync("time_ads_break", [self](ZOLT::RemoteValue t) {
            if (!self) return;
            self->time_ads_break = SaturatedSeconds(t.DoubleValue());
            ZOLT::Debug::Log(fmt::format("time_ads_break: {0}", self->time_ads_break));
            auto span = self->GetTimeFromStart();
            if (!span) return;
            // Whole days, with the rest dropped: 2 days 23 hours is 255600 seconds and gives 2,
            // enough for a setting of 2 but not of 3.
            const long long days = span->count() / 86400;
            if (days >= self->date_ads_break) {
                ZOLT::Debug::Log("start ads break");
                self->StartCoroutine(self->startCountBreakAds(self->time_ads_break));
            }
        });
    });
}

std::optional<std::chrono::seconds> GameManager::GetTimeFromStart() {
    // The engine clock's wall time (UTC); on the virtual clock its epoch plus the time it has run.
    const engine::Engine* running = engine::Engine::Get();
    // Cut to whole seconds because the stored text has no fraction; otherwise a date just written
    // would not read back equal to now.
    const auto now =
        std::chrono::floor<std::chrono::seconds>(running ? running->clock().Wall() : std::chrono::system_clock::now());
    const std::string nowText = FormatUtc(now);
    std::string stored = engine::PlayerPrefs::GetString("date_ads_break", "");
    // The first call records the current time, so the span is 0 and a setting of 1 day holds the
    // breaks off. As InitValueAdsBreak is the caller, the recorded date is when the remote values
    // first arrived.
    if (stored.empty()) {
        engine::PlayerPrefs::SetString("date_ads_break", nowText);
        stored = nowText;
    }
    const auto first = ParseUtc(stored);
    if (!first) {
        ZOLT::Debug::LogError("date_ads_break: stored first start \"" + stored +
                              "\" is not a UTC date (YYYY-MM-DDThh:mm:ssZ), no ads break");
        return std::nullopt;
    }
    // In whole seconds: the difference of two far-apart readings does not fit the clock's own unit.
    return now - std::chrono::floor<std::chrono::seconds>(*first);
}

bool GameManager::Active(const engine::Ref<engine::GameObject>& g) { return g && g->ActiveInHierarchy(); }

engine::Routine GameManager::startCountBreakAds(float duration_each_ads) {
    // One cycle per turn of the loop: each cycle ends by starting the next, for the life of the
    // scene.
    for (;;) {
        bool waited = false;
        // With 90 this waits 90 times one second; 90.5 takes 91. The counter is a member because
        // showiInterSequance resets it too.
        while (duration_each_ads > static_cast<float>(current_second_counter_ads_break)) {
            if (debug_ads_break)
                debug_ads_break->SetText(fmt::format("ads braek counter: {0}", current_second_counter_ads_break));
            // Outside a level the counter goes back to 0 each second and then up to 1, so a
            // duration above 1 is not reached in the menu. An ad on screen holds it back in the
            // same way.
            if (!Active(_canVasGame) && !Active(Ads_break)) current_second_counter_ads_break = 0;
            if (AdShowing()) current_second_counter_ads_break = 0;
            co_await engine::WaitForSeconds(1.0);
            waited = true;
            current_second_counter_ads_break += 1;
            ZOLT::Debug::Log(fmt::format("Curent Ads Break Counter: {0}", current_second_counter_ads_break));
        }
        current_second_counter_ads_break = 0;
        if (ads_break_countDown) ads_break_countDown->SetText(AdsBreakText(5));
        if (Ads_break) Ads_break->SetActive(true);
        // Shows 4, 3, 2, 1 and 0 after one second each, following the 5 set above; k is then 6 and
        // the loop ends after five seconds. Leaving the level with the popup hidden, or an ad
        // appearing, ends it early.
        for (int k = 1;;) {
            if (!Active(_canVasGame) && !Active(Ads_break)) break;
            if (AdShowing()) {
                if (Ads_break) Ads_break->SetActive(false);
                break;
            }
            co_await engine::WaitForSeconds(1.0);
            waited = true;
            if (ads_break_countDown) ads_break_countDown->SetText(AdsBreakText(5 - k));
            ++k;
            if (k == 6) break;
        }
        // Tested before the popup is hidden below, since a popup still active is the sign that the
        // countdown was not cut short by another ad.
        if (Active(Ads_break) && !isSpawningWater()) showiInterSequance();
        if (Ads_break) Ads_break->SetActive(false);
        ZOLT::Debug::Log("vorn ok");
        // A cycle that never waited (a duration of 0 outside a level) would start the next at
        // once, for ever, within one frame; it waits for the next frame instead.
        if (!waited) co_await engine::NextFrame();
    }
}

} // namespace game
