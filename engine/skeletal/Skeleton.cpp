/*
 * Holds one rig's pose: local position, rotation and scale for each bone, and the rig-space
 * matrices made from them. SetData sizes bones_ to the shared data, so an index means the same
 * bone in both. After local values change, UpdateWorldTransform must run before BonePosition or
 * BoneRotation, which read only the matrices.
 */
#include "engine/skeletal/Skeleton.h"

#include <cmath>

namespace engine {

namespace {
// Scales, then rotates, then moves: with rotation 90, scale (2, 1) and position (5, 0), the point
// (1, 0) lands on (5, 2).
glm::mat3 LocalMatrix(const Bone& b) {
    const float r = glm::radians(b.rotation);
    const float c = std::cos(r), s = std::sin(r);
    // Columns: scaled x axis, scaled y axis, origin.
    return glm::mat3(glm::vec3(c * b.scale.x, s * b.scale.x, 0), glm::vec3(-s * b.scale.y, c * b.scale.y, 0),
                     glm::vec3(b.position, 1));
}
} // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) { SetData(std::move(data)); }

void Skeleton::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    bones_.assign(data_ ? data_->Bones().size() : 0, Bone{});
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(const std::string& name) {
    int i = data_ ? data_->FindBone(name) : -1;
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

const Bone* Skeleton::FindBone(const std::string& name) const {
    int i = data_ ? data_->FindBone(name) : -1;
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

void Skeleton::SetToSetupPose() {
    if (!data_) return;
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->Bones()[i];
        bones_[i].position = d.position;
        bones_[i].rotation = d.rotation;
        bones_[i].scale = d.scale;
    }
}

void Skeleton::UpdateWorldTransform() {
    if (!data_) return;
    // Parents come before their children in the data, so one pass in order suffices.
    for (size_t i = 0; i < bones_.size(); ++i) {
        // A negative parent marks a root, whose local matrix is already in rig space.
        const int parent = data_->Bones()[i].parent;
        const glm::mat3 local = LocalMatrix(bones_[i]);
        bones_[i].world = parent < 0 ? local : bones_[static_cast<size_t>(parent)].world * local;
    }
}

glm::vec2 Skeleton::BonePosition(int bone) const {
    if (bone < 0 || static_cast<size_t>(bone) >= bones_.size()) return {0, 0};
    return glm::vec2(bones_[static_cast<size_t>(bone)].world[2]);
}

float Skeleton::BoneRotation(int bone) const {
    if (bone < 0 || static_cast<size_t>(bone) >= bones_.size()) return 0;
    const glm::mat3& m = bones_[static_cast<size_t>(bone)].world;
    // The angle of the transformed x axis, so a turn of 270 reads as -90.
    return glm::degrees(std::atan2(m[0][1], m[0][0]));
}

} // namespace engine
