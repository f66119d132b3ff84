#pragma once
// The input backend and the UI system of a running game, set up in one step.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Clock;
class Engine;
class InputBackend;
class InputRecorder;
class ScriptedInput;
class UISystem;

/// Adds to `engine` an input backend — SdlInput, or with a script file a ScriptedInput that
/// replays it (docs/input-script.md) — and a UISystem that draws with the engine's
/// RenderSystem. Both are removed again when this object goes, which must happen before the
/// engine and its RenderSystem go (declare it after the app shell).
class UIRuntime {
public:
    /// A script that cannot be read leaves a ScriptedInput that replays nothing (and an error
    /// line), so a scripted run never falls back to live input by surprise.
    /// With `recordFile` (and no script) the live input is recorded there as it is played
    /// (InputRecorder); `recordHeader` lines head the file as comments.
    UIRuntime(Engine& engine, Clock& clock, const std::string& scriptFile = {}, const std::string& recordFile = {},
              const std::vector<std::string>& recordHeader = {});
    ~UIRuntime();
    UIRuntime(const UIRuntime&) = delete;
    UIRuntime& operator=(const UIRuntime&) = delete;

    InputBackend& input() const { return *input_; }
    /// The script player, or nullptr for live input.
    ScriptedInput* script() const { return script_; }
    /// The recorder, or nullptr when nothing is recorded.
    InputRecorder* recorder() const { return recorder_; }
    UISystem& ui() const { return *ui_; }

private:
    Engine& engine_;
    std::unique_ptr<InputBackend> input_;
    ScriptedInput* script_ = nullptr;
    InputRecorder* recorder_ = nullptr;
    std::unique_ptr<UISystem> ui_;
};

} // namespace engine
