#pragma once
// Settings of an early touch-to-rotate experiment, kept on the scene object; it has no behaviour.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

namespace game {

/// Holds its fields for the scene and does nothing with them.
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
