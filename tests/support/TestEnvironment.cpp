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

// The HTTP server library of the loopback tests is a prebuilt Debian library without
// ThreadSanitizer instrumentation: the hand-overs between its own threads are invisible to the
// sanitizer, which then reports races inside it. Only reports that pass through it are muted.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
