/*
 * Assembles the play scene in code: world objects first, then the canvases and their controls,
 * then the button handlers. Build registers the templates, loads the content, creates the game
 * objects and hands references to them to GameManager and the other managers, which share several
 * of these objects. The returned value carries the loaded drinks and cups with the main
 * components, and Level searches those drinks by ID.
 */
#include "game/play/PlayScene.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "framework/core/ObjectPooling.h"
#include "game/items/CupItemBtn.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingItemBtn.h"
#include "game/items/TopingManager.h"
#include "game/menus/BuffetControler.h"
#include "game/play/AnimDrink.h"
#include "game/play/CameraRenderer.h"
#include "game/play/GameManager.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"

namespace game {

namespace {

constexpr float kPpu = ContentLibrary::kPixelsPerUnit;

engine::Scene& SceneOf(engine::GameObject& g) { return *g.scene(); }

// Without a parent the object becomes a root of the scene.
engine::GameObject* Node(engine::Scene& scene, const std::string& name, engine::GameObject* parent = nullptr) {
    return scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
}

/// A UI element: anchored at `anchor` (both min and max), pivot centred, `size` in canvas pixels.
engine::RectTransform* Rect(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    // With both anchors on one point, the size delta is the element's real size and the position
    // is its centre's offset from that point.
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

/// Stretches over the whole parent.
engine::RectTransform* Fill(engine::GameObject* g) {
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    // With the anchors on opposite corners, the size delta is the difference from the parent's
    // size, so zero means exactly as large as the parent.
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
    return r;
}

engine::Image* ImageOf(engine::GameObject* g, const std::string& sprite) {
    auto* image = g->AddComponent<engine::Image>();
    // An empty name leaves the image without a sprite, for callers whose picture comes later, such
    // as the topping button template.
    if (!sprite.empty()) image->sprite = engine::Resources::LoadSprite(sprite, kPpu);
    return image;
}

engine::Text* Label(engine::GameObject* parent, const std::string& text, int size, glm::vec4 color = {0.23f, 0.16f, 0.29f, 1}) {
    auto* g = SceneOf(*parent).CreateGameObject("Label", &parent->transform());
    Fill(g);
    auto* t = g->AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleCenter;
    // The label covers its whole parent, so it must let the pointer through or it would take
    // presses meant for the button under it.
    t->raycastTarget = false;
    return t;
}

engine::Button* ButtonOf(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                         glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text) {
    auto* g = Node(SceneOf(*parent), name, parent);
    Rect(g, anchor, position, size);
    auto* image = ImageOf(g, sprite);
    auto* button = g->AddComponent<engine::Button>();
    // The button tints this image for its states, and the image is also what receives the pointer.
    button->targetGraphic = image;
    if (!text.empty()) Label(g, text, 44);
    return button;
}

void RegisterUiTemplates() {
    // Template names outlive a single Build, so each one is registered only if it is not there
    // yet. The builders work on the root they are given and reach the scene through it, capturing
    // nothing from here.
    if (!engine::Resources::HasTemplate("UI/Valve"))
        engine::Resources::RegisterTemplate("UI/Valve", [](engine::GameObject& root) {
            root.name = "Valve";
            Rect(&root, {0.5f, 0.5f}, {0, 0}, {140, 180});
            ImageOf(&root, "Sprites/UI/valve");
            auto* colour = root.scene()->CreateGameObject("Color", &root.transform());
            Rect(colour, {0.5f, 0.5f}, {0, 5}, {100, 50});
            auto* colourImage = ImageOf(colour, "Sprites/UI/valve_color");
            // The colour patch lies over the valve picture and lets the pointer through to it.
            colourImage->raycastTarget = false;
            // ValveItem gets the patch, not the valve body, as the image that shows its colour.
            root.AddComponent<ValveItem>()->_colorShow = colourImage;
        });
    if (!engine::Resources::HasTemplate("UI/TopingButton"))
        engine::Resources::RegisterTemplate("UI/TopingButton", [](engine::GameObject& root) {
            root.name = "TopingButton";
            Rect(&root, {0.5f, 0.5f}, {0, 0}, {82, 82});
            auto* lock = root.scene()->CreateGameObject("Lock", &root.transform());
            // Anchored to the bottom right corner; the negative x and positive y move the badge
            // inward, onto the button.
            Rect(lock, {1, 0}, {-16, 16}, {34, 34});
            ImageOf(lock, "Sprites/UI/lock")->raycastTarget = false;
            lock->SetActive(false);
            // No sprite yet: the template is shared by the toppings, whose pictures differ.
            // preserveAspect keeps pictures that are not square from being stretched.
            auto* image = ImageOf(&root, "");
            image->preserveAspect = true;
            root.AddComponent<engine::AspectRatioFitter>();
            root.AddComponent<engine::Button>()->targetGraphic = image;
            root.AddComponent<TopingItemBtn>();
        });
}

} // namespace

// The first drink with this ID wins, and an unknown ID gives null, so callers must test the
// result.
std::shared_ptr<LevelData> PlayScene::Level(int id) const {
    for (const auto& l : levels)
        if (l->ID == id) return l;
    return nullptr;
}

PlayScene PlayScene::Build() {
    // An engine with a scene must already be running, since the current one is used without a
    // test.
    engine::Scene& scene = engine::Engine::Current()->scene();
    PlayScene s;
    ContentLibrary::RegisterTemplates();
    // Must come before the LoadTemplate calls below, which look up "UI/TopingButton" and
    // "UI/Valve" by name.
    RegisterUiTemplates();
    s.levels = ContentLibrary::LoadLevels();
    s.cups = ContentLibrary::LoadCups();

    // --- world ---
    auto* cameraObject = Node(scene, "Main Camera");
    cameraObject->tag = "MainCamera";
    // The camera stands back from the plane z = 0, on which the world objects below are placed, so
    // that they lie in front of it.
    cameraObject->transform().SetPosition({0, 0, -10});
    s.camera = cameraObject->AddComponent<engine::Camera>();
    s.camera->orthographicSize = kCameraSize;
    s.camera->backgroundColor = {1.0f, 0.91f, 0.94f, 1.0f};

    // UIManager::InitValve takes its valves from this pool and makes none when it is missing.
    Node(scene, "ObjectPooling")->AddComponent<ZOLT::ObjectPooling>();

    auto* gmObject = Node(scene, "GameManager");
    // The drinking area: beside the cup on both sides and high above the spawner, so tilted or
    // upturned liquid is drunk while a pour passes untouched.
    for (glm::vec2 offset : {glm::vec2(-10.5f, 0.0f), glm::vec2(10.5f, 0.0f), glm::vec2(0.0f, 11.0f)}) {
        auto* area = gmObject->AddComponent<engine::BoxCollider2D>();
        area->isTrigger = true;
        area->offset = offset;
        // The side boxes are 14 wide and centred at 10.5, so they begin 3.5 from the middle; the
        // upper box is 6 high and centred at 11, so it begins at 8. That leaves a free space 7
        // wide around the cup.
        area->size = offset.y > 0 ? glm::vec2(40.0f, 6.0f) : glm::vec2(14.0f, 40.0f);
    }
    s.gameManager = gmObject->AddComponent<GameManager>();
    GameManager& gm = *s.gameManager;

    for (float x : {-1.4f, 0.0f, 1.4f}) {
        // Three columns, each 1.4 wide and 1.4 apart, meet edge to edge and cover x from -2.1 to
        // 2.1 without a gap or overlap.
        auto* water = Node(scene, "Water");
        water->transform().SetPosition({x, kCupFloorY, 0});
        auto* area = water->AddComponent<engine::BoxCollider2D>();
        area->isTrigger = true;
        area->size = {1.4f, 9.0f};
        // Half the height of 9, so the area starts at the cup floor and reaches upward instead of
        // being centred on it.
        area->offset = {0.0f, 4.5f};
        gm._waterEffector.emplace_back(water->AddComponent<engine::BuoyancyEffector2D>());
    }
    // The ray mask wants a bit per layer, not a layer number, so the liquid layer's index is
    // shifted into place. Rays using this mask hit liquid alone.
    gm._rayMaskLayer = 1 << ContentLibrary::kLiquidLayer;

    auto* spawnerObject = Node(scene, "LiquidSpawner");
    spawnerObject->layer = ContentLibrary::kLiquidLayer;
    spawnerObject->transform().SetPosition({0, kSpawnerY, 0});
    s.spawner = spawnerObject->AddComponent<engine::LiquidSpawner>();
    // Four particles per emission side by side at the liquid's rest spacing (0.2), so the stream
    // leaves the valve as a calm column instead of bursting apart.
    s.spawner->amount = 4;
    // 0.8 shared by four particles gives each of them 0.2. Changing one of the two values without
    // the other changes the spacing.
    s.spawner->width = 0.8f;
    gm._waterSpawner = s.spawner;

    auto* cupSpot = Node(scene, "CupSpot");
    // The same floor height as the water areas, so the cup spot lies at the bottom edge of the
    // buoyancy columns. Moving one means moving the other.
    cupSpot->transform().SetPosition({0, kCupFloorY, 0});
    s.cupManager = Node(scene, "CupManager")->AddComponent<CupManager>();
    s.cupManager->_cupSpot = cupSpot;
    s.cupManager->scaleCup = glm::vec3(0.8f);
    s.cupManager->positionCup = {0, 0, 0};
    gm._CupManager = s.cupManager;

    auto* drop = Node(scene, "TopingManager");
    drop->transform().SetPosition({0, 3.0f, 0});
    s.topingManager = drop->AddComponent<TopingManager>();
    for (auto* t : ContentLibrary::LoadToppings()) s.topingManager->_allTopings.emplace_back(t);
    s.topingManager->_topingBtnTemplate = engine::Resources::LoadTemplate("UI/TopingButton");

    auto* strawPos = Node(scene, "StrawPos");
    // Measured from the cup floor, so the straw position follows when that constant changes.
    strawPos->transform().SetPosition({1.2f, kCupFloorY + 5.0f, 0});
    s.strawManager = Node(scene, "StrawManager")->AddComponent<StrawManager>();
    s.strawManager->strawPos = strawPos;

    auto* drinker = Node(scene, "Drinker");
    drinker->transform().SetPosition({0, -20, 0});   // off screen until buffet mode shows it
    auto* animDrink = drinker->AddComponent<AnimDrink>();
    // The anchors are children of the drinker and so travel with it when it is brought into view.
    animDrink->cupPepe = Node(scene, "CupAnchor", drinker);
    animDrink->straw = Node(scene, "StrawAnchor", drinker);
    animDrink->topping = Node(scene, "ToppingAnchor", drinker);
    animDrink->item = Node(scene, "HeldItems", drinker);
    // Hidden separately from the drinker, so showing the drinker does not by itself show the held
    // items.
    animDrink->item->SetActive(false);
    gm._actionControler = animDrink;

    s.buffet = Node(scene, "BuffetControler")->AddComponent<BuffetControler>();
    s.buffet->defaultCamera = s.camera;
    // The buffet's sizeIn starts equal to the camera's own size set above; both come from the same
    // constant.
    s.buffet->sizeIn = kCameraSize;
    // The buffet and GameManager share this one AnimDrink, so a change made through either is seen
    // by both.
    s.buffet->animDrink = animDrink;

    auto* hand = Node(scene, "Hand");
    auto* handSprite = hand->AddComponent<engine::SpriteRenderer>();
    handSprite->sprite = engine::Resources::LoadSprite("Sprites/UI/hand", kPpu);
    // Drawn over sprites with a lower sorting order.
    handSprite->sortingOrder = 50;
    hand->SetActive(false);
    gm._hand = hand;

    auto* table = Node(scene, "BuffetTable");
    table->transform().SetPosition({0, kCupFloorY - 1.6f, 0});
    table->AddComponent<engine::SpriteRenderer>()->sprite = engine::Resources::LoadSprite("Sprites/UI/table", kPpu);
    // Hidden from the start; UIManager receives it further down as its objectTable.
    table->SetActive(false);

    // --- screen ---
    Node(scene, "EventSystem")->AddComponent<engine::EventSystem>();

    auto* backCanvasObject = Node(scene, "BackgroundCanvas");
    auto* backCanvas = backCanvasObject->AddComponent<engine::Canvas>();
    // Drawn through the camera and sorted far back, so the cup and liquid appear in front of the
    // background. An overlay canvas would cover them.
    backCanvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    backCanvas->sortingOrder = -100;
    backCanvas->referenceResolution = {1080, 1920};
    auto* bg = Node(scene, "Background", backCanvasObject);
    Fill(bg);
    gm.ImgBg = ImageOf(bg, "Sprites/UI/background");
    gm.ImgBg->raycastTarget = false;
    // Taken after ImageOf has loaded the sprite, so that imgold holds the normal background while
    // imgnew holds the buffet one.
    gm.imgold = gm.ImgBg->sprite;
    gm.imgnew = engine::Resources::LoadSprite("Sprites/UI/background_buffet", kPpu);
    auto* camBg = Node(scene, "CameraBackground", backCanvasObject);
    Fill(camBg);
    auto* rear = camBg->AddComponent<CameraRenderer>();
    rear->BackGround = camBg->AddComponent<engine::RawImage>();
    // Fully transparent, so the painted background stays visible through this element, which is a
    // later sibling and is therefore drawn over it.
    rear->BackGround->color = glm::vec4(0.0f);
    rear->BackGround->raycastTarget = false;
    rear->fit = camBg->AddComponent<engine::AspectRatioFitter>();
    gm._cameraRenderer = rear;

    auto* canvasObject = Node(scene, "Canvas");
    s.canvas = canvasObject->AddComponent<engine::Canvas>();
    s.canvas->referenceResolution = {1080, 1920};
    // Halfway between matching width and height, so a screen with other proportions than 1080 by
    // 1920 scales the controls by a blend of both.
    s.canvas->matchWidthOrHeight = 0.5f;
    Fill(canvasObject);

    // In-level controls.
    auto* controls = Node(scene, "GameControls", canvasObject);
    Fill(controls);
    // GameManager can show or hide the topping row, cup column, finish button and ads panel
    // together through this one parent.
    gm._canVasGame = controls;

    auto* toppingRow = Node(scene, "Toppings", controls);
    // The centre is 70 above the bottom edge and the row is 100 high, so it spans 20 to 120 canvas
    // pixels from the bottom.
    Rect(toppingRow, {0.5f, 0.0f}, {0, 70}, {1060, 100});
    auto* toppingLayout = toppingRow->AddComponent<engine::HorizontalLayoutGroup>();
    toppingLayout->spacing = 6;
    // Without this the layout would spread spare width among the buttons and pull a short row
    // apart.
    toppingLayout->childForceExpandWidth = false;
    toppingLayout->childForceExpandHeight = false;
    toppingLayout->childAlignment = engine::TextAnchor::MiddleCenter;
    s.topingManager->_UITopingManager = toppingRow;

    s.cupButtons = Node(scene, "Cups", controls);
    // The column is 1020 high. Six buttons of 150 with gaps of 10 need 950 and fit; a seventh
    // would need 1110.
    Rect(s.cupButtons, {0.0f, 0.5f}, {95, 0}, {160, 1020});
    auto* cupLayout = s.cupButtons->AddComponent<engine::VerticalLayoutGroup>();
    cupLayout->spacing = 10;
    cupLayout->childForceExpandWidth = false;
    cupLayout->childForceExpandHeight = false;
    cupLayout->childAlignment = engine::TextAnchor::MiddleCenter;
    for (const auto& cup : s.cups) {
        auto* b = Node(scene, "Cup_" + cup.name, s.cupButtons);
        Rect(b, {0.5f, 0.5f}, {0, 0}, {150, 150});
        auto* lock = Node(scene, "Lock", b);
        // A 56 pixel badge centred 28 in from both edges sits flush in the corner of the button.
        Rect(lock, {1, 0}, {-28, 28}, {56, 56});
        ImageOf(lock, "Sprites/UI/lock")->raycastTarget = false;
        lock->SetActive(false);
        auto* image = b->AddComponent<engine::Image>();
        image->sprite = cup.button;
        image->color = {0.75f, 0.75f, 0.75f, 1.0f};   // locked look until the button says otherwise
        b->AddComponent<engine::Button>()->targetGraphic = image;
        auto* btn = b->AddComponent<CupItemBtn>();
        // ID and template must come from the same cup entry, since the button needs the one to
        // know its cup and the other to place it.
        btn->ID = cup.ID;
        btn->_template = cup.cupTemplate;
    }

    s.finishButton = ButtonOf(controls, "Finish", "Sprites/UI/button_green", {1, 0}, {-190, 300}, {320, 110}, "Finish");
    // Hidden on its own as well, so showing the controls does not bring up the finish button.
    s.finishButton->gameObject().SetActive(false);
    gm.button_Finish = s.finishButton;

    auto* adsBreak = Node(scene, "AdsBreak", controls);
    Rect(adsBreak, {0.5f, 0.5f}, {0, 200}, {600, 300});
    ImageOf(adsBreak, "Sprites/UI/panel");
    gm.ads_break_countDown = Label(adsBreak, "Ads break: 5", 64);
    // Hiding the panel hides its label too; the countdown text needs no switch of its own.
    adsBreak->SetActive(false);
    gm.Ads_break = adsBreak;

    // Valves.
    auto* valves = Node(scene, "ValveControls", canvasObject);
    Fill(valves);
    gm.canvaValve = valves;
    auto* valveRow = Node(scene, "ValveRow", valves);
    // Spans 80 to 280 pixels below the top edge. Five valves of 140 with gaps of 40 need 860 of
    // the 900 width; six would need 1040.
    Rect(valveRow, {0.5f, 1.0f}, {0, -180}, {900, 200});
    auto* valveLayout = valveRow->AddComponent<engine::HorizontalLayoutGroup>();
    valveLayout->spacing = 40;
    valveLayout->childForceExpandWidth = false;
    valveLayout->childForceExpandHeight = false;
    valveLayout->childAlignment = engine::TextAnchor::MiddleCenter;
    s.uiManager = Node(scene, "UIManager")->AddComponent<UIManager>();
    s.uiManager->_valveTemplate = engine::Resources::LoadTemplate("UI/Valve");
    // InitValve parents its valves to this row, and the row's layout group then places them.
    s.uiManager->_valveManager = valveRow;
    s.uiManager->objectTable = table;
    gm._UIManager = s.uiManager;

    // Drinking phase.
    s.backButton = ButtonOf(canvasObject, "Back", "Sprites/UI/button_round", {0, 1}, {90, -90}, {120, 120}, "");
    s.backButton->gameObject().SetActive(false);
    gm.ButtonBack = &s.backButton->gameObject();

    auto* title = Node(scene, "DrinkTitle", canvasObject);
    Rect(title, {0.5f, 0.5f}, {0, 500}, {520, 140});
    auto* wobble = Node(scene, "Ribbon", title);
    Fill(wobble);
    ImageOf(wobble, "Sprites/UI/title_ribbon")->raycastTarget = false;
    Label(wobble, "Tilt to drink!", 52, glm::vec4(1.0f));
    title->SetActive(false);
    gm.titlToDrink = title;

    auto* prompt = Node(scene, "ShakePrompt", canvasObject);
    Rect(prompt, {0.5f, 0.5f}, {0, 300}, {600, 420});
    ImageOf(prompt, "Sprites/UI/panel")->raycastTarget = false;
    auto* shake = Node(scene, "Shake", prompt);
    Rect(shake, {0.5f, 0.5f}, {0, 40}, {200, 200});
    ImageOf(shake, "Sprites/UI/shake")->raycastTarget = false;
    auto* shakeText = Node(scene, "ShakeText", prompt);
    Rect(shakeText, {0.5f, 0.0f}, {0, 60}, {560, 80});
    Label(shakeText, "Shake to refill!", 48);
    prompt->SetActive(false);
    // GameManager gets the icon inside the panel, not the panel, which is why the back button's
    // handler below captures the panel itself.
    gm.Shake = shake;

    auto* debug = Node(scene, "DebugAdsBreak", canvasObject);
    Rect(debug, {1, 1}, {-170, -30}, {320, 40});
    gm.debug_ads_break = debug->AddComponent<engine::Text>();
    gm.debug_ads_break->fontSize = 22;
    // The text lies over the canvas corner and must not take presses.
    gm.debug_ads_break->raycastTarget = false;

    // Wiring of the drinking controls.
    engine::Ref<GameManager> gmRef(&gm);
    engine::Ref<engine::GameObject> titleRef(title);
    s.finishButton->onClick.AddListener([gmRef, titleRef] {
        if (!gmRef) return;
        // The in-level interface goes first, and the title object is active before ShowTitlToDrink
        // runs.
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
            // The flag is cleared together with the panel; leaving it set would make GameManager
            // treat the closed prompt as still shown.
            gmRef->isShowedShaked = false;
        }
        // The back button hides itself, and the valves return for the next drink.
        if (gmRef->ButtonBack) gmRef->ButtonBack->SetActive(false);
        if (gmRef->canvaValve) gmRef->canvaValve->SetActive(true);
    });

    // Done last, once the children are built and wired. The valve controls are outside this parent
    // and stay active.
    controls->SetActive(false);
    return s;
}

} // namespace game
