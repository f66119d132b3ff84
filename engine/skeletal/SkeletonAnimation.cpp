#include "engine/skeletal/SkeletonAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
/// A skeleton path as written in a scene: a file, or a resource path under the assets folder
/// (with or without ".json").
std::string ResolveSkeletonFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    const char* env = std::getenv("TS_ASSETS");
    const fs::path root = env && *env ? fs::path(env) : fs::path(TS_SOURCE_ASSETS);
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
    data_ = data ? std::move(data) : std::make_shared<SkeletonData>();
    loaded_ = true;
    skeleton_->SetData(data_);
    state_->SetData(data_);
    if (!startingAnimation.empty() && data_->FindAnimation(startingAnimation))
        state_->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::EnsureLoaded() {
    if (loaded_) return;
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

void SkeletonAnimation::Awake() { EnsureLoaded(); }

void SkeletonAnimation::OnEnable() { EnsureLoaded(); }

void SkeletonAnimation::OnDisable() {}

void SkeletonAnimation::Advance(float dt) {
    EnsureLoaded();
    state_->Update(dt * timeScale);
    state_->Apply(*skeleton_);
}

void SkeletonAnimation::LateUpdate() { Advance(Time::DeltaTime()); }

glm::vec3 SkeletonAnimation::BoneWorldPosition(const std::string& bone) const {
    const Transform& t = gameObject().transform();
    int i = data_ ? data_->FindBone(bone) : -1;
    if (i < 0) return t.Position();
    glm::vec2 p = skeleton_->BonePosition(i);
    return t.TransformPoint({p.x, p.y, 0});
}

} // namespace engine
