/*
 * Sends pointer and touch input into a small UI scene and checks which objects are hit, which
 * handlers run and in what order. Each test lays out its elements, runs a frame, plays presses,
 * moves and releases, then reads an event log, a click counter or a button's state. Elements
 * without a parent are placed by their centre in screen pixels, while a child's position is an
 * offset from its parent's centre. A press on an object without handlers goes up to an ancestor
 * that has them, and that object stays the one pressed until the release.
 */
#include "UITestScene.h"

#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using ui_test::UITestScene;

namespace {

/// Writes "<name>:<event>" for every pointer event its object receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
    ENGINE_COMPONENT(Recorder)
public:
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    // The name is that of the object holding the recorder, not of the element hit, so a press that
    // bubbled up from a child is logged under the parent.
    void Note(const char* what) { log->push_back(gameObject().name + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begindrag"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("enddrag"); }
};

/// Only a click handler.
class ClickOnly : public Component, public IPointerClickHandler {
    ENGINE_COMPONENT(ClickOnly)
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

// Keeps the order of the hits, so comparing the result also checks which element is on top.
std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name);
    return out;
}

} // namespace

TEST(EventSystemTest, RaycastReturnsEveryElementHitTopMostFirst) {
    UITestScene s;
    auto* back = s.Element("Back", {270, 480}, {400, 400});
    auto* front = s.Element("Front", {270, 480}, {100, 100});
    auto* child = s.Element("Child", {0, 0}, {50, 50}, back);   // drawn after Back, before Front
    auto* silent = s.Element("Silent", {270, 480}, {100, 100});
    // Silent, Off and Hidden are created after Front and cover the same area, so each would head
    // the list if its own switch did not keep it out.
    silent->GetComponent<Image>()->raycastTarget = false;
    auto* off = s.Element("Off", {270, 480}, {100, 100});
    off->GetComponent<Image>()->SetEnabled(false);
    auto* hidden = s.Element("Hidden", {270, 480}, {100, 100});
    hidden->SetActive(false);
    (void)child;
    (void)front;
    s.h.Frame();
    EventSystem* es = EventSystem::Get();
    // An assertion that ends the test, since the pointer is dereferenced right after it.
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(Names(es->RaycastAll({270, 480})), (std::vector<std::string>{"Front", "Child", "Back"}));
    // Back reaches from x = 70 to 470, but Front only from 220 to 320 and Child from 245 to 295,
    // so x = 120 meets Back alone.
    EXPECT_EQ(Names(es->RaycastAll({120, 480})), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(es->RaycastAll({10, 10}).empty());

    // A canvas with a higher sorting order is on top whatever the creation order.
    GameObject* top = s.h.Create("TopCanvas");
    top->AddComponent<RectTransform>();
    auto* c2 = top->AddComponent<Canvas>();
    c2->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c2->sortingOrder = 5;
    s.Element("Popup", {0, 0}, {20, 20}, top);
    // Both canvases get an explicit order, 5 against 1, so the result rests on these values and
    // not on a default.
    s.canvas->sortingOrder = 1;
    EXPECT_EQ(Names(es->RaycastAll({270, 480})), (std::vector<std::string>{"Popup", "Front", "Child", "Back"}));
}

TEST(EventSystemTest, RaycastFollowsRotationScaleAndMasks) {
    UITestScene s;
    auto* turned = s.Element("Turned", {100, 100}, {100, 20});
    turned->transform().SetLocalEulerAngles({0, 0, 90});   // now 20 wide, 100 high
    auto* squashed = s.Element("Squashed", {400, 100}, {100, 100});
    // A zero scale on x leaves no width, so even the ray through the element's centre must miss
    // it.
    squashed->transform().SetLocalScale({0, 1, 1});
    auto* viewport = s.Element("Viewport", {270, 600}, {100, 100});
    viewport->AddComponent<RectMask2D>();
    s.Element("Inside", {0, 0}, {300, 40}, viewport);
    s.h.Frame();
    EventSystem* es = EventSystem::Get();
    // After the turn the element spans x 90 to 110 and y 50 to 150. Without the rotation the two
    // results here would be swapped: (140, 100) would hit and (100, 140) would miss.
    EXPECT_EQ(Names(es->RaycastAll({100, 140})), (std::vector<std::string>{"Turned"}));
    EXPECT_TRUE(es->RaycastAll({140, 100}).empty());
    EXPECT_TRUE(es->RaycastAll({400, 100}).empty());   // squashed to nothing
    // Inside spans x 120 to 420, but the mask lets through only 220 to 320. So x = 300 hits both
    // elements, and x = 400 hits neither.
    EXPECT_EQ(Names(es->RaycastAll({300, 600})), (std::vector<std::string>{"Inside", "Viewport"}));
    EXPECT_TRUE(es->RaycastAll({400, 600}).empty());   // outside the mask though inside the child
}

TEST(EventSystemTest, ReleaseGoesToThePressedObjectAndClickOnlyWhenReleasedOverIt) {
    UITestScene s;
    auto* panel = s.Element("Panel", {270, 480}, {200, 200});
    auto* rec = panel->AddComponent<Recorder>();
    s.Element("Icon", {0, 0}, {50, 50}, panel);   // no handlers: the press bubbles to Panel
    s.h.Frame();

    // Press on the icon, drag off the panel, release outside: up but no click.
    s.Press({270, 480});
    s.MoveTo({500, 900});
    s.Release({500, 900});
    // Up goes to Panel even though the pointer has left it, and the drag closes after the up. The
    // release adds no second drag event, because it happens where the last move ended.
    EXPECT_EQ(*rec->log, (std::vector<std::string>{"Panel:down", "Panel:begindrag", "Panel:drag", "Panel:up", "Panel:enddrag"}));

    // Press, move away and come back, release on it: a click.
    rec->log->clear();
    s.Press({270, 480});
    // The release is 30 and 20 pixels from the press, about 36 in all: far enough to start a drag,
    // yet still inside Panel, which reaches from 170 to 370 and from 380 to 580.
    s.Release({300, 500});
    EXPECT_EQ(*rec->log, (std::vector<std::string>{"Panel:down", "Panel:begindrag", "Panel:drag", "Panel:up",
                                                    "Panel:click", "Panel:enddrag"}))
        << "dragging the pressed object itself still ends in a click over it";

    // A press and release in place: no drag at all.
    rec->log->clear();
    s.Press({270, 480});
    // Two pixels of movement are too few to count as a drag, so none of the three drag events
    // appears.
    s.Release({272, 480});
    EXPECT_EQ(*rec->log, (std::vector<std::string>{"Panel:down", "Panel:up", "Panel:click"}));
}

TEST(EventSystemTest, PressWithoutDownHandlerGoesToTheClickHandlerAndNothingHitIsHarmless) {
    UITestScene s;
    auto* tile = s.Element("Tile", {100, 100}, {80, 80});
    auto* click = tile->AddComponent<ClickOnly>();
    s.h.Frame();
    s.Press({100, 100});
    s.Release({100, 100});
    EXPECT_EQ(click->clicks, 1);
    s.Press({400, 800});   // empty screen
    // A click needs the press and the release on the same object. The press hit nothing, so the
    // release over the tile has nothing to match.
    s.Release({100, 100});   // released over the tile, pressed elsewhere
    EXPECT_EQ(click->clicks, 1);
}

TEST(EventSystemTest, DraggingAScrollViewCancelsTheClickOfTheButtonPressed) {
    UITestScene s;
    auto* view = s.Element("View", {270, 480}, {400, 400});
    auto* scroll = view->AddComponent<ScrollRect>();
    // The content is 800 pixels wider than the view, which leaves room to scroll sideways.
    auto* content = s.Element("Content", {0, 0}, {1200, 400}, view);
    scroll->content = content->GetComponent<RectTransform>();
    scroll->vertical = false;
    // Without inertia the content stays where the drag leaves it, so the tap at the end of the
    // test finds the button in a known place.
    scroll->inertia = false;
    auto* button = s.Element("Button", {0, 0}, {100, 100}, content)->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.h.Frame();

    glm::vec2 before = s.Rect(content)->AnchoredPosition();
    s.Press({270, 480});
    EXPECT_TRUE(button->IsPressed());
    // The move of 70 pixels starts a drag. The button has no use for it, so the scroll view above
    // takes it and the button's press is dropped, which is why the release gives no click.
    s.MoveTo({200, 480});
    EXPECT_FALSE(button->IsPressed()) << "the drag took the press away";
    EXPECT_TRUE(scroll->Dragging());
    s.Release({200, 480});
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(s.Rect(content)->AnchoredPosition().x, before.x);

    // A plain tap on the same button clicks.
    s.Press({200, 480});
    s.Release({200, 480});
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, EachFingerIsItsOwnPointerAndACancelledTouchDoesNotClick) {
    UITestScene s;
    auto* a = s.Element("A", {100, 100}, {80, 80})->AddComponent<Button>();
    auto* b = s.Element("B", {400, 100}, {80, 80})->AddComponent<Button>();
    int ca = 0, cb = 0;
    a->onClick.AddListener([&] { ++ca; });
    b->onClick.AddListener([&] { ++cb; });
    s.h.Frame();
    // Taken by reference, so that the finger calls change the state the scene reads and not a
    // copy.
    auto& in = s.input.state();
    in.FingerDown(1, {100, 100});
    in.FingerDown(2, {400, 100});
    s.h.Frame();
    EXPECT_TRUE(a->IsPressed());
    EXPECT_TRUE(b->IsPressed());
    // Only finger 2 is lifted, so its button alone may click while finger 1 still holds the other
    // one.
    in.FingerUp(2, {400, 100});
    s.h.Frame();
    EXPECT_EQ(cb, 1);
    EXPECT_EQ(ca, 0);
    // Cancelling must release the button without a click, although finger 1 is still over it.
    in.CancelAll();   // the app went to the background with finger 1 down
    s.h.Frame();
    EXPECT_EQ(ca, 0);
    EXPECT_FALSE(a->IsPressed());
}

TEST(EventSystemTest, WithoutAnEventSystemInTheSceneTheUISystemRoutesThePointer) {
    UITestScene s;
    Destroy(s.h.scene().Find("EventSystem"));
    auto* button = s.Element("Play", {270, 480}, {100, 100})->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.h.Frame();
    // Comparing addresses shows that Get returns the UI system's own instance, and the press below
    // proves that it routes events.
    EXPECT_EQ(EventSystem::Get(), &s.ui.FallbackEventSystem());
    s.Press({270, 480});
    s.Release({270, 480});
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, ButtonClicksOnlyWhenInteractableAndListenersAreGuarded) {
    UITestScene s;
    auto* go = s.Element("Play", {270, 480}, {100, 100});
    auto* button = go->AddComponent<Button>();
    std::vector<int> calls;
    button->onClick.AddListener([&] { calls.push_back(1); });
    // The throwing listener sits between two others, so the calls 1 and 3 show that its exception
    // is caught and logged for that listener alone, without stopping the ones after it.
    button->onClick.AddListener([&] { throw std::runtime_error("boom"); });
    button->onClick.AddListener([&] { calls.push_back(3); });
    s.h.Frame();

    s.Press({270, 480});
    EXPECT_EQ(go->GetComponent<Image>()->Tint(), button->pressedColor);
    s.Release({270, 480});
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(s.h.log.Count("UI event listener failed: boom", LogLevel::Error), 1);
    EXPECT_EQ(go->GetComponent<Image>()->Tint(), button->normalColor);

    button->interactable = false;
    s.Press({270, 480});
    s.Release({270, 480});
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(go->GetComponent<Image>()->Tint(), button->disabledColor);
    // Calling Press directly obeys the same switch as the pointer and reports a refusal by
    // returning false.
    EXPECT_FALSE(button->Press());

    button->interactable = true;
    button->onClick.RemoveAllListeners();
    // The result tells whether the button accepted the press, not whether anyone was listening: it
    // is true here with no listeners left.
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(calls.size(), 2u);
    int id = button->onClick.AddListener([&] { calls.push_back(4); });
    // The id from AddListener is the handle for removal. The press that follows would add a 4 to
    // the calls if the listener were still there.
    button->onClick.RemoveListener(id);
    button->Press();
    EXPECT_EQ(calls.size(), 2u);
}

TEST(EventSystemTest, AHandlerThatDestroysItsObjectEndsTheRoutingCleanly) {
    UITestScene s;
    auto* go = s.Element("Close", {270, 480}, {100, 100});
    auto* button = go->AddComponent<Button>();
    // The object is destroyed from inside its own click, while the release is still being routed,
    // so the routing must cope with its target going away.
    button->onClick.AddListener([&] { Destroy(go); });
    auto* under = s.Element("Under", {270, 480}, {300, 300});
    // Under is created last and would cover Close. As first sibling it is drawn behind, so the
    // press reaches the button.
    under->transform().SetAsFirstSibling();
    s.h.Frame();
    s.Press({270, 480});
    s.Release({270, 480});
    s.h.Frame();
    EXPECT_EQ(s.h.scene().Find("Close"), nullptr);
    EXPECT_EQ(Names(EventSystem::Get()->RaycastAll({270, 480})), (std::vector<std::string>{"Under"}));
}

TEST(EventSystemTest, CopiesOfATemplateAreWiredToThemselves) {
    UITestScene s;
    // A tile template outside the running scene: a button tinting its own image, a lock icon.
    GameObject* tile = s.h.engine.templates().CreateGameObject("Tile");
    tile->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    auto* image = tile->AddComponent<Image>();
    auto* button = tile->AddComponent<Button>();
    // This reference points inside the template. Each copy must have it redirected to its own
    // image, or pressing a copy would tint the template.
    button->targetGraphic = image;
    GameObject* lock = s.h.engine.templates().CreateGameObject("Lock", &tile->transform());
    lock->AddComponent<RectTransform>()->SetSizeDelta({20, 20});
    lock->AddComponent<Image>();
    GameObject* grid = s.Element("Grid", {270, 480}, {400, 200});
    s.h.Frame();

    std::vector<GameObject*> copies;
    for (int i = 0; i < 2; ++i) {
        GameObject* c = Instantiate(tile, &grid->transform());
        // The copies sit at -100 and +100 from the grid's centre of 270, so on screen they are
        // centred at x = 170 and x = 370.
        c->GetComponent<RectTransform>()->SetAnchoredPosition({-100.0f + 200.0f * i, 0});
        copies.push_back(c);
    }
    int clicked = -1;
    // The index is captured by value because the loop variable is gone by the time a click comes.
    for (int i = 0; i < 2; ++i) copies[i]->GetComponent<Button>()->onClick.AddListener([&clicked, i] { clicked = i; });
    s.h.Frame();
    EXPECT_EQ(copies[1]->GetComponent<Button>()->targetGraphic.Get(), copies[1]->GetComponent<Image>());
    // This point is also the centre of the second copy's lock icon, which has no handler, so the
    // press goes up to that copy's button.
    s.Press({370, 480});
    EXPECT_EQ(copies[1]->GetComponent<Image>()->Tint(), button->pressedColor);
    EXPECT_EQ(copies[0]->GetComponent<Image>()->Tint(), button->normalColor);
    EXPECT_EQ(image->Tint(), button->normalColor) << "the template is untouched";
    s.Release({370, 480});
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(Names(EventSystem::Get()->RaycastAll({370, 480})), (std::vector<std::string>{"Lock", "Tile", "Grid"}));
}

namespace {
/// Something drawn over the UI that takes every press in the upper half of the screen.
class UpperHalfOverlay : public engine::System {
public:
    int taken = 0;
    void BeginFrame(engine::Engine&) override {
        if (engine::Input::GetMouseButtonDown(0) && engine::Input::MousePosition().y > 480) {
            ++taken;
            // The capture has to come before the UI looks at the press in the same frame;
            // otherwise the button would already be held.
            engine::Input::CapturePointer();
        }
    }
    int Order() const override { return -950; }
};
} // namespace

TEST(EventSystemTest, APressCapturedAboveTheUiNeverReachesItUntilItEnds) {
    UITestScene s;
    UpperHalfOverlay overlay;
    s.h.engine.AddSystem(&overlay);
    auto* go = s.Element("Button", {270, 480}, {540, 960});   // the whole screen
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    s.Press({270, 700});
    EXPECT_EQ(overlay.taken, 1);
    EXPECT_TRUE(engine::Input::PointerCaptured());
    // Once captured, the press is hidden from ordinary button queries too, although the button is
    // physically down.
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    s.MoveTo({270, 300});   // dragged into the free half: still the overlay's press
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    s.Release({270, 300});
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    EXPECT_EQ(clicks, 0);
    // The capture still covers the frame of the release, which is why the button-up was hidden.
    // One more frame is run before checking that it has gone.
    s.h.Frame();
    EXPECT_FALSE(engine::Input::PointerCaptured()) << "the press has ended";

    s.Press({270, 300});   // the free half: the UI's
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    s.Release({270, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(overlay.taken, 1);
    // The overlay is declared after the scene and so destroyed before it. It has to be taken out
    // of the engine while it still exists.
    s.h.engine.RemoveSystem(&overlay);
}
