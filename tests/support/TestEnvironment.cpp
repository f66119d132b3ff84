// Linked into every test binary: tests run headless however they are started (ctest, the binary
// itself, a debugger); the packaged assets are the link the build puts beside the binary.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} const g_environment;
} // namespace

// The HTTP server library of the loopback tests is a prebuilt Debian library without
// ThreadSanitizer instrumentation: the hand-overs between its own threads are invisible to the
// sanitizer, which then reports races inside it. Only reports that pass through it are muted.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
