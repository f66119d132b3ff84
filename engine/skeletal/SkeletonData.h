#pragma once
// The authored, read-only part of a rig: bones, sprite attachments and animations.
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A bone's setup pose, relative to its parent (parents come before their children).
struct BoneData {
    std::string name;
    int parent = -1;
    glm::vec2 position{0.0f};
    float rotation = 0;          // degrees, counter-clockwise
    glm::vec2 scale{1.0f};
    float length = 0;            // for drawing aids only
};

/// A sprite drawn on a bone, placed relative to that bone.
struct AttachmentData {
    std::string name;
    int bone = 0;
    std::string sprite;          // resource path of the picture
    glm::vec2 size{1.0f};        // world units
    glm::vec2 offset{0.0f};
    float rotation = 0;
    glm::vec4 color{1.0f};
    int order = 0;               // draw order, lower first
};

/// One keyed value of a timeline. `curve` eases from this key to the next.
struct BoneKey {
    float time = 0;
    glm::vec2 value{0.0f};       // rotate: value.x degrees; translate/scale: x, y
    Ease curve = Ease::Linear;
    bool stepped = false;        // hold the value until the next key
};

/// The keys of one bone in one animation. Rotation and translation add to the setup pose,
/// scale multiplies it.
struct BoneTimeline {
    int bone = 0;
    std::vector<BoneKey> rotate, translate, scale;  // each sorted by time
};

/// The value of a timeline at `time`: the first key's before it, the last key's after it.
glm::vec2 SampleKeys(const std::vector<BoneKey>& keys, float time, glm::vec2 none);

struct EventKey {
    float time = 0;
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> timelines;
    std::vector<EventKey> events;  // sorted by time
};

/// A parsed skeleton file (format in docs/skeleton-format.md). Shared by every
/// SkeletonAnimation that shows the same rig; never changed after loading.
class SkeletonData {
public:
    /// Reads and parses a skeleton file. A missing or malformed file, or one that names a bone
    /// that does not exist, gives one error line naming the file and the fault, and an empty
    /// rig (no bones, no animations), never nullptr.
    static std::shared_ptr<SkeletonData> Load(const std::string& path);
    /// Parses skeleton JSON text; `source` names it in error lines.
    static std::shared_ptr<SkeletonData> Parse(const std::string& text, const std::string& source);

    /// The "skeleton" name of the file, or where it came from when it has none (or is empty).
    const std::string& name() const { return name_; }
    bool IsEmpty() const { return bones_.empty(); }
    const std::vector<BoneData>& Bones() const { return bones_; }
    const std::vector<AttachmentData>& Attachments() const { return attachments_; }
    const std::vector<AnimationData>& Animations() const { return animations_; }
    /// Index of the bone, or -1.
    int FindBone(const std::string& name) const;
    /// The animation, or nullptr.
    const AnimationData* FindAnimation(const std::string& name) const;

private:
    std::string name_;
    std::vector<BoneData> bones_;
    std::vector<AttachmentData> attachments_;
    std::vector<AnimationData> animations_;
};

} // namespace engine
