/*
 * Moves the entries of numbered tracks through time, notifies listeners on the way, and turns the
 * entries' times into bone poses. Update walks the tracks and lets UpdateTrack start an entry,
 * fire its events and completions, and hand over to the queue; Apply then only reads the resulting
 * times. Listeners may change tracks while this runs, so two counters guard it: updating_ (through
 * Depth) delays freeing ended entries, and dispatching_ delays their end notifications. Code that
 * calls EndEntry must hold a Depth, since nothing else empties retired_.
 */
#include "engine/skeletal/AnimationState.h"

#include "engine/core/Log.h"
#include "engine/skeletal/Skeleton.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
/// Keeps entries retired while callbacks may still be running alive until the outermost call
/// returns.
struct Depth {
    int& d;
    std::vector<std::unique_ptr<TrackEntry>>& retired;
    Depth(int& depth, std::vector<std::unique_ptr<TrackEntry>>& r) : d(depth), retired(r) { ++d; }
    ~Depth() {
        // If a listener inside Update (count 1) calls SetAnimation (count 2), that call's return
        // brings the count to 1 and frees nothing; the entries go when Update itself returns.
        if (--d == 0) retired.clear();
    }
};

template <class List, class... Args> void Dispatch(const List& list, Args&... args) {
    // Index loop over copies: a listener may add listeners (and so move the list) while it runs.
    for (size_t i = 0; i < list.size(); ++i) {
        auto fn = list[i];
        if (fn) fn(args...);
    }
}

// The count is taken before the first call, so a listener added meanwhile waits for the next
// notification; the second test covers a list that shrinks while it runs.
template <class L, class... Args> void DispatchListeners(const std::vector<L>& list, Args&... args) {
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        auto fn = list[i].fn;
        if (fn) fn(args...);
    }
}
} // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

AnimationState::~AnimationState() = default;

void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
    // Entries point at animations inside the old data, so they must end before that data is
    // released. Listeners stay registered.
    ClearTracks();
    data_ = std::move(data);
}

const AnimationData* AnimationState::Find(const std::string& name) const {
    const AnimationData* a = data_ ? data_->FindAnimation(name) : nullptr;
    if (!a)
        Log::Error(fmt::format("Skeleton '{}': no animation named \"{}\"", data_ ? data_->name() : std::string(), name));
    return a;
}

// The caller must have refused negative tracks, which would turn into a huge size here. Growing
// tracks_ moves its elements, so the reference must not be used after code that may run a
// listener.
AnimationState::Track& AnimationState::TrackAt(int track) {
    if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
    return tracks_[static_cast<size_t>(track)];
}

TrackEntry* AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    if (track < 0) {
        Log::Error(fmt::format("SetAnimation: track {} does not exist", track));
        return nullptr;
    }
    // Looked up before the track is touched, so an unknown name neither grows tracks_ nor disturbs
    // what is playing.
    const AnimationData* anim = Find(name);
    if (!anim) return nullptr;
    Depth depth(updating_, retired_);
    std::unique_ptr<TrackEntry> entry(new TrackEntry(track, anim, loop));
    TrackEntry* raw = entry.get();
    Track& t = TrackAt(track);
    // The old entries are moved out and the new one is in place before EndEntry runs any listener.
    // A listener thus sees the finished state, and t is not used again after it might have moved.
    std::unique_ptr<TrackEntry> old = std::move(t.current);
    auto queue = std::move(t.queue);
    t.queue.clear();
    t.current = std::move(entry);
    if (old) EndEntry(std::move(old));
    for (auto& q : queue) EndEntry(std::move(q));
    return raw;
}

TrackEntry* AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track < 0) {
        Log::Error(fmt::format("AddAnimation: track {} does not exist", track));
        return nullptr;
    }
    const AnimationData* anim = Find(name);
    if (!anim) return nullptr;
    std::unique_ptr<TrackEntry> entry(new TrackEntry(track, anim, loop));
    // A negative, infinite or NaN delay counts as none.
    entry->delay_ = std::isfinite(delay) && delay > 0 ? delay : 0.0f;
    TrackEntry* raw = entry.get();
    Track& t = TrackAt(track);
    // On an empty track the entry becomes current but not started; UpdateTrack lets its delay run
    // out and announces the start.
    if (!t.current) t.current = std::move(entry);
    else t.queue.push_back(std::move(entry));
    return raw;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
    Depth depth(updating_, retired_);
    Track& t = tracks_[static_cast<size_t>(track)];
    std::unique_ptr<TrackEntry> old = std::move(t.current);
    auto queue = std::move(t.queue);
    t.queue.clear();
    if (old) EndEntry(std::move(old));
    for (auto& q : queue) EndEntry(std::move(q));
}

void AnimationState::ClearTracks() {
    // The size is read again on each pass because an end listener may add tracks.
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].current.get();
}

void AnimationState::EndEntry(std::unique_ptr<TrackEntry> entry) {
    TrackEntry& e = *entry;
    // Ownership goes to retired_ first, so e stays valid for the listeners and for callers further
    // up the stack that still hold it.
    retired_.push_back(std::move(entry));
    if (e.ended_) return;
    e.ended_ = true;
    // Only entries that were heard starting are heard ending.
    if (!e.started_) return;
    pendingEnds_.push_back(&e);
    // Outside a notification the end is heard at once; inside one it waits until the remaining
    // listeners have been served.
    if (dispatching_ == 0) FlushEnds();
}

void AnimationState::FlushEnds() {
    // Entries in the list are kept alive in retired_ until the outermost call returns.
    while (!pendingEnds_.empty()) {
        TrackEntry* e = pendingEnds_.front();
        pendingEnds_.erase(pendingEnds_.begin());
        // Counting this as a notification makes an entry ended by an end listener join
        // pendingEnds_, where this loop picks it up instead of recursing.
        ++dispatching_;
        Dispatch(e->end_, *e);
        DispatchListeners(end_, *e);
        --dispatching_;
    }
}

void AnimationState::NotifyStart(TrackEntry& e) {
    ++dispatching_;
    Dispatch(e.start_, e);
    DispatchListeners(start_, e);
    if (--dispatching_ == 0) FlushEnds();
}

void AnimationState::NotifyComplete(TrackEntry& e) {
    ++dispatching_;
    Dispatch(e.complete_, e);
    DispatchListeners(complete_, e);
    if (--dispatching_ == 0) FlushEnds();
}

void AnimationState::NotifyEvent(TrackEntry& e, const SkeletonEvent& ev) {
    ++dispatching_;
    Dispatch(e.event_, e, ev);
    DispatchListeners(event_, e, ev);
    if (--dispatching_ == 0) FlushEnds();
}

void AnimationState::Update(float dt) {
    // A negative or non-finite step counts as zero; entries without a delay still start on such an
    // update.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    Depth depth(updating_, retired_);
    for (size_t i = 0; i < tracks_.size(); ++i) UpdateTrack(static_cast<int>(i), dt * timeScale);
}

void AnimationState::UpdateTrack(int index, float dt) {
    // Looked up by index each time, since a listener may start a higher track and make tracks_
    // reallocate.
    auto current = [&]() -> TrackEntry* { return tracks_[static_cast<size_t>(index)].current.get(); };
    TrackEntry* e = current();
    if (!e) return;
    // An entry speed that is zero, negative or NaN holds the entry still, its delay included.
    float d = dt * (std::isfinite(e->timeScale) && e->timeScale > 0 ? e->timeScale : 0.0f);
    if (!e->started_) {
        if (e->delay_ > 0) {
            // A queued entry on an empty track waits out its delay before it starts.
            e->delay_ -= d;
            if (e->delay_ > 0) return;
            // The part of the step beyond the delay is played: with 0.1 left and a step of 0.25,
            // the entry starts 0.15 in.
            d = -e->delay_;
            e->delay_ = 0;
        }
        e->started_ = true;
        NotifyStart(*e);
        // The start listener may have replaced or ended this entry. It can still be read through
        // retired_, but must not advance; the same check follows the other notifications.
        if (current() != e || e->ended_) return;
    }
    const AnimationData& anim = *e->animation_;
    const float duration = anim.duration;
    e->time_ += d;

    // Events and completions, cycle by cycle (a long step may cross several loops).
    for (int guard = 0; guard < 1000; ++guard) {
        // With duration 1 and time_ going from 0.8 to 2.3, the first pass completes cycle 0 at 1,
        // the second completes cycle 1 at 2, and the third fires events up to 2.3 and stops.
        // Cycles beyond the 1000 passes of one update are taken up by the next, as cycles_ and
        // nextEvent_ persist.
        const double cycleStart = static_cast<double>(e->cycles_) * duration;
        const double cycleEnd = cycleStart + duration;
        const double upto = std::min<double>(e->time_, cycleEnd);
        // Keys must be in time order, because the scan stops at the first one not yet due. A key
        // exactly at the end of the animation still fires, before the completion.
        while (e->nextEvent_ < anim.events.size() && cycleStart + anim.events[e->nextEvent_].time <= upto) {
            // The index moves on before the listener runs, so the key is not delivered twice.
            const EventKey& k = anim.events[e->nextEvent_++];
            SkeletonEvent ev{k.name, k.time, k.intValue, k.floatValue, k.stringValue};
            NotifyEvent(*e, ev);
            if (current() != e || e->ended_) return;
        }
        if (e->time_ < cycleEnd) break;
        if (!e->loop_) {
            // time_ keeps growing past the end of a one-shot entry, so the flag is what limits it
            // to one completion.
            if (!e->completed_) {
                e->completed_ = true;
                NotifyComplete(*e);
                if (current() != e || e->ended_) return;
            }
            break;
        }
        ++e->cycles_;
        e->nextEvent_ = 0;
        NotifyComplete(*e);
        if (current() != e || e->ended_) return;
        if (duration <= 0) break;  // a zero-length loop completes once per update
    }

    // The next queued entry takes over `delay` seconds after the current one first completed.
    Track& t = tracks_[static_cast<size_t>(index)];
    if (t.queue.empty() || !(e->completed_ || e->cycles_ > 0)) return;
    // With duration 2, a delay of 0.5 and time_ at 2.75, the next entry is 0.25 late and starts
    // that far in.
    const float over = e->time_ - duration - t.queue.front()->delay_;
    if (over < 0) return;
    std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
    t.queue.erase(t.queue.begin());
    // The delay has been waited out here; left in place, it would be waited out again before the
    // start.
    next->delay_ = 0;
    std::unique_ptr<TrackEntry> old = std::move(t.current);
    t.current = std::move(next);
    EndEntry(std::move(old));
    // The excess is turned back into unscaled time, as the next entry applies its own speed: 0.25
    // at speed 2 passes on 0.125. The recursion lets one long step run through several short
    // queued entries.
    UpdateTrack(index, e->timeScale > 0 ? over / e->timeScale : over);
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose returns bones that no track moves any more to rest.
    skeleton.SetToSetupPose();
    const SkeletonData* data = skeleton.Data();
    if (!data) return;
    auto& bones = skeleton.Bones();
    for (const auto& track : tracks_) {
        const TrackEntry* e = track.current.get();
        if (!e || !e->started_) continue;
        const AnimationData& anim = *e->animation_;
        float t = e->time_;
        // At time 2.3 with duration 1, a loop samples 0.3 and a one-shot holds its last pose at 1.
        if (anim.duration > 0) t = e->loop_ ? std::fmod(t, anim.duration) : std::min(t, anim.duration);
        else t = 0;
        for (const BoneTimeline& tl : anim.timelines) {
            if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= bones.size()) continue;
            const BoneData& setup = data->Bones()[static_cast<size_t>(tl.bone)];
            Bone& b = bones[static_cast<size_t>(tl.bone)];
            // Keys are relative to the setup pose: rotation and translation are added, scale is
            // multiplied. A higher track therefore replaces a lower one on the channels it has
            // keys for, rather than adding to it.
            if (!tl.rotate.empty()) b.rotation = setup.rotation + SampleKeys(tl.rotate, t, {0, 0}).x;
            if (!tl.translate.empty()) b.position = setup.position + SampleKeys(tl.translate, t, {0, 0});
            if (!tl.scale.empty()) b.scale = setup.scale * SampleKeys(tl.scale, t, {1, 1});
        }
    }
    skeleton.UpdateWorldTransform();
}

int AnimationState::OnStart(Callback cb) {
    // The four lists draw ids from one counter, so an id is found in one list at most and
    // RemoveListener can search them all.
    start_.push_back({nextListener_, std::move(cb)});
    return nextListener_++;
}
int AnimationState::OnComplete(Callback cb) {
    complete_.push_back({nextListener_, std::move(cb)});
    return nextListener_++;
}
int AnimationState::OnEnd(Callback cb) {
    end_.push_back({nextListener_, std::move(cb)});
    return nextListener_++;
}
int AnimationState::OnEvent(EventCallback cb) {
    event_.push_back({nextListener_, std::move(cb)});
    return nextListener_++;
}

void AnimationState::RemoveListener(int id) {
    auto drop = [id](auto& list) { std::erase_if(list, [id](const auto& l) { return l.id == id; }); };
    drop(start_);
    drop(complete_);
    drop(end_);
    drop(event_);
}

} // namespace engine
