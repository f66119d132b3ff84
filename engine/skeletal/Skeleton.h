#pragma once
// The posed bones of one rig instance.
#include "engine/skeletal/SkeletonData.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A bone's current local pose and the 2D affine placement derived from it in the rig's space.
struct Bone {
    glm::vec2 position{0.0f};
    float rotation = 0;  // degrees
    glm::vec2 scale{1.0f};
    /// Rig space: columns x axis, y axis, origin (filled by UpdateWorldTransform).
    glm::mat3 world{1.0f};
};

/// One instance's pose, made from shared SkeletonData. An AnimationState poses it; the
/// SkeletonAnimation component then places it under its game object.
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data = nullptr);

    const SkeletonData* Data() const { return data_.get(); }
    void SetData(std::shared_ptr<const SkeletonData> data);

    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    /// The bone, or nullptr.
    Bone* FindBone(const std::string& name);
    const Bone* FindBone(const std::string& name) const;

    /// Every bone back to its setup pose.
    void SetToSetupPose();
    /// Recomputes every bone's world placement from the local poses (parents first).
    void UpdateWorldTransform();
    /// A bone's origin in rig space (after UpdateWorldTransform).
    glm::vec2 BonePosition(int bone) const;
    /// A bone's rotation in rig space, degrees.
    float BoneRotation(int bone) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
};

} // namespace engine
