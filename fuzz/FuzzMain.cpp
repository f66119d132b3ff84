// One libFuzzer executable per target: TS_FUZZ_TARGET names it (fuzz/CMakeLists.txt).
#include "fuzz/FuzzTargets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The final 0 keeps a value already in the environment, so the caller can override these three
    // defaults.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TS_ASSETS", TS_FUZZ_ASSETS, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::FuzzTarget* target = fuzz::Find(TS_FUZZ_TARGET);
    // A name missing from the table stops the run at its first input.
    if (!target) std::abort();
    target->run(data, size);
    return 0;
}
