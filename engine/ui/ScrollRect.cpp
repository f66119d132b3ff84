/*
 * Moves a content rectangle inside a view by dragging, gliding and springing back. The drag
 * handlers place the content from the positions recorded at the start of the drag, while
 * LateUpdate() measures the speed during a drag, animates the content after it and reports
 * changes. Both rely on CalculateOffset(), which tells how far the content must move to leave no
 * gap at the view's edges, and on Bounds(), which measures both rectangles in the view's local
 * space. Content is moved by its anchored position, so its Transform follows through
 * RectTransform.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Turns a pull past the edge into a smaller visible one that grows ever more slowly and stays
// below viewSize. Pulling 100 past the edge of a view 200 long shows 200 * (1 - 1 / 1.275), about
// 43. The sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

/// Critically damped spring towards `target` (the classic game-programming smoothing).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) for the decay over this step. With smoothTime 0.1 and dt 0.02, x is 0.4
    // and e about 0.67; from rest 10 units away, the distance left is (10 + 4) * 0.67, about 9.4.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // The step went past the target: stop exactly on it with no speed, so the spring does not
    // swing.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0.0f;
    }
    return output;
}

} // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return HasOwner() ? gameObject().GetComponent<RectTransform>() : nullptr;
}

bool ScrollRect::Bounds(Rect& view, Rect& cb) const {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!v || !c) return false;
    view = v->LocalRect();
    auto corners = c->GetWorldCorners();
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    // All corners go through the view's space, so the box also encloses content that is rotated or
    // scaled.
    for (auto& w : corners) {
        glm::vec2 p = v->WorldToLocal(glm::vec2(w));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    glm::vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    // Content smaller than the view counts as the view's size, grown about its pivot.
    glm::vec2 pivot = c->Pivot();
    // For a view of 200, content of 100 and pivot 1, the centre moves down by 100 * 0.5 = 50 while
    // the size doubles, so the top edge stays where it was. Without this, small content would show
    // a gap on some side wherever it lay.
    glm::vec2 excess = view.size() - size;
    for (int a = 0; a < 2; ++a)
        if (excess[a] > 0) {
            centre[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = view.size()[a];
        }
    cb = Rect{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
    return true;
}

// Returns the correction needed after the content has moved by `delta`; zero means no gap. A view
// 0..200 and content that would span 30..530 give -30. Disabled axes give zero.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view, cb;
    if (!Bounds(view, cb)) return offset;
    glm::vec2 mn = cb.position(), mx = cb.position() + cb.size();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        if (mn.x > view.xMin()) offset.x = view.xMin() - mn.x;
        else if (mx.x < view.xMax()) offset.x = view.xMax() - mx.x;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        if (mx.y < view.yMax()) offset.y = view.yMax() - mx.y;
        else if (mn.y > view.yMin()) offset.y = view.yMin() - mn.y;
    }
    return offset;
}

float ScrollRect::Normalized(int axis) const {
    Rect view, cb;
    if (!Bounds(view, cb)) return 0.0f;
    float vMin = view.position()[axis], cMin = cb.position()[axis];
    float hidden = cb.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no range to divide by. Otherwise, a view from 0 to 200 over
    // content from -100 to 400 hides 300 and reads 100 / 300, about 0.33.
    if (hidden <= 0) return vMin > cMin ? 1.0f : 0.0f;
    return (vMin - cMin) / hidden;
}

void ScrollRect::SetNormalized(float v, int axis) {
    if (std::isnan(v)) return;
    Rect view, cb;
    RectTransform* c = content.Get();
    if (!c || !Bounds(view, cb)) return;
    float hidden = cb.size()[axis] - view.size()[axis];
    // The inverse of Normalized(): v = 0 lines up the lower edges, v = 1 the upper ones. Values
    // outside 0..1 are not clamped and place the content past its edges.
    float contentMin = view.position()[axis] - v * hidden;
    glm::vec2 ap = c->AnchoredPosition();
    float moved = contentMin - cb.position()[axis];
    // Tiny differences are ignored, so writing back the current position neither moves the content
    // nor stops its glide.
    if (std::fabs(moved) > 0.01f) {
        ap[axis] += moved;
        c->SetAnchoredPosition(ap);
        velocity[axis] = 0;
    }
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 cur = c->AnchoredPosition();
    // A locked axis keeps its current value, whatever the drag or the glide asked for.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

// A press stops a running glide at once, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!v || !c || !IsActiveAndEnabled()) return;
    // From the press, not from where the drag threshold was crossed: the content stays under
    // the finger from the first pixel.
    pointerStart_ = v->WorldToLocal(e.pressPosition);
    contentStart_ = c->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!dragging_ || !v || !c) return;
    glm::vec2 local = v->WorldToLocal(e.position);
    // Computed from the start of the drag rather than added up per event, so movement lost to
    // clamping or rubber is not lost for good: the content meets the pointer again on the way
    // back.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    glm::vec2 offset = CalculateOffset(position - c->AnchoredPosition());
    // Brings the content to the edge. Clamped stops there; Elastic then subtracts the damped pull,
    // whose sign is opposite to the drag, and so goes a little past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect view, cb;
        if (Bounds(view, cb)) {
            if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime();
    if (dt > 0) {
        glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
        if (!dragging_ && (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
            glm::vec2 pos = c->AnchoredPosition();
            for (int a = 0; a < 2; ++a) {
                // The spring takes over only on an axis with a gap, and starts with the speed of
                // the glide that ran into the edge.
                if (movementType == MovementType::Elastic && offset[a] != 0) {
                    float speed = velocity[a];
                    pos[a] = SmoothDamp(pos[a], pos[a] + offset[a], speed, elasticity, dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    velocity[a] = speed;
                } else if (inertia) {
                    // Raising to dt makes the slowdown independent of the frame rate: at 0.135, a
                    // speed of 1000 falls to about 367 after half a second and 135 after a full
                    // one, in however many steps.
                    velocity[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                    if (std::fabs(velocity[a]) < 1) velocity[a] = 0;
                    pos[a] += velocity[a] * dt;
                } else {
                    velocity[a] = 0;
                }
            }
            if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->AnchoredPosition());
            SetContentAnchoredPosition(pos);
        }
        if (dragging_ && inertia) {
            glm::vec2 v = (c->AnchoredPosition() - prevPosition_) / dt;
            // Blends towards the measured speed instead of taking it over, which evens out jerky
            // frames: a frame of 0.02 s goes 20% of the way, and one of 0.1 s or longer all of it.
            velocity = velocity + (v - velocity) * std::min(1.0f, dt * 10.0f);
        }
    }
    // Recorded after all movement of this frame, so the next frame's speed covers exactly what
    // happened in between.
    prevPosition_ = c->AnchoredPosition();
    glm::vec2 n = NormalizedPosition();
    if (n != lastNotified_) {
        // The starting value of lastNotified_ marks that nothing was recorded yet: the first
        // position is stored without an event.
        bool first = lastNotified_ == glm::vec2(-1.0f);
        lastNotified_ = n;
        if (!first) onValueChanged.Invoke(n);
    }
}

} // namespace engine
