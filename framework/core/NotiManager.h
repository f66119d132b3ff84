#pragma once
// The on-screen notice panel that mirrors the framework's log lines.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <atomic>
#include <string>
#include <thread>

namespace engine {
class Text;
class RectTransform;
} // namespace engine

namespace ZOLT {

/// Sits on the notice panel object (ZOLT3rdLib's `_notiDebug`). Its creation hook runs when the
/// panel is first activated (the developer gesture), so lines are mirrored only from then on.
/// Main thread only, except Active()/OnMainThread(), which any thread may ask.
class NotiManager : public engine::Component {
    ENGINE_COMPONENT(NotiManager)
public:
    /// Set at creation, never cleared; reads empty once the panel's object is gone.
    static inline engine::Ref<NotiManager> instant;
    /// The panel, when its component is alive (nullptr otherwise).
    static NotiManager* Instant();

    /// The first text label among the children (inactive ones included), taken at creation.
    engine::Text* Context = nullptr;
    /// The panel's frame; kept for the scene, no operation uses it.
    engine::RectTransform* _panelNoti = nullptr;

    /// Appends one line (after a line break) to the label's text. The text only grows.
    void Log(const std::string& S);

    /// True once a panel has been created and is still alive.
    static bool Active() { return active_.load(); }
    /// True on the thread that created the panel (the main thread).
    static bool OnMainThread() { return std::this_thread::get_id() == mainThread_.load(); }

    void Awake() override;
    void OnDestroy() override;

private:
    static inline std::atomic<bool> active_{false};
    static inline std::atomic<std::thread::id> mainThread_{};
};

} // namespace ZOLT
