#pragma once
// Component that shows an animated rig on its game object.
#include "engine/core/Component.h"
#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/Skeleton.h"
#include "engine/skeletal/SkeletonData.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Renderer;
class RenderSystem;
class Sprite;

/// Shows one rig (SkeletonData) placed under its game object's transform and plays its
/// animations through its AnimationState:
///
///     auto* rig = go->AddComponent<SkeletonAnimation>();
///     rig->skeletonPath = "Skeleton/drinker.json";
///     rig->AnimationState().SetAnimation(0, "drink", false)->OnComplete([](TrackEntry&) {...});
///
/// The rig loads from `skeletonPath` (a resource path under the assets folder, or a file path)
/// when the component awakes, unless data was set with SetSkeletonData; a bad file leaves an
/// empty rig with an error line (see SkeletonData::Load), on which every SetAnimation answers
/// nullptr. The state advances in the late part of every frame (LateUpdate, scaled time), which
/// is where every notification is delivered; `timeScale` scales it further. Each bone's
/// attachments are drawn with its world placement through the renderer, ordered by
/// `sortingOrder` among the scene's sprites.
///
/// Copies (Instantiate) share the rig data, start with empty tracks and no listeners.
class SkeletonAnimation : public Component {
    ENGINE_COMPONENT(SkeletonAnimation)
public:
    std::string skeletonPath;
    /// The animation started on track 0 when the rig loads ("" for none), and its loop flag.
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.0f;
    int sortingOrder = 0;
    glm::vec4 color{1.0f};

    SkeletonAnimation();
    SkeletonAnimation(const SkeletonAnimation& other);
    ~SkeletonAnimation() override;

    /// Uses `data` (shared) instead of loading `skeletonPath`.
    void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* SkeletonDataAsset() const { return data_.get(); }

    engine::AnimationState& AnimationState() { return *state_; }
    engine::Skeleton& Skeleton() { return *skeleton_; }

    /// Advances the state by `dt` seconds (times timeScale) and poses the skeleton. The engine
    /// calls this from LateUpdate; tests may call it directly.
    void Advance(float dt);
    /// A bone's world position (the game object's placement applied), or the object's position
    /// for an unknown bone.
    glm::vec3 BoneWorldPosition(const std::string& bone) const;

    /// Draws the posed rig for `camera` (the RenderSystem calls this while the rig is enabled).
    void Draw(Renderer& renderer, const Camera& camera) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }

private:
    void EnsureLoaded();
    /// Registers the drawing with the current engine's RenderSystem, when there is one and it is
    /// not registered yet.
    void Register();
    void LoadSprites();
    void Unregister();
    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<Sprite>> sprites_;  // per attachment; null = a plain colour
    std::unique_ptr<engine::Skeleton> skeleton_;
    std::unique_ptr<engine::AnimationState> state_;
    bool loaded_ = false;
    int drawable_ = -1;
    RenderSystem* owner_ = nullptr;  // the renderer drawable_ belongs to
    int drawnOrder_ = 0;  // the sorting order the drawable was registered with
};

} // namespace engine
