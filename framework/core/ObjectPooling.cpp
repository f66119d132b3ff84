/*
 * Reuses inactive instances of a template and creates one only when none is free. Each request
 * first purges destroyed instances from the template's list, then scans it from the oldest.
 */
#include "framework/core/ObjectPooling.h"

#include "engine/core/Scene.h"
#include "framework/core/Debug.h"

#include <algorithm>

namespace ZOLT {

engine::GameObject* ObjectPooling::GetObject(const engine::GameObject* g, glm::vec2 pos) {
    if (!g) {
        Debug::LogError("[Kestan3rdLib]==> ObjectPooling.GetObject: the template is empty <==");
        return nullptr;
    }
    auto& list = ObjectList[g];
    // Instances destroyed by a user read as empty: drop them, keeping the order of the rest.
    list.erase(std::remove_if(list.begin(), list.end(), [](const engine::Ref<engine::GameObject>& r) { return !r; }),
               list.end());
    for (auto& ref : list) {
        // Needs no null check, because the purge above removed the empty Refs.
        engine::GameObject* o = ref.Get();
        // The instance is returned still inactive, so until the caller activates it the next
        // request for this template gets the same object.
        if (!o->ActiveSelf()) {
            o->transform().SetPosition({pos.x, pos.y, 0.0f});
            return o;
        }
    }
    engine::GameObject* made = engine::Instantiate(g, {pos.x, pos.y, 0.0f}, glm::quat(1, 0, 0, 0), nullptr);
    if (made) list.emplace_back(made);
    return made;
}

engine::GameObject* ObjectPooling::GetObject(const engine::GameObject* g) {
    glm::vec3 p = transform().Position();
    return GetObject(g, {p.x, p.y});
}

void ObjectPooling::Start() { engine::DontDestroyOnLoad(&gameObject()); }

} // namespace ZOLT
