/*
 * Runs a star rating popup and, for a top rating, the platform's review flow. Awake collects the
 * filled star pictures, OnEnable lights them and starts the delay for the refusal button, and
 * ClickChoose records the chosen star. submitRate stores that a rating was given, hides the popup
 * and, for the fifth star, starts RequestReviews on another object. That routine waits first for a
 * ticket and then for the launch it allows.
 */
#include "framework/rating/RateController.h"

#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/ZOLT3rdLib.h"

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"

namespace ZOLT {

void RateController::Awake() {
    if (auto* stars = _starManTrans.Get()) {
        for (auto* star : stars->transform().Children()) {
            // ClickChoose matches positions in _starManager with sibling indexes, so the two line
            // up only while each star before a given one has a child to collect.
            if (star->ChildCount() == 0) continue;
            auto& filled = star->GetChild(0)->gameObject();
            filled.SetActive(true);
            _starManager.emplace_back(&filled);
        }
    }
    if (auto* button = _noThankButton.Get()) {
        engine::Ref<RateController> self(this);
        button->onClick.AddListener([self] {
            auto* rc = self.Get();
            if (!rc) return;
            // The callback hears the refusal before the popup is deactivated.
            if (rc->_callback) rc->_callback(false);
            rc->Hide();
        });
    }
}

void RateController::OnEnable() {
    for (auto& star : _starManager)
        if (auto* g = star.Get()) g->SetActive(true);
    _waitShowNoThank = StartCoroutine(ShowNoThankLater());
}

void RateController::OnDisable() {
    // Hiding the popup before the delay is over cancels the pending reveal of the button.
    if (_waitShowNoThank.Running()) StopCoroutine(_waitShowNoThank);
}

engine::Routine RateController::ShowNoThankLater() {
    co_await engine::WaitForSeconds(_delayTimeShowNoButton);
    if (auto* button = _noThankButton.Get()) button->gameObject().SetActive(true);
}

void RateController::ClickChoose(engine::Transform* t) {
    if (!t) return;
    // The index counts from zero: the third star gives 2, so pictures 0 to 2 stay lit, 3 and 4 go
    // dark and _starRate becomes 2.
    const int s = t->GetSiblingIndex();
    for (size_t i = 0; i < _starManager.size(); ++i)
        if (auto* g = _starManager[i].Get()) g->SetActive(static_cast<int>(i) <= s);
    _starRate = s;
}

void RateController::submitRate() {
    engine::PlayerPrefs::SetInt(CONSTANT::RATE_CHECK, 1);
    // As an index, 4 is the fifth star. The initial 5 passes too, so submitting without a choice
    // counts as a top rating, matching the fully lit row.
    if (_starRate < 4) {
        Hide();
        return;
    }
    if (_callback) _callback(true);
    Hide();
    auto* host = ZOLT3rdLib::Instant();
    if (!host || !host->IsActiveAndEnabled()) {
        Debug::LogError("[Kestan3rdLib]==> No active ZOLT3rdLib to run the in-app review on <==");
        return;
    }
    // The routine gets a reference instead of this pointer, because it runs on the host and may
    // outlast the popup.
    host->StartCoroutine(RequestReviews(engine::Ref<RateController>(this), [] {}));
}

// Static, so it can finish without a controller: self is resolved again at each use and its fields
// are updated only if it still exists.
engine::Routine RateController::RequestReviews(engine::Ref<RateController> self, std::function<void()> afterReview) {
    using sdk::review::ReviewErrorCode;
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----1 <==");
    sdk::review::Review& service = sdk::review::Review::Get();
    if (auto* rc = self.Get()) rc->_reviewManager = &service;
    auto request = service.RequestReviewFlow();
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----2 <==");
    // Raw pointers in the predicates: the locals keep the operations alive, and GCC 12 may
    // destroy a co_await operand's lambda twice, which must not touch a reference count.
    auto* requestOp = request.get();
    engine::WaitUntil requestDone([requestOp] { return requestOp->IsDone(); });
    co_await requestDone;
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----3 <==");
    // The result is read only after this check; an error ends the routine without calling
    // afterReview.
    if (request->Error() != ReviewErrorCode::NoError) {
        Debug::LogError(std::string("[Kestan3rdLib]==> requestFlowOperation-----4-error: ") +
                        sdk::review::ReviewErrorCodeName(request->Error()) + " <==");
        co_return;
    }
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----5 <==");
    // A local copy, so the launch does not depend on the controller still holding the ticket.
    const sdk::review::PlayReviewInfo ticket = request->Result();
    if (auto* rc = self.Get()) rc->_playReviewInfo = ticket;
    auto launch = service.LaunchReviewFlow(ticket);
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----6 <==");
    auto* launchOp = launch.get();
    engine::WaitUntil launchDone([launchOp] { return launchOp->IsDone(); });
    co_await launchDone;
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----7 <==");
    // Cleared before the error check, so a failed launch drops the ticket as well.
    if (auto* rc = self.Get()) rc->_playReviewInfo.reset();
    if (launch->Error() != ReviewErrorCode::NoError) {
        Debug::LogError(std::string("[Kestan3rdLib]==> launchFlowOperation-----8-error: ") +
                        sdk::review::ReviewErrorCodeName(launch->Error()) + " <==");
        co_return;
    }
    Debug::Log("[Kestan3rdLib]==> RequestReviews-----9 <==");
    if (afterReview) afterReview();
}

} // namespace ZOLT
