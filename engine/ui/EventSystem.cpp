/*
 * Turns touch or mouse input into pointer events on UI objects. Process runs once per frame and
 * hands each contact to ProcessPointer, which raycasts the root canvases, picks the objects for
 * press and drag, and keeps them in pointers_ under the pointer's id until the release.
 * ProcessDrag decides when a held press becomes a drag, which can take the click away from the
 * pressed object. Handlers are called through Execute, one guarded call per component.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWalker.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace engine {

namespace {

// Disabled components don't count, so HandlerOf passes over an object whose handlers are all off
// and goes on to its parent.
template <class I>
bool Handles(const GameObject& g) {
    for (auto& c : g.Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

/// Calls `fn` on every active, enabled component of `g` implementing I. Answers whether any did.
template <class I, class F>
bool Execute(GameObject* g, F fn) {
    if (!g || g->IsDestroyed() || !g->ActiveInHierarchy()) return false;
    bool any = false;
    auto comps = g->Components();   // a handler may add components
    for (auto& c : comps) {
        auto* h = dynamic_cast<I*>(c.get());
        if (!h || !c->IsActiveAndEnabled()) continue;
        // Set before the guarded call, so a handler that fails still counts as having taken the
        // event.
        any = true;
        Guard([&] { fn(*h); },
              [g](const Thrown& t) {
                  return t.error ? fmt::format("UI event handler on '{}' failed: {}", g->name, t.Message())
                                 : fmt::format("UI event handler on '{}' failed", g->name);
              },
              g);
    }
    return any;
}

/// The object itself or its nearest ancestor with an enabled handler of I.
template <class I>
GameObject* HandlerOf(GameObject* g) {
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->Parent())
        if (Handles<I>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

} // namespace

EventSystem* EventSystem::Get() {
    Engine* e = Engine::Get();
    if (!e) return nullptr;
    // An EventSystem in the scene wins over the UISystem's fallback.
    if (auto* es = e->scene().FindObjectOfType<EventSystem>()) return es;
    UISystem* ui = e->GetSystem<UISystem>();
    return ui ? &ui->FallbackEventSystem() : nullptr;
}

void EventSystem::RaycastAll(glm::vec2 p, std::vector<RaycastResult>& results) const {
    results.clear();
    Engine* e = Engine::Get();
    if (!e) return;
    int depth = 0;
    for (Canvas* canvas : UISystem::RootCanvasesInOrder(*e)) {
        if (!canvas->IsScreenSpace()) continue;
        UIWalker::Walk(*canvas, [&](const UIWalker::Visit& v) {
            // Counts each visited graphic before the filters below and runs on across canvases.
            // With three graphics on the first canvas and two on the second, the second gets
            // depths 4 and 5, above everything on the first.
            ++depth;
            Graphic* g = v.graphic;
            if (!g->raycastTarget) return;
            RectTransform* rt = g->rectTransform();
            if (!rt || !UIWalker::InsideClips(*v.clips, p) || !rt->ContainsWorldPoint(p)) return;
            results.push_back(RaycastResult{&g->gameObject(), g, canvas, depth, p});
        });
    }
    // Highest depth first, because ProcessPointer takes the front element as the object under the
    // pointer.
    std::stable_sort(results.begin(), results.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 p) const {
    std::vector<RaycastResult> r;
    RaycastAll(p, r);
    return r;
}

bool EventSystem::IsPointerOverGameObject() const {
    glm::vec3 m = Input::MousePosition();
    return !RaycastAll(glm::vec2(m)).empty();
}

void EventSystem::Update() {
    Engine* e = Engine::Get();
    if (e && !e->GetSystem<UISystem>()) Process();
}

void EventSystem::Process() {
    Engine* e = Engine::Get();
    long long frame = e ? e->frameCount : 0;
    if (frame == processedFrame_) return;   // once per frame, whoever calls
    processedFrame_ = frame;
    int n = Input::TouchCount();
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            Touch t = Input::GetTouch(i);
            // A cancelled touch also counts as ended, so its pointer still gets its up and
            // end-drag calls; the separate cancelled flag only withholds the click.
            bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(t.fingerId, t.position, t.phase == TouchPhase::Began, !ended, ended,
                           t.phase == TouchPhase::Canceled);
        }
        return;
    }
    // Touch pointers whose contact vanished without an end (should not happen) are dropped.
    std::erase_if(pointers_, [](auto& kv) { return kv.first >= 0; });
    glm::vec2 p = glm::vec2(Input::MousePosition());
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
    // The mouse uses id -1, apart from the ids from 0 up that the erase above removes. A mouse
    // that merely hovers gets no entry.
    if (down || up || held || pointers_.count(-1)) ProcessPointer(-1, p, down, held, up, false);
}

void EventSystem::ProcessPointer(int id, glm::vec2 position, bool pressed, bool held, bool released, bool cancelled) {
    PointerEventData& pd = pointers_[id];
    pd.pointerId = id;
    // A press has no earlier position to measure from, so its delta is zero.
    pd.delta = pressed ? glm::vec2(0.0f) : position - pd.position;
    pd.position = position;

    if (pressed) {
        auto hits = RaycastAll(position);
        GameObject* current = hits.empty() ? nullptr : hits.front().gameObject;
        pd.pointerCurrent = current;
        pd.pressPosition = position;
        pd.eligibleForClick = true;
        pd.dragging = false;
        pd.useDragThreshold = true;
        pd.rawPointerPress = current;
        GameObject* press = nullptr;
        // Climbs from the hit object until one object handles the press; its ancestors then hear
        // nothing.
        for (Transform* t = current ? &current->transform() : nullptr; t && !press; t = t->Parent())
            if (Execute<IPointerDownHandler>(&t->gameObject(), [&](IPointerDownHandler& h) { h.OnPointerDown(pd); }))
                press = &t->gameObject();
        // Without a down handler, the nearest click handler becomes the pressed object, so it can
        // still be clicked.
        if (!press) press = HandlerOf<IPointerClickHandler>(current);
        pd.pointerPress = press;
        // Looked up separately from the press, so a button inside a scroll view can be pressed
        // while the scroll view is the one to drag.
        pd.pointerDrag = HandlerOf<IDragHandler>(current);
        if (GameObject* d = pd.pointerDrag.Get())
            Execute<IInitializePotentialDragHandler>(d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pd); });
    }

    // Runs in the press frame too: a handler that cleared useDragThreshold during the initialize
    // call starts its drag at once.
    if ((held || pressed) && !released) ProcessDrag(pd);

    if (released) {
        if (!pressed) ProcessDrag(pd);   // the last move before the release
        auto hits = RaycastAll(position);
        GameObject* current = hits.empty() ? nullptr : hits.front().gameObject;
        pd.pointerCurrent = current;
        // Read only after ProcessDrag, which may have cleared it.
        GameObject* press = pd.pointerPress.Get();
        if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pd); });
        // The release must resolve to the same object as the press. Letting go over a button's
        // plain label still climbs to the button and clicks it.
        GameObject* click = HandlerOf<IPointerClickHandler>(current);
        if (press && press == click && pd.eligibleForClick && !cancelled)
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(pd); });
        if (GameObject* d = pd.pointerDrag.Get(); d && pd.dragging)
            Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(pd); });
        pointers_.erase(id);
    }
}

void EventSystem::ProcessDrag(PointerEventData& pd) {
    GameObject* drag = pd.pointerDrag.Get();
    if (!drag) return;
    if (!pd.dragging) {
        glm::vec2 d = pd.position - pd.pressPosition;
        float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85
        // against 100 and waits, while (6, 8) gives 100 and starts the drag.
        if (pd.useDragThreshold && d.x * d.x + d.y * d.y < threshold * threshold) return;
        pd.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(pd); });
        GameObject* press = pd.pointerPress.Get();
        if (press && press != drag) {
            // Dragging something else (a scroll view around a button): the press ends unclicked.
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pd); });
            pd.pointerPress = nullptr;
            pd.eligibleForClick = false;
        }
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pd); });
        return;
    }
    // Once dragging, a pointer that rests sends nothing; only the starting frame calls OnDrag
    // whatever the delta.
    if (pd.delta != glm::vec2(0.0f)) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pd); });
}

} // namespace engine
