/*
 * Places the object at a bone's world x and y, keeping its own z.
 */
#include "engine/skeletal/BoneFollower.h"

#include "engine/core/GameObject.h"

namespace engine {

void BoneFollower::Follow() {
    if (!skeletonAnimation) return;
    const glm::vec3 at = skeletonAnimation->BoneWorldPosition(boneName);
    transform().SetPosition({at.x, at.y, transform().Position().z});
}

} // namespace engine
