#pragma once
// Which animations play on which tracks of one rig, and the notifications they give.
#include "engine/skeletal/TrackEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Skeleton;

/// Tracks are numbered from 0; a higher track is applied after (and over) a lower one. Each
/// track plays one entry at a time and may hold a queue of entries that follow it.
///
/// Listeners added here hear the notifications of every entry of every track, after the entry's
/// own listeners. Callbacks may call SetAnimation/AddAnimation/ClearTrack (also on the track
/// being notified) and add listeners; listeners added during an update hear from the next
/// notification on.
class AnimationState {
public:
    using Callback = TrackEntry::Callback;
    using EventCallback = TrackEntry::EventCallback;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data = nullptr);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    /// Rebinds to another rig; every entry ends.
    void SetData(std::shared_ptr<const SkeletonData> data);

    /// Plays `name` on `track` now, replacing what played there (which ends) and dropping its
    /// queue. An unknown animation gives an error line and nullptr; the track is left as it was.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` after the last entry of `track`: it starts `delay` seconds after that entry
    /// completes (at once on an empty track). Unknown animation: error line, nullptr.
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay = 0);
    /// Ends the entry and the queue of `track`.
    void ClearTrack(int track);
    void ClearTracks();
    /// The entry playing on `track`, or nullptr.
    TrackEntry* GetCurrent(int track) const;

    /// Advances every track by `dt` seconds (times timeScale) and delivers the notifications.
    void Update(float dt);
    /// Poses `skeleton`: its setup pose, then every track in order.
    void Apply(Skeleton& skeleton) const;

    float timeScale = 1.0f;

    int OnStart(Callback cb);
    int OnComplete(Callback cb);
    int OnEnd(Callback cb);
    int OnEvent(EventCallback cb);
    /// Removes a listener added by one of the four calls above.
    void RemoveListener(int id);

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::vector<std::unique_ptr<TrackEntry>> queue;
    };
    template <class F> struct Listener {
        int id;
        F fn;
    };
    const AnimationData* Find(const std::string& name) const;
    Track& TrackAt(int track);
    void EndEntry(std::unique_ptr<TrackEntry> entry);
    void UpdateTrack(int index, float dt);
    void NotifyStart(TrackEntry& e);
    void NotifyComplete(TrackEntry& e);
    void NotifyEvent(TrackEntry& e, const SkeletonEvent& ev);
    void FlushEnds();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Track> tracks_;
    std::vector<Listener<Callback>> start_, complete_, end_;
    std::vector<Listener<EventCallback>> event_;
    int nextListener_ = 1;
    // Entries ended during an update are kept until the update returns, so a callback that
    // replaces its own entry never frees the entry being notified.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    int updating_ = 0;
    // An entry replaced by a listener is heard ending after the notification being delivered.
    int dispatching_ = 0;
    std::vector<TrackEntry*> pendingEnds_;
};

} // namespace engine
