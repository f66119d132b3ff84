#pragma once
// Weak handle to a scene object or component.
#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
/// Set by Instantiate while it copies components: every Ref copied meanwhile is recorded so that
/// references into the copied hierarchy can be pointed at the copies afterwards.
struct CloneFixups {
    virtual ~CloneFixups() = default;
    virtual void Record(void* ref, Object* target, void (*retarget)(void* ref, Object* copy)) = 0;
};
CloneFixups*& ActiveCloneFixups();
} // namespace detail

/// A non-owning handle to an Object of type T (a GameObject or a component). It reads as empty
/// once the object has been destroyed, even while the scene still holds the memory until the end
/// of the frame. Copies made inside Instantiate are remapped to the copied objects.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    // Copying needs no complete T (a component's Clone copies its Refs wherever it is defined).
    Ref(const Ref& other) : weak_(other.weak_), raw_(other.raw_), object_(other.object_), retarget_(other.retarget_) {
        RecordForClone();
    }
    Ref& operator=(const Ref& other) {
        weak_ = other.weak_;
        raw_ = other.raw_;
        object_ = other.object_;
        retarget_ = other.retarget_;
        return *this;
    }
    Ref(Ref&&) noexcept = default;
    Ref& operator=(Ref&&) noexcept = default;

    /// The object, or nullptr when empty or destroyed.
    T* Get() const {
        if (!raw_ || weak_.expired() || static_cast<const Object*>(raw_)->IsDestroyed()) return nullptr;
        return raw_;
    }
    /// A strong pointer that keeps the object's memory while held (across a wait, or on a
    /// thread other than the main one), or nullptr when empty or destroyed.
    std::shared_ptr<T> Lock() const {
        auto keep = weak_.lock();
        if (!keep || !raw_ || static_cast<const Object*>(raw_)->IsDestroyed()) return nullptr;
        return std::shared_ptr<T>(std::move(keep), raw_);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset(T* p = nullptr) {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from engine::Object");
        raw_ = p;
        object_ = p;
        retarget_ = &Retarget;
        if (p) weak_ = object_->weak_from_this();
        else weak_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static void Retarget(void* ref, Object* copy) { static_cast<Ref*>(ref)->Reset(dynamic_cast<T*>(copy)); }
    void RecordForClone() {
        if (auto* fix = detail::ActiveCloneFixups(); fix && object_) fix->Record(this, object_, retarget_);
    }

    std::weak_ptr<Object> weak_;
    T* raw_ = nullptr;
    Object* object_ = nullptr;                       // raw_ as the Object it is
    void (*retarget_)(void* ref, Object* copy) = nullptr;
};

} // namespace engine
