/*
 * Drives the game: each frame reads the clock, runs input and pending starts, then fixed steps,
 * updates, routines, delays, late calls and rendering, and collects destroyed objects last. Time
 * values are written once at the opening, and the later stages read them. Coroutines wait in two
 * lists: routines belong to a component and are polled by their wait condition, while delays are
 * bare handles ordered by a millisecond deadline. Both lists can change while a coroutine runs, so
 * the resume passes work on a copy or search again after each resume.
 */
#include "engine/core/Engine.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {
Engine* g_current = nullptr;
}

// Constructing an engine makes it current and remembers the one before, so nested engines can hand
// back in reverse order. ownedApp_ is declared before app_ and is therefore ready when app_ takes
// its pointer.
Engine::Engine(Clock& clock, Application* app)
    : clock_(clock),
      ownedApp_(app ? nullptr : std::make_unique<Application>()),
      app_(app ? app : ownedApp_.get()),
      scene_(std::make_unique<Scene>("Main", true)),
      templates_(std::make_unique<Scene>("Templates", false)),
      lastFrame_(clock.Now()),
      previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    // Routines and delays hold coroutine frames that may refer to scene objects: end them first.
    routines_.clear();
    for (auto& d : delays_) d.h.destroy();
    delays_.clear();
    scene_.reset();
    templates_.reset();
    // Owned systems go after every object that may still unregister from them, newest first.
    while (!owned_.empty()) {
        // Unregistered before it is freed, so systems_ holds no dangling pointer while the
        // remaining systems are destroyed.
        RemoveSystem(owned_.back().get());
        owned_.pop_back();
    }
    if (g_current == this) g_current = previous_;
}

Engine* Engine::Get() { return g_current; }

void Engine::AddSystem(System* s) {
    if (!s || std::find(systems_.begin(), systems_.end(), s) != systems_.end()) return;
    systems_.push_back(s);
    // The stable sort keeps registration order among systems with equal Order().
    std::stable_sort(systems_.begin(), systems_.end(), [](System* a, System* b) { return a->Order() < b->Order(); });
}

void Engine::RemoveSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void Engine::SetPaused(bool paused) {
    paused_ = paused;
    scene_->Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::OpenFrame() {
    Clock::Duration now = clock_.Now();
    double raw = std::chrono::duration<double>(now - lastFrame_).count();
    lastFrame_ = now;
    if (raw < 0) raw = 0;
    // Only the frame deltas are capped, while realtime follows the clock. After a long stall, time
    // advances by at most kMaximumDeltaTime times timeScale, but realtime jumps by the whole gap.
    unscaledDeltaTime = static_cast<float>(std::min<double>(raw, Time::kMaximumDeltaTime));
    deltaTime = unscaledDeltaTime * timeScale;
    realtime = std::chrono::duration<double>(now).count();
    time += deltaTime;
    ++frameCount;

    // 1. Input.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame(*this);
    // 2. Creation, enable and first-frame calls.
    scene_->RunPendingStarts();
}

void Engine::StartFirstFrame() {
    // OpenFrame raises frameCount to 1, so a second call, or one after any frame, returns here.
    if (frameCount != 0 || opened_) return;
    Engine* saved = g_current;
    g_current = this;
    OpenFrame();
    opened_ = true;
    g_current = saved ? saved : this;
}

void Engine::Frame() {
    Engine* saved = g_current;
    g_current = this;

    // 1-2. The clock, input and Start calls; for a first frame opened at loading, the Start
    // calls of what was built since.
    if (!opened_) OpenFrame();
    else scene_->RunPendingStarts();
    opened_ = false;
    // 3. Physics at a fixed step.
    accumulator_ += deltaTime;
    float frameDelta = deltaTime;
    // Unspent time carries over: with a step of 0.02, a frame of 0.05 runs two steps and leaves
    // 0.01 for the next. The small tolerance keeps rounding error from postponing a step that is
    // due.
    while (accumulator_ >= Time::kFixedStep - 1e-9) {
        accumulator_ -= Time::kFixedStep;
        inFixedStep = true;
        // Code running inside the step reads the step length as deltaTime; the frame's own value
        // is put back afterwards for Update.
        deltaTime = Time::kFixedStep;
        scene_->CallFixedUpdate();
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(*this, Time::kFixedStep);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterFixedStep(*this);
        inFixedStep = false;
        deltaTime = frameDelta;
    }
    // 4. Per-frame calls.
    scene_->CallUpdate();
    // 5. Routines, then asynchronous operations.
    ResumeRoutines(false);
    ResumeDelays();
    // 6. Late calls, tweens and animations.
    scene_->CallLateUpdate();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->LateFrame(*this, deltaTime);
    // 7. Rendering.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);
    // 8. End of frame.
    ResumeRoutines(true);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame(*this);
    scene_->Collect();
    templates_->Collect();

    g_current = saved ? saved : this;
}

void Engine::LoadScene(const std::string& name, const std::function<void(Scene&)>& build) {
    auto next = std::make_unique<Scene>(name, true);
    for (GameObject* root : scene_->RootObjects()) {
        if (!root->Persistent()) continue;
        // Move the whole subtree, parents first.
        std::vector<GameObject*> subtree{root};
        // The list grows while it is walked, so it is indexed; push_back could invalidate
        // iterators.
        for (size_t i = 0; i < subtree.size(); ++i)
            for (auto* c : subtree[i]->transform().Children()) subtree.push_back(&c->gameObject());
        for (GameObject* g : subtree)
            if (auto keep = scene_->Release(g)) next->Adopt(std::move(keep));
    }
    for (GameObject* root : scene_->RootObjects()) Destroy(root);
    scene_->Collect();
    // Routines of the old scene's components end with it.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [&](const std::shared_ptr<RoutineState>& r) {
                                       return !r->owner || r->owner->IsDestroyed();
                                   }),
                    routines_.end());
    scene_ = std::move(next);
    // Runs after the swap, so scene() already answers the new scene while it is being filled.
    if (build) build(*scene_);
}

// --- routines ---------------------------------------------------------------------------------

void Engine::ScheduleRoutine(const std::shared_ptr<RoutineState>& r) {
    if (!r || r->done || !r->handle) return;
    routines_.push_back(r);
    // A routine body may start another, so the outer one is saved and becomes current again once
    // the inner one suspends or ends.
    auto saved = currentRoutine;
    currentRoutine = r;
    r->running = true;
    r->handle.resume();
    r->running = false;
    currentRoutine = saved;
    if (r->done || r->stopRequested) StopRoutine(r);
}

void Engine::StopRoutine(const std::shared_ptr<RoutineState>& r) {
    if (!r) return;
    // A coroutine must not be destroyed while it is executing, so a routine that stops itself is
    // only marked; whoever resumed it finishes the stop.
    if (r->running) {
        r->stopRequested = true;  // ended once its body returns control
        return;
    }
    // The argument may refer to an element of routines_, which the erase below would overwrite;
    // the copy also keeps the state alive until the end.
    auto keep = r;
    keep->Destroy();
    routines_.erase(std::remove(routines_.begin(), routines_.end(), keep), routines_.end());
}

void Engine::StopRoutinesOf(const Component* owner) {
    // Gathered first because StopRoutine erases from routines_.
    std::vector<std::shared_ptr<RoutineState>> mine;
    for (auto& r : routines_)
        if (r->owner == owner) mine.push_back(r);
    for (auto& r : mine) StopRoutine(r);
}

void Engine::ResumeRoutines(bool endOfFrame) {
    // Works on a copy because bodies can start and stop routines; those started during this pass
    // are first polled in the next one.
    auto snapshot = routines_;
    for (auto& r : snapshot) {
        if (r->done || !r->handle) continue;
        Component* owner = r->owner;
        if (!owner || owner->IsDestroyed() || !owner->HasOwner() || !owner->gameObject().ActiveInHierarchy()) {
            StopRoutine(r);
            continue;
        }
        bool ready = false;
        const RoutineWait& w = r->wait;
        using K = RoutineWait::Kind;
        if (endOfFrame) {
            ready = w.kind == K::EndOfFrame;
        } else {
            switch (w.kind) {
            case K::None: ready = true; break;
            // Compares with scaled time, so this wait stands still while timeScale is 0;
            // RealSeconds does not.
            case K::Seconds: ready = time >= w.until; break;
            case K::RealSeconds: ready = realtime >= w.until; break;
            case K::NextFrame: ready = frameCount > w.frame; break;
            case K::Child: ready = !w.child || w.child->done; break;
            case K::Until: {
                // A missing predicate counts as met. When the guarded call fails, the routine is
                // stopped, not polled again.
                if (!Guard([&] { ready = !w.predicate || w.predicate(); },
                           [](const Thrown& t) { return "Routine wait condition failed: " + t.Message(); })) {
                    StopRoutine(r);
                    continue;
                }
                break;
            }
            case K::EndOfFrame: ready = false; break;
            }
        }
        if (!ready) continue;
        // Cleared before resuming, since the body may set its next wait while it runs.
        r->wait = RoutineWait{};
        auto saved = currentRoutine;
        currentRoutine = r;
        r->running = true;
        r->handle.resume();
        r->running = false;
        currentRoutine = saved;
        if (r->done || r->stopRequested) StopRoutine(r);
    }
}

// --- asynchronous delays ------------------------------------------------------------------

long long Engine::AsyncNowMs() const { return virtualNowMs_ >= 0 ? virtualNowMs_ : clock_.Millis(); }

void Engine::ScheduleDelay(std::coroutine_handle<> h, long long deadlineMs) {
    delays_.push_back({deadlineMs, AsyncNowMs(), delaySeq_++, h});
}

// Example: the clock jumps to 1000 with a delay due at 300. Its coroutine resumes seeing 300, and
// if it then waits 300 more from AsyncNowMs, it runs again at 600 and 900 in this pass; the one
// due at 1200 stays queued.
void Engine::ResumeDelays() {
    const long long now = clock_.Millis();
    const long long firstSeqOfFrame = delaySeq_;
    // Resume overdue delays in deadline order; a delay scheduled meanwhile that is already due
    // (a polling loop catching up after a clock jump) runs in the same pass, except zero-length
    // ones, which wait for the next frame so a busy loop cannot hold the frame.
    for (;;) {
        auto best = delays_.end();
        for (auto it = delays_.begin(); it != delays_.end(); ++it) {
            if (it->deadline > now) continue;
            if (it->seq >= firstSeqOfFrame && it->deadline <= it->scheduledAt) continue;
            if (best == delays_.end() || it->deadline < best->deadline ||
                (it->deadline == best->deadline && it->seq < best->seq))
                best = it;
        }
        if (best == delays_.end()) break;
        auto h = best->h;
        // Virtual time never steps back within a pass, even if a delay was added with an earlier
        // deadline than the last one resumed.
        long long at = std::max(best->deadline, virtualNowMs_);
        // Removed before resuming, because the coroutine may schedule another delay and invalidate
        // the iterator.
        delays_.erase(best);
        virtualNowMs_ = at;
        h.resume();
    }
    virtualNowMs_ = -1;
}

} // namespace engine
