/*
 * Creates scene nodes, attaches components to them and leaves the life-cycle work to the owning
 * scene. Both SetActive and Attach change the object's own data first and notify the scene last,
 * so the scene reads the new state.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() {
    // Components are held by shared pointers and can outlive this object, so their back pointer is
    // cleared.
    for (auto& c : components_) c->owner_ = nullptr;
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    Engine* e = Engine::Get();
    if (!e) {
        Log::Error("GameObject.Create: no engine is running");
        return nullptr;
    }
    // The parent's scene wins over the current one, so a child created under a template joins the
    // template's scene.
    Scene* s = parent && parent->gameObject().scene() ? parent->gameObject().scene() : &e->scene();
    return s->CreateGameObject(name, parent);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (scene_) scene_->Refresh(this);
}

bool GameObject::IsGone(const Component* c) { return c->IsDestroyed(); }

void GameObject::Attach(std::shared_ptr<Component> c) {
    if (IsDestroyed()) {
        Log::Warning("AddComponent on a destroyed object is ignored", this);
        return;
    }
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (scene_) scene_->OnComponentAttached(raw);
}

} // namespace engine
