#pragma once
// A developer's scratch component kept in the scene: fields only, no behaviour.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

namespace game {

class test : public engine::Component {
    ENGINE_COMPONENT(test)
public:
    glm::vec2 touchPosition{0.0f};
    engine::Ref<engine::GameObject> rotateModel;
    float rotationSpeed = 360;
    float angle = 0;

    unsigned FrameCalls() const override { return 0; }
};

} // namespace game
