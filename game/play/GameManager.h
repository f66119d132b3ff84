#pragma once
// The game controller of the game scene: the state of the current level, level start and end,
// the mode switch, and the per-frame and per-physics-step loop that the liquid gauges, colour
// switching, drinking, the shake, the rating checks and the in-play ad pacing hang on.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/Singleton.h"
#include "game/play/GameMode.h"
#include "game/play/GameState.h"
#include "game/content/LevelData.h"

#include <glm/vec4.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/items/CupManager.h"
#include "game/play/AnimDrink.h"
#include "game/play/CameraRenderer.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"

namespace game {

/// One per scene (`GameManager::Instant()`); it also carries the trigger area where the liquid is
/// drunk. Every field marked "scene" is a reference set when the scene is assembled. Frame order:
/// ad-pacing counters, collapsible banner, pointer indicator, empty-cup and shake check while
/// drinking, surface measurement, then (outside buffet mode only while gravity points down and
/// the level asks for it) colour switching. Each physics step: gravity from the device's tilt.
/// Main thread only; remote values and the loading callback arrive through the main-thread queue.
class GameManager : public ZOLT::Singleton<GameManager> {
    ENGINE_COMPONENT(GameManager)
public:
    // --- scene references ---
    engine::Ref<UIManager> _UIManager;
    engine::Ref<CupManager> _CupManager;
    engine::Ref<engine::LiquidSpawner> _waterSpawner;
    std::shared_ptr<const LevelData> _currentData;   ///< may be absent
    engine::Ref<AnimDrink> _actionControler;
    std::shared_ptr<engine::Sprite> imgold, imgnew;
    engine::Ref<engine::Image> ImgBg;
    engine::Ref<engine::GameObject> _hand;
    engine::Ref<CameraRenderer> _cameraRenderer;
    engine::Ref<engine::GameObject> _canVasGame;
    engine::Ref<engine::GameObject> canvaValve;
    engine::Ref<engine::GameObject> ButtonBack;
    engine::Ref<engine::Button> button_Finish;
    engine::Ref<engine::GameObject> titlToDrink;
    engine::Ref<engine::GameObject> Shake;
    engine::Ref<engine::GameObject> Ads_break;
    engine::Ref<engine::Text> ads_break_countDown;
    engine::Ref<engine::Text> debug_ads_break;
    /// Liquid areas inside the cup; entries 0 and 2 are the level gauges (at least three).
    std::vector<engine::Ref<engine::BuoyancyEffector2D>> _waterEffector;
    int _rayMaskLayer = ~0;   ///< layer mask of the surface rays

    // --- level state ---
    game::GameMode _gameMode = game::GameMode::Play;
    GameState _gameState = GameState::Stop;
    std::vector<glm::vec4> colorList;
    bool canChange = false;
    engine::Ref<ValveItem> itemSelect;
    bool isShow = false;
    std::vector<engine::Ref<engine::GameObject>> savedWaterDrop;
    std::vector<engine::Ref<engine::GameObject>> savedToping;

    // --- drinking, shake, rating ---
    bool isStartDrink = false;
    bool isShowedShaked = false;
    float counter_empty = 0;
    float duration_confirm_empty_cup = 3;
    int _countTimePlay = 0;
    std::vector<std::string> _levelShowRate;
    /// The play item record: key -> 1, sent with "session_play_data" when a drink is finished.
    ZOLT::ParamTable Session_item;

    // --- ad pacing ---
    bool isLoadingDone = false;
    float interTimeMax = 20;
    float _interTimeCountDown = 20;
    float counter_interAds_home = 0;
    float time_ads_break = 90;
    int date_ads_break = 1;
    int current_second_counter_ads_break = 0;
    bool isPlaying = false;
    float counter_banner_collapsible = 0;
    float counter_banner_collapsible_remote_config = 45;
    bool isCollapBannerShowed = false;

    /// The wall clock of GetTimeFromStart (UTC). Tests replace it.
    static std::function<std::chrono::system_clock::time_point()> utcNow;
    /// The text form of the stored first-start date: ISO 8601 UTC to the second.
    static std::string FormatUtc(std::chrono::system_clock::time_point t);
    static std::optional<std::chrono::system_clock::time_point> ParseUtc(const std::string& text);

    // --- read-only properties ---
    AnimDrink* ActionControler() const { return _actionControler.Get(); }
    game::GameMode GameMode() const { return _gameMode; }
    bool isSpawningWater() const;
    engine::GameObject* CanvasGame() const { return _canVasGame.Get(); }
    bool CanChange() const { return canChange; }
    /// This run's start number ("TIME_PLAY" after its increment at the first frame).
    int StartNumber() const { return startNumber_; }

    // --- level ---
    /// Starts a level with `data`, or restarts the current one when `data` is null.
    void InitLevel(std::shared_ptr<const LevelData> data);
    void BackMenu();
    void Replay();
    void SetGameMode(int gameMode);
    void ShowFinishButton();
    void ClearModel();

    // --- pouring ---
    void SpawnWater(ValveItem* data);
    void StopWater();
    void SetColorWater(const glm::vec4& color);

    // --- liquid ---
    bool IsEmptyCup() const;
    void SaveWaterDrop();
    void SpawnSavedWater();
    void ClearWater();
    /// Gravity for a device acceleration, as the physics step sets it (see FixedUpdate).
    static glm::vec2 TiltGravity(bool drinking, float accelerationX, float accelerationY);

    // --- drinking, shake, rating ---
    void ShowTitlToDrink();
    void HideUIForDrink();
    void ShowBackUI();
    void TriggerActive(engine::GameObject* g);
    void Quit();
    void ShowShake(bool isActive);
    void ShakeCompleted(const std::function<void()>& onShakeFinish);
    bool CheckLevelRating(int time) const;

    // --- ad pacing ---
    void showiInterSequance();
    void InitValueAdsBreak();
    /// Time since the first start; empty when the stored date cannot be read (logged).
    std::optional<std::chrono::seconds> GetTimeFromStart();
    engine::Routine startCountBreakAds(float duration_each_ads);

    // --- engine hooks ---
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    void InterCounters();
    void BannerCollapsible();
    void HandInteract();
    void EmptyCupCheck();
    void MeasureSurface();
    void ColorSwitch();
    void SetAllSurfaceLevels(float level);
    float Gauge(size_t index) const;
    int BuffetStep() const;
    void BuffetPouring();
    engine::Routine DrinkSound();
    engine::Routine TitleRoutine();
    static bool Active(const engine::Ref<engine::GameObject>& g);

    int startNumber_ = 0;
    engine::RoutineHandle titleRoutine_;
};

} // namespace game
