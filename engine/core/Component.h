#pragma once
// Behaviour attached to a game object, with the life-cycle calls the frame loop makes.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider2D;

/// Declares the copy hook Instantiate uses. Put it in the public part of every concrete
/// component class: ENGINE_COMPONENT(MyComponent). The class must be copy-constructible; the copy
/// starts detached and is attached to the copied object.
#define ENGINE_COMPONENT(Type)                                                            \
public:                                                                                   \
    std::shared_ptr<::engine::Component> Clone() const override {                          \
        return std::make_shared<Type>(*this);                                              \
    }                                                                                     \
    const char* TypeName() const override { return #Type; }

/// A component lives on one GameObject and is owned by it. Life cycle, driven by the engine:
///  - Awake: once, when the object is first active in a running scene (for a scene built before
///    its first frame: at the start of that frame);
///  - OnEnable / OnDisable: whenever the component becomes active-and-enabled or stops being so;
///  - Start: once, before the first Update, at the start of the frame after it was enabled;
///  - FixedUpdate each physics step, Update each frame, LateUpdate after the routines;
///  - OnDestroy: when the component or its object is destroyed (after OnDisable).
/// A routine started here stops when the object is deactivated or destroyed.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    virtual std::shared_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool HasOwner() const { return owner_ != nullptr; }

    /// The component's own enabled flag.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// Enabled and its object active in the hierarchy of a running scene.
    bool IsActiveAndEnabled() const { return live_; }

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    /// Starts a routine owned by this component; it runs at once up to its first wait. On an
    /// inactive object nothing runs and an empty handle is returned, with a warning.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Life-cycle hooks; the defaults do nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// A collider or liquid particle entered a trigger collider on this object.
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    /// The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

    /// Which frame-loop calls this component wants; components that want none of Update,
    /// FixedUpdate and LateUpdate can say so to stay out of those loops (an optimisation only).
    enum Calls : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAll = 7 };
    virtual unsigned FrameCalls() const { return kAll; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    unsigned calls_ = kAll;
};

} // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return owner_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return owner_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return owner_->GetComponentsInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent(bool inc) const { return owner_->GetComponentInParent<T>(inc); }
} // namespace engine
