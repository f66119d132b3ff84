/*
 * Picks one input backend from the two file names, creates the UI system and registers both with
 * the engine, input first. The engine is handed raw pointers while this object keeps ownership, so
 * the destructor unregisters both before the members are freed.
 */
#include "engine/ui/UIRuntime.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/UISystem.h"

namespace engine {

UIRuntime::UIRuntime(Engine& engine, Clock& clock, const std::string& scriptFile, const std::string& recordFile,
                     const std::vector<std::string>& recordHeader)
    : engine_(engine) {
    // A script takes precedence: with both names given, nothing is recorded.
    if (scriptFile.empty() && !recordFile.empty()) {
        auto r = std::make_unique<InputRecorder>(clock, recordFile, recordHeader);
        if (r->IsOpen()) Log::Info("Input: recording the play into " + recordFile);
        // Taken before the move; it stays valid because input_ then owns the recorder.
        recorder_ = r.get();
        input_ = std::move(r);
    } else if (scriptFile.empty()) {
        input_ = std::make_unique<SdlInput>(clock);
    } else {
        auto s = std::make_unique<ScriptedInput>(clock);
        if (s->LoadFile(scriptFile)) Log::Info("Input: replaying the script " + scriptFile);
        script_ = s.get();
        input_ = std::move(s);
    }
    ui_ = std::make_unique<UISystem>();
    engine_.AddSystem(input_.get());
    engine_.AddSystem(ui_.get());
}

UIRuntime::~UIRuntime() {
    engine_.RemoveSystem(ui_.get());
    engine_.RemoveSystem(input_.get());
}

} // namespace engine
