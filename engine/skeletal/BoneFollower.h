#pragma once
// Keeps an object on a bone of a rig: the object's world position follows the bone every frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/skeletal/SkeletonAnimation.h"

#include <string>

namespace engine {

/// Follows `boneName` of `skeletonAnimation` in the late part of the frame. The rig is posed in the
/// same part, so the object may trail the bone by one frame. Only the position follows; the
/// object's own rotation and scale stay. An unknown bone places the object at the rig's origin.
class BoneFollower : public Component {
    ENGINE_COMPONENT(BoneFollower)
public:
    Ref<SkeletonAnimation> skeletonAnimation;
    std::string boneName;

    /// Moves the object onto the bone now.
    void Follow();
    void LateUpdate() override { Follow(); }
    void OnEnable() override { Follow(); }
    unsigned FrameCalls() const override { return kLateUpdate; }
};

} // namespace engine
