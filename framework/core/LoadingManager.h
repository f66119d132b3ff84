#pragma once
// The loading popup at start: a bar that is full after a maximum time, numbered done-conditions
// that finish it early, and the callbacks that learn which conditions were met.
#include "framework/core/Singleton.h"

#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <functional>
#include <vector>

namespace ZOLT {

/// Singleton. The bar (a Slider from 0 to 100) fills at a constant speed over `_maxTimeLoading`
/// seconds; once every condition is met the rest fills within 0.2 s. At 100 the popup hides,
/// "screen_view_data" goes out twice (loading_end, lobby_start) and the done callbacks get the
/// condition flags. The value 0.2 of `_maxTimeLoading` marks "not set yet" and "finishing"; the
/// comparisons with it are exact. Main thread only; every operation returning the manager chains.
class LoadingManager : public Singleton<LoadingManager> {
    ENGINE_COMPONENT(LoadingManager)
public:
    using DoneCallback = std::function<void(const std::vector<bool>&)>;

    bool _isUseLoading = true;
    float _maxTimeLoading = 0.2f;
    int _numberCondition = 0;
    std::vector<bool> _conditionDone;
    engine::Ref<engine::GameObject> _loadingPopUp;
    engine::Ref<engine::Slider> _loading;
    engine::Ref<engine::Text> _loadingText;
    engine::Ref<engine::Text> _versionText;
    /// Done callbacks, called in the order they were added.
    std::vector<DoneCallback> _onDone;
    float _loadingMaxvalue = 0;
    bool _isLoadingStart = false;

    static constexpr float kFinishing = 0.2f;

    /// A time that is not a positive number is refused with an error line.
    LoadingManager* SetMaxTimeLoading(float maxTime);
    LoadingManager* Init(DoneCallback onDone);
    LoadingManager* Init(int numberCondition, DoneCallback onDone);
    /// Marks conditions once loading runs (a condition reported before Init waits for it).
    LoadingManager* DoneCondition(const std::vector<int>& ids);
    template <class... Ids> LoadingManager* DoneCondition(int id, Ids... more) {
        return DoneCondition(std::vector<int>{id, static_cast<int>(more)...});
    }
    /// Polls `predicate` every 0.5 s while loading runs (240 s at most from the call), then marks
    /// the condition 1.5 s later; a throwing predicate is logged and counts as met.
    LoadingManager* DoneConditionSelf(int id, std::function<bool()> predicate);
    /// After the end: calls back at once; otherwise adds the callback once loading has started
    /// (or after 240 s).
    LoadingManager* AddOnDoneLoadingAsync(DoneCallback callback);
    void StopLoading();

    void Start() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    void OnBarChanged(float value);
    float BarValue() const;
    static engine::Task<void> waitToSetDoneCondition(engine::Ref<LoadingManager> self, int id);
    static engine::Task<void> waitSelfDoneCondition(engine::Ref<LoadingManager> self, int id,
                                                    std::function<bool()> predicate);
    static engine::Task<void> AddDoneLoading(engine::Ref<LoadingManager> self, DoneCallback callback);
    void SetCondition(int id);
};

} // namespace ZOLT
