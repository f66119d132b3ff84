/*
 * Answers the game's input questions from the state that the current engine's backend published at
 * the start of the frame. Each query looks the backend up again, so a change of engine takes
 * effect at once and a missing one gives neutral values. The button and touch queries also go
 * through the capture check, which hides a press taken by something above the scene; keys, motion
 * and the pointer position skip it.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace engine {

namespace {
const InputState* State() {
    const InputBackend* b = Input::Backend();
    return b ? &b->State() : nullptr;
}

/// The captured press: the backend it was taken from. It ends once that backend reports the
/// primary pointer neither held nor released this frame and no contact.
const InputBackend* capturedBy = nullptr;

// The capture ends on a query, not on an event. The frame of the release still counts as captured,
// since ButtonUp(0) is true there; otherwise the game would see the end of a press it never saw
// begin.
bool Captured() {
    if (!capturedBy) return false;
    const InputBackend* b = Input::Backend();
    // Covers a null backend too, as capturedBy is not null here, so `b` can be dereferenced below.
    if (b != capturedBy) {
        capturedBy = nullptr;
        return false;
    }
    const InputState& s = b->State();
    if (!s.ButtonHeld(0) && !s.ButtonUp(0) && !s.ButtonDown(0) && s.Touches().empty()) {
        capturedBy = nullptr;
        return false;
    }
    return true;
}
} // namespace

void Input::CapturePointer() { capturedBy = Backend(); }

bool Input::PointerCaptured() { return Captured(); }

const InputBackend* Input::Backend() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<InputBackend>() : nullptr;
}

bool Input::GetMouseButtonDown(int button) {
    auto* s = State();
    if (button == 0 && Captured()) return false;
    return s && s->ButtonDown(button);
}

bool Input::GetMouseButton(int button) {
    auto* s = State();
    if (button == 0 && Captured()) return false;
    return s && s->ButtonHeld(button);
}

bool Input::GetMouseButtonUp(int button) {
    auto* s = State();
    if (button == 0 && Captured()) return false;
    return s && s->ButtonUp(button);
}

glm::vec3 Input::MousePosition() {
    auto* s = State();
    return s ? glm::vec3(s->PointerPosition(), 0.0f) : glm::vec3(0.0f);
}

int Input::TouchCount() {
    auto* s = State();
    if (!s || Captured()) return 0;
    return static_cast<int>(s->Touches().size());
}

Touch Input::GetTouch(int index) {
    auto* s = State();
    // While a press is captured TouchCount() is 0, so even index 0 ends up here.
    if (!s || index < 0 || index >= TouchCount()) {
        Log::Error(fmt::format("Input.GetTouch: index {} out of range (touch count {})", index, TouchCount()));
        return Touch{-1, glm::vec2(0.0f), glm::vec2(0.0f), TouchPhase::Canceled};
    }
    return s->Touches()[static_cast<size_t>(index)];
}

bool Input::GetKeyDown(KeyCode key) {
    auto* s = State();
    return s && s->KeyDown(key);
}

bool Input::GetKey(KeyCode key) {
    auto* s = State();
    return s && s->KeyHeld(key);
}

bool Input::GetKeyUp(KeyCode key) {
    auto* s = State();
    return s && s->KeyUp(key);
}

glm::vec3 Input::Acceleration() {
    auto* s = State();
    return s ? s->Acceleration() : glm::vec3(0.0f, -1.0f, 0.0f);
}

} // namespace engine
