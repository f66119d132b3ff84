#include "game/scene/PlayScene.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeletal/BoneFollower.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/resources/Resources.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/ObjectPooling.h"
#include "game/items/CupItemBtn.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingItemBtn.h"
#include "game/items/TopingManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/BuffetTargetLine.h"
#include "game/scene/BuffetMenuBuilder.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/AnimDrink.h"
#include "game/play/CameraRenderer.h"
#include "game/play/GameManager.h"
#include "game/play/UIManager.h"
#include "game/scene/UiBuild.h"
#include "game/pouring/ValveItem.h"
#include "game/pouring/ValveRowLayout.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kPpu = ContentLibrary::kPixelsPerUnit;
/// Where the drinking area begins on either side of the cup: just beyond the play view's edge.
constexpr float kDrinkEdge = PlayScene::kPlayWidth / 2.0f + 0.3f;
// Beside the table's left end, reaching over it: the whole figure fits the wide view of the table.
const glm::vec3 kDrinkerPosition{-4.4f, -11.5f, 0.0f};
constexpr float kDrinkerScale = 3.2f;
/// Scale of a held copy relative to the character (a cup of 9 units becomes about 2.6).
constexpr float kHeldItemScale = 0.09f;

void RegisterUiTemplates() {
    if (!engine::Resources::HasTemplate("UI/Valve"))
        engine::Resources::RegisterTemplate("UI/Valve", [](engine::GameObject& root) {
            root.name = "Valve";
            // The picture's 140 x 180 at 128 / 140: four valves side by side still pour into the cup.
            // Its position is the tip of its spout (the pivot, 15 of its 180 pixels above its
            // bottom edge): the liquid spawner moves there, so the stream leaves the spout.
            UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, {128, 165})->SetPivot({0.5f, 15.0f / 180.0f});
            UiBuild::ImageOf(&root, "Sprites/UI/valve");
            auto* colour = root.scene()->CreateGameObject("Color", &root.transform());
            UiBuild::Rect(colour, {0.5f, 0.5f}, {0, 4.5f}, {91.5f, 45.7f});
            auto* colourImage = UiBuild::ImageOf(colour, "Sprites/UI/valve_color");
            colourImage->raycastTarget = false;
            root.AddComponent<ValveItem>()->_colorShow = colourImage;
        });
    if (!engine::Resources::HasTemplate("UI/TopingButton"))
        engine::Resources::RegisterTemplate("UI/TopingButton", [](engine::GameObject& root) {
            root.name = "TopingButton";
            UiBuild::Rect(&root, {0.5f, 0.5f}, {0, 0}, {82, 82});
            auto* lock = root.scene()->CreateGameObject("Lock", &root.transform());
            UiBuild::Rect(lock, {1, 0}, {-18, 18}, {34, 34});
            UiBuild::ImageOf(lock, "Sprites/UI/lock")->raycastTarget = false;
            lock->SetActive(false);
            auto* image = UiBuild::ImageOf(&root, "");
            image->preserveAspect = true;
            root.AddComponent<engine::AspectRatioFitter>();
            root.AddComponent<engine::Button>()->targetGraphic = image;
            root.AddComponent<TopingItemBtn>();
        });
}

/// The play view's camera; answers its height, which the valves are placed from.
float BuildCamera(engine::Scene& scene, PlayScene& s) {
    auto* cameraObject = UiBuild::Node(scene, "Main Camera");
    cameraObject->tag = "MainCamera";
    s.camera = cameraObject->AddComponent<engine::Camera>();
    s.camera->orthographicSize =
        PlayScene::CameraSizeFor(static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height()));
    // Raised or lowered so that the cup's floor stands on the table drawn in the background.
    const float cameraY = PlayScene::kCupFloorY + s.camera->orthographicSize * (1.0f - 2.0f * PlayScene::kTableLine);
    cameraObject->transform().SetPosition({0, cameraY, -10});
    s.camera->backgroundColor = {1.0f, 0.91f, 0.94f, 1.0f};
    return cameraY;
}

/// The game manager with its drinking area and gauges, and the liquid spawner.
void BuildGameManager(engine::Scene& scene, PlayScene& s) {
    auto* gmObject = UiBuild::Node(scene, "GameManager");
    // The drinking area: beyond both edges of the view, high above the spawner and under the
    // table's top beside the cup, so tilted or upturned liquid is drunk while a pour passes
    // untouched, and a cup poured past its rim spills over it and runs down its outside, in
    // view, to the table, where the spill soaks away. The cup's floor stands on the table, so
    // nothing inside a cup reaches the part under it.
    struct Area {
        glm::vec2 offset, size;
    };
    const float tableTop = PlayScene::kCupFloorY - 0.1f;
    for (const Area& a : {Area{{0.0f, tableTop - 10.0f}, {40.0f, 20.0f}}, Area{{-(kDrinkEdge + 7.0f), 0.0f}, {14.0f, 40.0f}},
                          Area{{kDrinkEdge + 7.0f, 0.0f}, {14.0f, 40.0f}}, Area{{0.0f, 11.0f}, {40.0f, 6.0f}}}) {
        auto* area = gmObject->AddComponent<engine::BoxCollider2D>();
        area->isTrigger = true;
        area->offset = a.offset;
        area->size = a.size;
    }
    s.gameManager = gmObject->AddComponent<GameManager>();
    GameManager& gm = *s.gameManager;

    // The gauges (the first and last area) read the surface straight down from the spawner's
    // height, so they stand clear of every stream: a two-valve drink pours from x = +-1.05 in a
    // column 0.8 wide (its particles reach +-1.55), one valve from the middle. The areas
    // together span the cup, so a topping floats wherever it lands.
    for (float x : {-PlayScene::kGaugeX, 0.0f, PlayScene::kGaugeX}) {
        auto* water = UiBuild::Node(scene, "Water");
        water->transform().SetPosition({x, PlayScene::kCupFloorY, 0});
        auto* area = water->AddComponent<engine::BoxCollider2D>();
        area->isTrigger = true;
        area->size = {x == 0.0f ? 1.4f : 2.3f, 9.0f};
        area->offset = {0.0f, 4.5f};
        gm._waterEffector.emplace_back(water->AddComponent<engine::BuoyancyEffector2D>());
    }
    gm._rayMaskLayer = 1 << ContentLibrary::kLiquidLayer;

    auto* spawnerObject = UiBuild::Node(scene, "LiquidSpawner");
    spawnerObject->layer = ContentLibrary::kLiquidLayer;
    spawnerObject->transform().SetPosition({0, PlayScene::kSpawnerY, 0});
    s.spawner = spawnerObject->AddComponent<engine::LiquidSpawner>();
    // Three particles per emission a quarter apart, 33.3 times a second (100 particles a second,
    // as four abreast at 25 did): the rows leave 6.7 units a second a rest spacing apart, a jet
    // at the liquid's rest density narrower than the valve that leaves its spout as a calm
    // column instead of bursting apart.
    s.spawner->amount = 3;
    s.spawner->width = 0.5f;
    s.spawner->rate = 100.0f / 3.0f;
    gm._waterSpawner = s.spawner;
}

/// The cup, topping and straw managers.
void BuildItemManagers(engine::Scene& scene, PlayScene& s) {
    GameManager& gm = *s.gameManager;
    auto* cupSpot = UiBuild::Node(scene, "CupSpot");
    cupSpot->transform().SetPosition({0, PlayScene::kCupFloorY, 0});
    s.cupManager = UiBuild::Node(scene, "CupManager")->AddComponent<CupManager>();
    s.cupManager->_cupSpot = cupSpot;
    s.cupManager->scaleCup = glm::vec3(1.0f);
    s.cupManager->positionCup = {0, 0, 0};
    gm._CupManager = s.cupManager;

    auto* drop = UiBuild::Node(scene, "TopingManager");
    drop->transform().SetPosition({0, 3.0f, 0});
    s.topingManager = drop->AddComponent<TopingManager>();
    for (auto* t : ContentLibrary::LoadToppings()) s.topingManager->_allTopings.emplace_back(t);
    s.topingManager->_topingBtnTemplate = engine::Resources::LoadTemplate("UI/TopingButton");

    auto* strawPos = UiBuild::Node(scene, "StrawPos");
    strawPos->transform().SetPosition({1.2f, PlayScene::kCupFloorY + 5.0f, 0});
    s.strawManager = UiBuild::Node(scene, "StrawManager")->AddComponent<StrawManager>();
    s.strawManager->strawPos = strawPos;
}

/// The buffet table with its drinking character and the buffet controller; answers the table.
engine::GameObject* BuildBuffetTable(engine::Scene& scene, PlayScene& s) {
    GameManager& gm = *s.gameManager;
    auto* table = UiBuild::Node(scene, "BuffetTable");
    table->transform().SetPosition({0, PlayScene::kCupFloorY - 1.6f, 0});
    table->AddComponent<engine::SpriteRenderer>()->sprite = engine::Resources::LoadSprite("Sprites/UI/table", kPpu);

    // The drinking character stands beside the buffet table, part of its scenery: shown with it
    // in buffet mode only.
    auto* drinker = UiBuild::Node(scene, "Drinker", table);
    drinker->transform().SetPosition(kDrinkerPosition);
    table->SetActive(false);
    drinker->transform().SetLocalScale(glm::vec3(kDrinkerScale));
    auto* rig = drinker->AddComponent<engine::SkeletonAnimation>();
    rig->skeletonPath = "Skeleton/drinker";
    rig->startingAnimation = "feeling_sway";
    rig->sortingOrder = -10;   // behind the held copies (-1, -2)
    auto* animDrink = drinker->AddComponent<AnimDrink>();
    animDrink->skeleton = rig;
    animDrink->animStart = "drink";
    animDrink->anim = {"feeling_happy", "feeling_sway", "feeling_yum"};
    // The held copies hang on the hand's bones at a hand-sized scale of the real items.
    auto anchor = [&](const char* name, const char* bone) {
        auto* a = UiBuild::Node(scene, name, drinker);
        a->transform().SetLocalScale(glm::vec3(kHeldItemScale));
        auto* follow = a->AddComponent<engine::BoneFollower>();
        follow->skeletonAnimation = rig;
        follow->boneName = bone;
        return a;
    };
    animDrink->cupPepe = anchor("CupAnchor", "cup");
    animDrink->straw = anchor("StrawAnchor", "straw");
    animDrink->topping = anchor("ToppingAnchor", "topping");
    animDrink->item = UiBuild::Node(scene, "HeldItems", drinker);
    animDrink->item->SetActive(false);
    gm._actionControler = animDrink;

    s.buffet = UiBuild::Node(scene, "BuffetControler")->AddComponent<BuffetControler>();
    s.buffet->defaultCamera = s.camera;
    s.buffet->sizeIn = s.camera->orthographicSize;
    // The wide view of the table keeps its width on narrow phones: the character stays in it.
    s.buffet->sizeOut = std::max(s.buffet->sizeOut, PlayScene::kWideWidth * static_cast<float>(engine::Screen::Height()) /
                                                        (2.0f * static_cast<float>(engine::Screen::Width())));
    s.buffet->animDrink = animDrink;

    // The level where NEXT comes, drawn over the drink while the pouring step runs.
    auto* lineObject = UiBuild::Node(scene, "TargetLine");
    auto* line = lineObject->AddComponent<engine::SpriteRenderer>();
    line->sprite = engine::Resources::LoadSprite("Sprites/UI/target_line", kPpu);
    line->sortingOrder = ContentLibrary::kFrontOrder + 1;
    lineObject->SetActive(false);
    auto* target = s.buffet->gameObject().AddComponent<BuffetTargetLine>();
    target->line = line;
    target->spawner = s.spawner;
    return table;
}

/// The hand that shows where to tap.
void BuildHand(engine::Scene& scene, PlayScene& s) {
    GameManager& gm = *s.gameManager;
    auto* hand = UiBuild::Node(scene, "Hand");
    auto* handSprite = hand->AddComponent<engine::SpriteRenderer>();
    handSprite->sprite = engine::Resources::LoadSprite("Sprites/UI/hand", kPpu);
    handSprite->sortingOrder = 50;
    hand->SetActive(false);
    gm._hand = hand;
}

/// The event system and the background canvas drawn behind the world.
void BuildBackground(engine::Scene& scene, PlayScene& s) {
    GameManager& gm = *s.gameManager;
    UiBuild::Node(scene, "EventSystem")->AddComponent<engine::EventSystem>();

    auto* backCanvasObject = UiBuild::Node(scene, "BackgroundCanvas");
    auto* backCanvas = backCanvasObject->AddComponent<engine::Canvas>();
    backCanvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    backCanvas->worldCamera = s.camera;
    UiBuild::Fill(backCanvasObject);
    backCanvas->sortingOrder = -100;
    backCanvas->referenceResolution = {1080, 1920};
    auto* bg = UiBuild::Node(scene, "Background", backCanvasObject);
    UiBuild::Fill(bg);
    gm.ImgBg = UiBuild::ImageOf(bg, "Sprites/UI/background");
    gm.ImgBg->raycastTarget = false;
    gm.imgold = gm.ImgBg->sprite;
    gm.imgnew = engine::Resources::LoadSprite("Sprites/UI/background_buffet", kPpu);
    auto* camBg = UiBuild::Node(scene, "CameraBackground", backCanvasObject);
    UiBuild::Fill(camBg);
    auto* rear = camBg->AddComponent<CameraRenderer>();
    rear->BackGround = camBg->AddComponent<engine::RawImage>();
    rear->BackGround->color = glm::vec4(0.0f);
    rear->BackGround->raycastTarget = false;
    rear->fit = camBg->AddComponent<engine::AspectRatioFitter>();
    gm._cameraRenderer = rear;
}

/// The screen canvas every screen of the game hangs on.
engine::GameObject* BuildCanvas(engine::Scene& scene, PlayScene& s) {
    auto* canvasObject = UiBuild::Node(scene, "Canvas");
    s.canvas = canvasObject->AddComponent<engine::Canvas>();
    s.canvas->referenceResolution = {1080, 1920};
    s.canvas->matchWidthOrHeight = 0.5f;
    UiBuild::Fill(canvasObject);
    return canvasObject;
}

/// The in-level controls: toppings, cups, Finish and the ad-break panel; answers their parent.
engine::GameObject* BuildLevelControls(engine::Scene& scene, PlayScene& s, engine::GameObject* canvasObject) {
    GameManager& gm = *s.gameManager;
    // In-level controls.
    auto* controls = UiBuild::Node(scene, "GameControls", canvasObject);
    UiBuild::Fill(controls);
    gm._canVasGame = controls;

    auto* toppingRow = UiBuild::Node(scene, "Toppings", controls);
    // A column on the right, clear of the cup and of the banner at the bottom.
    UiBuild::Rect(toppingRow, {1.0f, 0.5f}, {-95, 40}, {100, 1080});
    UiBuild::CentredLine(toppingRow, false, 4);
    s.topingManager->_UITopingManager = toppingRow;

    s.cupButtons = UiBuild::Node(scene, "Cups", controls);
    UiBuild::Rect(s.cupButtons, {0.0f, 0.5f}, {95, 0}, {160, 1020});
    UiBuild::CentredLine(s.cupButtons, false, 10);
    for (const auto& cup : s.cups) {
        auto* b = UiBuild::Node(scene, "Cup_" + cup.name, s.cupButtons);
        UiBuild::Rect(b, {0.5f, 0.5f}, {0, 0}, {150, 150});
        auto* lock = UiBuild::Node(scene, "Lock", b);
        UiBuild::Rect(lock, {1, 0}, {-28, 28}, {56, 56});
        UiBuild::ImageOf(lock, "Sprites/UI/lock")->raycastTarget = false;
        lock->SetActive(false);
        auto* image = b->AddComponent<engine::Image>();
        image->sprite = cup.button;
        image->color = {0.75f, 0.75f, 0.75f, 1.0f};   // locked look until the button says otherwise
        b->AddComponent<engine::Button>()->targetGraphic = image;
        auto* btn = b->AddComponent<CupItemBtn>();
        btn->ID = cup.ID;
        btn->_template = cup.cupTemplate;
    }

    // Under the cup, above the banner's strip: clear of the glass and of both columns.
    s.finishButton = UiBuild::ButtonOf(controls, "Finish", "Sprites/UI/button_green", {0.5f, 0}, {0, 240}, {300, 100}, "Finish");
    UiBuild::Translated(s.finishButton->GetComponentInChildren<engine::Text>(true), "finish");
    s.finishButton->gameObject().SetActive(false);
    gm.button_Finish = s.finishButton;

    // Placed between the valves and the cup's rim once the valves are placed (PlaceAdsBreak).
    auto* adsBreak = UiBuild::Node(scene, "AdsBreak", controls);
    UiBuild::Rect(adsBreak, {0.5f, 0.5f}, {0, 200}, {560, 200});
    UiBuild::ImageOf(adsBreak, "Sprites/UI/card");
    auto* countDown = UiBuild::Node(scene, "AdsBreakText", adsBreak);
    UiBuild::Fill(countDown)->SetSizeDelta({-60, -30});
    gm.ads_break_countDown = UiBuild::Label(countDown, "Ads break: 5", 64);
    adsBreak->SetActive(false);
    gm.Ads_break = adsBreak;
    return controls;
}

/// Canvas units per world unit of the play view, and the canvas height, on this screen.
struct PlayViewOnCanvas {
    float perWorld = 1.0f;
    float height = 1920.0f;
};

PlayViewOnCanvas ViewOnCanvas(const PlayScene& s) {
    const float screenH = static_cast<float>(engine::Screen::Height());
    const float canvasScale = s.canvas->ScaleFactor() > 0 ? s.canvas->ScaleFactor() : 1.0f;
    return {screenH / (2.0f * s.camera->orthographicSize) / canvasScale, screenH / canvasScale};
}

/// The ad-break card goes between the bottom of the valves and the highest rim of the cups, so
/// that it covers neither the drink nor the valves' row on any phone.
void PlaceAdsBreak(PlayScene& s, float cameraY, float valveBottomFromTop) {
    auto* card = s.gameManager->Ads_break.Get();
    auto* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    const PlayViewOnCanvas view = ViewOnCanvas(s);
    const float rim = (PlayScene::kCupFloorY + PlayScene::kCupTop - cameraY) * view.perWorld;   // from the centre
    const float valves = view.height / 2 - valveBottomFromTop;
    const float room = valves - rim;
    const float height = std::clamp(room - 24.0f, 120.0f, 220.0f);
    rect->SetSizeDelta({560, height});
    rect->SetAnchoredPosition({0, (rim + valves) / 2});
}

void BuildValves(engine::Scene& scene, PlayScene& s, engine::GameObject* canvasObject, float cameraY,
                 engine::GameObject* table) {
    GameManager& gm = *s.gameManager;
    // Valves.
    auto* valves = UiBuild::Node(scene, "ValveControls", canvasObject);
    UiBuild::Fill(valves);
    gm.canvaValve = valves;
    // The valves hang where their taps pour from the same height above the cup on every phone
    // (world y PlayScene::kTapY): the stream, the drinking band above it and the gauges keep their geometry.
    auto* valveRow = UiBuild::Node(scene, "ValveRow", valves);
    const float screenH = static_cast<float>(engine::Screen::Height());
    const float tapFromTop = (cameraY + s.camera->orthographicSize - PlayScene::kTapY) * screenH / (2.0f * s.camera->orthographicSize);
    const float canvasScale = s.canvas->ScaleFactor() > 0 ? s.canvas->ScaleFactor() : 1.0f;
    UiBuild::Rect(valveRow, {0.5f, 1.0f}, {0, -tapFromTop / canvasScale}, {900, 200});
    auto* layout = valveRow->AddComponent<ValveRowLayout>();
    layout->row = UiBuild::CentredLine(valveRow, true, 40);
    layout->camera = s.camera;
    layout->canvas = s.canvas;
    layout->unitsPerWorld = 1080.0f / PlayScene::kPlayWidth;
    // The valves' bottom edge, at the row's scale (ValveRowLayout keeps them one size in the world).
    const float valveHalf = 165.0f / 2.0f * ViewOnCanvas(s).perWorld / layout->unitsPerWorld;
    PlaceAdsBreak(s, cameraY, tapFromTop / canvasScale + valveHalf);
    s.uiManager = UiBuild::Node(scene, "UIManager")->AddComponent<UIManager>();
    s.uiManager->_valveTemplate = engine::Resources::LoadTemplate("UI/Valve");
    s.uiManager->_valveManager = valveRow;
    s.uiManager->objectTable = table;
    gm._UIManager = s.uiManager;
}

/// What the drinking phase shows: the back control, the title and the shake prompt.
struct DrinkingParts {
    engine::GameObject* title = nullptr;
    engine::GameObject* prompt = nullptr;
};

DrinkingParts BuildDrinkingPhase(engine::Scene& scene, PlayScene& s, engine::GameObject* canvasObject) {
    GameManager& gm = *s.gameManager;
    // Drinking phase.
    s.backButton = UiBuild::ButtonOf(canvasObject, "Back", "Sprites/UI/button_round", {0, 1}, {90, -90}, {120, 120}, "");
    s.backButton->gameObject().SetActive(false);
    gm.ButtonBack = &s.backButton->gameObject();

    auto* title = UiBuild::Node(scene, "DrinkTitle", canvasObject);
    UiBuild::Rect(title, {0.5f, 0.5f}, {0, 500}, {520, 140});
    auto* wobble = UiBuild::Node(scene, "Ribbon", title);
    UiBuild::Fill(wobble);
    UiBuild::ImageOf(wobble, "Sprites/UI/title_ribbon")->raycastTarget = false;
    UiBuild::Translated(UiBuild::RibbonLabel(wobble, "Tilt to drink!", 52), "tilt_to_drink");
    title->SetActive(false);
    gm.titlToDrink = title;

    // Above the cup's rim and below the back control, on every phone from 9:16 to 9:20.
    auto* prompt = UiBuild::Node(scene, "ShakePrompt", canvasObject);
    UiBuild::Rect(prompt, {0.5f, 0.5f}, {0, 440}, {600, 400});
    UiBuild::ImageOf(prompt, "Sprites/UI/card")->raycastTarget = false;
    auto* shake = UiBuild::Node(scene, "Shake", prompt);
    UiBuild::Rect(shake, {0.5f, 0.5f}, {0, 50}, {200, 200});
    UiBuild::ImageOf(shake, "Sprites/UI/shake")->raycastTarget = false;
    auto* shakeText = UiBuild::Node(scene, "ShakeText", prompt);
    UiBuild::Rect(shakeText, {0.5f, 0.0f}, {0, 70}, {540, 80});
    UiBuild::Translated(UiBuild::Label(shakeText, "Shake to refill!", 48), "shake_to_refill");
    prompt->SetActive(false);
    gm.Shake = shake;

    auto* debug = UiBuild::Node(scene, "DebugAdsBreak", canvasObject);
    UiBuild::Rect(debug, {1, 1}, {-170, -30}, {320, 40});
    gm.debug_ads_break = debug->AddComponent<engine::Text>();
    gm.debug_ads_break->fontSize = 22;
    gm.debug_ads_break->raycastTarget = false;
    return {title, prompt};
}

void WireDrinkingControls(PlayScene& s, const DrinkingParts& parts) {
    GameManager& gm = *s.gameManager;
    engine::GameObject* title = parts.title;
    engine::GameObject* prompt = parts.prompt;
    // Wiring of the drinking controls.
    engine::Ref<GameManager> gmRef(&gm);
    engine::Ref<engine::GameObject> titleRef(title);
    s.finishButton->onClick.AddListener([gmRef, titleRef] {
        if (!gmRef) return;
        gmRef->HideUIForDrink();
        if (titleRef) titleRef->SetActive(true);
        gmRef->ShowTitlToDrink();
    });
    engine::Ref<engine::GameObject> promptRef(prompt);
    s.backButton->onClick.AddListener([gmRef, promptRef] {
        if (!gmRef) return;
        gmRef->ShowBackUI();
        // Leaving closes a shake prompt that is still up; the next drink starts without it.
        if (promptRef && promptRef->ActiveSelf()) {
            promptRef->SetActive(false);
            gmRef->isShowedShaked = false;
        }
        if (gmRef->ButtonBack) gmRef->ButtonBack->SetActive(false);
        if (gmRef->canvaValve) gmRef->canvaValve->SetActive(true);
    });
}

void BuildBuffetMenu(PlayScene& s) {
    engine::Ref<GameManager> gmRef(s.gameManager);
    // Buffet mode.
    auto buffetParts = BuffetMenuBuilder::Build(*s.canvas, *s.buffet);
    s.menuBuffet = buffetParts.menu;
    s.buffetHome = buffetParts.home;
    engine::Ref<MenuBuffet> menuRef(s.menuBuffet);
    // Back to the home screen as a level is left: the cup stays on the table under the opaque
    // menus until a new level or buffet drink replaces it.
    s.buffetHome->onClick.AddListener([gmRef, menuRef] {
        if (menuRef) menuRef->gameObject().SetActive(false);
        if (!gmRef) return;
        gmRef->BackMenu();
        gmRef->SetGameMode(static_cast<int>(GameMode::Play));
    });
}

} // namespace

void PlayScene::OpenBuffet() const { OpenBuffet(gameManager, buffet, menuBuffet); }

void PlayScene::OpenBuffet(GameManager* gameManager, BuffetControler* buffet, MenuBuffet* menuBuffet) {
    if (!gameManager || !buffet || !menuBuffet) return;
    gameManager->SetGameMode(static_cast<int>(GameMode::Buffet));
    buffet->SetZoomInCam();
    if (gameManager->canvaValve) gameManager->canvaValve->SetActive(true);
    // Enabling the menu starts the flow; a menu left open restarts it.
    menuBuffet->gameObject().SetActive(false);
    menuBuffet->gameObject().SetActive(true);
}

float PlayScene::CameraSizeFor(float aspect) {
    if (!(aspect > 0.0f)) return kCameraSize;
    return std::max(kCameraSize, kPlayWidth / (2.0f * aspect));
}

std::shared_ptr<LevelData> PlayScene::Level(int id) const {
    for (const auto& l : levels)
        if (l->ID == id) return l;
    return nullptr;
}

PlayScene PlayScene::Build() {
    engine::Scene& scene = engine::Engine::Get()->scene();
    PlayScene s;
    ContentLibrary::RegisterTemplates();
    RegisterUiTemplates();
    s.levels = ContentLibrary::LoadLevels();
    s.cups = ContentLibrary::LoadCups();

    // --- world ---
    const float cameraY = BuildCamera(scene, s);
    UiBuild::Node(scene, "ObjectPooling")->AddComponent<ZOLT::ObjectPooling>();
    BuildGameManager(scene, s);
    BuildItemManagers(scene, s);
    auto* table = BuildBuffetTable(scene, s);
    BuildHand(scene, s);

    // --- screen ---
    BuildBackground(scene, s);
    auto* canvasObject = BuildCanvas(scene, s);
    auto* controls = BuildLevelControls(scene, s, canvasObject);
    BuildValves(scene, s, canvasObject, cameraY, table);
    WireDrinkingControls(s, BuildDrinkingPhase(scene, s, canvasObject));
    controls->SetActive(false);
    BuildBuffetMenu(s);
    return s;
}

} // namespace game
