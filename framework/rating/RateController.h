#pragma once
// The rating popup: a row of stars, a submit control and a no-thanks control that appears after
// a delay. A top rating asks the platform's review service for an in-app review.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "sdk/review/Review.h"

#include <functional>
#include <optional>
#include <vector>

namespace ZOLT {

/// Component on the popup object. Shown and given its callback by ZOLT3rdLib::ShowPopUpRate.
/// Any submitted rating stores "RATE" = 1. The review flow runs as a routine on the framework
/// root (which stays active after the popup hides); without a root it is skipped with an error.
class RateController : public engine::Component {
    ENGINE_COMPONENT(RateController)
public:
    float _delayTimeShowNoButton = 3.0f;
    engine::Ref<engine::Button> _noThankButton;
    /// The object whose children are the star controls, lowest rating first.
    engine::Ref<engine::GameObject> _starManTrans;
    std::vector<engine::Ref<engine::GameObject>> _starManager;
    int _starRate = 5;
    sdk::review::Review* _reviewManager = nullptr;
    std::optional<sdk::review::PlayReviewInfo> _playReviewInfo;
    engine::RoutineHandle _waitShowNoThank;
    std::function<void(bool)> _callback;

    void setCallBack(std::function<void(bool)> callBack) { _callback = std::move(callBack); }
    /// Chooses the star `t` (a child of `_starManTrans`).
    void ClickChoose(engine::Transform* t);
    void submitRate();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

    /// The in-app review flow; `afterReview` runs after a successful launch.
    static engine::Routine RequestReviews(engine::Ref<RateController> self, std::function<void()> afterReview);

private:
    engine::Routine ShowNoThankLater();
    void Hide() { gameObject().SetActive(false); }
};

} // namespace ZOLT
