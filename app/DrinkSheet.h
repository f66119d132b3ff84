#pragma once
// The contact sheet of the drinks: every drink poured into its own cup in the game scene as a
// player would in Play mode, left to settle, captured and laid out beside its menu tile with its
// name, in one PNG. It is how the drinks' art is reviewed:
//   tiltandsip --demo sheet --headless --virtual-clock --seconds 600 --capture DIR   # DIR/sheet.png
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class AppShell;
}

namespace app {

/// Drives the game scene it is placed in: opens the drink menu, then for each drink of `drinks`
/// taps its tile, holds each valve in turn (the level's pour time shared among them), lets the
/// drink settle, captures the screen and goes back to the menu. When every drink is done it
/// writes the sheet to `output` and, with `quitWhenDone`, ends the app. A drink that is missing
/// or whose tile cannot be opened gets an empty cell and a warning line.
class DrinkSheet : public engine::Component {
    ENGINE_COMPONENT(DrinkSheet)
public:
    /// Drink IDs in sheet order (all of the catalogue's when left empty).
    std::vector<int> drinks;
    /// The sheet's PNG; the single captures go beside it (sheet_drink_<ID>.png).
    std::string output = "sheet.png";
    /// Seconds of pouring in all, shared by the drink's valves.
    float pourSeconds = 6.0f;
    /// Seconds the drink rests before its capture.
    float settleSeconds = 2.5f;
    bool quitWhenDone = false;

    /// True once the sheet has been written (or could not be).
    bool Done() const { return step_ == Step::Done; }
    /// The drinks whose cell holds a capture.
    int Captured() const { return captured_; }

    void Start() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    enum class Step { Loading, Open, Pour, Settle, Capture, Back, Compose, Done };
    struct Cell {
        int id = -1;
        std::string name, tile, capture;
        // The cup's part of the capture, in capture pixels from the top-left.
        int x = 0, y = 0, w = 0, h = 0;
    };
    void Next(Step s, double wait);
    void Compose();

    Step step_ = Step::Loading;
    double at_ = 0.0;   // scene time the current step may go on
    size_t index_ = 0, valve_ = 0;
    int captured_ = 0;
    std::vector<Cell> cells_;
};

/// The `--demo sheet` scene: the game scene with a DrinkSheet over every drink; ads stay away
/// from the picture and every drink is open.
void BuildDrinkSheet(engine::AppShell& shell);

} // namespace app
