#pragma once
// A component that tells the layout how large its object would like to be.

namespace engine {

/// The layout asks every element in two passes, horizontal then vertical, children before
/// parents, so that a group can add up its children's sizes.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float MinWidth() const { return 0; }
    virtual float PreferredWidth() const { return 0; }
    virtual float FlexibleWidth() const { return 0; }
    virtual float MinHeight() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    virtual float FlexibleHeight() const { return 0; }
};

} // namespace engine
