// A process of its own for PlayerPrefsTest: opens the store named on the command line, writes
// k0 = 0 ... k49 = 49 and returns from main without closing it, so the store is closed by the
// normal exit alone. A fresh process carries none of the state an earlier test of the calling
// binary left behind (threads, windows), which a forked copy of that binary would.
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include <fmt/format.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    engine::Log::SetStderr(false);
    if (!engine::PlayerPrefs::Open(argv[1])) return 3;
    for (int i = 0; i < 50; ++i) engine::PlayerPrefs::SetInt(fmt::format("k{}", i), i);
    return 0;
}
