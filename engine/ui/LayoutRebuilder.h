#pragma once
// Runs the layout of a UI subtree now.
namespace engine {

class RectTransform;

/// The layout runs in four passes over the active objects of a subtree: the elements'
/// horizontal input (children first), the controllers' horizontal layout (parents first), then
/// the same two for the vertical axis. The UI system runs it for every canvas once per frame
/// before drawing; call ForceRebuildLayout when code needs the new rectangles at once (after
/// adding children to a group, say).
class LayoutRebuilder {
public:
    static void ForceRebuildLayout(RectTransform& root);
};

} // namespace engine
