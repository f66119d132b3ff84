#pragma once
// Hands out instances of template objects and reuses the ones their users switched off.
#include "engine/core/GameObject.h"
#include "framework/core/ObjectKeyDict.h"
#include "framework/core/Singleton.h"

#include <glm/vec2.hpp>

namespace ZOLT {

/// There is no release call: a user returns an instance by deactivating it (SetActive(false));
/// the next request for the same template takes the earliest-created free instance. Lists only
/// grow. Instances have no parent when made; users re-parent, scale and activate them.
/// An instance destroyed by a user is skipped and dropped from its list.
class ObjectPooling : public Singleton<ObjectPooling> {
    ENGINE_COMPONENT(ObjectPooling)
public:
    ObjectKeyDict ObjectList;

    /// A free instance of `g` moved to (pos.x, pos.y, 0) — still inactive — or a new one made
    /// there with the template's own active flag.
    engine::GameObject* GetObject(const engine::GameObject* g, glm::vec2 pos);
    /// As above, at the pool's own world x and y.
    engine::GameObject* GetObject(const engine::GameObject* g);

    /// The T component of GetObject's result, added when the instance has none.
    template <class T> T* GetObjectType(const engine::GameObject* g, glm::vec2 pos) {
        engine::GameObject* o = GetObject(g, pos);
        if (!o) return nullptr;
        if (T* t = o->GetComponent<T>()) return t;
        return o->AddComponent<T>();
    }
    template <class T> T* GetObjectType(const engine::GameObject* g) {
        engine::GameObject* o = GetObject(g);
        if (!o) return nullptr;
        if (T* t = o->GetComponent<T>()) return t;
        return o->AddComponent<T>();
    }

    /// On its first frame the pool marks itself to survive scene changes.
    void Start() override;
    unsigned FrameCalls() const override { return 0; }
};

} // namespace ZOLT
