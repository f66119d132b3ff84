#pragma once
// The grid of a drink-menu page: rows and columns chosen from the number of children, cells sized
// to fill the group's rectangle.
#include "engine/ui/LayoutGroup.h"

#include <glm/vec2.hpp>

namespace game {

/// A layout group that places its active children in a grid, left to right and top to bottom,
/// inside `padding`. The grid is worked out when the layout asks for the vertical input (the
/// child rectangles are known by then); the set-layout passes do nothing. Rows and columns count
/// every child, inactive ones included, while only the active children are placed, so a hidden
/// tile keeps its cell empty instead of moving the others.
///
/// `Uniform`, `Width` and `Heigh` switch `FitX` and `FitY` on and make the grid square (ceiling of
/// the square root of the child count); `Width` and `FixedColum` then derive the rows from
/// `columns`, `Heigh` and `FixedRow` the columns from `rows`. With `FitX` / `FitY` the cell size
/// is computed from the rectangle and written back to `cellSize`; otherwise `cellSize` is used.
/// A fixed count below 1 is refused with an error line and taken as 1.
class FelexiableLayoutGroup : public engine::LayoutGroup {
    ENGINE_COMPONENT(FelexiableLayoutGroup)
public:
    enum class FitType { Uniform = 0, Width = 1, Heigh = 2, FixedRow = 3, FixedColum = 4 };

    FitType fitType = FitType::Uniform;
    int rows = 0;
    int columns = 0;
    glm::vec2 cellSize{0.0f};
    glm::vec2 spacing{0.0f};
    bool FitX = false;
    bool FitY = false;

    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
};

} // namespace game
