// Tilt & Sip: the command line, then the program it asks for.
#include "app/CommandLine.h"
#include "app/GameProgram.h"

#include <cstdio>

int main(int argc, char** argv) {
    const app::CommandLine cl = app::CommandLine::Parse(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "tiltandsip: %s\n\n%s", cl.error.c_str(), app::CommandLine::Usage(app::DemoNames()).c_str());
        return app::kExitUsage;
    }
    if (cl.help) {
        std::fputs(app::CommandLine::Usage(app::DemoNames()).c_str(), stdout);
        return app::kExitOk;
    }
    return app::RunProgram(cl);
}
