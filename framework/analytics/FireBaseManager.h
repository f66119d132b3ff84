#pragma once
// The framework's wrapper of the analytics SDK and the remote-configuration service: the one
// fetch and activation at start, remote values for the game, and every analytics event.
#include "framework/analytics/AD_ACTION.h"
#include "framework/analytics/AD_STATUS.h"
#include "framework/analytics/LEVEL_STATE_EVENT.h"
#include "framework/ads/AD_TYPE.h"
#include "framework/core/IChildLib.h"
#include "framework/core/Singleton.h"
#include "sdk/common/TaskStatus.h"
#include "sdk/remoteconfig/ConfigValue.h"

#include "engine/core/Task.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ZOLT {

/// A remote value as callers receive it.
using RemoteValue = sdk::remoteconfig::ConfigValue;
/// An event's parameters: name -> value of any type (text, integers, reals, bools). Values are
/// sent as their text form; an entry holding no value makes that event fail (logged, not sent).
using ParamTable = std::unordered_map<std::string, std::any>;

/// Text form of a parameter value: strings as they are, integers in decimal, reals in their
/// shortest round-trip form, bools as "True"/"False". Throws std::invalid_argument for an empty
/// value or a type it cannot print.
std::string ParamText(const std::any& value);

/// Singleton component, started by MasterLib as a child library. Every remote value request and
/// every analytics event waits (one check per second, up to 360 s of clock time) until the
/// fetched configuration has been activated; values reach their callers on the main thread, and
/// only for keys the fetched configuration holds, so a caller's default stays in force otherwise.
/// Needs a MainThreadQueue in the scene. Safe to call from any thread: LogEventWithParameter and
/// the other event operations; everything else is main-thread only.
class FireBaseManager : public Singleton<FireBaseManager>, public IChildLib {
    ENGINE_COMPONENT(FireBaseManager)
public:
    FireBaseManager() = default;
    FireBaseManager(const FireBaseManager& o);

    // Scene settings: attribution event tokens (build configuration; never logged). Empty
    // switches the event off.
    std::string _adValue;
    std::string _adjsutLevelAchived;

    /// Remote values and events give up after this much clock time (milliseconds).
    static constexpr double kRemoteWaitLimitMs = 360000;

    // --- remote configuration ---
    /// Child-library start: starts the analytics dependency check and returns; `onActionDone`
    /// runs on the main thread once the check has finished (success or not), before the fetch ends.
    void Init(std::function<void()> onActionDone) override;
    /// One fetch (cache expiration 0) and its completion handling; ends after the completion.
    engine::Task<void> FetchDataAsync();
    /// FetchDataAsync without waiting.
    void FetchFireBase();
    /// Waits for activation, then hands the value of `key` to `waitOnDone` in a main-thread job.
    /// Logs and never calls back on a time-out or a key the configuration does not hold.
    engine::Task<void> GetValueRemote(std::string key, std::function<void(RemoteValue)> waitOnDone);
    void GetValueRemoteAsync(std::string key, std::function<void(RemoteValue)> waitOnDone);
    /// As GetValueRemote, yielding the value (empty on a time-out or missing key), no queue hop.
    engine::Task<RemoteValue> GetConfigValueRemote(std::string key);
    /// Blocks the calling thread until GetConfigValueRemote has its result. Never call it on the
    /// main thread (its waits resume there); doing so logs an error and yields the empty value.
    RemoteValue GetConfigValueRemoteAsync(const std::string& key);
    /// The fetch-done flag is up.
    bool isFetchDOne() const { return shared_->_isFetchDone.load() == 1; }
    /// Names of the events logged before the remote configuration was ready, still waiting to be
    /// sent to the analytics SDK (oldest first).
    std::vector<std::string> QueuedEvents() const;
    /// Every key the service held right after activation.
    std::vector<std::string> KeyConfigs() const;

    // --- events ---
    /// Spaces become "_", then everything but ASCII letters, digits, "_", "+" and "-" is removed.
    static std::string Checker(const std::string& str);
    /// Copies `hash` at the call, waits for activation, then sends the event in a main-thread job
    /// with every name and value cleaned by Checker. An empty table sends nothing.
    engine::Task<void> LogEventWithParameter(std::string event_name, ParamTable hash);
    void LogEventWithParameterAsync(std::string event_name, ParamTable hash);
    void LogEventWithOneParam(const std::string& eventName);
    void LogEventLevel(int level, LEVEL_STATE_EVENT state);
    void LogClickBtnEvent(const std::string& name, const std::string& screen, int level, const std::string& customParam);
    void LogClickRewardBtnEvent(const std::string& name, const std::string& screen, int level,
                                const std::string& customParam);
    void LogADEvent(AD_TYPE adType, AD_STATUS adStatus, AD_ACTION adAction, const std::string& adNetwork,
                    const std::string& adUnit, const std::string& errorCode);
    void LogEventClickAds(AD_TYPE ad_type, const std::string& adNetwork);
    /// Attribution revenue event of `value` US dollars from the `_adValue` token, at once.
    void LogAdValueAdjust(double value);

    /// The id_click text of the click events: name_screen[_level][_customParam].
    static std::string ClickId(const std::string& name, const std::string& screen, int level,
                               const std::string& customParam);

    void Awake() override;
    unsigned FrameCalls() const override { return 0; }

private:
    struct Shared;
    bool OnMainThread() const;
    /// Starts one fetch; `onEnd` runs (on a worker thread) after the completion steps.
    static void StartFetch(std::shared_ptr<Shared> shared, std::function<void()> onEnd);
    static void FetchCompletion(const std::shared_ptr<Shared>& shared, sdk::TaskStatus status,
                                const std::function<void()>& onEnd);
    /// The one-second wait of every request; true when the flag came up within the limit.
    static engine::Task<bool> WaitForFetch(std::shared_ptr<Shared> shared);
    static bool HasKey(const std::shared_ptr<Shared>& shared, const std::string& key);
    static engine::Task<void> ValueWhenReady(std::shared_ptr<Shared> shared, std::string key,
                                             std::function<void(RemoteValue)> waitOnDone);
    static engine::Task<RemoteValue> ConfigWhenReady(std::shared_ptr<Shared> shared, std::string key);
    static engine::Task<void> EventWhenReady(std::shared_ptr<Shared> shared, std::string event_name, ParamTable hash);
    static void SendEvent(const std::string& event_name, const ParamTable& hash);

    // Shared with the SDK's worker threads and owned jointly, so a completion that arrives after
    // the component is gone still writes into live memory. The key list is replaced as a whole
    // before the fetch-done flag is raised, and read only after the flag was seen as 1.
    struct Shared {
        std::atomic<int32_t> _isFetchDone{0};
        std::mutex mutex;
        std::vector<std::string> _keyConfigs;
        std::vector<std::string> queued;  // names of the events waiting for the fetch, in order
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread::id mainThread_{};
};

} // namespace ZOLT
