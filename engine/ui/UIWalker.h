#pragma once
// Walks the UI of a canvas in draw order, tracking the clip rectangles of masks.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

/// Draw order: an object's graphics (in component order), then its children in sibling order,
/// depth first; inactive objects and disabled graphics are skipped. Under a RectMask2D the clip
/// is the intersection of the masks' screen rectangles (x, y, width, height). Shared by the
/// drawing and the ray cast so that what is hit is exactly what is seen.
class UIWalker {
public:
    struct Visit {
        Graphic* graphic;
        const std::vector<glm::vec4>* clips;   // outermost first; empty: unclipped
    };
    /// `enterMask` / `leaveMask` are called around the subtree of every enabled mask.
    static void Walk(Canvas& root, const std::function<void(const Visit&)>& visit,
                     const std::function<void(glm::vec4)>& enterMask = {}, const std::function<void()>& leaveMask = {});
    /// Whether p lies inside every clip rectangle.
    static bool InsideClips(const std::vector<glm::vec4>& clips, glm::vec2 p);
};

} // namespace engine
