#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/core/SerializableDictionary.h"

#include <vector>

namespace ZOLT {

/// The pool's map from a template object to every instance made of it, in creation order.
/// Instances are held as Refs, so one destroyed by mistake reads as empty (the pool drops it).
class ObjectKeyDict : public SerializableDictionary<const engine::GameObject*, std::vector<engine::Ref<engine::GameObject>>> {};

} // namespace ZOLT
