/*
 * Holds remote values and analytics events back until a fetched configuration has been activated.
 * Init checks the analytics dependencies and starts the fetch, whose completion stores the key
 * list and then raises _isFetchDone in the jointly owned Shared block. Value requests and events
 * poll that flag through WaitForFetch, then read the value or build the event, mostly in
 * MainThreadQueue jobs. Awake has to run on the main thread first, because the thread id it
 * records decides which callers are moved there. Attribution events do not take part in the wait.
 */
#include "framework/analytics/FireBaseManager.h"

#include "framework/ads/AdManager.h"
#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/MainThreadQueue.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/remoteconfig/RemoteConfig.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <typeinfo>

namespace ZOLT {

namespace rc = sdk::remoteconfig;

// Runs when an event is built, so a throw from here leaves SendEvent before LogEvent is reached
// and no partial event goes out.
std::string ParamText(const std::any& v) {
    if (!v.has_value()) throw std::invalid_argument("parameter entry without a value");
    // typeid matches exact types without any conversion, so an enum or an unsigned char ends at
    // the throw below. Callers convert such values first, as LogADEvent does with its name
    // functions.
    const auto& t = v.type();
    if (t == typeid(std::string)) return std::any_cast<const std::string&>(v);
    // A null C string becomes empty text, because building a std::string from a null pointer is
    // undefined.
    if (t == typeid(const char*)) return std::any_cast<const char*>(v) ? std::any_cast<const char*>(v) : "";
    if (t == typeid(char*)) return std::any_cast<char*>(v) ? std::any_cast<char*>(v) : "";
    if (t == typeid(std::string_view)) return std::string(std::any_cast<std::string_view>(v));
    if (t == typeid(bool)) return std::any_cast<bool>(v) ? "True" : "False";
    if (t == typeid(int)) return std::to_string(std::any_cast<int>(v));
    if (t == typeid(long)) return std::to_string(std::any_cast<long>(v));
    if (t == typeid(long long)) return std::to_string(std::any_cast<long long>(v));
    if (t == typeid(short)) return std::to_string(std::any_cast<short>(v));
    if (t == typeid(unsigned)) return std::to_string(std::any_cast<unsigned>(v));
    if (t == typeid(unsigned long)) return std::to_string(std::any_cast<unsigned long>(v));
    if (t == typeid(unsigned long long)) return std::to_string(std::any_cast<unsigned long long>(v));
    if (t == typeid(double)) return fmt::format("{}", std::any_cast<double>(v));
    if (t == typeid(float)) return fmt::format("{}", std::any_cast<float>(v));
    if (t == typeid(char)) return std::string(1, std::any_cast<char>(v));
    throw std::invalid_argument(fmt::format("parameter value of a type that has no text form ({})", t.name()));
}

// Copies the scene settings only. shared_ and mainThread_ fall back to their member initialisers,
// so the copy starts with its own Shared block, a lowered flag and no recorded thread until its
// Awake runs.
FireBaseManager::FireBaseManager(const FireBaseManager& o)
    : Singleton<FireBaseManager>(o), IChildLib(o), _adValue(o._adValue), _adjsutLevelAchived(o._adjsutLevelAchived) {}

void FireBaseManager::Awake() {
    Singleton<FireBaseManager>::Awake();
    mainThread_ = std::this_thread::get_id();
}

bool FireBaseManager::OnMainThread() const {
    // A default thread id means Awake has not run yet; until then every thread counts as the main
    // one.
    return mainThread_ == std::thread::id{} || mainThread_ == std::this_thread::get_id();
}

std::vector<std::string> FireBaseManager::KeyConfigs() const {
    // Gives an empty list before the first activation. The lock is still needed after the flag is
    // up, since a later fetch may replace the list during the copy.
    if (shared_->_isFetchDone.load() != 1) return {};
    std::lock_guard lock(shared_->mutex);
    return shared_->_keyConfigs;
}

// ---------------------------------------------------------------- start and fetch

void FireBaseManager::Init(std::function<void()> onActionDone) {
    Debug::Log("[Kestan3rdLib]==========><color=#00FF00>Firebase start Init!</color><==========");
    // The SDK callback captures this pointer copy and not the component, so it can finish after
    // the component has been destroyed.
    auto shared = shared_;
    sdk::analytics::Analytics::Get().CheckAndFixDependenciesAsync(
        [shared, onActionDone = std::move(onActionDone)](sdk::analytics::DependencyStatus status) {
            if (status != sdk::analytics::DependencyStatus::Available) {
                engine::Log::Error(std::string(CONSTANT::Prefix) +
                                   fmt::format("==> Could not resolve all Firebase dependencies: {0} <==",
                                               sdk::analytics::DependencyStatusName(status)));
            } else {
                sdk::analytics::Analytics::Get().DefaultInstance();
                // Nothing waits on this fetch directly, hence the null onEnd; requests notice its
                // end through the flag. If the dependency check fails, no fetch starts here and
                // the flag stays as it was.
                StartFetch(shared, nullptr);
            }
            MainThreadQueue::AddJob([onActionDone] {
                if (onActionDone) onActionDone();
            });
        });
}

void FireBaseManager::StartFetch(std::shared_ptr<Shared> shared, std::function<void()> onEnd) {
    Debug::Log("Fetching data...");
    rc::RemoteConfig::Get().FetchAsync(0, [shared, onEnd = std::move(onEnd)](sdk::TaskStatus status) {
        FetchCompletion(shared, status, onEnd);
    });
}

// The task status only selects a log line; what happens next depends on the service's own
// last_fetch_status. onEnd is run once on each path: by the activation callback after a success,
// otherwise at the bottom. Only the success path raises the flag, so after a failed first fetch
// the waiting requests run on to their time-out unless another fetch succeeds.
void FireBaseManager::FetchCompletion(const std::shared_ptr<Shared>& shared, sdk::TaskStatus status,
                                      const std::function<void()>& onEnd) {
    if (status == sdk::TaskStatus::Cancelled) Debug::Log("[Kestan3rdLib]==> Fetch canceled. <==");
    else if (status == sdk::TaskStatus::Failed) Debug::Log("[Kestan3rdLib]==> Fetch encountered an error <==");
    else Debug::Log("[Kestan3rdLib]==> Fetch completed successfully! <==");

    auto& service = rc::RemoteConfig::Get();
    const rc::ConfigInfo info = service.GetInfo();
    switch (info.last_fetch_status) {
    case rc::LastFetchStatus::Success:
        service.ActivateAsync([shared, info, onEnd](sdk::TaskStatus, bool) {
            // Whatever the activation's outcome: the keys first, then the flag, so a waiter that
            // sees the flag also sees the keys.
            auto keys = rc::RemoteConfig::Get().GetKeys();
            {
                // The SDK may call this on a worker thread while the main thread is searching the
                // list in HasKey, so the swap happens under the mutex.
                std::lock_guard lock(shared->mutex);
                shared->_keyConfigs = std::move(keys);
            }
            shared->_isFetchDone.exchange(1);
            Debug::Log(fmt::format("[Kestan3rdLib]==> Remote data loaded and ready (last fetch time {0}).<==",
                                   rc::DateTimeText(info.fetch_time)));
            if (onEnd) onEnd();
        });
        // Leaves before the shared onEnd call below, which would otherwise report the end before
        // activation and then a second time after it.
        return;
    case rc::LastFetchStatus::Failure:
        if (info.last_fetch_failure_reason == rc::FetchFailureReason::Throttled)
            Debug::Log("[Kestan3rdLib]==> Fetch throttled until " + rc::DateTimeText(info.throttled_end_time) + " <==");
        else if (info.last_fetch_failure_reason == rc::FetchFailureReason::Error)
            Debug::Log("[Kestan3rdLib]==> Fetch failed for unknown reason <==");
        break;
    case rc::LastFetchStatus::Pending:
        Debug::Log("[Kestan3rdLib]==> Latest Fetch call still pending. <==");
        break;
    }
    if (onEnd) onEnd();
}

engine::Task<void> FireBaseManager::FetchDataAsync() {
    // The completion arrives on a worker thread; the operation polls for it at a 10 ms step so
    // it resumes on the main thread like every other wait.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The flag is owned jointly by this operation and the callback, so a late completion still
    // writes to live memory.
    StartFetch(shared_, [ended] { ended->store(true); });
    while (!ended->load()) co_await engine::Delay(10);
}

// The task is dropped, so this relies on the operation running on without anyone holding it.
// GetValueRemoteAsync and LogEventWithParameterAsync do the same.
void FireBaseManager::FetchFireBase() { FetchDataAsync(); }

std::vector<std::string> FireBaseManager::QueuedEvents() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->queued;
}

// ---------------------------------------------------------------- remote values

engine::Task<bool> FireBaseManager::WaitForFetch(std::shared_ptr<Shared> shared) {
    // Counts waits of 1000 ms and does not measure a clock. A flag that is already up gives 0 <
    // 360000 and returns true without waiting; one that comes up during the third wait gives 3000
    // and true; after 360 waits the count is 360000 and the result is false.
    double countTime = 0;
    while (shared->_isFetchDone.load() == 0 && countTime < kRemoteWaitLimitMs) {
        countTime += 1000;
        co_await engine::Delay(1000);
    }
    // Tested before the flag, so a flag raised during the last wait still counts as a time-out.
    co_return countTime < kRemoteWaitLimitMs;
}

bool FireBaseManager::HasKey(const std::shared_ptr<Shared>& shared, const std::string& key) {
    // Later fetches can replace the list at any time, so even this read takes the lock.
    std::lock_guard lock(shared->mutex);
    return std::find(shared->_keyConfigs.begin(), shared->_keyConfigs.end(), key) != shared->_keyConfigs.end();
}

// Static, with its arguments by value, so the coroutine holds all it needs and does not touch the
// component after a wait.
engine::Task<void> FireBaseManager::ValueWhenReady(std::shared_ptr<Shared> shared, std::string key,
                                                   std::function<void(RemoteValue)> waitOnDone) {
    auto wait = WaitForFetch(shared);  // named: GCC 12 mishandles some temporary co_await operands
    const bool ready = co_await wait;
    if (!ready) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==>Fetch data {0} fail, becuz time out! Check your network please!<==", key));
    } else if (!HasKey(shared, key)) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==>Remote dont have key {0} !<==", key));
    } else {
        // The value is read inside the job, so the callback gets what the service holds at
        // delivery. The job copies key and callback because this coroutine ends before it runs.
        MainThreadQueue::AddJob([key, waitOnDone] {
            RemoteValue value = rc::RemoteConfig::Get().GetValue(key);
            if (waitOnDone) waitOnDone(value);
        });
    }
}

engine::Task<void> FireBaseManager::GetValueRemote(std::string key, std::function<void(RemoteValue)> waitOnDone) {
    // Not a coroutine itself: it hands over a copy of shared_ and returns the inner task, so
    // nothing here keeps using `this`.
    return ValueWhenReady(shared_, std::move(key), std::move(waitOnDone));
}

void FireBaseManager::GetValueRemoteAsync(std::string key, std::function<void(RemoteValue)> waitOnDone) {
    GetValueRemote(std::move(key), std::move(waitOnDone));
}

// Makes the same checks as ValueWhenReady but always yields a result. A time-out and a missing key
// both give a default RemoteValue, and only the log tells them apart.
engine::Task<RemoteValue> FireBaseManager::ConfigWhenReady(std::shared_ptr<Shared> shared, std::string key) {
    auto wait = WaitForFetch(shared);  // named: GCC 12 mishandles some temporary co_await operands
    const bool ready = co_await wait;
    RemoteValue result;
    if (!ready) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==>Fetch data {0} fail, becuz time out! Check your network please!<==", key));
    } else if (!HasKey(shared, key)) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==>Remote dont have key {0} !<==", key));
    } else {
        result = rc::RemoteConfig::Get().GetValue(key);
    }
    co_return result;
}

engine::Task<RemoteValue> FireBaseManager::GetConfigValueRemote(std::string key) {
    return ConfigWhenReady(shared_, std::move(key));
}

namespace {
// Bridges a coroutine to a blocked thread: it awaits the operation and passes the result through
// the promise. Both parameters are held by value, so they last until the promise is set.
engine::Task<void> DeliverTo(engine::Task<RemoteValue> op, std::shared_ptr<std::promise<RemoteValue>> result) {
    RemoteValue v = co_await op;  // a named task, see ValueWhenReady
    result->set_value(std::move(v));
}
} // namespace

RemoteValue FireBaseManager::GetConfigValueRemoteAsync(const std::string& key) {
    // Blocking here would stop the very thread that has to run the queued job and resume its
    // waits, so the call is refused before anything is started.
    if (OnMainThread()) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==> GetConfigValueRemoteAsync({0}) called on the main thread, where it "
                                    "would wait for itself; use GetValueRemote <==",
                                    key));
        return RemoteValue();
    }
    auto result = std::make_shared<std::promise<RemoteValue>>();
    auto future = result->get_future();
    // The waits resume on the main thread, so the operation is started there.
    MainThreadQueue::AddJob([shared = shared_, key, result] { DeliverTo(ConfigWhenReady(shared, key), result); });
    // Blocks until the main thread has run the job and its wait has ended, which can take the full
    // 360 seconds when no configuration arrives.
    return future.get();
}

// ---------------------------------------------------------------- events

std::string FireBaseManager::Checker(const std::string& str) {
    std::string out;
    out.reserve(str.size());
    for (char c : str) {
        // The replacement comes before the test so that the new "_" is kept. "Level 3: boss"
        // becomes "Level_3_boss": both spaces turn into "_" and the colon is dropped.
        if (c == ' ') c = '_';
        // Explicit ranges keep the result independent of the locale. Bytes of non-ASCII UTF-8 text
        // match none of them and disappear.
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                          c == '+' || c == '-';
        if (keep) out += c;
    }
    return out;
}

void FireBaseManager::SendEvent(const std::string& event_name, const ParamTable& hash) {
    if (hash.empty()) return;
    std::vector<sdk::analytics::TextParameter> params;
    params.reserve(hash.size());
    // The table is unordered, so parameters go out in no fixed order. Keys that differ only in
    // what Checker changes, such as "a b" and "a_b", are both sent as "a_b".
    for (const auto& [key, value] : hash) {
        std::string name = Checker(key);
        std::string text = Checker(ParamText(value));
        Debug::Log("[Kestan3rdLib]==> LogEvent " + event_name + "- Key = " + name + " -  Value =" + text + " <==");
        params.emplace_back(std::move(name), std::move(text));
    }
    // The event name is passed on as given; only parameter names and values go through Checker.
    sdk::analytics::Analytics::Get().LogEvent(event_name, params);
}

engine::Task<void> FireBaseManager::EventWhenReady(std::shared_ptr<Shared> shared, std::string event_name,
                                                   ParamTable hash) {
    {
        std::lock_guard lock(shared->mutex);
        // Listed before the wait so that QueuedEvents can report it while it is pending.
        shared->queued.push_back(event_name);
    }
    auto wait = WaitForFetch(shared);  // named: GCC 12 mishandles some temporary co_await operands
    const bool ready = co_await wait;
    {
        std::lock_guard lock(shared->mutex);
        // Removes the first entry with this name. With several waiting events of one name it may
        // be another one's entry, but the entries are equal, so the remaining list is still right.
        auto it = std::find(shared->queued.begin(), shared->queued.end(), event_name);
        if (it != shared->queued.end()) shared->queued.erase(it);
    }
    if (!ready) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==>Logevent {0} fail, becuz time out! Check your network please!<==",
                                    event_name));
    } else {
        // Name and table are copied into the job, since this coroutine's own copies are gone by
        // the time it runs.
        MainThreadQueue::AddJob([event_name, hash] { SendEvent(event_name, hash); });
    }
}

engine::Task<void> FireBaseManager::LogEventWithParameter(std::string event_name, ParamTable hash) {
    // C strings are copied now: the event is built later, when the caller's buffer may be gone.
    for (auto& [key, value] : hash) {
        if (value.type() == typeid(const char*)) value = std::string(ParamText(value));
        else if (value.type() == typeid(char*)) value = std::string(ParamText(value));
    }
    // `hash` is already this event's own copy. The waits resume on the main thread; a caller on
    // another thread (an ad SDK's handler) therefore has its wait started there.
    if (!OnMainThread()) {
        // With the flag already up there is nothing to wait for, so the event skips the queued
        // list and goes straight to a send job.
        if (shared_->_isFetchDone.load() == 1) {
            MainThreadQueue::AddJob([event_name, hash] { SendEvent(event_name, hash); });
        } else {
            MainThreadQueue::AddJob([shared = shared_, event_name, hash] { EventWhenReady(shared, event_name, hash); });
        }
        // This task is not tied to the job queued above, so awaiting it says nothing about whether
        // the event was sent.
        return engine::Task<void>();
    }
    return EventWhenReady(shared_, std::move(event_name), std::move(hash));
}

void FireBaseManager::LogEventWithParameterAsync(std::string event_name, ParamTable hash) {
    LogEventWithParameter(std::move(event_name), std::move(hash));
}

void FireBaseManager::LogEventWithOneParam(const std::string& eventName) {
    Debug::Log("[Kestan3rdLib]==> LogEvent " + eventName + " <==");
    // SendEvent drops an empty table, so an event without data of its own carries this fixed
    // parameter.
    LogEventWithParameter(eventName, ParamTable{{"value", 1}});
}

void FireBaseManager::LogEventLevel(int level, LEVEL_STATE_EVENT state) {
    LogEventWithParameter(LEVEL_STATE_EVENTName(state), ParamTable{{"id_level", level}});
    // The attribution event goes out at once, for a win with a token set, while the analytics
    // event above may still be waiting for the configuration.
    if (state == LEVEL_STATE_EVENT::win_level && !_adjsutLevelAchived.empty())
        sdk::attribution::Attribution::Get().TrackEvent(sdk::attribution::AttributionEvent(_adjsutLevelAchived));
}

std::string FireBaseManager::ClickId(const std::string& name, const std::string& screen, int level,
                                     const std::string& customParam) {
    std::string id = name + "_" + screen;
    // Zero is a valid level; a negative one means there is none. ("play", "home", 3, "x") gives
    // "play_home_3_x", and ("play", "home", -1, "") gives "play_home".
    if (level >= 0) {
        id += '_';
        id += std::to_string(level);
    }
    // all_of is true for an empty range, so empty text counts as blank, as do spaces and the
    // control characters from tab to carriage return.
    const bool blank = std::all_of(customParam.begin(), customParam.end(),
                                   [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    // The text is tested but not trimmed: " x" is appended as "_ x", which Checker turns into
    // "__x" on sending.
    if (!blank) id += "_" + customParam;
    return id;
}

void FireBaseManager::LogClickBtnEvent(const std::string& name, const std::string& screen, int level,
                                       const std::string& customParam) {
    LogEventWithParameter("btn_click", ParamTable{{"id_click", ClickId(name, screen, level, customParam)}});
}

void FireBaseManager::LogClickRewardBtnEvent(const std::string& name, const std::string& screen, int level,
                                             const std::string& customParam) {
    LogEventWithParameter("reward_ad_on_click", ParamTable{{"id_click", ClickId(name, screen, level, customParam)}});
}

void FireBaseManager::LogADEvent(AD_TYPE adType, AD_STATUS adStatus, AD_ACTION adAction, const std::string& adNetwork,
                                 const std::string& adUnit, const std::string& errorCode) {
    // Off the main thread the slot is read as it stands: searching the scene there is not safe.
    AdManager* facade = OnMainThread() ? AdManager::Instant() : AdManager::_instant.Get();
    // The names are wrapped in std::string so that the table owns its text. Without an AdManager
    // the screen is sent as "none".
    ParamTable hash{
        {"ad_format", std::string(AD_TYPEName(adType))},
        {"id_screen", facade ? facade->ScreenName() : std::string("none")},
        {"ad_source", adNetwork},
        {"ad_unit_id", adUnit},
        {"ad_status", std::string(AD_STATUSName(adStatus))},
        {"ad_action", std::string(AD_ACTIONName(adAction))},
        {"fail_reason", errorCode},
    };
    LogEventWithParameter("ad_event", std::move(hash));
}

void FireBaseManager::LogEventClickAds(AD_TYPE ad_type, const std::string& adNetwork) {
    // A click is reported as a success, with placeholder text for the ad unit and the failure
    // reason, which this call does not receive.
    LogADEvent(ad_type, AD_STATUS::success, AD_ACTION::click, adNetwork, "unknow", "unknow");
}

// The amount goes to attribution as a number, without the wait or the text cleaning that analytics
// events go through.
void FireBaseManager::LogAdValueAdjust(double value) {
    if (_adValue.empty()) return;
    sdk::attribution::AttributionEvent ev(_adValue);
    ev.SetRevenue(value, "USD");
    sdk::attribution::Attribution::Get().TrackEvent(ev);
}

} // namespace ZOLT
