#include "game/menus/FelexiableLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/Debug.h"

#include <cmath>

namespace game {

namespace {

int CeilDiv(int n, int d) { return (n + d - 1) / d; }

/// A fixed count of rows or columns below 1 would divide by zero: refused, taken as 1.
int AtLeastOne(int& count, const char* what, const engine::GameObject& owner) {
    if (count < 1) {
        ZOLT::Debug::LogError(std::string("FelexiableLayoutGroup: ") + what + " must be at least 1, not " +
                                  std::to_string(count) + "; using 1",
                              &owner);
        count = 1;
    }
    return count;
}

} // namespace

void FelexiableLayoutGroup::CalculateLayoutInputVertical() {
    if (!HasOwner()) return;
    engine::RectTransform* rect = rectTransform();
    const int n = transform().ChildCount();
    if (!rect || n == 0) return;   // nothing to lay out, and no grid to size

    if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::Heigh) {
        FitX = true;
        FitY = true;
        rows = columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    }
    if (fitType == FitType::Width || fitType == FitType::FixedColum)
        rows = CeilDiv(n, AtLeastOne(columns, "columns", gameObject()));
    if (fitType == FitType::Heigh || fitType == FitType::FixedRow)
        columns = CeilDiv(n, AtLeastOne(rows, "rows", gameObject()));

    const glm::vec2 size = rect->Size();
    const float c = static_cast<float>(columns), r = static_cast<float>(rows);
    const float cellWidth = size.x / c - 2.0f * spacing.x / c - static_cast<float>(padding.left) / c -
                            static_cast<float>(padding.right) / c;
    const float cellHeight = size.y / r - 2.0f * spacing.y / r - static_cast<float>(padding.top) / r -
                             static_cast<float>(padding.bottom) / r;
    cellSize.x = FitX ? cellWidth : cellSize.x;
    cellSize.y = FitY ? cellHeight : cellSize.y;

    const auto& children = rectChildren();
    for (size_t k = 0; k < children.size(); ++k) {
        const int column = static_cast<int>(k) % columns;
        const int row = static_cast<int>(k) / columns;
        const float x = cellSize.x * static_cast<float>(column) + spacing.x * static_cast<float>(column) +
                        static_cast<float>(padding.left);
        const float y = cellSize.y * static_cast<float>(row) + spacing.y * static_cast<float>(row) +
                        static_cast<float>(padding.top);
        SetChildAlongAxis(children[k], 0, x, cellSize.x);
        SetChildAlongAxis(children[k], 1, y, cellSize.y);
    }
}

} // namespace game
