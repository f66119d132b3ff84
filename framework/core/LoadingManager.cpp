/*
 * Runs the loading popup from start to end. Init resets the flags, bar and callbacks and attaches
 * OnBarChanged; Update moves the bar each frame until it reaches 100, where OnBarChanged hides the
 * popup and runs the callbacks. SetCondition marks flags, and the last one makes StopLoading rush
 * the remainder. The coroutines watch _isLoadingStart, which Init raises and OnBarChanged lowers,
 * so conditions may be reported before Init.
 */
#include "framework/core/LoadingManager.h"

#include "framework/analytics/FireBaseManager.h"
#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ZOLT {

float LoadingManager::BarValue() const {
    auto* bar = _loading.Get();
    return bar ? bar->Value() : 0.0f;
}

void LoadingManager::Start() {
    if (auto* label = _versionText.Get()) {
        auto* e = engine::Engine::Get();
        label->SetText("Version <color=red>" + (e ? e->app().Version() : std::string()) + "</color>");
    }
}

LoadingManager* LoadingManager::SetMaxTimeLoading(float maxTime) {
    // The negated comparison also catches NaN, which a plain maxTime <= 0 would let through.
    if (!(maxTime > 0) || !std::isfinite(maxTime)) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==> SetMaxTimeLoading({}) refused: the time must be a positive number "
                                    "of seconds <==",
                                    maxTime));
        return this;
    }
    _maxTimeLoading = maxTime;
    return this;
}

LoadingManager* LoadingManager::Init(int numberCondition, DoneCallback onDone) {
    // A negative count would turn into a huge size in the cast that sizes the flags.
    _numberCondition = std::max(0, numberCondition);
    return Init(std::move(onDone));
}

LoadingManager* LoadingManager::Init(DoneCallback onDone) {
    // StopLoading leaves this value behind, so a second Init needs a new SetMaxTimeLoading as
    // well. The message does not stop the start.
    if (_maxTimeLoading == kFinishing)
        Debug::Log("[Kestan3rdLib]==><color=yellow>Your time loading is to fast! You should call SetMaxTimeLoading first!</color><==");
    _conditionDone.assign(static_cast<size_t>(_numberCondition), false);
    auto* bar = _loading.Get();
    if (!bar) {
        Debug::LogError("[Kestan3rdLib]==> LoadingManager has no progress bar: loading cannot run <==");
        return this;
    }
    _loadingMaxvalue = bar->MaxValue();
    bar->SetValue(0);
    bar->onValueChanged.RemoveAllListeners();
    _onDone.clear();
    if (onDone) _onDone.push_back(std::move(onDone));
    // The listener keeps a Ref instead of this, and does nothing once the manager is gone.
    engine::Ref<LoadingManager> self(this);
    bar->onValueChanged.AddListener([self](float v) {
        if (auto* m = self.Get()) m->OnBarChanged(v);
    });
    if (auto* popup = _loadingPopUp.Get()) popup->SetActive(true);
    _isLoadingStart = true;
    return this;
}

void LoadingManager::Update() {
    auto* bar = _loading.Get();
    if (!bar) return;
    // With a maximum of 100, a time of 5 s and a frame of 0.02 s, the bar moves 0.4.
    if (_maxTimeLoading > 0) bar->SetValue(bar->Value() + _loadingMaxvalue * engine::Time::DeltaTime() / _maxTimeLoading);
    if (auto* label = _loadingText.Get()) label->SetText(fmt::format("{0}%", static_cast<int>(std::trunc(bar->Value()))));
}

void LoadingManager::StopLoading() {
    if (_maxTimeLoading == kFinishing) return;
    Debug::Log("[Kestan3rdLib]==> <color=red>Force stop loading!</color> <==");
    auto* bar = _loading.Get();
    // Update now spreads only the remainder over 0.2 s: at 40 of 100, the missing 60 are added at
    // 300 per second.
    _loadingMaxvalue = bar ? bar->MaxValue() - bar->Value() : 0.0f;
    _maxTimeLoading = kFinishing;
}

void LoadingManager::OnBarChanged(float value) {
    // The match is exact, so the slider's maximum must be 100 for the end to be noticed.
    if (value != 100.0f) return;
    Debug::Log("[Kestan3rdLib]==>Loading Done!<==");
    if (auto* popup = _loadingPopUp.Get()) popup->SetActive(false);
    _isLoadingStart = false;
    // One guard spans the events and all callbacks: the first throw skips whatever follows it, but
    // the listeners are still removed below.
    Guarded("[Kestan3rdLib]==> callback ondone loading error: ", " <==", [&] {
        auto* firebase = FireBaseManager::Instant();
        if (!firebase) throw std::runtime_error("no FireBaseManager in the scene");
        firebase->LogEventWithParameter("screen_view_data", ParamTable{{"id_screen", std::string("loading_end")}});
        firebase->LogEventWithParameter("screen_view_data", ParamTable{{"id_screen", std::string("lobby_start")}});
        const auto callbacks = _onDone;  // a callback may add another
        const auto flags = _conditionDone;
        for (const auto& cb : callbacks)
            if (cb) cb(flags);
    });
    if (auto* bar = _loading.Get()) bar->onValueChanged.RemoveAllListeners();
}

LoadingManager* LoadingManager::DoneCondition(const std::vector<int>& ids) {
    for (int id : ids) waitToSetDoneCondition(engine::Ref<LoadingManager>(this), id);
    return this;
}

void LoadingManager::SetCondition(int id) {
    // The size is cast to int so that a negative id is not compared as a huge unsigned number.
    if (id >= static_cast<int>(_conditionDone.size())) {
        Debug::LogError("[Kestan3rdLib]==> ID condition not exist, check number of conditon on inspector! <==");
        return;
    }
    if (BarValue() >= 99) {
        Debug::LogWarning("[Kestan3rdLib]==> Loading already stop, maybe check your game flow! <==");
        return;
    }
    if (id < 0) return;  // no such flag: nothing changes
    _conditionDone[static_cast<size_t>(id)] = true;
    // With flags {true, false, true}, marking id 1 leaves no false and ends loading early.
    if (std::find(_conditionDone.begin(), _conditionDone.end(), false) == _conditionDone.end()) {
        Debug::Log("[Kestan3rdLib]==> All condition is done! stop loading! <==");
        StopLoading();
    }
}

// This wait has no time limit; it lasts until loading runs or the manager is gone.
engine::Task<void> LoadingManager::waitToSetDoneCondition(engine::Ref<LoadingManager> self, int id) {
    while (self && !self->_isLoadingStart) co_await engine::Delay(500);
    if (auto* m = self.Get()) m->SetCondition(id);
}

LoadingManager* LoadingManager::DoneConditionSelf(int id, std::function<bool()> predicate) {
    waitSelfDoneCondition(engine::Ref<LoadingManager>(this), id, std::move(predicate));
    return this;
}

engine::Task<void> LoadingManager::waitSelfDoneCondition(engine::Ref<LoadingManager> self, int id,
                                                         std::function<bool()> predicate) {
    float timer = 0;
    for (;;) {
        co_await engine::Delay(500);
        timer += 500;
        // The timer adds up nominal delays, including those before loading starts. Running out of
        // time leaves the loop just as a met predicate does, so the condition is still marked.
        if (timer > 240000 || !self) break;
        if (!self->_isLoadingStart) continue;
        bool met = false;
        // An empty predicate counts as met at the first poll while loading runs.
        if (!Guarded("[Kestan3rdLib]==> Error on invoke predicate waitSelfDoneCondition, error: ", "! <==",
                     [&] { met = !predicate || predicate(); }))
            met = true;
        if (met) break;
    }
    co_await engine::Delay(1500);
    // DoneCondition waits again if loading is not running at this point.
    if (auto* m = self.Get()) m->DoneCondition(id);
}

LoadingManager* LoadingManager::AddOnDoneLoadingAsync(DoneCallback callback) {
    if (BarValue() >= 99) {
        // This call is made directly, without a guard, so an exception reaches the caller.
        if (callback) callback(_conditionDone);
        return this;
    }
    AddDoneLoading(engine::Ref<LoadingManager>(this), std::move(callback));
    return this;
}

engine::Task<void> LoadingManager::AddDoneLoading(engine::Ref<LoadingManager> self, DoneCallback callback) {
    float timer = 0;
    // Init clears _onDone, so a callback added before it would be lost; waiting for the start
    // avoids that.
    while (self && !self->_isLoadingStart && timer < 240000) {
        co_await engine::Delay(500);
        timer += 500;
    }
    if (auto* m = self.Get(); m && callback) m->_onDone.push_back(std::move(callback));
}

} // namespace ZOLT
