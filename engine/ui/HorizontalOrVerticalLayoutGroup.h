#pragma once
// A row or a column of children with spacing between them.
#include "engine/ui/LayoutGroup.h"

namespace engine {

/// With `childControlWidth/Height` the group sets the children's sizes: their preferred size
/// (a child group's preferred size, otherwise its current size), grown to fill the group when
/// `childForceExpand...` is set. Without it the children keep their sizes and are only placed,
/// aligned by childAlignment. Its preferred size (for a ContentSizeFitter) is the padding plus
/// the children's sizes plus the spacing.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min, float& preferred,
                    float& flexible) const;
};

} // namespace engine
