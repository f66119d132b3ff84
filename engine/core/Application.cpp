/*
 * Resolves and creates the folder for saved files, and records URLs before optionally handing them
 * to the platform.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <filesystem>

namespace engine {

std::string Application::PersistentDataPath() const {
    // The path is worked out once and cached, hence the mutable member; a path set beforehand
    // skips this block.
    if (dataPath_.empty()) {
        if (char* p = SDL_GetPrefPath("TiltAndSip", "TiltAndSip")) {
            dataPath_ = p;
            SDL_free(p);
            while (!dataPath_.empty() && (dataPath_.back() == '/' || dataPath_.back() == '\\')) dataPath_.pop_back();
        } else {
            dataPath_ = std::filesystem::temp_directory_path().string() + "/tiltandsip";
        }
    }
    // Runs on every call, so a folder deleted meanwhile is recreated. With an error code a failure
    // is logged instead of thrown, and the path is returned anyway.
    std::error_code ec;
    std::filesystem::create_directories(dataPath_, ec);
    if (ec) Log::Error("Cannot create the data folder " + dataPath_ + ": " + ec.message());
    return dataPath_;
}

void Application::OpenURL(const std::string& url) {
    opened_.push_back(url);
    Log::Info("OpenURL: " + url);
    if (launchUrls_ && SDL_OpenURL(url.c_str()) != 0) Log::Warning(std::string("OpenURL failed: ") + SDL_GetError());
}

} // namespace engine
