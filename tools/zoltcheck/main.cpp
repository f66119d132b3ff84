// zoltcheck: the framework's design-time checks, run from the command line.
//   zoltcheck firebase-json DIR   exactly one google-services.json below DIR?
//   zoltcheck firebase-xml DIR    the one *google-services.xml below DIR (its path is printed)
//   zoltcheck sublibs             rebuilds the child-library list of the services scene and prints it
// Exit status 0 when the check passes, 1 when it fails, 2 for a usage error.
#include "app/demos/ServicesDemo.h"
#include "framework/core/MasterLib.h"
#include "framework/core/ZOLT3rdLib.h"

#include "engine/core/Engine.h"
#include "engine/core/ManualClock.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: zoltcheck firebase-json DIR | firebase-xml DIR | sublibs\n", stderr);
    return 2;
}

int SubLibs() {
    engine::ManualClock clock;
    engine::Application app;
    app.SetPersistentDataPath((std::filesystem::temp_directory_path() / "zoltcheck").string());
    engine::Engine engine(clock, &app);
    app::BuildServicesScene(engine.scene());
    ZOLT::ZOLT3rdLib* root = engine.scene().FindObjectOfType<ZOLT::ZOLT3rdLib>(true);
    if (!root) {
        std::fputs("zoltcheck: the scene has no ZOLT3rdLib\n", stderr);
        return 1;
    }
    root->GetSubLib();
    for (const auto& lib : root->ChildLibs())
        if (lib) std::printf("%s\n", lib->name.c_str());
    return root->ChildLibs().empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "sublibs" && argc == 2) return SubLibs();
    if (argc != 3) return Usage();
    const std::string dir = argv[2];
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "zoltcheck: %s is not a folder\n", dir.c_str());
        return 2;
    }
    if (command == "firebase-json") return ZOLT::ZOLT3rdLib::CheckFirebaseJS(dir) ? 0 : 1;
    if (command == "firebase-xml") {
        const std::string path = ZOLT::ZOLT3rdLib::CheckFirebaseXml(dir);
        if (path.empty()) return 1;
        std::printf("%s\n", path.c_str());
        return 0;
    }
    return Usage();
}
