#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle by anchors.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {

struct Rect;

/// A component beside the object's Transform; every UI element has one. The rectangle's size is
/// the distance between its anchors in the parent's rectangle plus `SizeDelta`; the pivot sits
/// `AnchoredPosition` away from the anchors' reference point. The Transform's local x and y are
/// kept equal to that pivot position: moving the Transform moves the anchored position with it,
/// and setting the anchored position moves the Transform (its z, rotation and scale are left
/// alone). Nothing is cached: every read sees the parents' latest rectangles, and changing a
/// rectangle moves the Transforms of the elements below it at once.
///
/// Under a screen-space canvas, world coordinates are screen pixels (origin lower-left, y up),
/// so GetWorldCorners and WorldRect are screen positions there.
class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    /// Normalised points of the parent's rectangle (0,0 lower-left, 1,1 upper-right).
    glm::vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(glm::vec2 v);
    /// Normalised point of this rectangle that sits at the anchored position.
    glm::vec2 Pivot() const { return pivot_; }
    void SetPivot(glm::vec2 v);
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 v);
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);

    /// The rectangle in this object's local space, relative to the pivot (x, y = lower-left).
    Rect LocalRect() const;
    glm::vec2 Size() const;
    /// Changes SizeDelta so that the size along `axis` (0 x, 1 y) becomes `size`.
    void SetSizeWithCurrentAnchors(int axis, float size);
    /// Corners in world space: lower-left, lower-right, upper-right, upper-left.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    /// Axis-aligned bounds of the world corners.
    Rect WorldRect() const;
    /// Whether the world point (x, y) lies inside the rectangle (edges included), taking the
    /// object's rotation and scale into account. A rectangle squashed to nothing contains nothing.
    bool ContainsWorldPoint(glm::vec2 p) const;
    /// A world point in this rectangle's local space (relative to the pivot).
    glm::vec2 WorldToLocal(glm::vec2 p) const;

    /// The RectTransform of the parent object, or nullptr.
    RectTransform* ParentRect() const;

    /// Brings the Transform and the anchored position into agreement (see the class comment).
    /// Reads do this themselves; the UI's layout pass calls it for every element each frame.
    void Sync() const;

    unsigned FrameCalls() const override { return 0; }

private:
    friend class Canvas;
    glm::vec2 ParentSize() const;
    glm::vec2 ParentMin() const;
    glm::vec2 AnchorReference() const;
    /// After a change of this rectangle: children's Transforms follow their anchors at once.
    void SyncChildren() const;

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    mutable glm::vec2 written_{0.0f};
    mutable bool hasWritten_ = false;
    mutable Transform* cachedParent_ = nullptr;
    mutable Ref<RectTransform> cachedParentRect_;
};

} // namespace engine
