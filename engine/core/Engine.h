#pragma once
// The frame loop and the services shared by a running game.
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Runs frames of the current scene on one clock. One Engine is current at a time (the last one
/// constructed); Time, GameObject::Create and Instantiate use it. Frame order:
///  1 input (systems' BeginFrame)            5 routines, then asynchronous delays
///  2 pending Awake/OnEnable/Start            6 LateUpdate, systems' LateFrame (tweens, rigs)
///  3 fixed steps of 0.02 s: FixedUpdate,     7 systems' Render
///    systems' FixedStep, AfterFixedStep      8 end-of-frame routines, systems' EndFrame,
///  4 Update                                    destroyed objects removed
class Engine {
public:
    /// The clock and the application are owned by the caller and must outlive the engine.
    explicit Engine(Clock& clock, Application* app = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Get();

    Clock& clock() const { return clock_; }
    Application& app() const { return *app_; }
    Scene& scene() const { return *scene_; }
    /// A scene that never runs, holding templates created in code.
    Scene& templates() const { return *templates_; }

    /// Runs one frame with the time the clock has moved since the previous one.
    void Frame();
    /// Loading's last step, before the first frame: runs that frame's opening (1 and 2: the
    /// clock read, the systems' input, the Awake/OnEnable/Start calls of every object built so
    /// far) now, so the first frame itself costs what any other does. The first Frame then goes
    /// on from its fixed steps (after starting what was built since this call); the calls see
    /// the time and frame count they would see in it. Does nothing once a frame has run.
    void StartFirstFrame();

    /// Replaces the current scene: objects marked with DontDestroyOnLoad move to the new scene,
    /// every other object is destroyed. `build` fills the new scene before its first frame.
    void LoadScene(const std::string& name, const std::function<void(Scene&)>& build);

    /// Creates a system owned by this engine and registers it. Owned systems outlive the scene:
    /// the engine destroys them after its scene and templates, in the reverse order of creation.
    template <class T, class... A>
    T& Emplace(A&&... args) {
        return Adopt(std::make_unique<T>(std::forward<A>(args)...));
    }
    /// Takes over a system made elsewhere (a factory) as Emplace does.
    template <class T>
    T& Adopt(std::unique_ptr<T> system) {
        T& s = *system;
        owned_.push_back(std::move(system));
        AddSystem(&s);
        return s;
    }

    /// Registers a system owned by the caller for the frame hooks.
    void AddSystem(System* s);
    void RemoveSystem(System* s);
    template <class T> T* GetSystem() const {
        for (auto* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    /// Sends OnApplicationPause(paused) to every live component (the app went to the
    /// background or came back).
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Timing (read through Time).
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    double time = 0, realtime = 0;
    long long frameCount = 0;
    bool inFixedStep = false;

    // --- scheduling, used by routines and tasks ---
    void ScheduleRoutine(const std::shared_ptr<struct RoutineState>& r);
    void StopRoutinesOf(const Component* owner);
    void StopRoutine(const std::shared_ptr<struct RoutineState>& r);
    void ScheduleDelay(std::coroutine_handle<> h, long long deadlineMs);
    /// The time asynchronous operations see, in milliseconds: the clock's, except while overdue
    /// delays are being resumed, when it is the deadline of the delay being resumed. A chain of
    /// polling delays therefore keeps its own pace even when the clock jumps far in one frame.
    long long AsyncNowMs() const;
    size_t RunningRoutines() const { return routines_.size(); }
    /// The routine whose body is executing, if any (routines started from inside it inherit its owner).
    std::shared_ptr<RoutineState> currentRoutine;

private:
    // Steps 1 and 2 of a frame, after the clock read and the frame's time and count.
    void OpenFrame();
    void ResumeRoutines(bool endOfFrame);
    void ResumeDelays();

    Clock& clock_;
    std::unique_ptr<Application> ownedApp_;
    Application* app_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> templates_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> owned_;  // destroyed last, newest first
    std::vector<std::shared_ptr<RoutineState>> routines_;
    struct PendingDelay {
        long long deadline;
        long long scheduledAt;
        long long seq;
        std::coroutine_handle<> h;
    };
    std::vector<PendingDelay> delays_;
    long long delaySeq_ = 0;
    long long virtualNowMs_ = -1;  // >= 0 while resuming delays
    double accumulator_ = 0;
    Clock::Duration lastFrame_{};
    bool paused_ = false;
    bool opened_ = false;  // StartFirstFrame has opened the first frame
    Engine* previous_ = nullptr;
};

} // namespace engine
