/*
 * Joins a rig's data, pose and playback to a game object and draws it. EnsureLoaded obtains the
 * data on first need and ends in SetSkeletonData, which binds skeleton_, state_ and sprites_ to
 * the same data. LateUpdate advances the state, poses the skeleton and keeps a draw callback
 * registered with the current RenderSystem, through which Draw is reached. drawable_ and owner_
 * belong together: the handle means something only to the RenderSystem that issued it.
 */
#include "engine/skeletal/SkeletonAnimation.h"

#include "engine/core/Ref.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"

#include <array>
#include <cmath>

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
/// A skeleton path as written in a scene: a file, or a resource path under the assets folder
/// (with or without ".json").
std::string ResolveSkeletonFile(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code the file checks do not throw; a failed check counts as no file.
    std::error_code ec;
    // A path that exists as written, relative to the working directory, wins over the assets
    // folder.
    if (fs::is_regular_file(path, ec)) return path;
    const fs::path root(Resources::Root());
    const fs::path rel(path);
    if (rel.is_absolute()) return path;
    for (const auto& part : rel)
        if (part == "..") return path;  // never outside the assets folder
    for (const char* ext : {"", ".json"}) {
        fs::path p = root / (path + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return path;
}
} // namespace

SkeletonAnimation::SkeletonAnimation()
    : skeleton_(std::make_unique<engine::Skeleton>()), state_(std::make_unique<engine::AnimationState>()) {}

// The copy shares the data but gets a pose and playback of its own. Running tracks, state
// listeners and the drawing handle are not carried over.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Component(other),
      skeletonPath(other.skeletonPath),
      startingAnimation(other.startingAnimation),
      startingLoop(other.startingLoop),
      timeScale(other.timeScale),
      sortingOrder(other.sortingOrder),
      color(other.color),
      data_(other.data_),
      skeleton_(std::make_unique<engine::Skeleton>()),
      state_(std::make_unique<engine::AnimationState>()) {}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    // Null becomes an empty rig, so the code below can use data_ without a check.
    data_ = data ? std::move(data) : std::make_shared<SkeletonData>();
    loaded_ = true;
    skeleton_->SetData(data_);
    state_->SetData(data_);
    LoadSprites();
    // Binding the state ended all tracks, so the starting animation begins afresh on track 0. It
    // is looked up first because SetAnimation would log an error for an unknown name.
    if (!startingAnimation.empty() && data_->FindAnimation(startingAnimation))
        state_->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::EnsureLoaded() {
    if (loaded_) return;
    // Data that is present but not yet bound, as in a copied component, needs no file.
    if (data_) {
        SetSkeletonData(data_);
        return;
    }
    if (skeletonPath.empty()) {
        Log::Error("SkeletonAnimation has no skeleton file; the rig is empty", HasOwner() ? &gameObject() : nullptr);
        SetSkeletonData(nullptr);
        return;
    }
    SetSkeletonData(SkeletonData::Load(ResolveSkeletonFile(skeletonPath)));
}

// Keeps one element per attachment, null where no sprite is named, so that Draw can use the same
// index for both lists.
void SkeletonAnimation::LoadSprites() {
    sprites_.clear();
    for (const auto& a : data_->Attachments())
        sprites_.push_back(a.sprite.empty() ? nullptr : Resources::LoadSprite(a.sprite));
}

void SkeletonAnimation::Awake() { EnsureLoaded(); }

void SkeletonAnimation::OnEnable() {
    EnsureLoaded();
    Register();
}

void SkeletonAnimation::Register() {
    RenderSystem* rs = RenderSystem::Get();
    if (!rs) return;
    // LateUpdate calls this every frame; the test keeps one drawing per renderer and lets a new
    // renderer get its own.
    if (drawable_ >= 0 && owner_ == rs) return;
    // A drawing left with a renderer that has gone (or been replaced) is not ours to remove; it
    // draws nothing once this rig is destroyed (the weak handle below).
    drawnOrder_ = sortingOrder;
    owner_ = rs;
    Ref<SkeletonAnimation> self(this);
    drawable_ = rs->AddWorldDrawable(
        sortingOrder,
        [self](Renderer& r, const Camera& cam) {
            if (self && self->Enabled() && self->gameObject().ActiveInHierarchy()) self->Draw(r, cam);
        },
        gameObject().layer);
}

void SkeletonAnimation::Unregister() {
    if (drawable_ < 0) return;
    // While the engine has no renderer the drawing stays registered, drawing nothing while the
    // rig is off, and serves again when the rig comes back.
    RenderSystem* rs = RenderSystem::Get();
    // The handle came from owner_; given to another renderer, it could remove someone else's
    // drawing.
    if (!rs || rs != owner_) return;
    rs->RemoveWorldDrawable(drawable_);
    drawable_ = -1;
    owner_ = nullptr;
}

void SkeletonAnimation::OnDisable() { Unregister(); }

void SkeletonAnimation::OnDestroy() { Unregister(); }

void SkeletonAnimation::Draw(Renderer& renderer, const Camera& camera) const {
    if (!data_ || data_->IsEmpty()) return;
    const glm::mat4 object = transform().LocalToWorldMatrix();
    const float w = static_cast<float>(renderer.Width()), h = static_cast<float>(renderer.Height());
    const auto& attachments = data_->Attachments();
    for (size_t i = 0; i < attachments.size(); ++i) {
        const AttachmentData& a = attachments[i];
        const glm::mat3& bone = skeleton_->Bones()[static_cast<size_t>(a.bone)].world;
        const float r = glm::radians(a.rotation), c = std::cos(r), s = std::sin(r);
        const glm::vec2 half = a.size * 0.5f;
        // The corner order must match the texture coordinates passed to DrawQuad below.
        const std::array<glm::vec2, 4> local{glm::vec2{-half.x, -half.y}, glm::vec2{half.x, -half.y},
                                             glm::vec2{half.x, half.y}, glm::vec2{-half.x, half.y}};
        std::array<glm::vec2, 4> screen;
        for (size_t k = 0; k < 4; ++k) {
            // Each corner goes from attachment to bone, rig, world and screen. For size (2, 1),
            // rotation 90 and offset (0, 3), the corner (1, 0.5) turns to (-0.5, 1) and lands at
            // (-0.5, 4) in bone space.
            const glm::vec2 p = a.offset + glm::vec2(c * local[k].x - s * local[k].y, s * local[k].x + c * local[k].y);
            const glm::vec3 rig = bone * glm::vec3(p, 1.0f);
            const glm::vec3 world(object * glm::vec4(rig.x, rig.y, 0.0f, 1.0f));
            screen[k] = camera.WorldToScreen(world, w, h);
        }
        const glm::vec4 tint = color * a.color;
        // Without a sprite or texture the attachment is drawn as a plain quad in its tint.
        const Sprite* sprite = sprites_.size() > i ? sprites_[i].get() : nullptr;
        if (sprite && sprite->texture()) {
            const glm::vec2 u0 = sprite->UvMin(), u1 = sprite->UvMax();
            renderer.DrawQuad(sprite->texture().get(), screen,
                              {glm::vec2{u0.x, u0.y}, glm::vec2{u1.x, u0.y}, glm::vec2{u1.x, u1.y}, glm::vec2{u0.x, u1.y}},
                              tint);
        } else {
            renderer.DrawQuad(nullptr, screen, tint);
        }
    }
}

void SkeletonAnimation::Advance(float dt) {
    // Lets Advance be called before Awake has run.
    EnsureLoaded();
    // Speeds multiply: 2 here and 0.5 on the state play at normal speed. Apply comes second so
    // that the pose shows the new time.
    state_->Update(dt * timeScale);
    state_->Apply(*skeleton_);
}

void SkeletonAnimation::LateUpdate() {
    Advance(Time::DeltaTime());
    // A rig enabled while the engine had no renderer is drawn once one is there.
    Register();
    if (drawable_ >= 0 && sortingOrder != drawnOrder_) {
        drawnOrder_ = sortingOrder;
        if (auto* rs = RenderSystem::Get(); rs && rs == owner_) rs->SetWorldDrawableOrder(drawable_, sortingOrder);
    }
}

glm::vec3 SkeletonAnimation::BoneWorldPosition(const std::string& bone) const {
    const Transform& t = gameObject().transform();
    int i = data_ ? data_->FindBone(bone) : -1;
    if (i < 0) return t.Position();
    // This is the pose of the last Advance, so a caller that runs before this rig's LateUpdate
    // gets the previous frame's bone.
    glm::vec2 p = skeleton_->BonePosition(i);
    return t.TransformPoint({p.x, p.y, 0});
}

} // namespace engine
