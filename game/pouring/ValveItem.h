#pragma once
// One valve of the play screen: pours its colour while the pointer that pressed it is held.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"

#include <glm/vec4.hpp>

namespace game {

/// Pressing the valve moves the scene's liquid spawner to it and starts the flow
/// (GameManager::SpawnWater); releasing the pointer that pressed it stops the flow, wherever the
/// pointer is by then. A valve without `_colorShow` pours normally; only its look stays as made.
class ValveItem : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ENGINE_COMPONENT(ValveItem)
public:
    engine::Ref<engine::Image> _colorShow;   ///< the coloured part; may be absent
    glm::vec4 _waterColor{1.0f};

    const glm::vec4& waterColor() const { return _waterColor; }
    void Init(const glm::vec4& c);

    void Start() override;
    /// Presses the valve (the pointer went down on it).
    void Press();
    /// Releases the valve as the pointer would; does nothing when it is not pressed.
    void Release();
    bool Pressed() const { return pressed_; }
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    unsigned FrameCalls() const override { return 0; }

private:
    bool pressed_ = false;
};

} // namespace game
