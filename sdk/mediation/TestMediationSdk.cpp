/*
 * Simulates an ad mediation SDK locally: loads, shows, clicks and closes change per-unit records,
 * and the resulting events reach subscribers later through a timed queue. A request decides its
 * outcome under mutex_, then posts a job that carries a copy of the event, and that job calls
 * Emit. The usual order is SetSdkKey, InitializeSdk, Load, Show, CloseAd; loads started before
 * initialisation completes end in LoadFailed. At most one full-screen ad is held in showing_,
 * while banners and MRECs live on in units_ and reload through StartLoad and ScheduleRefresh.
 * Journal entries and handler calls are made after the lock is released, so a handler can call
 * back into the SDK.
 */
#include "sdk/mediation/TestMediationSdk.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/network/Network.h"
#include "engine/core/Worker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sdk {

namespace {

// Indexed by the numeric value of UnitState with no range check, so a state added to that enum
// needs its name here at the same position.
const char* UnitStateName(int s) {
    static const char* names[] = {"idle", "loading", "ready", "showing"};
    return names[s];
}

// The switch has no default, which lets compilers warn when a new MaxFormat lacks a case; the
// final return covers values outside the enum.
AdSurface::Kind SurfaceKind(MaxFormat f) {
    switch (f) {
        case MaxFormat::Interstitial: return AdSurface::Kind::Interstitial;
        case MaxFormat::Rewarded: return AdSurface::Kind::Rewarded;
        case MaxFormat::AppOpen: return AdSurface::Kind::AppOpen;
        case MaxFormat::Banner: return AdSurface::Kind::Banner;
        case MaxFormat::MRec: return AdSurface::Kind::MRec;
    }
    return AdSurface::Kind::Banner;
}

// Checks the form of the key only. The result leads to a warning in SetSdkKey and never blocks
// initialisation. The cast to unsigned char matters because isalnum is undefined for negative char
// values.
bool ValidKey(const std::string& key) {
    if (key.size() != 86) return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

} // namespace

// rng_ is seeded from config_, not from the moved-from parameter, so config_ must stay declared
// before rng_ in the class: members initialise in declaration order. The delivery mode is set
// here, before any job can be posted.
TestMediationSdk::TestMediationSdk(engine::Clock& clock, TestMediationConfig config)
    : clock_(clock),
      config_(std::move(config)),
      queue_(clock, "mediation"),
      workers_(std::make_unique<engine::Worker>(clock, "mediation-init")),
      journal_("ads.jsonl"),
      rng_(config_.seed) {
    queue_.SetDeliverOnWorker(config_.deliverOnWorker);
}

// The jobs in both the worker and the queue capture this, so both are shut down while the mutex,
// the unit records and the journal still exist.
TestMediationSdk::~TestMediationSdk() {
    workers_.reset();
    queue_.Stop();
}

std::unique_ptr<TestMediationSdk> TestMediationSdk::FromServices() {
    return std::make_unique<TestMediationSdk>(ServicesConfig::GetClock(),
                                              TestMediationConfig::FromJson(ServicesConfig::Section("mediation")));
}

// Uniform in [0, 1), so comparing with `<` makes a rate of 0 never succeed and a rate of 1 always
// succeed. Call it with mutex_ held: each draw advances the shared rng_.
double TestMediationSdk::Roll() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

// Merges the members of `extra` into the common record; a member with the same name as a common
// one replaces it. A null `extra`, as CloseAd passes for a normal close, adds nothing.
void TestMediationSdk::Journal(const char* op, MaxFormat f, const std::string& unit, nlohmann::json extra) {
    nlohmann::json j{{"t", clock_.Seconds()}, {"sdk", "mediation"}, {"op", op}, {"format", MaxFormatName(f)}, {"unit", unit}};
    if (extra.is_object())
        for (auto& [k, v] : extra.items()) j[k] = v;
    journal_.Append(j);
}

void TestMediationSdk::SubscribeSdkInitialized(ReadyHandler handler) {
    if (!handler) return;
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that the initialisation job holds while it sets the flag and
        // takes the list. A handler therefore either gets into that list or is called below, never
        // both and never neither.
        if (!initialized_.load()) {
            readyHandlers_.push_back(std::move(handler));
            return;
        }
    }
    // Called without the lock, and without the exception guard that the initialisation job puts
    // around stored handlers: a throw here reaches the subscriber.
    handler(MaxSdkConfiguration{});
}

void TestMediationSdk::SetSdkKey(const std::string& key) {
    // The call record gets a fingerprint, so the key itself is not written there.
    calls_.Record("SetSdkKey(" + SecretFingerprint(key) + ")");
    std::lock_guard lock(mutex_);
    // An empty key clears the flag, and a later InitializeSdk then refuses to start.
    hasKey_ = !key.empty();
    if (hasKey_ && !ValidKey(key))
        engine::Log::Warning("[mediation] the SDK key is not 86 letters, digits, '-' or '_'; the test network accepts it anyway");
}

void TestMediationSdk::InitializeSdk() {
    calls_.Record("InitializeSdk");
    {
        std::lock_guard lock(mutex_);
        if (initStarted_) return;
        if (!hasKey_) {
            engine::Log::Error("[mediation] InitializeSdk without an SDK key: the SDK does not start");
            return;
        }
        // Set only after the key check, so a call refused for lack of a key can be repeated once
        // SetSdkKey has run. After that, further calls do nothing.
        initStarted_ = true;
    }
    workers_->PostMs(config_.initLatencyMs, [this] {
        std::vector<ReadyHandler> handlers;
        {
            std::lock_guard lock(mutex_);
            // The flag goes up before the handlers run, so a handler that calls Load at once
            // passes the initialisation check in StartLoad.
            initialized_.store(true);
            handlers.swap(readyHandlers_);
        }
        journal_.Append({{"t", clock_.Seconds()}, {"sdk", "mediation"}, {"op", "initialized"}});
        for (auto& h : handlers) {
            // Each handler has its own guard, so one that throws does not keep the following ones
            // from being called.
            engine::Guard([&] { h(MaxSdkConfiguration{}); }, [](const engine::Thrown& t) {
                return "[mediation] an SDK-ready handler threw" +
                       (t.error ? ": " + t.Message() : std::string(" an unknown exception"));
            });
        }
    });
}

void TestMediationSdk::SetHasUserConsent(bool consent) {
    calls_.Record(fmt::format("SetHasUserConsent({})", consent));
}

void TestMediationSdk::Subscribe(MaxFormat format, MaxEvent event, Handler handler) {
    if (!handler) return;
    std::lock_guard lock(mutex_);
    handlers_[{static_cast<int>(format), static_cast<int>(event)}].push_back(std::move(handler));
}

void TestMediationSdk::Emit(MaxFormat f, MaxEvent e, const MaxAdEvent& ev) {
    // Works on a copy of the list, so handlers run unlocked and may subscribe or load from inside
    // an event. A handler added while an event is being delivered first sees the next one.
    std::vector<Handler> hs;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find({static_cast<int>(f), static_cast<int>(e)});
        if (it != handlers_.end()) hs = it->second;
    }
    for (auto& h : hs) h(ev);
}

// Call it with mutex_ held, since it draws from rng_. The draw for the creative identifier also
// shifts the sequence that later fill and display rolls see, so adding or removing one changes
// what a given seed produces.
MaxAdInfo TestMediationSdk::MakeInfo(MaxFormat f, const std::string& unit) {
    const auto& c = config_.formats[static_cast<int>(f)];
    MaxAdInfo info;
    info.AdUnitIdentifier = unit;
    info.AdFormat = MaxFormatLabel(f);
    info.NetworkName = c.network;
    info.NetworkPlacement = std::string(MaxFormatName(f)) + "_placement";
    info.CreativeIdentifier = fmt::format("creative-{}", rng_() % 100000);
    info.Revenue = c.revenue;
    info.RevenuePrecision = "exact";
    return info;
}

void TestMediationSdk::Load(MaxFormat format, const std::string& adUnit) {
    calls_.Record(fmt::format("Load({},{})", MaxFormatName(format), adUnit));
    {
        std::lock_guard lock(mutex_);
        auto& u = units_[adUnit];
        u.format = format;
        // A silent return: no event follows for the ignored call. The unit becomes Idle again
        // after a failed load, a failed display or a close.
        if (u.state != UnitState::Idle) return;  // one ad per unit: loading, held or on screen
    }
    StartLoad(format, adUnit, 0);
}

// Fixes the outcome at request time and delivers it after the format's latency. Going offline
// during the wait therefore does not turn a fill into a failure. Even an immediate error such as
// an empty unit arrives as a posted event, not from inside the call.
void TestMediationSdk::StartLoad(MaxFormat f, const std::string& unit, long long extraDelayMs) {
    const auto& c = config_.formats[static_cast<int>(f)];
    MaxErrorInfo error;
    bool filled = false;
    int gen = 0;
    const bool online = network::Network::Get().Online();
    {
        std::lock_guard lock(mutex_);
        auto& u = units_[unit];
        u.format = f;
        u.state = UnitState::Loading;
        ++u.loads;
        // Numbers this load. If a second load starts for the unit while the first, say number 1,
        // is waiting, the unit moves to 2; the first job then finds 2 != 1 and ends without
        // touching the state or raising an event.
        gen = ++u.generation;
        if (unit.empty()) {
            error = {MaxErrorCode::InvalidAdUnitId, "empty ad unit"};
        } else if (!initialized_.load()) {
            error = {MaxErrorCode::Unspecified, "SDK not initialised"};
        } else if (!online) {
            error = {MaxErrorCode::NoNetwork, "no internet connection"};
        } else {
            // The fill roll is made only when the earlier checks pass, so failures for other
            // reasons use up no random number.
            filled = Roll() < c.fillRate;
            if (!filled) {
                // The counter is kept per format, so units of one format share the sequence. With
                // codes NoFill and NetworkError, three unfilled loads report NoFill, NetworkError,
                // NoFill.
                int& turn = errorTurn_[static_cast<int>(f)];
                MaxErrorCode code = MaxErrorCode::NoFill;
                MaxErrorCodeFromName(c.errorCodes[turn++ % c.errorCodes.size()], code);
                error = {code, "no ad from the test network"};
            }
        }
    }
    Journal("load", f, unit);
    queue_.Post(c.latencyMs + extraDelayMs, [this, f, unit, filled, error, gen] {
        MaxAdEvent ev;
        ev.adUnit = unit;
        bool refresh = false, paid = false;
        {
            std::lock_guard lock(mutex_);
            auto& u = units_[unit];
            if (u.generation != gen) return;  // superseded by a newer load
            if (filled) {
                u.state = UnitState::Ready;
                ++u.fills;
                u.info = MakeInfo(f, unit);
                ev.adInfo = u.info;
                if (f == MaxFormat::Banner || f == MaxFormat::MRec) {
                    // A banner becomes visible with its first fill; an MREC stays as ShowMRec or
                    // HideMRec left it. Only a fill into a visible view counts as an impression,
                    // so a hidden MREC loads without a RevenuePaid event.
                    u.visible = u.visible || f == MaxFormat::Banner;
                    paid = u.visible;
                    if (paid) u.revenue += u.info.Revenue;
                }
            } else {
                u.state = UnitState::Idle;
                ++u.failures;
                ev.errorInfo = error;
            }
            // Read under the lock, for failed loads too, so a failure does not end the refresh
            // cycle.
            refresh = u.autoRefresh;
        }
        if (filled) {
            Journal("loaded", f, unit, {{"network", ev.adInfo.NetworkName}});
            Emit(f, MaxEvent::Loaded, ev);
            if (paid) {
                Journal("revenue", f, unit, {{"network", ev.adInfo.NetworkName}, {"revenue", ev.adInfo.Revenue}});
                Emit(f, MaxEvent::RevenuePaid, ev);
            }
        } else {
            Journal("load_failed", f, unit, {{"error", MaxErrorCodeName(error.Code)}});
            Emit(f, MaxEvent::LoadFailed, ev);
        }
        // The next wait starts when the load ends. With the default 30 s refresh and 500 ms
        // latency, loads start about 30.5 s apart.
        if (refresh) ScheduleRefresh(f, unit);
    });
}

void TestMediationSdk::ScheduleRefresh(MaxFormat f, const std::string& unit) {
    {
        std::lock_guard lock(mutex_);
        auto& u = units_[unit];
        // Keeps one timer per unit. Without it, a manual LoadBanner finishing while a timer waits
        // would start a second refresh chain.
        if (u.refreshScheduled) return;
        u.refreshScheduled = true;
    }
    auto ms = static_cast<long long>(config_.formats[static_cast<int>(f)].refreshSeconds * 1000);
    queue_.Post(ms, [this, f, unit] {
        {
            std::lock_guard lock(mutex_);
            auto& u = units_[unit];
            // Cleared before the check below, so a refresh can be scheduled again even when this
            // one is skipped. If a load is in flight, its own completion schedules the next
            // refresh.
            u.refreshScheduled = false;
            if (!u.autoRefresh || u.state == UnitState::Loading) return;
        }
        StartLoad(f, unit, 0);
    });
}

// Uses find so that asking about an unknown unit does not create a record for it. A unit last
// loaded as another format is not ready.
bool TestMediationSdk::IsReady(MaxFormat format, const std::string& adUnit) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(adUnit);
    return it != units_.end() && it->second.format == format && it->second.state == UnitState::Ready;
}

void TestMediationSdk::Show(MaxFormat format, const std::string& adUnit, const std::string& placement,
                            const std::string& customData) {
    calls_.Record(fmt::format("Show({},{},{},{})", MaxFormatName(format), adUnit, placement, customData));
    const auto& c = config_.formats[static_cast<int>(format)];
    MaxAdEvent ev;
    ev.adUnit = adUnit;
    bool ok = false;
    int id = 0;
    long long watchMs = 0, closeMs = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = units_.find(adUnit);
        // Refusals here and in the next branch leave the unit's state alone, so an ad held while
        // another one is showing can still be shown later.
        if (showing_) {
            ev.errorInfo = {MaxErrorCode::FullscreenAdAlreadyShowing, "another full-screen ad is showing"};
        } else if (!IsFullscreen(format) || it == units_.end() || it->second.format != format ||
                   it->second.state != UnitState::Ready) {
            ev.errorInfo = {MaxErrorCode::FullscreenAdNotReady, "no ad loaded for this unit"};
        } else if (Roll() < c.displayFailRate) {
            // Unlike the refusals above, a failed display uses up the ad: the unit must be loaded
            // again.
            it->second.state = UnitState::Idle;
            ev.adInfo = it->second.info;
            ev.errorInfo = {MaxErrorCode::AdDisplayFailed, "the test network failed to display the ad"};
        } else {
            auto& u = it->second;
            u.state = UnitState::Showing;
            ++u.shows;
            u.info.Placement = placement;
            u.revenue += u.info.Revenue;
            ev.adInfo = u.info;
            ok = true;
            watchMs = format == MaxFormat::Rewarded ? static_cast<long long>(c.watchSeconds * 1000) : 0;
            // With a 5 s watch time and an early close of 2000 ms, closeMs is min(5000, 2000) =
            // 2000 while the reward stays due at 5000. With early close off, both are 5000. For
            // the other formats both are 0, so the ad can be closed at once.
            closeMs = watchMs;
            if (format == MaxFormat::Rewarded && config_.rewardedEarlyCloseMs >= 0)
                closeMs = std::min(watchMs, config_.rewardedEarlyCloseMs);
            const long long now = clock_.Millis();
            showing_ = std::make_unique<Showing>(Showing{adUnit, format, now + closeMs, format == MaxFormat::Rewarded,
                                                         ++showSeq_, now + watchMs});
            // Identifies this showing, so that the delayed reward and auto-close jobs cannot act
            // on a later ad.
            id = showSeq_;
        }
    }
    if (!ok) {
        Journal("display_failed", format, adUnit, {{"error", MaxErrorCodeName(ev.errorInfo.Code)}});
        queue_.Post(0, [this, format, ev] { Emit(format, MaxEvent::DisplayFailed, ev); });
        return;
    }
    Journal("show", format, adUnit, {{"network", ev.adInfo.NetworkName}});
    // Displayed and RevenuePaid share one job, which keeps them in this order even when jobs run
    // on worker threads.
    queue_.Post(0, [this, format, ev] {
        Emit(format, MaxEvent::Displayed, ev);
        Journal("revenue", format, ev.adUnit, {{"network", ev.adInfo.NetworkName}, {"revenue", ev.adInfo.Revenue}});
        Emit(format, MaxEvent::RevenuePaid, ev);
    });
    if (format == MaxFormat::Rewarded) {
        // Posted before the auto-close job. When both fall due together, as with autoCloseMs 0 and
        // no early close, the main-thread queue runs them in posting order and the reward is
        // granted before the ad closes.
        queue_.Post(watchMs, [this, format, ev, id] {
            {
                std::lock_guard lock(mutex_);
                // The ad was closed before the countdown ended, or another one is up by now: no
                // reward.
                if (!showing_ || showing_->id != id) return;
            }
            MaxAdEvent r = ev;
            r.rewardLabel = "coins";
            r.rewardAmount = 1;
            Journal("reward", format, ev.adUnit, {{"label", r.rewardLabel}, {"amount", r.rewardAmount}});
            Emit(format, MaxEvent::ReceivedReward, r);
        });
    }
    if (c.autoCloseMs >= 0) {
        queue_.Post(closeMs + c.autoCloseMs, [this, id] {
            {
                std::lock_guard lock(mutex_);
                if (!showing_ || showing_->id != id) return;
            }
            CloseAd();
        });
    }
}

// Returns false, changing nothing, when no full-screen ad is up or its close time has not come. On
// success the unit is Idle before Hidden is posted, so a Hidden handler can load the next ad
// straight away.
bool TestMediationSdk::CloseAd() {
    MaxAdEvent ev;
    MaxFormat format{};
    bool early = false;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || clock_.Millis() < showing_->closableAtMs) return false;
        format = showing_->format;
        // Continuing the 2000 and 5000 ms example, a close at 3000 is allowed and marked early;
        // the reward job at 5000 then finds this showing gone and does nothing.
        early = showing_->rewarded && clock_.Millis() < showing_->rewardAtMs;
        auto& u = units_[showing_->unit];
        u.state = UnitState::Idle;
        ev.adUnit = showing_->unit;
        ev.adInfo = u.info;
        showing_.reset();
    }
    calls_.Record(fmt::format("CloseAd({})", ev.adUnit));
    // A rewarded ad closed before its countdown ended: the reward never comes.
    Journal("close", format, ev.adUnit, early ? nlohmann::json{{"early", true}} : nlohmann::json{});
    queue_.Post(0, [this, format, ev] { Emit(format, MaxEvent::Hidden, ev); });
    return true;
}

// A full-screen ad of the requested kind is matched first; otherwise the first visible, filled
// banner or MREC of that kind takes the click. Returns false when nothing matches.
bool TestMediationSdk::ClickAd(AdSurface::Kind kind) {
    MaxAdEvent ev;
    MaxFormat format{};
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        if (showing_ && SurfaceKind(showing_->format) == kind) {
            format = showing_->format;
            ev.adUnit = showing_->unit;
            ev.adInfo = units_[showing_->unit].info;
            found = true;
        } else {
            for (auto& [unit, u] : units_)
                if ((u.format == MaxFormat::Banner || u.format == MaxFormat::MRec) && SurfaceKind(u.format) == kind &&
                    u.visible && u.fills > 0) {
                    format = u.format;
                    ev.adUnit = unit;
                    ev.adInfo = u.info;
                    found = true;
                    break;
                }
        }
    }
    if (!found) return false;
    calls_.Record(fmt::format("ClickAd({})", ev.adUnit));
    Journal("click", format, ev.adUnit, {{"network", ev.adInfo.NetworkName}});
    queue_.Post(0, [this, format, ev] {
        Emit(format, MaxEvent::Clicked, ev);
        if (format == MaxFormat::MRec) Emit(format, MaxEvent::Expanded, ev);
    });
    // Posted after the Clicked job, so in main-thread mode handlers hear of the click before the
    // engine is paused.
    LeaveAndComeBack();
    // Expanded went out with the click; Collapsed follows after the time away. It is posted after
    // the resume job with the same delay, so in main-thread mode the engine is running again by
    // then.
    if (format == MaxFormat::MRec)
        queue_.Post(config_.clickAwayMs, [this, format, ev] { Emit(format, MaxEvent::Collapsed, ev); });
    return true;
}

// Both jobs are mainOnly because they touch the engine, so they wait for Drain even in worker
// mode. The engine is looked up when each job runs, and a missing one is skipped.
void TestMediationSdk::LeaveAndComeBack() {
    queue_.Post(0, [] { if (auto* e = engine::Engine::Get()) e->SetPaused(true); }, true);
    queue_.Post(config_.clickAwayMs, [] { if (auto* e = engine::Engine::Get()) e->SetPaused(false); }, true);
}

void TestMediationSdk::CreateBanner(const std::string& adUnit, MaxBannerPosition position) {
    calls_.Record(fmt::format("CreateBanner({},{})", adUnit, MaxBannerPositionName(position)));
    CreateView(MaxFormat::Banner, adUnit, position);
}

void TestMediationSdk::SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) {
    calls_.Record(fmt::format("SetBannerExtraParameter({},{},{})", adUnit, key, value));
    std::lock_guard lock(mutex_);
    // Creates the record if needed, so parameters may be set before CreateBanner; `created` is not
    // set here, and the later creation still starts its load.
    units_[adUnit].extras[key] = value;
}

void TestMediationSdk::SetBannerBackgroundColor(const std::string& adUnit, float r, float g, float b, float a) {
    calls_.Record(fmt::format("SetBannerBackgroundColor({},{},{},{},{})", adUnit, r, g, b, a));
}

void TestMediationSdk::StartBannerAutoRefresh(const std::string& adUnit) {
    calls_.Record(fmt::format("StartBannerAutoRefresh({})", adUnit));
    StartAutoRefresh(MaxFormat::Banner, adUnit);
}

void TestMediationSdk::LoadBanner(const std::string& adUnit) {
    calls_.Record(fmt::format("LoadBanner({})", adUnit));
    {
        std::lock_guard lock(mutex_);
        auto it = units_.find(adUnit);
        // Only a view that was created can be reloaded; an unknown unit is ignored and gets no
        // record.
        if (it == units_.end() || !it->second.created || it->second.state == UnitState::Loading) return;
    }
    StartLoad(MaxFormat::Banner, adUnit, 0);
}

void TestMediationSdk::CreateMRec(const std::string& adUnit, MaxBannerPosition position) {
    calls_.Record(fmt::format("CreateMRec({},{})", adUnit, MaxBannerPositionName(position)));
    CreateView(MaxFormat::MRec, adUnit, position);
}

// Banners and MRECs: a view is created once, then loads; later creations only move it.
void TestMediationSdk::CreateView(MaxFormat f, const std::string& adUnit, MaxBannerPosition position) {
    {
        std::lock_guard lock(mutex_);
        auto& u = units_[adUnit];
        u.format = f;
        u.position = position;
        // The position above is already updated at this point, which is how a repeated creation
        // moves the view without loading again.
        if (u.created) return;
        u.created = true;
    }
    StartLoad(f, adUnit, 0);
}

// Turns refreshing on once; a load in flight schedules the refresh itself when it ends.
void TestMediationSdk::StartAutoRefresh(MaxFormat f, const std::string& adUnit) {
    {
        std::lock_guard lock(mutex_);
        auto& u = units_[adUnit];
        if (u.autoRefresh) return;
        u.autoRefresh = true;
        if (u.state == UnitState::Loading) return;
    }
    ScheduleRefresh(f, adUnit);
}

void TestMediationSdk::StartMRecAutoRefresh(const std::string& adUnit) {
    calls_.Record(fmt::format("StartMRecAutoRefresh({})", adUnit));
    StartAutoRefresh(MaxFormat::MRec, adUnit);
}

void TestMediationSdk::ShowMRec(const std::string& adUnit) {
    calls_.Record(fmt::format("ShowMRec({})", adUnit));
    std::lock_guard lock(mutex_);
    // Sets the flag only. The MREC appears in Surfaces once it also has a fill, and showing an ad
    // that loaded while hidden raises no event.
    units_[adUnit].visible = true;
}

void TestMediationSdk::HideMRec(const std::string& adUnit) {
    calls_.Record(fmt::format("HideMRec({})", adUnit));
    std::lock_guard lock(mutex_);
    units_[adUnit].visible = false;
}

void TestMediationSdk::ShowMediationDebugger() {
    calls_.Record("ShowMediationDebugger");
    {
        std::lock_guard lock(mutex_);
        debuggerOpen_ = true;
    }
    journal_.Append({{"t", clock_.Seconds()}, {"sdk", "mediation"}, {"op", "debugger"}});
}

void TestMediationSdk::CloseDebugger() {
    std::lock_guard lock(mutex_);
    debuggerOpen_ = false;
}

bool TestMediationSdk::DebuggerOpen() const {
    std::lock_guard lock(mutex_);
    return debuggerOpen_;
}

// A banner unit "u1" with three fills in four loads, at the default 0.001 per impression, reads
// "banner u1 ready fill 3/4 revenue 0.0030 USD". The record that a load with an empty unit name
// leaves behind is skipped.
std::vector<std::string> TestMediationSdk::DebuggerRows() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> rows;
    rows.push_back(initialized_.load() ? "SDK initialised" : "SDK not initialised");
    for (auto& [unit, u] : units_) {
        if (unit.empty()) continue;
        rows.push_back(fmt::format("{} {} {} fill {}/{} revenue {:.4f} USD", MaxFormatName(u.format), unit,
                                   UnitStateName(static_cast<int>(u.state)), u.fills, u.loads, u.revenue));
    }
    return rows;
}

// Views are chosen by `fills`, not by state, so a banner stays on the screen while its refresh
// loads or after that refresh fails. The full-screen ad, if any, comes last in the list.
std::vector<AdSurface> TestMediationSdk::Surfaces() const {
    std::lock_guard lock(mutex_);
    std::vector<AdSurface> out;
    for (auto& [unit, u] : units_)
        if ((u.format == MaxFormat::Banner || u.format == MaxFormat::MRec) && u.visible && u.fills > 0) {
            AdSurface s;
            s.kind = SurfaceKind(u.format);
            s.adUnit = unit;
            s.network = u.info.NetworkName;
            // The unit's running total over its paid impressions, not the price of the current ad.
            s.revenue = u.revenue;
            out.push_back(s);
        }
    if (showing_) {
        AdSurface s;
        s.kind = SurfaceKind(showing_->format);
        s.adUnit = showing_->unit;
        auto it = units_.find(showing_->unit);
        if (it != units_.end()) s.network = it->second.info.NetworkName;
        const long long now = clock_.Millis();
        s.closable = now >= showing_->closableAtMs;
        // A rewarded ad counts down to its reward even when it can be closed sooner, so `closable`
        // may be true with seconds still left.
        const long long left = showing_->rewarded ? showing_->rewardAtMs - now : showing_->closableAtMs - now;
        // Rounds up, so the count reaches 0 only when the time is over: 4001 ms gives 5, 4000
        // gives 4, 1 gives 1.
        s.secondsLeft = left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
        out.push_back(s);
    }
    return out;
}

// In main-thread mode this is where queued events are delivered; without frames, loads never
// complete and closed ads never report Hidden.
void TestMediationSdk::BeginFrame(engine::Engine&) { queue_.Drain(); }

} // namespace sdk
