/*
 * Plays a fixed input script through the running game without drawing, and composes a contact
 * sheet from the few frames that are drawn. Play steps the shell until a shot's time comes, puts
 * the render system back for one frame, reads the pixels and takes it out again. If the render
 * system was in the engine at the start, it is put back at the end. Script and Shots share one
 * time line, so moving a step of the script means moving the shots that depend on it.
 */
#include "app/AttractRun.h"

#include "app/ContactSheet.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>

namespace app {
namespace {

// Frames of 1/30 s: the play looks the same and takes a quarter of the work of 120.
constexpr int kFrameRate = 30;

} // namespace

const char* AttractRun::Script() {
    return R"(# The attract run: one drink made and drunk by itself.
5.4   tap   492,912      # closes the app-open ad that follows the loading
6.0   tap   "Play"
6.8   tap   "Drink 0"
7.6   hold  "Valve 0" 11
19.0  tap   "Topping 1"
19.3  tap   "Topping 1"
19.6  tap   "Topping 2"
21.5  tap   "Finish"
27    tilt  180 0.5      # upside down: the drink runs out into the mouth
31.5  tilt  0
36.5  shake 0.5          # the empty cup asks for a shake: the drink pours back
39    tilt  180 0.5
43.5  tilt  0
44.5  tap   "Back"
)";
}

// Times must ascend, because Play only moves forward. "Pouring" at 10.0 falls inside the hold that
// the script starts at 7.6.
const std::vector<AttractRun::Shot>& AttractRun::Shots() {
    static const std::vector<Shot> shots = {
        {1.5, "Loading"},        {5.7, "Home"},         {6.5, "Drink menu"},  {10.0, "Pouring"},
        {18.4, "Poured"},        {20.8, "Toppings in"}, {23.0, "Finished"},   {29.0, "Drinking"},
        {36.2, "Shake to refill"}, {38.6, "Refilled"},  {41.0, "Drunk again"}, {46.0, "Back to the menu"},
    };
    return shots;
}

std::string AttractRun::Play(engine::AppShell& shell, const std::string& sheetPath,
                             const std::function<void(const Shot&)>& onShot) {
    engine::Engine& engine = shell.engine();
    engine::RenderSystem& render = shell.renderSystem();
    const int width = shell.renderer().Width(), height = shell.renderer().Height();
    const bool drawing = engine.GetSystem<engine::RenderSystem>() == &render;
    // Undrawn frames run without the render system, so the screen is given the renderer's size by
    // hand.
    engine::Screen::SetSizeWithoutRenderer(width, height);
    if (drawing) engine.RemoveSystem(&render);
    auto frame = [&] {
        const bool more = shell.RunFrame();
        // Checked after each frame, so a rate the game sets during that frame is back at 30 before
        // the next.
        if (shell.app().TargetFrameRate() != kFrameRate) shell.app().SetTargetFrameRate(kFrameRate);
        return more;
    };
    ContactSheet sheet("Tilt & Sip: a drink, start to finish");
    bool running = true;
    for (const Shot& shot : Shots()) {
        while (running && engine.realtime < shot.at) running = frame();
        if (!running) break;
        // The frame of the shot is drawn (the screen's picture) and kept.
        engine.AddSystem(&render);
        // If the game stops on this very frame its picture is still kept; the loop then ends at
        // the next shot.
        running = frame();
        sheet.Add(shot.label, shell.renderer().ReadPixels());
        engine.RemoveSystem(&render);
        if (onShot) onShot(shot);
    }
    if (drawing) {
        engine.AddSystem(&render);
        engine::Screen::SetSizeWithoutRenderer(0, 0);
    }
    if (sheet.Frames().size() < Shots().size())
        engine::Log::Warning(fmt::format("Attract run: the game stopped after {} of {} moments", sheet.Frames().size(),
                                         Shots().size()));
    const engine::PixelBuffer pixels = sheet.Compose(shell.renderer().Text());
    if (pixels.Empty() || !engine::SavePng(pixels, sheetPath)) return {};
    engine::Log::Info(fmt::format("Attract run: contact sheet of {} frames written: {}", sheet.Frames().size(), sheetPath));
    return sheetPath;
}

} // namespace app
