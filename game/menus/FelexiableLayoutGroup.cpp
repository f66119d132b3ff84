/*
 * Computes the whole grid in one pass: the child count and fit type settle rows and columns, the
 * rectangle then gives the cell size, and finally the collected children get their positions and
 * sizes. The order is fixed, since cell sizes divide by the row and column counts and positions
 * multiply the cell sizes.
 */
#include "game/menus/FelexiableLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/Debug.h"

#include <cmath>

namespace game {

namespace {

// Rounds up for positive values: 7 children over 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int n, int d) { return (n + d - 1) / d; }

/// A fixed count the scene left below 1 would divide by zero.
int AtLeastOne(int& count, const char* what, const std::string& owner) {
    if (count < 1) {
        ZOLT::Debug::LogError("FelexiableLayoutGroup " + owner + ": " + what + " " + std::to_string(count) +
                              " is below 1, using 1");
        // The reference is to the group's own field, so the corrected count stays and the next
        // pass does not log it again.
        count = 1;
    }
    return count;
}

} // namespace

void FelexiableLayoutGroup::CalculateLayoutInputVertical() {
    if (!HasOwner()) return;
    const int n = gameObject().transform().ChildCount();
    if (n == 0) return;   // nothing to place; the cells keep their size
    // Five children start as a 3 by 3 grid; Width then keeps the 3 columns and cuts the rows to 2.
    if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::Heigh) {
        FitX = FitY = true;
        rows = columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    if (fitType == FitType::Width || fitType == FitType::FixedColum)
        rows = CeilDiv(n, AtLeastOne(columns, "columns", gameObject().name));
    if (fitType == FitType::Heigh || fitType == FitType::FixedRow)
        columns = CeilDiv(n, AtLeastOne(rows, "rows", gameObject().name));
    AtLeastOne(rows, "rows", gameObject().name);
    AtLeastOne(columns, "columns", gameObject().name);

    const engine::RectTransform* rt = rectTransform();
    const glm::vec2 size = rt ? rt->Size() : glm::vec2(0.0f);
    const float c = static_cast<float>(columns), r = static_cast<float>(rows);
    if (FitX)
        cellSize.x = size.x / c - 2.0f * spacing.x / c - static_cast<float>(padding.left) / c -
                     static_cast<float>(padding.right) / c;
    if (FitY)
        cellSize.y = size.y / r - 2.0f * spacing.y / r - static_cast<float>(padding.top) / r -
                     static_cast<float>(padding.bottom) / r;

    for (size_t k = 0; k < rectChildren_.size(); ++k) {
        // With 3 columns, k = 5 lands in column 2 of row 1.
        const int column = static_cast<int>(k) % columns, row = static_cast<int>(k) / columns;
        SetChildAlongAxis(rectChildren_[k], 0,
                          cellSize.x * column + spacing.x * column + static_cast<float>(padding.left), cellSize.x);
        SetChildAlongAxis(rectChildren_[k], 1,
                          cellSize.y * row + spacing.y * row + static_cast<float>(padding.top), cellSize.y);
    }
}

} // namespace game
