#pragma once
// The game scene's start: the loading screen's done-conditions, what follows the end of loading,
// the native ads chosen from the language notification, and the click sound of the UI.
#include "engine/core/Routine.h"
#include "framework/core/Callback.h"
#include "engine/core/Component.h"

#include <any>

namespace game {

/// Sits on one scene object. At creation it subscribes to "LAN_1ST" (the Observer must be in
/// the scene). On its first frame it declares the four done-conditions of the loading screen —
/// 0 an app-open ad is loaded, 1 and 2 the language side (native ads 0 and 1 shown on a first
/// launch, met at once on later ones), 3 an interstitial is loaded — with a 5-second maximum,
/// and starts loading. When loading ends it offers the app-open ad (the banner comes up after
/// it, whatever happened), builds the drink menu and hides it again 0.1 s later. Every press
/// of the pointer over a UI element plays "btn_click".
class CustomLib : public engine::Component {
    ENGINE_COMPONENT(CustomLib)
public:
    /// Hides the drink menu object.
    void SetActiveFalse();
    /// Whether a UI element lies under the pointer's current position.
    bool IsPointerOverUIObject() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    void OnLanguage(const std::any& value);
    void OnLoadingDone();
    engine::Routine SetActiveFalseLater(double seconds);
    ZOLT::Callback languageListener_;
};

} // namespace game
