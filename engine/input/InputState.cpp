/*
 * Turns raw button, finger and key events into per-frame edges, held flags and a touch list.
 * Events change the state as they arrive; NewFrame() then clears the edges and drops ended
 * contacts, while held flags and live contacts carry over. One finger at a time can also act as
 * button 0, so the finger methods feed both the touch list and the primary pointer.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace engine {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
    }
    return "Canceled";
}

void InputState::Press(Flags& f) {
    // A repeated press while held sets no new down edge, which is what filters out key repeat.
    if (f.held) return;
    f.down = true;
    f.held = true;
}

void InputState::Release(Flags& f) {
    if (!f.held) return;
    f.up = true;
    f.held = false;
}

// Skips finished contacts, because a finger number can come back while its old contact is still
// listed. The result points into touches_, so adding or erasing a touch invalidates it.
Touch* InputState::Find(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void InputState::NewFrame() {
    for (auto& b : buttons_) b.down = b.up = false;
    for (auto& k : keys_) k.down = k.up = false;
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Has to come before the deferred lifts, or their Ended phase would be overwritten with
    // Stationary.
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    // Contacts that lifted in the frame they began end now, so the game saw them once.
    for (int id : deferredLifts_)
        if (Touch* t = Find(id)) t->phase = TouchPhase::Ended;
    deferredLifts_.clear();
    // The edges were cleared above, so this up edge belongs to the new frame: a quick tap reads
    // down and held in one frame and up in the next.
    if (primaryLiftDeferred_) {
        primaryLiftDeferred_ = false;
        primaryFinger_ = -1;
        Release(buttons_[0]);
    }
}

void InputState::MouseButton(int button, bool pressed, glm::vec2 position) {
    if (!Valid(button)) return;
    pointer_ = position;
    if (pressed) Press(buttons_[button]);
    else Release(buttons_[button]);
}

void InputState::MouseMove(glm::vec2 position) {
    if (primaryFinger_ < 0) pointer_ = position;
}

void InputState::FingerDown(int fingerId, glm::vec2 position) {
    if (Find(fingerId)) FingerUp(fingerId, position);  // a lost lift: end the old contact first
    touches_.push_back(Touch{fingerId, position, glm::vec2(0.0f), TouchPhase::Began});
    if (primaryFinger_ < 0 && !buttons_[0].held) {
        primaryFinger_ = fingerId;
        pointer_ = position;
        Press(buttons_[0]);
    }
}

void InputState::FingerMove(int fingerId, glm::vec2 position) {
    Touch* t = Find(fingerId);
    if (!t) return;
    // Adds up over the frame: two moves of 5 pixels to the right give a delta of 10.
    t->deltaPosition += position - t->position;
    t->position = position;
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    if (fingerId == primaryFinger_) pointer_ = position;
}

void InputState::FingerUp(int fingerId, glm::vec2 position) {
    Touch* t = Find(fingerId);
    if (!t) return;
    t->deltaPosition += position - t->position;
    t->position = position;
    bool primary = fingerId == primaryFinger_;
    if (primary) pointer_ = position;
    if (t->phase == TouchPhase::Began) {
        if (std::find(deferredLifts_.begin(), deferredLifts_.end(), fingerId) == deferredLifts_.end())
            deferredLifts_.push_back(fingerId);
        if (primary) primaryLiftDeferred_ = true;
        return;
    }
    t->phase = TouchPhase::Ended;
    if (primary) {
        primaryFinger_ = -1;
        Release(buttons_[0]);
    }
}

void InputState::CancelAll() {
    for (auto& t : touches_)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
    // The contacts are all finished by now, so a pending lift must not reach a later contact with
    // the same finger number.
    deferredLifts_.clear();
    primaryLiftDeferred_ = false;
    primaryFinger_ = -1;
    for (auto& b : buttons_) Release(b);
    for (auto& k : keys_) Release(k);
}

void InputState::Key(KeyCode key, bool pressed) {
    if (key == KeyCode::None) return;
    if (pressed) Press(keys_[Index(key)]);
    else Release(keys_[Index(key)]);
}

} // namespace engine
