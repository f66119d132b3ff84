#pragma once
// One animation playing (or queued) on one track of an AnimationState.
#include "engine/skeletal/SkeletonData.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class TrackEntry;

/// A named event reached by an animation, as its listeners receive it.
struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    const std::string& Name() const { return name; }
};

/// Owned by its AnimationState; valid from SetAnimation/AddAnimation until the End notification
/// has been delivered (after that the state drops it). Keep no pointer past End.
///
/// Notifications of an entry, all delivered during the animation update on the main thread:
///  Start    once, at the first update after the entry became current;
///  Event    for every event key the entry's time passes (an event at time 0 included);
///  Complete each time the animation reaches its end: once for a one-shot (which then holds its
///           last pose), at the end of every cycle for a looping one;
///  End      once, when the entry is replaced or its track cleared (not when the whole
///           state is destroyed: listeners may be gone by then).
class TrackEntry {
public:
    using Callback = std::function<void(TrackEntry&)>;
    using EventCallback = std::function<void(TrackEntry&, const SkeletonEvent&)>;

    int TrackIndex() const { return track_; }
    const AnimationData& Animation() const { return *animation_; }
    const std::string& AnimationName() const { return animation_->name; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    /// Seconds since the entry started (not wrapped).
    float TrackTime() const { return time_; }
    /// Playback speed of this entry, 1 by default.
    float timeScale = 1.0f;
    /// Seconds the entry waits after it is queued (AddAnimation) and the previous one completed.
    float Delay() const { return delay_; }

    /// Listeners of this entry only; the AnimationState's own listeners hear every entry.
    void OnStart(Callback cb) { start_.push_back(std::move(cb)); }
    void OnComplete(Callback cb) { complete_.push_back(std::move(cb)); }
    void OnEnd(Callback cb) { end_.push_back(std::move(cb)); }
    void OnEvent(EventCallback cb) { event_.push_back(std::move(cb)); }

private:
    friend class AnimationState;
    TrackEntry(int track, const AnimationData* animation, bool loop) : track_(track), animation_(animation), loop_(loop) {}

    int track_;
    const AnimationData* animation_;
    bool loop_;
    float time_ = 0;
    float delay_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool completed_ = false;  // a one-shot reached its end
    size_t nextEvent_ = 0;   // index of the next event key of the current cycle
    int cycles_ = 0;
    std::vector<Callback> start_, complete_, end_;
    std::vector<EventCallback> event_;
};

} // namespace engine
