#pragma once
// Easing curves a tween can follow (the curves themselves come from tweeny).

namespace engine {

/// How a tween's progress (0 to 1 over its duration) maps onto its value.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
};

/// The eased progress for a linear progress `t` in [0, 1]; exact at 0 and 1.
float Evaluate(Ease ease, float t);
/// "Linear", "InQuad", ...
const char* EaseName(Ease ease);

} // namespace engine
