#pragma once
// The framework's root component: prepares the app at start, has MasterLib start the child
// libraries, applies the remote force-update rule, forwards app-state changes, and drives the
// no-internet indicator and the hidden developer gesture.
#include "framework/core/IAppStateChange.h"
#include "framework/core/MasterLib.h"
#include "framework/core/Singleton.h"
#include "framework/rating/RateController.h"

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <functional>
#include <string>
#include <vector>

namespace ZOLT {

/// Singleton. Needs, when they are used: FireBaseManager (force update, focus events), AdManager
/// (screen name), AdMHighFather (internet check, ad debugger). Missing ones are logged, never
/// dereferenced. Main thread only.
class ZOLT3rdLib : public Singleton<ZOLT3rdLib>, public IAppStateChange {
    ENGINE_COMPONENT(ZOLT3rdLib)
public:
    bool _isShowDebug = false;
    bool _isDontDestroyOnLoad = false;
    engine::Ref<engine::GameObject> _notiDebug;
    engine::Ref<engine::GameObject> _noInternetDebug;
    engine::Ref<MasterLib> _masterLib;
    int _devTapCount = 0;
    engine::Ref<RateController> _popupRate;
    engine::Ref<engine::GameObject> _popupForceUpdate;
    engine::Ref<engine::Button> _forceUpdateBlackPanel;
    engine::Ref<engine::Button> _forceUpdateNo;
    bool _isAutoInit = true;
    bool _isInitByOrder = false;
    std::vector<engine::Ref<engine::GameObject>> _childLibs;
    int _countOpenApp = 0;

    bool isAutoInit() const { return _isAutoInit; }
    bool isInitByOrder() const { return _isInitByOrder; }
    const std::vector<engine::Ref<engine::GameObject>>& ChildLibs() const { return _childLibs; }
    int countOpenApp() const { return _countOpenApp; }

    /// The force-update rule is refused (logged) for texts longer than this or nested deeper.
    static constexpr size_t kForceUpdateMaxBytes = 4096;
    static constexpr int kForceUpdateMaxDepth = 4;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    unsigned FrameCalls() const override { return kUpdate; }

    /// Hands `callback` to the rating popup and shows (isShow) or hides it; does nothing when
    /// isShow and the user already rated.
    void ShowPopUpRate(bool isShow, std::function<void(bool)> callback);
    /// Opens "market://details?id=" + the package identifier.
    void GotoMarket();
    void CloseApplication();
    /// The mediator's answer; without a mediator, the network service's.
    bool CheckInternetConnection();
    void OnAppStateChanged(sdk::AppState state) override;
    /// Applies the remote "FORCE_UPDATE" text (a JSON object with "version" and "force").
    void ApplyForceUpdate(const std::string& value);

    /// Design-time: rebuilds `_childLibs` from the children of the MasterLib object, removing
    /// children that carry no IChildLib.
    void GetSubLib();
    /// Design-time: true when exactly one "google-services.json" lies below `dataFolder`;
    /// otherwise logs which problem it found and answers false.
    static bool CheckFirebaseJS(const std::string& dataFolder);
    /// Design-time: the path of the one "*google-services.xml" below `dataFolder`, or "" (logged)
    /// when there is none or more than one.
    static std::string CheckFirebaseXml(const std::string& dataFolder);

private:
    int subscription_ = 0;
};

} // namespace ZOLT
