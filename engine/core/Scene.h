#pragma once
// The set of game objects that run together. Owns every object and component in it.
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

/// A scene either runs (its objects get life-cycle calls from the Engine) or only stores objects
/// (templates live in such a store: they are never updated or drawn). Objects are destroyed at
/// the end of a frame; until then they are marked and take no part.
class Scene {
public:
    explicit Scene(std::string name = "Scene", bool running = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    bool Running() const { return running_; }

    /// Creates an empty, active object (under `parent` when given).
    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);

    /// Active components of type T (derived types included) on active objects; inactive ones too
    /// when includeInactive. In creation order.
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& g : objects_) {
            if (g->IsDestroyed()) continue;
            if (!includeInactive && !g->ActiveInHierarchy()) continue;
            for (auto& c : g->Components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed() &&
                                                          (includeInactive || c->Enabled()))
                    out.push_back(t);
        }
        return out;
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& g : objects_) {
            if (g->IsDestroyed()) continue;
            if (!includeInactive && !g->ActiveInHierarchy()) continue;
            for (auto& c : g->Components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed() && (includeInactive || c->Enabled()))
                    return t;
        }
        return nullptr;
    }
    /// Active objects with the tag, in creation order.
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* FindWithTag(const std::string& tag) const;
    /// First active object with the name, or nullptr.
    GameObject* Find(const std::string& name) const;

    /// Every object of the scene (destroyed ones excluded), roots and children, creation order.
    std::vector<GameObject*> AllObjects() const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }

    // --- used by the Engine and by GameObject; not for game code ---
    void Adopt(std::shared_ptr<GameObject> g);
    std::shared_ptr<GameObject> Release(GameObject* g);
    void OnComponentAttached(Component* c);
    /// Runs the pending Awake/OnEnable (for a scene built before it ran) and Start calls.
    void RunPendingStarts();
    void CallUpdate();
    void CallFixedUpdate();
    void CallLateUpdate();
    void Broadcast(const std::function<void(Component&)>& f);
    /// Removes destroyed objects and components; called at the end of each frame.
    void Collect();
    /// Starts the scene: from now on its objects get life-cycle calls.
    void Begin();
    /// Recomputes active-in-hierarchy under `g` and makes the enable/disable calls it implies.
    void Refresh(GameObject* g);
    void MarkDestroyed(GameObject* g);
    void MarkDestroyed(Component* c);
    /// Deep copy used by Instantiate.
    static GameObject* CloneInto(const GameObject* original, Scene& target, Transform* parent,
                                 const glm::vec3* position, const glm::quat* rotation);

private:
    void SetLive(Component* c, bool live);
    void Awaken(GameObject* g);

    std::string name_;
    bool running_;
    bool begun_ = false;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;   // live-able components, in attach order
    std::vector<Component*> startQueue_;
    bool needsCollect_ = false;
};

/// Copies a template (or any object) with its whole hierarchy into the current scene. Every
/// component is copied; references between copied objects point to the copies, references to
/// anything else stay. With a parent: the copy keeps the template's local placement under it.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
/// As above, at a world position and rotation.
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
/// Copies the component's object and returns the copy's component at the same place.
template <class T> T* Instantiate(const T* component, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>);
    const GameObject& src = component->gameObject();
    GameObject* copy = Instantiate(&src, parent);
    if (!copy) return nullptr;
    size_t index = 0;
    for (auto& c : src.Components()) {
        if (c.get() == component) break;
        ++index;
    }
    return index < copy->Components().size() ? dynamic_cast<T*>(copy->Components()[index].get()) : nullptr;
}

/// Destroys an object (with its subtree) or a component at the end of the frame; from now on it
/// takes no part and every Ref to it reads as empty.
void Destroy(GameObject* g);
void Destroy(Component* c);
/// Marks a root object to survive scene changes.
void DontDestroyOnLoad(GameObject* g);

} // namespace engine
