/*
 * Drives game objects and components from creation to removal. CreateGameObject, Refresh, Begin
 * and OnComponentAttached lead to Awake and then, through SetLive, to OnEnable and a place in
 * startQueue_; RunPendingStarts empties that queue, and the per-frame loops call only components
 * that are both live and started. Destruction takes two steps: MarkDestroyed switches things off
 * and flags them, and Collect later drops them. objects_ shares ownership of the objects, while
 * behaviours_ and startQueue_ hold raw pointers, so code that takes components out must purge
 * those two lists as well.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

// Runs one life-cycle call; an exception in game code is logged and the frame goes on.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
    Guard(
        std::forward<F>(f),
        [&](const Thrown& t) {
            // Gives a line such as "Awake of Door failed: " plus the error's text; without a known
            // error the text is fixed.
            return std::string(what) + " of " + c->TypeName() +
                   (t.error ? " failed: " + t.Text() : std::string(" failed with an unknown error"));
        },
        [c](const std::string& line) { Log::Error(line, c->HasOwner() ? &c->gameObject() : nullptr); });
}

} // namespace

// begun_ starts out false, so even a running scene makes no life-cycle call before Begin.
Scene::Scene(std::string name, bool running) : name_(std::move(name)), running_(running) {}

Scene::~Scene() {
    // Tear down without life-cycle calls into half-destroyed neighbours: detach the hierarchy
    // first so no object outlives a parent pointer.
    for (auto& g : objects_) {
        g->transform_.parent_ = nullptr;
        g->transform_.children_.clear();
        // Someone may still share ownership of the object, so it must not keep a pointer to a
        // scene that is gone.
        g->scene_ = nullptr;
    }
    objects_.clear();
}

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
    auto g = std::make_shared<GameObject>(name);
    GameObject* raw = g.get();
    raw->scene_ = this;
    objects_.push_back(std::move(g));
    if (parent) {
        // Both directions are set by hand: Refresh reads parent_ upwards and walks children_
        // downwards.
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
    }
    // Must follow the parent link, since the active state is worked out from the parent: an object
    // made under an inactive parent starts inactive.
    Refresh(raw);
    return raw;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (!g->IsDestroyed() && g->ActiveInHierarchy() && g->tag == tag) out.push_back(g.get());
    return out;
}

// Returns the first match in the order of objects_, or nullptr; inactive and destroyed objects are
// passed over.
GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (auto& g : objects_)
        if (!g->IsDestroyed() && g->ActiveInHierarchy() && g->tag == tag) return g.get();
    return nullptr;
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& g : objects_)
        if (!g->IsDestroyed() && g->ActiveInHierarchy() && g->name == name) return g.get();
    return nullptr;
}

// Inactive objects are included, unlike in the Find methods above.
std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& g : objects_)
        if (!g->IsDestroyed()) out.push_back(g.get());
    return out;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (!g->IsDestroyed() && !g->transform_.parent_) out.push_back(g.get());
    return out;
}

// Takes in an object that already has its components, and lists them for the frame loops. It makes
// no life-cycle call and does not touch children, so the caller adopts each object and then calls
// Refresh, as CloneInto does.
void Scene::Adopt(std::shared_ptr<GameObject> g) {
    GameObject* raw = g.get();
    raw->scene_ = this;
    objects_.push_back(std::move(g));
    for (auto& c : raw->components_) {
        c->calls_ = c->FrameCalls();
        behaviours_.push_back(c.get());
    }
}

// Takes the object out without destroying it and hands ownership to the caller. An object that is
// not in this scene gives nullptr and changes nothing.
std::shared_ptr<GameObject> Scene::Release(GameObject* g) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == g; });
    if (it == objects_.end()) return nullptr;
    // This second owner keeps g valid after the erase, because its components are still read
    // below.
    auto keep = *it;
    objects_.erase(it);
    for (auto& c : g->components_)
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), c.get()), behaviours_.end());
    // The queue holds raw pointers, and the object may be gone by the next RunPendingStarts.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [&](Component* c) { return c->owner_ == g; }),
                      startQueue_.end());
    g->scene_ = nullptr;
    return keep;
}

// The component is always listed, but Awake runs here only if the scene has begun and the object
// is active. Otherwise Awaken catches up later, when Begin or Refresh reaches the object.
void Scene::OnComponentAttached(Component* c) {
    c->calls_ = c->FrameCalls();
    behaviours_.push_back(c);
    GameObject* g = c->owner_;
    if (running_ && begun_ && g->ActiveInHierarchy()) {
        // Set before the call, so that a Refresh triggered from within Awake does not run Awake
        // again.
        c->awoken_ = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
        // Everything is tested afresh, since Awake may have destroyed or disabled the component,
        // switched off its object or already made it live.
        if (!c->IsDestroyed() && c->enabled_ && g->ActiveInHierarchy() && !c->live_) SetLive(c, true);
    }
}

// Switches a component on or off. A call that changes nothing returns at once, and live_ changes
// before the callback, so nested calls see the new state and OnEnable is not repeated.
void Scene::SetLive(Component* c, bool live) {
    if (c->live_ == live) return;
    c->live_ = live;
    if (live) {
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        // started_ limits Start to once per component, and startQueued_ prevents double entries:
        // on, off and on again before the next RunPendingStarts leaves one entry.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(c);
        }
    } else {
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

void Scene::Awaken(GameObject* g) {
    // Index loop: Awake may add components to this very object.
    for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        // Checked on every round, because a callback of an earlier component may have destroyed or
        // deactivated the object.
        if (g->IsDestroyed() || !g->ActiveInHierarchy()) return;
        if (c->IsDestroyed()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, "Awake", [&] { c->Awake(); });
        }
        if (!c->IsDestroyed() && c->enabled_ && g->ActiveInHierarchy() && !c->live_) SetLive(c, true);
    }
}

void Scene::Refresh(GameObject* g) {
    const Transform* parent = g->transform_.parent_;
    // Reads the parent's stored result rather than walking to the root, so parents must be
    // refreshed before children. An object with activeSelf_ true under an inactive parent comes
    // out inactive.
    bool active = !g->IsDestroyed() && g->activeSelf_ && (!parent || parent->owner_->activeInHierarchy_);
    bool lifeCycle = running_ && begun_;
    bool was = g->activeInHierarchy_;
    // Stored before any callback runs, so that code called from here already sees the new state;
    // the old one is kept in was.
    g->activeInHierarchy_ = active;
    if (lifeCycle) {
        if (active) {
            Awaken(g);
            // Enabled flags may have changed while the object stayed active.
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                if (c->IsDestroyed() || !c->awoken_) continue;
                // Worked out per component, since an earlier OnEnable or OnDisable may have
                // switched the whole object off.
                bool want = c->enabled_ && g->activeInHierarchy_;
                if (want != c->live_) SetLive(c, want);
            }
        } else if (was) {
            // Runs only on the change from active to inactive. Routines are stopped for every
            // component, including those that were not live.
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                if (c->live_) SetLive(c, false);
                if (Engine* e = Engine::Get()) e->StopRoutinesOf(c);
            }
        }
    }
    // A callback above may have destroyed the object, and MarkDestroyed then deals with the
    // children itself.
    if (g->IsDestroyed()) return;
    // Children follow (copy: a callback may re-parent).
    auto children = g->transform_.children_;
    // A child that a callback moved elsewhere in the meantime no longer has this parent and is
    // skipped.
    for (Transform* t : children)
        if (t->parent_ == &g->transform_) Refresh(t->owner_);
}

void Scene::Begin() {
    if (begun_) return;
    // Set before the loop, so that objects and components added by an Awake get their own calls at
    // once.
    begun_ = true;
    if (!running_) return;
    // Creation order: parents are created before their children in every builder we have.
    for (size_t i = 0; i < objects_.size(); ++i) {
        // Read by index because an Awake may create objects and make objects_ reallocate. New
        // objects are visited too, and awoken_ keeps them from a second Awake.
        GameObject* g = objects_[i].get();
        if (!g->IsDestroyed() && g->ActiveInHierarchy()) Awaken(g);
    }
}

void Scene::RunPendingStarts() {
    if (!running_) return;
    if (!begun_) Begin();
    // Components enabled by a Start get their Start in the same pass.
    for (int pass = 0; pass < 16 && !startQueue_.empty(); ++pass) {
        std::vector<Component*> queue;
        // The swap leaves startQueue_ empty for components enabled by these Starts, so the list
        // being walked never grows. Such a chain is followed for 16 rounds at most; what is left
        // waits for the next call.
        queue.swap(startQueue_);
        for (Component* c : queue) {
            // Cleared even if the component is skipped below, so one that was disabled before its
            // Start can be queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->IsDestroyed() || c->started_ || !c->live_) continue;
            c->started_ = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
}

// Walks by index because an Update may attach components and grow the list. Those are reached in
// this same loop but skipped, as they have not had Start yet. calls_ is a bit mask that spares
// components the calls they don't ask for.
void Scene::CallUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->live_ && c->started_ && (c->calls_ & Component::kUpdate)) Guarded(c, "Update", [&] { c->Update(); });
    }
}

void Scene::CallFixedUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->live_ && c->started_ && (c->calls_ & Component::kFixedUpdate))
            Guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); });
    }
}

void Scene::CallLateUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->live_ && c->started_ && (c->calls_ & Component::kLateUpdate))
            Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
    }
}

// Asks only for live_, not started_, so a component can receive a callback before its Start.
void Scene::Broadcast(const std::function<void(Component&)>& f) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->live_) Guarded(c, "callback", [&] { f(*c); });
    }
}

void Scene::MarkDestroyed(Component* c) {
    if (c->IsDestroyed()) return;
    // OnDisable comes before the flag, so the callback still finds the component not destroyed.
    if (c->live_) SetLive(c, false);
    c->destroyed_ = true;
    if (Engine* e = Engine::Get()) e->StopRoutinesOf(c);
    needsCollect_ = true;
}

// Order matters: components get OnDisable while the object is still unmarked, then the object, its
// components and finally its children are marked. Memory stays in place until Collect, so pointers
// held by a running loop remain usable.
void Scene::MarkDestroyed(GameObject* g) {
    if (g->IsDestroyed()) return;
    for (auto& c : g->components_)
        if (c->live_) SetLive(c.get(), false);
    g->destroyed_ = true;
    g->activeInHierarchy_ = false;
    for (auto& c : g->components_) MarkDestroyed(c.get());
    // A copy, because OnDisable in a child may re-parent and change the original list.
    auto children = g->transform_.children_;
    for (Transform* t : children) MarkDestroyed(t->owner_);
    needsCollect_ = true;
}

void Scene::Collect() {
    if (!needsCollect_) return;
    // Cleared first, so that a Destroy made inside an OnDestroy can raise it again for the next
    // call.
    needsCollect_ = false;
    bool lifeCycle = running_ && begun_;
    // OnDestroy first, while every object is still in memory.
    for (auto& g : objects_)
        for (auto& c : g->components_)
            if (c->IsDestroyed() && c->awoken_ && lifeCycle && c->owner_) {
                // A component that never had Awake gets no OnDestroy either.
                Component* raw = c.get();
                raw->awoken_ = false;  // once only
                Guarded(raw, "OnDestroy", [&] { raw->OnDestroy(); });
            }
    // The raw pointers must go before the owners below are dropped, or the next frame would call
    // into freed components.
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                     [](Component* c) { return c->IsDestroyed() || (c->owner_ && c->owner_->IsDestroyed()); }),
                      behaviours_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Component* c) { return c->IsDestroyed(); }),
                      startQueue_.end());
    // Keep the dying objects alive until the lists are consistent.
    std::vector<std::shared_ptr<GameObject>> dying;
    for (auto& g : objects_) {
        if (g->IsDestroyed()) {
            g->transform_.DetachFromParent();
            // A child that is still linked becomes a root instead of keeping a pointer to a freed
            // parent.
            for (auto* child : g->transform_.children_) child->parent_ = nullptr;
            g->transform_.children_.clear();
            dying.push_back(g);
        } else {
            auto& comps = g->components_;
            std::vector<std::shared_ptr<Component>> gone;
            for (auto& c : comps)
                if (c->IsDestroyed()) gone.push_back(c);
            if (!gone.empty()) {
                comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->IsDestroyed(); }),
                            comps.end());
                // Another owner may keep the component longer than its object, so the back pointer
                // is cut.
                for (auto& c : gone) c->owner_ = nullptr;
            }
        }
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& g) { return g->IsDestroyed(); }),
                   objects_.end());
    for (auto& g : dying) g->scene_ = nullptr;
}

// --- Instantiate ---------------------------------------------------------------------------

namespace {

// Collects the Refs met while components are cloned. They are redirected only after all cloning,
// since a Ref may point to a component that is copied later; retarget hides the Ref's type behind
// void*.
struct Fixups final : detail::CloneFixups {
    struct Entry {
        void* ref;
        Object* target;
        void (*retarget)(void*, Object*);
    };
    std::vector<Entry> entries;
    void Record(void* ref, Object* target, void (*retarget)(void*, Object*)) override {
        entries.push_back({ref, target, retarget});
    }
};

// Lists parents before their children: A with children B and C, where B has child D, gives A, B,
// D, C. CloneInto relies on this order and on the root being first. A destroyed object is left out
// with all that hangs below it.
void CollectSubtree(const GameObject* g, std::vector<const GameObject*>& out) {
    if (g->IsDestroyed()) return;
    out.push_back(g);
    for (auto* c : g->transform().Children()) CollectSubtree(&c->gameObject(), out);
}

} // namespace

// Works in stages: bare objects, hierarchy, components, references, placement, and only then entry
// into the target scene. Returns nullptr if the original is destroyed.
GameObject* Scene::CloneInto(const GameObject* original, Scene& target, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation) {
    std::vector<const GameObject*> sources;
    CollectSubtree(original, sources);
    if (sources.empty()) return nullptr;

    std::unordered_map<const Object*, Object*> map;
    std::vector<std::shared_ptr<GameObject>> copies;
    copies.reserve(sources.size());
    for (const GameObject* src : sources) {
        auto g = std::make_shared<GameObject>(src->name);
        g->tag = src->tag;
        g->layer = src->layer;
        g->SetActive(src->ActiveSelf());
        g->transform().SetLocalPosition(src->transform().LocalPosition());
        g->transform().SetLocalRotation(src->transform().LocalRotation());
        g->transform().SetLocalScale(src->transform().LocalScale());
        map[src] = g.get();
        copies.push_back(std::move(g));
    }
    // Hierarchy among the copies, in the originals' sibling order.
    for (size_t i = 1; i < sources.size(); ++i) {
        GameObject* copy = copies[i].get();
        // The loop starts at 1 because the root's own parent is not in the map and at() would
        // throw. Any later source has a parent that was listed before it.
        GameObject* copyParent = static_cast<GameObject*>(map.at(&sources[i]->transform().Parent()->gameObject()));
        copy->transform().parent_ = &copyParent->transform();
        copyParent->transform().children_.push_back(&copy->transform());
    }
    // Components, with every Ref copied meanwhile recorded for remapping.
    Fixups fixups;
    auto& active = detail::ActiveCloneFixups();
    // The former recorder is put back afterwards, so a copy made during another copy does not cut
    // off the outer one, and no pointer to the local fixups remains.
    auto* saved = active;
    active = &fixups;
    for (size_t i = 0; i < sources.size(); ++i) {
        for (auto& c : sources[i]->Components()) {
            if (c->IsDestroyed()) continue;
            std::shared_ptr<Component> copy;
            if (!Guard([&] { copy = c->Clone(); },
                       [&](const Thrown& t) {
                           return std::string("Instantiate: copying ") + c->TypeName() + " failed: " + t.Message();
                       }))
                continue;
            const Component& copied = *copy;
            const Component& source = *c;
            // A derived class that inherits Clone yields a copy of its base type. That is logged,
            // but the copy is kept.
            if (typeid(copied) != typeid(source)) {
                Log::Error(std::string("Instantiate: ") + typeid(source).name() +
                           " lacks its own ENGINE_COMPONENT declaration; it was copied as " + copy->TypeName());
            }
            map[c.get()] = copy.get();
            // Linked directly instead of through OnComponentAttached, so no Awake runs on a
            // half-built copy; Adopt lists the component later.
            copy->owner_ = copies[i].get();
            copies[i]->components_.push_back(std::move(copy));
        }
    }
    active = saved;
    // A Ref to something inside the copied tree now points to its copy. A target outside the tree
    // has no entry in the map, so that Ref stays as it was.
    for (auto& e : fixups.entries)
        if (auto it = map.find(e.target); it != map.end()) e.retarget(e.ref, it->second);

    GameObject* root = copies[0].get();
    if (parent) {
        root->transform().parent_ = parent;
        parent->children_.push_back(&root->transform());
    }
    // Placed after parenting, because these are world values and the local ones depend on the
    // parent, and before Refresh, so that Awake sees the final placement.
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    // All copies join before the single Refresh, which walks down from the root, so an Awake can
    // already find the whole tree. If the target has not begun, Refresh only sets the active
    // flags.
    for (auto& g : copies) target.Adopt(std::move(g));
    target.Refresh(root);
    return root;
}

namespace {
// Checks the arguments of Instantiate and returns the scene the copy goes into: the parent's,
// or the current engine's.
Scene* InstantiateTarget(const GameObject* original, Transform* parent) {
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate: the object to copy is empty or destroyed");
        return nullptr;
    }
    Engine* e = Engine::Get();
    if (!e) {
        Log::Error("Instantiate: no engine is running");
        return nullptr;
    }
    // The parent's scene wins, so a copy placed under an object in a non-running store stays in
    // that store and gets no calls.
    return parent && parent->gameObject().scene() ? parent->gameObject().scene() : &e->scene();
}
} // namespace

// The null position and rotation leave the root with the local placement copied from the original.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    Scene* target = InstantiateTarget(original, parent);
    return target ? Scene::CloneInto(original, *target, parent, nullptr, nullptr) : nullptr;
}

GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Scene* target = InstantiateTarget(original, parent);
    return target ? Scene::CloneInto(original, *target, parent, &position, &rotation) : nullptr;
}

// Safe to repeat, and an object that belongs to no scene is left untouched.
void Destroy(GameObject* g) {
    if (!g || g->IsDestroyed()) return;
    if (Scene* s = g->scene()) s->MarkDestroyed(g);
}

void Destroy(Component* c) {
    if (!c || c->IsDestroyed()) return;
    if (c->HasOwner() && c->gameObject().scene()) c->gameObject().scene()->MarkDestroyed(c);
}

// Called on a child, this marks the root of its hierarchy, not the child.
void DontDestroyOnLoad(GameObject* g) {
    if (!g) return;
    Transform* root = g->transform().Root();
    root->gameObject().MarkPersistent();
}

namespace detail {
// Returns a reference to the pointer so that CloneInto can set and restore it. There is one per
// thread, and it is null while no copy is being made there.
CloneFixups*& ActiveCloneFixups() {
    thread_local CloneFixups* active = nullptr;
    return active;
}
} // namespace detail

} // namespace engine
