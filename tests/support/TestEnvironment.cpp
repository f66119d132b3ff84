// Linked into every test binary: tests run headless, with the packaged assets of this checkout,
// however they are started (ctest, the binary itself, a debugger).
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("TS_ASSETS", TS_TEST_ASSETS, 0);
    }
} const g_environment;
} // namespace

// Asynchronous operations still waiting when a test's engine goes away are dropped with it, by
// design; the leak checker would report their coroutine frames at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
