/*
 * Draws ids from one atomic counter, so objects built on different threads get distinct ones.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : id_(g_nextId.fetch_add(1)) {}
Object::Object(const Object&) : std::enable_shared_from_this<Object>(), id_(g_nextId.fetch_add(1)) {}

} // namespace engine
