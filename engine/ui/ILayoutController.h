#pragma once
// A component that sets rectangles during the layout (a layout group, a fitter).

namespace engine {

/// Called after the matching ILayoutElement pass, parents before children; an object's own
/// fitters (ILayoutSelfController) before its groups.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

/// A controller that sizes its own object (fitters) rather than its children.
class ILayoutSelfController : public ILayoutController {};

} // namespace engine
