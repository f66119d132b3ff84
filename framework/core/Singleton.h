#pragma once
// One registered scene instance per concrete class, reached as T::Instant().
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "framework/core/Debug.h"

namespace ZOLT {

/// Base of the managers. The first instance created registers itself; an instance created later on
/// another object destroys that whole object. A class deriving from a Singleton class is found
/// under its base's slot (AdMHighFather_AppLovin under AdMHighFather).
///
/// Subclasses that override Awake call Singleton<T>::Awake() first and then carry on with their
/// own work whatever it did.
template <class T>
class Singleton : public engine::Component {
public:
    /// The registered instance; when the slot is empty or its object destroyed, warns and searches
    /// the loaded scene for an active T (may return nullptr).
    static T* Instant() {
        if (!_instant) {
            Debug::LogWarning("[Kestan3rdLib]==> Singleton doesnt exist!!! <==");
            engine::Engine* e = engine::Engine::Get();
            _instant = e ? e->scene().template FindObjectOfType<T>() : nullptr;
        }
        return _instant.Get();
    }

    /// The registered slot. Never cleared when its component is destroyed: it then reads empty.
    static inline engine::Ref<T> _instant;

protected:
    void Awake() override {
        T* registered = _instant.Get();
        if (registered && registered->HasOwner() &&
            registered->gameObject().GetInstanceID() != gameObject().GetInstanceID()) {
            engine::Destroy(&gameObject());
            return;
        }
        _instant = gameObject().template GetComponent<T>();
    }
};

} // namespace ZOLT
