#pragma once
// Root of everything the scene owns: game objects and their components.
#include <memory>

namespace engine {

/// Base of scene objects and components. Owned by the scene through shared pointers; everyone
/// else holds a Ref, which reads as empty once the object has been destroyed.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    /// Unique for the life of the process; a copy made by Instantiate gets a new one.
    int GetInstanceID() const { return id_; }
    /// True once Destroy has been called on this object (or, for a component, on its game object).
    bool IsDestroyed() const { return destroyed_; }

protected:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) = delete;

private:
    friend class Scene;
    friend class GameObject;
    int id_;
    bool destroyed_ = false;
};

} // namespace engine
