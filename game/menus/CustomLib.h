#pragma once
// The start of the game scene: the loading screen's done-conditions, the app-open ad and the drink
// menu once loading is done, the native ads the language notice asks for, and the click sound of
// every press on the user interface.
#include "engine/core/Component.h"
#include "engine/ui/RaycastResult.h"

#include <any>
#include <vector>

namespace game {

/// One in the game scene; nobody calls it. At creation it subscribes to "LAN_1ST" on the event
/// bus. On its first frame it starts the loading screen with four done-conditions and a 5-second
/// maximum: 0 is met once an app-open ad is loaded, 3 once an interstitial is loaded, 1 and 2 by
/// the language notice — at once on later launches, when native ads 0 and 1 have been shown on
/// the first launch. When loading ends it offers app-open ad 0 (whose callback, whatever it
/// reports, initialises the mediation banner), builds the drink menu (`MenuSelection::Init`) and
/// hides the menu again 0.1 s later (`SetActiveFalse`); the scene's own controls show it.
/// A missing manager leaves its step out, with the managers' own warning.
class CustomLib : public engine::Component {
    ENGINE_COMPONENT(CustomLib)
public:
    static constexpr float kHideMenuAfter = 0.1f;

    /// Hides the drink menu's object.
    void SetActiveFalse();
    /// Whether the pointer's current screen position is over any user-interface element.
    bool IsPointerOverUIObject();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    void OnLanguage(const std::any& value);
    void OnLoadingDone();
    engine::Routine HideMenuLater();
    std::vector<engine::RaycastResult> hits_;   // kept so a press allocates nothing
};

} // namespace game
