/*
 * Runs the framework's root object. Awake registers it, subscribes to app state changes, writes
 * the report file and looks up the MasterLib, which Start then uses to launch the child libraries.
 * Start also asks for the remote force-update rule, whose text ApplyForceUpdate turns into a
 * popup. Update drives the no-internet indicator and the touch gesture that opens the developer
 * panel, while app state changes are passed to other listeners in the scene and then logged to
 * analytics. The remaining methods rebuild the child list and search a folder tree for Firebase
 * configuration files.
 */
#include "framework/core/ZOLT3rdLib.h"

#include "framework/ads/AdMHighFather.h"
#include "framework/ads/AdManager.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"
#include "framework/core/IChildLib.h"
#include "framework/core/MasterLib.h"
#include "framework/core/ZOLT_Data.h"
#include "framework/rating/RateController.h"
#include "sdk/mobileads/IMobileAds.h"
#include "sdk/network/Network.h"
#include "sdk/permissions/Permissions.h"
#include "sdk/social/Social.h"

#include "engine/core/Engine.h"
#include "engine/core/WriteFileAtomically.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ZOLT {
namespace {

engine::Application* App() {
    auto* e = engine::Engine::Get();
    return e ? &e->app() : nullptr;
}

// Nesting depth of a JSON text, counted outside strings, so a hostile value is refused before
// the parser recurses into it.
int JsonDepth(const std::string& text) {
    int depth = 0, maxDepth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is consumed without being looked at, so an escaped
            // quote does not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        // For {"a":[1,"]"]} the brace gives depth 1 and the bracket 2; the quoted bracket is
        // skipped, so the result is 2.
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') maxDepth = std::max(maxDepth, ++depth);
        else if (c == '}' || c == ']') --depth;
    }
    return maxDepth;
}

} // namespace

void ZOLT3rdLib::Awake() {
    // This may have requested destruction of the object, when another instance is registered; the
    // base reports nothing back, so the steps below run in either case.
    Singleton<ZOLT3rdLib>::Awake();

    if (auto* ads = sdk::IMobileAds::Get()) {
        // The notifier keeps this callback beyond Awake, so it holds a Ref, which reads empty once
        // the root is gone.
        engine::Ref<ZOLT3rdLib> self(this);
        subscription_ = ads->AppStateNotifier().Subscribe([self](sdk::AppState state) {
            if (auto* root = self.Get()) root->OnAppStateChanged(state);
        });
    } else {
        Debug::LogWarning("[Kestan3rdLib]==> No mobile-ads SDK: app state changes will not be forwarded <==");
    }

    // The report file, written aside and renamed, so a failed write keeps the previous one
    // rather than a torn one. A failure is swallowed without a message.
    try {
        ZOLT_Data data;
        bool haveData = ZOLT_Data::Load(data);
        if (auto* app = App()) {
            std::string why;
            // When no data could be loaded, an empty report is still written in place of the
            // earlier one.
            engine::WriteFileAtomically(app->PersistentDataPath() + "/report.txt", haveData ? data.Report : std::string(),
                                        why);
        }
    } catch (...) {
    }

    if (_isDontDestroyOnLoad) engine::DontDestroyOnLoad(&gameObject());

    // A MasterLib that is already assigned is kept. Otherwise the first direct child carrying one
    // is taken; deeper descendants are not searched.
    if (!_masterLib) {
        for (auto* child : transform().Children())
            if (auto* m = child->gameObject().GetComponent<MasterLib>()) {
                _masterLib = m;
                break;
            }
    }

    // A missing key reads as -1, so the count starts at 0; a stored 4 gives 5. This sets the field
    // only and does not store the new count.
    _countOpenApp = engine::PlayerPrefs::GetInt(CONSTANT::COUNT_OPEN_APP, -1) + 1;
}

void ZOLT3rdLib::OnDestroy() {
    // An id of 0 means there is no subscription; resetting it below keeps a second call from
    // unsubscribing again.
    if (subscription_ != 0)
        if (auto* ads = sdk::IMobileAds::Get()) ads->AppStateNotifier().Unsubscribe(subscription_);
    subscription_ = 0;
}

void ZOLT3rdLib::Start() {
    auto& permissions = sdk::permissions::Permissions::Get();
    if (!permissions.HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"))
        permissions.RequestUserPermission("android.permission.POST_NOTIFICATIONS");

    if (auto* app = App()) {
        app->SetSleepTimeout(engine::Application::kNeverSleep);
        app->SetTargetFrameRate(120);
    }

    if (_isAutoInit) {
        if (auto* master = _masterLib.Get())
            master->InitChildLib([] { Debug::Log("=====> <color=#00FF00>Init done all!</color> <====="); });
        else
            Debug::LogError("[Kestan3rdLib]==> No MasterLib below the root: child libraries are not started <==");
    }

    if (auto* firebase = FireBaseManager::Instant()) {
        // The value may be delivered after Start has returned, so the callback checks that the
        // root still exists.
        engine::Ref<ZOLT3rdLib> self(this);
        firebase->GetValueRemote(CONSTANT::FORCE_UPDATE, [self](RemoteValue value) {
            if (auto* root = self.Get()) root->ApplyForceUpdate(value.StringValue());
        });
    }

    // Activation must follow initialisation, so when the SDK is not ready it is done from Init's
    // callback.
    auto& social = sdk::social::Social::Get();
    if (social.IsInitialized()) social.ActivateApp();
    else social.Init([] { sdk::social::Social::Get().ActivateApp(); });
}

// Applies a rule such as {"version":"1.3","force":true}: with app version 1.2 the texts differ, so
// the popup is shown, and force makes both of its buttons quit the app. Size and nesting are
// checked before parsing, so an oversized text never reaches the parser. Whatever throws, a parse
// error included, ends up in Guarded's log line and skips the steps after it.
void ZOLT3rdLib::ApplyForceUpdate(const std::string& value) {
    Guarded("===>Error on set forceupdate popup!<==== ", "", [&] {
        if (value.size() > kForceUpdateMaxBytes)
            throw std::length_error(fmt::format("FORCE_UPDATE text of {} bytes is longer than the {} allowed",
                                                value.size(), kForceUpdateMaxBytes));
        if (JsonDepth(value) > kForceUpdateMaxDepth)
            throw std::length_error(fmt::format("FORCE_UPDATE text is nested deeper than {} levels", kForceUpdateMaxDepth));
        const nlohmann::json rule = nlohmann::json::parse(value);
        if (!rule.is_object()) throw std::invalid_argument("FORCE_UPDATE is not a JSON object");

        const std::string appVersion = App() ? App()->Version() : std::string();
        // Stays true when the rule has no "version", so such a rule shows the popup for every app
        // version.
        bool differs = true;
        if (auto it = rule.find("version"); it != rule.end()) {
            if (it->is_string()) {
                differs = it->get<std::string>() != appVersion;
            } else {
                Debug::LogWarning("[Kestan3rdLib]==> FORCE_UPDATE \"version\" is not a text; compared as " + it->dump() +
                                  " <==");
                // dump() gives the value's JSON text, so the number 1.5 equals an app version of
                // "1.5".
                differs = it->dump() != appVersion;
            }
        }
        if (differs) {
            auto* popup = _popupForceUpdate.Get();
            if (!popup) throw std::runtime_error("no force-update popup is set");
            popup->SetActive(true);
        }
        bool force = false;
        if (auto it = rule.find("force"); it != rule.end()) {
            if (it->is_boolean()) force = it->get<bool>();
            else Debug::LogWarning("[Kestan3rdLib]==> FORCE_UPDATE \"force\" is not true or false; taken as false <==");
        }
        // Does not depend on the version test. If the versions differed and no popup was set, the
        // throw above has already prevented any listener from being added.
        if (force) {
            auto quit = [] {
                if (auto* app = App()) app->Quit();
            };
            if (auto* b = _forceUpdateNo.Get()) b->onClick.AddListener(quit);
            if (auto* b = _forceUpdateBlackPanel.Get()) b->onClick.AddListener(quit);
        }
    });
}

bool ZOLT3rdLib::CheckInternetConnection() {
    // Reads the slot directly: Instant() would log a warning and search the scene whenever it is
    // empty, and Update can call this every frame.
    if (auto* mediator = AdMHighFather::_instant.Get()) return mediator->CheckInternetConnection();
    return sdk::network::Network::Get().Online();
}

void ZOLT3rdLib::Update() {
    if (auto* indicator = _noInternetDebug.Get()) {
        const bool show = !CheckInternetConnection();
        if (indicator->ActiveSelf() != show) indicator->SetActive(show);
    }

    if (!_isShowDebug) return;
    const int touches = engine::Input::TouchCount();
    if (touches < 3) {
        // Falling below three touches restarts the count, so three fingers must stay down while a
        // fourth taps.
        _devTapCount = 0;
        return;
    }
    const int W = engine::Screen::Width();
    const int H = engine::Screen::Height();
    const auto t0 = engine::Input::GetTouch(0), t1 = engine::Input::GetTouch(1), t2 = engine::Input::GetTouch(2);
    // Returns unless the first two touches are about three quarters of the width apart: for 1080
    // the allowed gap is 270, so the distance must be at least 810. The next line does the same
    // with the height for the second and third touch, for example 1440 of 1920.
    if (W - glm::distance(t0.position, t1.position) > W / 4) return;
    if (H - glm::distance(t2.position, t1.position) > H / 4) return;
    // A tap counts in the frame where the fourth touch ends. The message uses the old count, so
    // five taps print 4, 3, 2, 1 and 0, and the fifth raises the count to 5, which passes the test
    // below in the same frame.
    if (touches == 4 && engine::Input::GetTouch(3).phase == engine::TouchPhase::Ended) {
        const int c = _devTapCount;
        _devTapCount = c + 1;
        Debug::LogError(fmt::format("==>You're away {0} step to dev mode <==", 4 - c));
    }
    if (_devTapCount >= 5) {
        _devTapCount = 0;
        if (auto* mediator = AdMHighFather::Instant()) mediator->ShowAdDebugger();
        if (auto* panel = _notiDebug.Get(); panel && !panel->ActiveSelf()) panel->SetActive(true);
    }
}

void ZOLT3rdLib::ShowPopUpRate(bool isShow, std::function<void(bool)> callback) {
    // The key blocks showing only; a call with isShow false still goes on to hide the popup. On
    // this return the callback is neither stored nor called.
    if (isShow && engine::PlayerPrefs::HasKey(CONSTANT::RATE_CHECK)) return;
    auto* popup = _popupRate.Get();
    if (!popup) {
        Debug::LogError("[Kestan3rdLib]==> No rating popup is set <==");
        return;
    }
    // Set before the activation, so the callback is in place by the time the popup appears. A
    // hiding call replaces it too.
    popup->setCallBack(std::move(callback));
    popup->gameObject().SetActive(isShow);
}

void ZOLT3rdLib::GotoMarket() {
    if (auto* app = App()) app->OpenURL("market://details?id=" + app->PackageId());
}

void ZOLT3rdLib::CloseApplication() {
    if (auto* app = App()) app->Quit();
}

void ZOLT3rdLib::OnAppStateChanged(sdk::AppState state) {
    if (auto* e = engine::Engine::Get()) {
        for (auto* listener : e->scene().FindObjectsOfType<IAppStateChange>()) {
            // The search is by interface, so the cast is needed to reach the owning object.
            // Listeners on the root's own object are skipped, which keeps this loop from calling
            // back into the root.
            auto* c = dynamic_cast<engine::Component*>(listener);
            if (!c || !c->HasOwner() || &c->gameObject() == &gameObject()) continue;
            listener->OnAppStateChanged(state);
        }
    }
    // Analytics comes after the listeners, and what it throws is dropped without a message.
    try {
        auto* firebase = FireBaseManager::Instant();
        auto* ads = AdManager::Instant();
        if (firebase) {
            firebase->LogEventWithParameter(
                state == sdk::AppState::Foreground ? "on_game_resume_focus" : "on_game_out_focus",
                ParamTable{{"id_screen", ads ? ads->ScreenName() : std::string("none")}});
        }
    } catch (...) {
    }
}

// Rebuilds _childLibs from the direct children of the MasterLib's object, in sibling order, which
// is the order InitChildLib starts them in. Children without an IChildLib are destroyed on the
// way, so nothing else should be kept under that object.
void ZOLT3rdLib::GetSubLib() {
    if (!_masterLib) {
        for (auto* child : transform().Children())
            if (auto* m = child->gameObject().GetComponent<MasterLib>()) {
                _masterLib = m;
                break;
            }
    }
    auto* master = _masterLib.Get();
    if (!master) {
        Debug::LogError("[Kestan3rdLib]==> GetSubLib: no MasterLib below the root <==");
        return;
    }
    auto& holder = master->transform();
    // Goes backwards so that the indexes still to visit stay valid even if a destroyed child
    // leaves the list at once.
    for (int i = holder.ChildCount() - 1; i >= 0; --i) {
        auto& g = holder.GetChild(i)->gameObject();
        if (!g.GetComponent<IChildLib>()) engine::Destroy(&g);
    }
    // Counts the IChildLib components in the root's hierarchy, inactive ones included; the count
    // is the upper limit for the new list.
    size_t n = 0;
    for (auto* c : gameObject().GetComponentsInChildren<engine::Component>(true))
        if (dynamic_cast<IChildLib*>(c)) ++n;
    _childLibs.clear();
    for (int i = 0; i < holder.ChildCount() && _childLibs.size() < n; ++i) {
        auto& g = holder.GetChild(i)->gameObject();
        // A child destroyed above may still be attached, so it is filtered out here.
        if (!g.IsDestroyed()) _childLibs.emplace_back(&g);
    }
}

// Returns true only for exactly one regular file whose path ends in the suffix; a name like
// my-google-services.json counts as well. An iteration error ends the walk without a message, so a
// folder that cannot be opened gives the same result as one without a match.
bool ZOLT3rdLib::CheckFirebaseJS(const std::string& dataFolder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dataFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const std::string path = it->path().generic_string();
        const bool matches = name.find(".json") != std::string::npos;
        const std::string suffix = "google-services.json";
        if (matches && path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(path);
    }
    // Directory iteration order is unspecified; sorting makes the two paths named in the message
    // repeatable.
    std::sort(found.begin(), found.end());
    if (found.empty()) {
        Debug::LogError("==>Project doesnt contain google-services.json. Firebase may not work!!!!!<==");
        return false;
    }
    if (found.size() > 1) {
        Debug::LogError(fmt::format("==>Project contain more than one file google-services.json: \n{0} \n{1} . Firebase may "
                                    "not work wrong!!!!!<==",
                                    found[0], found[1]));
        return false;
    }
    return true;
}

// Walks the tree as CheckFirebaseJS does but returns the path of the single match. No match and
// several matches share one log line and yield an empty string.
std::string ZOLT3rdLib::CheckFirebaseXml(const std::string& dataFolder) {
    std::vector<std::string> found;
    std::error_code ec;
    const std::string suffix = "google-services.xml";
    for (auto it = std::filesystem::recursive_directory_iterator(dataFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(it->path().generic_string());
    }
    if (found.size() == 1) return found[0];
    Debug::LogError("==>Project error google-services.xml. Firebase may not work wrong!!!!!<==");
    return "";
}

} // namespace ZOLT
