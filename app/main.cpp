// Tilt & Sip: the command line, then the program it asks for.
#include "app/CommandLine.h"
#include "app/GameProgram.h"

#include <cstdio>

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // In a page RunProgram does not return: the browser calls the frames, and its objects stay in
    // its stack frame. A caller with objects of its own to destroy would give that frame up as
    // the page's loop starts, so main keeps none on the stack there (nor a temporary).
    static const app::CommandLine cl = app::CommandLine::Parse(argc, argv);
#else
    const app::CommandLine cl = app::CommandLine::Parse(argc, argv);
#endif
    if (!cl.error.empty()) {
        std::fprintf(stderr, "tiltandsip: %s\n\n%s", cl.error.c_str(), app::CommandLine::Usage(app::DemoNames()).c_str());
        return app::kExitUsage;
    }
    if (cl.help) {
        std::fputs(app::CommandLine::Usage(app::DemoNames()).c_str(), stdout);
        return app::kExitOk;
    }
#ifdef __EMSCRIPTEN__
    static const app::ProgramHooks hooks;
    return app::RunProgram(cl, hooks);
#else
    return app::RunProgram(cl);
#endif
}
