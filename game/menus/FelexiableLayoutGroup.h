#pragma once
// The grid of a drink menu page: rows and columns chosen from the number of children, cells
// sized to the group's rectangle.
#include "engine/ui/LayoutGroup.h"

#include <glm/vec2.hpp>

namespace game {

/// A layout group of the UI kit. It lays out in the vertical input pass, once the base has
/// collected the active child rectangles; its set-layout passes do nothing. The grid counts
/// every child (inactive ones included) when it chooses rows and columns, and places only the
/// active ones, row by row from the top-left corner inside `padding`.
///
/// `Uniform`, `Width` and `Heigh` make the grid square (ceiling of the square root of the child
/// count) and fit both cell sides to the rectangle; `Width`/`FixedColum` then keep `columns` and
/// derive the rows, `Heigh`/`FixedRow` keep `rows` and derive the columns. In the fixed modes
/// `FitX` and `FitY` stay as set. A fixed count below 1 is taken as 1, with an error line.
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
