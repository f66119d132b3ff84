#pragma once
// What a web page's own scripts may ask the running game (web build): where a UI element is on
// the screen and how the drink stands. The page's test drives the game by the browser's touch,
// tilt and shake and reads these answers; the functions serve every build so they are tested
// beside the rest.
#include <string>

namespace app {

class WebProbe {
public:
    /// One JSON object: "menu" (the drink menu is up), "playing" (a drink was started and the
    /// menu is not up), "drinking" (the drink may be drunk),
    /// "shakePrompt" (the empty cup asks for a shake), "emptyCup", "drops" (the liquid's drops
    /// still in play), "cupsUnlocked" (the cup unlock list the game holds, "" outside the play
    /// scene), "cupsStored" (that list as the preference store holds it) and "screen" ([width,
    /// height] in pixels).
    static std::string State();
    /// The centre of the active UI element `name` in screen pixels, origin lower-left, as
    /// {"x":..,"y":..}; "null" when no active element has that name.
    static std::string Point(const std::string& name);
};

} // namespace app
