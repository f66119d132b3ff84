#pragma once
// Finds UI elements of the running scene by name, for scripted input and tests.
#include <glm/glm.hpp>

#include <optional>
#include <string>

namespace engine {

class RectTransform;

/// Names are matched against active objects that carry a RectTransform under a Canvas of the
/// current engine's scene. A plain name matches the first such object with that name (in
/// creation order); "Panel/Play" matches an object named Play whose parent is named Panel.
class UILocator {
public:
    static RectTransform* Find(const std::string& name);
    /// Centre of the element's rectangle in screen pixels (origin lower-left), or nothing.
    static std::optional<glm::vec2> ScreenPointOf(const std::string& name);
};

} // namespace engine
