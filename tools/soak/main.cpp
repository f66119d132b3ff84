// soak HOURS [DATA_DIR]: the game scene, headless on the virtual clock at 30 frames a second,
// played by a script that pours, tops, drinks and goes back to the menu once a minute. Every
// tenth of the run prints the process's resident memory, the real time the frames took (mean,
// 99th percentile, slowest) and the size of the records. At the end it compares memory with the
// end of the first minute: exit status 1 when it moved by more than 5% either way.
#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UIRuntime.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The second field of statm is the resident set in pages, so it is scaled by the system's page
// size: 25600 pages of 4096 bytes give 100 MiB. If the file can't be read, the result is 0.
double ResidentMiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A file that can't be sized, such as a log.old.txt that doesn't exist, counts as 0 instead of
// throwing.
double FileKiB(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0.0 : static_cast<double>(n) / 1024.0;
}

// One drink a minute, from the drink menu back to it, for `seconds` of play.
std::string Script(double seconds) {
    std::string s = "5.4 tap 492,912\n5.6 tap \"Play\"\n";
    // A round starts only if a full minute is left after it, so 3600 s gives 59 drinks, the last
    // starting at 3486 s. The final tap of a round comes at t + 37.5, well before the next round's
    // first at t + 60.2. Runs of 66 s or less get just the two opening taps.
    for (double t = 6.0; t + 60 < seconds; t += 60)
        s += fmt::format(
            "{0:.1f} tap \"Drink 0\"\n{1:.1f} hold \"Valve 0\" 11\n{2:.1f} tap \"Topping 1\"\n{3:.1f} tap \"Topping 3\"\n"
            "{4:.1f} tap \"Finish\"\n{5:.1f} tilt 180 0.5\n{6:.1f} tilt 0\n{7:.1f} shake 0.5\n{8:.1f} tap \"Back\"\n",
            t + 0.2, t + 1.0, t + 12.5, t + 13.1, t + 15, t + 20.5, t + 25, t + 30, t + 37.5);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 0.0;
    // atof turns text that isn't a number into 0, and the negated test also rejects NaN, so both
    // end at the usage message.
    if (!(hours > 0) || hours > 48) {
        std::fprintf(stderr, "usage: soak HOURS [DATA_DIR]   (0 < HOURS <= 48, virtual hours)\n");
        return 2;
    }
    const double total = hours * 3600.0;
    // The process id keeps runs that go on at the same time out of each other's default folder.
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / fmt::format("tiltandsip-soak-{}", ::getpid());
    std::error_code ec;
    // Whatever the folder already holds is deleted, a DATA_DIR given by the user included, so the
    // sizes reported at the end of each tenth start from nothing.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the script is on disk before
    // UIRuntime is given its path.
    std::ofstream(dir / "script.txt") << Script(total);
    std::ofstream(dir / "remote.json") << R"({"TOPING": "0,1,2,3,4", "Time_Inter": "20"})";
    std::ofstream(dir / "services.json")
        << nlohmann::json{{"remoteconfig", {{"source", (dir / "remote.json").string()}}}}.dump();

    ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // mixed, never played
    engine::AppShellOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.dataDir = dir.string();
    options.captureDir = dir.string();
    engine::AppShell shell(options);
    if (!shell.Init()) {
        std::fprintf(stderr, "soak: the app shell did not start\n");
        return 2;
    }
    engine::Log::SetStderr(false);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);  // the lines still go to log.txt
    // This hands out a pointer to the shell's own clock, which is why it is set back to null
    // before the shell is destroyed.
    sdk::ServicesConfig::SetClock(&shell.clock());
    sdk::ServicesConfig::SetDataDir(dir.string());
    sdk::ServicesConfig::LoadFile((dir / "services.json").string());
    {
        engine::UIRuntime input(shell.engine(), shell.clock(), (dir / "script.txt").string());
        app::BuildGameScene(shell);

        std::printf("soak: %.2f virtual hours, data folder %s\n", hours, dir.string().c_str());
        std::printf("%6s %10s %10s %9s %9s %9s %10s %10s\n", "tenth", "virtual s", "RSS MiB", "mean ms", "p99 ms",
                    "max ms", "log KiB", "jsonl KiB");
        std::vector<double> frameMs;
        double firstMinute = 0, worst = 0;
        bool sawMinute = false;
        for (int tenth = 1; tenth <= 10; ++tenth) {
            const double until = total * tenth / 10.0;
            frameMs.clear();
            while (shell.engine().realtime < until) {
                // Frame cost needs a real clock, because the shell's time is virtual.
                const auto start = std::chrono::steady_clock::now();
                if (!shell.RunFrame()) break;
                frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                // Checked after each frame, so a different rate set during a frame is put back to
                // 30 before the next.
                if (shell.app().TargetFrameRate() != 30) shell.app().SetTargetFrameRate(30);
                // The baseline is taken once, on the first frame that ends at or past 60 virtual
                // seconds.
                if (!sawMinute && shell.engine().realtime >= 60.0) {
                    sawMinute = true;
                    firstMinute = ResidentMiB();
                }
            }
            const double rss = ResidentMiB();
            // Memory is compared only at the end of a tenth, and shrinking counts like growth:
            // from 100 MiB to 94 gives 0.06, over the limit.
            if (sawMinute) worst = std::max(worst, std::abs(rss - firstMinute) / firstMinute);
            // The percentile and the maximum below are read by position, so they depend on this
            // sort.
            std::sort(frameMs.begin(), frameMs.end());
            double mean = 0;
            for (double f : frameMs) mean += f;
            mean = frameMs.empty() ? 0 : mean / static_cast<double>(frameMs.size());
            // The index stays below the size for any non-empty list: 10800 frames give 10692, a
            // single frame gives 0.
            const double p99 = frameMs.empty() ? 0 : frameMs[frameMs.size() * 99 / 100];
            const double mx = frameMs.empty() ? 0 : frameMs.back();
            double jsonl = 0;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().extension() == ".jsonl") jsonl += FileKiB(e.path());
            std::printf("%6d %10.0f %10.1f %9.3f %9.3f %9.3f %10.0f %10.0f\n", tenth, shell.engine().realtime, rss, mean,
                        p99, mx, FileKiB(dir / "log.txt") + FileKiB(dir / "log.old.txt"), jsonl);
            // Shows each row at once even when the output goes to a pipe or file, which matters in
            // a run of hours.
            std::fflush(stdout);
        }
        // A run that ends before the first minute has no baseline and counts as flat.
        const bool flat = !sawMinute || worst <= 0.05;
        std::printf("soak: memory after the first minute %.1f MiB; largest change %.1f%% (limit 5%%): %s\n", firstMinute,
                    worst * 100.0, flat ? "flat" : "GROWING");
        // The teardown happens inside this block, while the input runtime and the shell still
        // exist, and the services are reset before their clock is taken away.
        engine::PlayerPrefs::Close();
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(nullptr);
        if (!flat) return 1;
    }
    return 0;
}
