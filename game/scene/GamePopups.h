#pragma once
// The framework's popups in the game scene: the rating popup, the force-update popup, the
// developer's notice panel and the no-internet notice, built on the play canvas and handed to the
// framework root.
namespace engine {
class GameObject;
}

namespace ZOLT {
class RateController;
class ZOLT3rdLib;
}

namespace game {

/// The rating popup ("RatePopup", inactive): five stars "Star 1" to "Star 5" (lowest first, each
/// calling RateController::ClickChoose), "RateSubmit" (submitRate) and "RateNoThanks" (shown by
/// the controller after its delay). Becomes the root's `_popupRate`.
ZOLT::RateController* BuildRatePopup(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root);

/// The force-update popup ("ForceUpdatePopup", inactive): "ForceUpdateYes" opens the store page
/// (ZOLT3rdLib::GotoMarket, through Application::OpenURL), "ForceUpdateNo" and the dimmed
/// backdrop "ForceUpdatePanel" close it. The root adds quitting to the last two when the remote
/// rule forces the update. Becomes the root's `_popupForceUpdate`, `_forceUpdateNo` and
/// `_forceUpdateBlackPanel`.
engine::GameObject* BuildForceUpdatePopup(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root);

/// The notice panel ("NoticePanel", inactive) carrying NotiManager, which the developer gesture
/// opens; "NoticeClose" hides it again. Becomes the root's `_notiDebug`.
engine::GameObject* BuildNoticePanel(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root);

/// The no-internet notice ("NoInternet", inactive): a bar across the top of the screen that the
/// framework root shows exactly while the device has no connection. It takes no presses.
/// Becomes the root's `_noInternetDebug`.
engine::GameObject* BuildNoInternetIndicator(engine::GameObject& canvas, ZOLT::ZOLT3rdLib& root);

} // namespace game
