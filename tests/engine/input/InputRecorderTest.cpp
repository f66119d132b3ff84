// The recorder turns live SDL events into script lines on the frames they reach the game, and
// the game reads exactly what a replay of the written script gives it, frame by frame.
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/SdlEvents.h"

#include "support/SceneHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// motion and button share storage in the SDL_Event union, so just the one that belongs to the type
// is filled. A type other than motion is taken to be the left button.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// The braces zero the remaining fields, the repeat flag among them, so each press counts as a
// fresh one and not as a key being held.
SDL_Event Key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

// SDL gives touch positions as fractions of the window, 0 to 1, where the mouse events above use
// pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

/// What the game can read of one frame's input.
std::string Snapshot(const InputState& s) {
    // One line of text per frame lets a single string comparison cover buttons, pointer, keys,
    // acceleration and touches. Each group of three digits is down, held, up. The stream writes
    // floats with six significant digits, so smaller differences do not count.
    std::ostringstream o;
    o << s.ButtonDown(0) << s.ButtonHeld(0) << s.ButtonUp(0) << " " << s.PointerPosition().x << ","
      << s.PointerPosition().y;
    for (KeyCode k : {KeyCode::LeftArrow, KeyCode::S, KeyCode::Space})
        o << " " << s.KeyDown(k) << s.KeyHeld(k) << s.KeyUp(k);
    const glm::vec3 a = s.Acceleration();
    o << " " << a.x << "," << a.y << "," << a.z;
    for (const Touch& t : s.Touches()) o << " f" << t.fingerId << ":" << TouchPhaseName(t.phase) << "@" << t.position.x;
    return o.str();
}

TEST(InputRecorderTest, ARecordedPlayReplaysToTheSameInputFrameByFrame) {
    // The process id keeps two test runs at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("tiltandsip-record-" + std::to_string(::getpid()) + ".txt");
    constexpr int kFrames = 20;
    // Events delivered before the frame of the same number.
    std::map<int, std::vector<std::function<void(InputRecorder&)>>> events;
    // The event is captured by value because the call is made later, in the frame loop. SDL events
    // reach the recorder through SdlEvents, so the argument goes unused here; the background
    // switches further down are calls on the recorder itself.
    auto deliver = [](SDL_Event e) { return [e](InputRecorder&) { SdlEvents::Deliver(e); }; };
    events[1] = {deliver(Mouse(SDL_MOUSEMOTION, 10, 20)), deliver(Mouse(SDL_MOUSEMOTION, 30, 40)),
                 deliver(Mouse(SDL_MOUSEBUTTONDOWN, 30, 40))};
    events[2] = {deliver(Mouse(SDL_MOUSEBUTTONUP, 35, 45)), deliver(Mouse(SDL_MOUSEMOTION, 50, 60))};
    // A press and release in one frame: the game sees it held for a frame, in both runs.
    events[3] = {deliver(Mouse(SDL_MOUSEBUTTONDOWN, 70, 80)), deliver(Mouse(SDL_MOUSEBUTTONUP, 70, 80))};
    events[4] = {deliver(Key(SDL_KEYDOWN, SDLK_LEFT))};
    events[7] = {deliver(Key(SDL_KEYUP, SDLK_LEFT)), deliver(Key(SDL_KEYDOWN, SDLK_s))};
    events[8] = {deliver(Key(SDL_KEYUP, SDLK_s)), deliver(Key(SDL_KEYDOWN, SDLK_SPACE))};
    // The id SDL reports can be any number; the script numbers the fingers itself, and this one is
    // written as finger 0.
    events[9] = {deliver(Finger(SDL_FINGERDOWN, 1234567, 0.25f, 0.5f))};
    // Two moves in one frame: as with the mouse, the script keeps the last, 0.4.
    events[10] = {deliver(Finger(SDL_FINGERMOTION, 1234567, 0.3f, 0.5f)),
                  deliver(Finger(SDL_FINGERMOTION, 1234567, 0.4f, 0.5f))};
    events[12] = {deliver(Window(SDL_WINDOWEVENT_FOCUS_LOST))};
    events[13] = {[](InputRecorder& r) { r.SetBackground(true); }};
    events[15] = {[](InputRecorder& r) { r.SetBackground(false); }};
    events[17] = {deliver(SDL_Event{SDL_QUIT})};

    std::vector<std::string> recorded;
    bool quitRecorded = false;
    {
        // With a step of 0.1 s, frame f falls at script time f x 0.1, so the events of frame 7 are
        // expected in the file at 0.7000.
        testing_support::SceneHarness h{0.1};
        InputRecorder recorder(h.clock, file.string(), {"a test recording"});
        ASSERT_TRUE(recorder.IsOpen());
        h.engine.AddSystem(&recorder);
        for (int f = 0; f < kFrames; ++f) {
            // Delivered ahead of the frame that reads them. Frames without an entry get an empty
            // list from the map, and nothing is sent.
            for (auto& e : events[f]) e(recorder);
            h.Frame();
            recorded.push_back(Snapshot(recorder.State()));
        }
        quitRecorded = h.app.QuitRequested();
        // The engine holds a plain pointer, and the recorder, declared after h, is destroyed
        // before it, so it has to be taken out first. The block ends here so that the recorder is
        // gone before the file is read.
        h.engine.RemoveSystem(&recorder);
    }
    EXPECT_TRUE(quitRecorded) << "the window's close reaches the game through the script";

    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(file);
    // Times are cut to a tenth of a millisecond: each line is due in its own frame.
    for (const char* line : {"# a test recording\n", "0.1000 move 30,40\n0.1000 press 30,40\n",
                             "0.2000 release 35,45\n0.2000 move 50,60\n", "0.3000 press 70,80\n0.3000 release 70,80\n",
                             "0.4000 keydown LeftArrow\n", "0.7000 keyup LeftArrow\n0.7000 keydown S\n0.7000 shake 0.5\n",
                             "0.9000 finger 0 down 0.25,0.5\n", "1.0000 finger 0 move 0.4,0.5\n", "1.2000 cancel\n",
                             "1.3000 background\n", "1.5000 foreground\n", "1.7000 quit\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("move 10,20"), std::string::npos) << "moves within a frame leave only the last";
    EXPECT_NE(text.find(" tilt -"), std::string::npos) << "the held arrow turns the device left\n" << text;
    // Only one quit: the one recorded; the closing one is left out.
    EXPECT_EQ(text.find("quit"), text.rfind("quit"));

    // The replay of the file, on the same frames.
    testing_support::SceneHarness h{0.1};
    ScriptedInput replay(h.clock);
    EXPECT_EQ(replay.Load(text, "recording"), 0);
    h.engine.AddSystem(&replay);
    for (int f = 0; f < kFrames; ++f) {
        h.Frame();
        // Frame numbers match between the runs because both harnesses start afresh with the same
        // step; another step here would make the script's lines due on other frames.
        EXPECT_EQ(Snapshot(replay.State()), recorded[static_cast<size_t>(f)]) << "frame " << f;
    }
    EXPECT_TRUE(h.app.QuitRequested());
    h.engine.RemoveSystem(&replay);
}

TEST(InputRecorderTest, ARecordingEndedByTheProgramClosesWithAQuitOnItsLastFrame) {
    const fs::path file = fs::temp_directory_path() / ("tiltandsip-record-end-" + std::to_string(::getpid()) + ".txt");
    {
        testing_support::SceneHarness h{0.25};
        InputRecorder recorder(h.clock, file.string());
        h.engine.AddSystem(&recorder);
        h.RunFrames(5);  // script time 0 to 1
        h.engine.RemoveSystem(&recorder);
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(file);
    // No events were delivered, so the closing quit is the whole file. It stands on the fifth
    // frame, 4 x 0.25 = 1, and not one step after it.
    EXPECT_EQ(text, "1.0000 quit\n");
    // Cut, not rounded: as 0.5250 the line would lie just after the frame's own time of 0.52499999
    // and a replay would be late with it by one frame.
    EXPECT_EQ(InputRecorder::FormatTime(0.52499999), "0.5249");
    EXPECT_EQ(InputRecorder::FormatTime(12.0), "12.0000");
    EXPECT_EQ(InputRecorder::FormatTime(0), "0");
}

TEST(InputRecorderTest, AFileThatCannotBeWrittenIsSaidOnce) {
    testing_support::SceneHarness h{0.1};
    // The recorder is not added to an engine here, so the error line comes from its construction
    // alone, and IsOpen tells the caller that nothing will be recorded.
    InputRecorder recorder(h.clock, "/nonexistent-folder/recording.txt");
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_EQ(h.log.Count("cannot write the recording '/nonexistent-folder/recording.txt'", LogLevel::Error), 1);
}

} // namespace
