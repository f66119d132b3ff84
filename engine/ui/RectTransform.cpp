/*
 * Works out a UI rectangle from its anchors, pivot and size delta, and keeps the object's
 * Transform in step with it. Size() asks up the chain of parents on each read, so a change higher
 * up shows at once. Sync() compares the Transform's local x and y with the pair it last wrote; a
 * difference means the Transform was moved from outside, and the anchored position takes that move
 * over. Setters sync before changing a field, so such a move is measured against the old layout,
 * and again afterwards to write the new one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
} // namespace

RectTransform* RectTransform::ParentRect() const {
    if (!HasOwner()) return nullptr;
    Transform* p = gameObject().transform().Parent();
    if (!p) return nullptr;
    // The last parent rectangle found is kept while it lives and is still the parent's.
    if (p == cachedParent_)
        if (RectTransform* rt = cachedParentRect_.Get()) return rt;
    // A parent without a rectangle leaves the cached reference empty, so it is looked up again on
    // each call and a RectTransform added to it later is found.
    RectTransform* rt = p->gameObject().GetComponent<RectTransform>();
    cachedParent_ = p;
    cachedParentRect_ = rt;
    return rt;
}

glm::vec2 RectTransform::Size() const {
    RectTransform* parent = ParentRect();
    if (!parent) {
        // Only an object without a parent rectangle can be a root canvas.
        if (HasOwner())
            if (auto* c = gameObject().GetComponent<Canvas>(); c && c->IsScreenSpace() && c->IsRootCanvas()) c->FitIfNeeded();
        return sizeDelta_;
    }
    // With a parent 200 wide, anchors at 0.25 and 0.75 and a size delta of 10, the width is 200 *
    // 0.5 + 10 = 110.
    return parent->Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

glm::vec2 RectTransform::ParentSize() const {
    RectTransform* p = ParentRect();
    return p ? p->Size() : glm::vec2(0.0f);
}

glm::vec2 RectTransform::ParentMin() const {
    RectTransform* p = ParentRect();
    return p ? -p->pivot_ * p->Size() : glm::vec2(0.0f);
}

glm::vec2 RectTransform::AnchorReference() const {
    glm::vec2 ps = ParentSize();
    glm::vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return ParentMin() + ps * a;
}

void RectTransform::Sync() const {
    if (!HasOwner()) return;
    Transform& t = gameObject().transform();
    glm::vec2 ref = AnchorReference();   // fits a root canvas on the way
    glm::vec3 lp = t.LocalPosition();
    glm::vec2 local{lp.x, lp.y};
    // Before the first write there is no pair to compare with, so a local position of zero counts
    // as untouched and an anchored position set earlier survives.
    if (hasWritten_ ? local != written_ : local != glm::vec2(0.0f)) {
        // Moved through the Transform (or placed before this component came): adopt it.
        anchoredPosition_ = local - ref;
    }
    glm::vec2 want = ref + anchoredPosition_;
    if (want != local) t.SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
    hasWritten_ = true;
}

// Goes depth first, each child before its own children. A child without a RectTransform ends its
// branch, since ParentRect() looks only at the direct parent.
void RectTransform::SyncChildren() const {
    if (!HasOwner()) return;
    for (Transform* c : gameObject().transform().Children())
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) {
            rt->Sync();
            rt->SyncChildren();
        }
}

glm::vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

// Children need no sync here: their reference points depend on this rectangle's size and pivot,
// not on where it stands.
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    if (!Finite(v)) return;
    Sync();
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    Sync();
}

// The anchored position is kept, so the element moves along with its reference point. In a parent
// 200 wide, with own pivot 0.5 and right anchor 1, raising the left anchor from 0 to 0.5 moves the
// reference from 0.5 to 0.75, which is 50 units.
void RectTransform::SetAnchorMin(glm::vec2 v) {
    if (!Finite(v) || v == anchorMin_) return;
    Sync();
    anchorMin_ = v;
    Sync();
    SyncChildren();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    if (!Finite(v) || v == anchorMax_) return;
    Sync();
    anchorMax_ = v;
    Sync();
    SyncChildren();
}

void RectTransform::SetPivot(glm::vec2 v) {
    if (!Finite(v) || v == pivot_) return;
    Sync();
    pivot_ = v;
    Sync();
    SyncChildren();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    if (!Finite(v) || v == sizeDelta_) return;
    Sync();
    sizeDelta_ = v;
    Sync();
    SyncChildren();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1 || !std::isfinite(size)) return;
    glm::vec2 sd = sizeDelta_;
    // Size() solved for the size delta: a wanted width of 130 over anchors that span 100 gives 30.
    sd[axis] = size - ParentSize()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(sd);
}

Rect RectTransform::LocalRect() const {
    glm::vec2 s = Size();
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    // The matrix below is read from the Transform, which must first hold the current layout.
    Sync();
    Rect r = LocalRect();
    if (!HasOwner()) return {};
    glm::mat4 m = gameObject().transform().LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.xMin(), r.yMin()), at(r.xMax(), r.yMin()), at(r.xMax(), r.yMax()), at(r.xMin(), r.yMax())};
}

Rect RectTransform::WorldRect() const {
    auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Rotation or a negative scale can put any corner at an extreme, so all of them are compared.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(glm::vec2 p) const {
    auto c = GetWorldCorners();
    glm::vec2 q[4] = {c[0], c[1], c[2], c[3]};
    // Signed area of the parallelogram: its sign gives the winding, which flips when the element
    // is mirrored, and near zero there is no inside.
    float area = Cross(q[1] - q[0], q[3] - q[0]);
    if (!std::isfinite(area) || std::fabs(area) < 1e-6f) return false;
    // Inside a convex quad: on the same side of every edge (edges count as inside).
    float sign = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = q[i], b = q[(i + 1) % 4];
        if (sign * Cross(b - a, p - a) < -1e-4f) return false;
    }
    return true;
}

glm::vec2 RectTransform::WorldToLocal(glm::vec2 p) const {
    auto c = GetWorldCorners();
    Rect r = LocalRect();
    // Writes the point as o + a * e1 + b * e2 and solves for a and b by Cramer's rule. They run
    // 0..1 inside the rectangle and are not clamped, so points outside map too. With a local width
    // of 100 shown 200 wide, a point 50 along the edge gives a = 0.25, or xMin + 25.
    glm::vec2 o = c[0], e1 = glm::vec2(c[1]) - o, e2 = glm::vec2(c[3]) - o;
    float det = Cross(e1, e2);
    // A rectangle squashed to a line or point cannot be inverted; its centre stands in for every
    // point.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9f) return {r.center().x, r.center().y};
    glm::vec2 d = p - o;
    float a = Cross(d, e2) / det;
    float b = Cross(e1, d) / det;
    return {r.xMin() + a * r.width, r.yMin() + b * r.height};
}

} // namespace engine
