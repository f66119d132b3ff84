#pragma once
// Facts about the running application and the few things it can ask of the platform.
#include <string>
#include <vector>

namespace engine {

/// One interface for the application's identity and platform requests. The desktop shell and
/// the tests use this class directly; a mobile backend would override the platform calls.
class Application {
public:
    virtual ~Application() = default;

    /// Version string of the build ("0.1.0").
    virtual std::string Version() const { return version_; }
    void SetVersion(std::string v) { version_ = std::move(v); }
    /// Package identifier (a build setting).
    virtual std::string PackageId() const { return packageId_; }
    void SetPackageId(std::string id) { packageId_ = std::move(id); }
    /// Folder for files that survive restarts; created on first use. Without a setting it is the
    /// platform's preference path for the game.
    virtual std::string PersistentDataPath() const;
    void SetPersistentDataPath(std::string dir) { dataPath_ = std::move(dir); }

    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// Screen sleep time-out in seconds; kNeverSleep keeps the screen awake.
    static constexpr int kNeverSleep = -1;
    int SleepTimeout() const { return sleepTimeout_; }
    virtual void SetSleepTimeout(int t) { sleepTimeout_ = t; }

    /// Opens a URL with the platform (a browser or store). Every URL is also kept for tests.
    virtual void OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedURLs() const { return opened_; }
    /// When false, OpenURL only records (tests, headless runs).
    void SetLaunchURLs(bool on) { launchUrls_ = on; }

    virtual void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    std::string version_ = TS_VERSION;
    std::string packageId_ = TS_PACKAGE_ID;
    mutable std::string dataPath_;
    int targetFrameRate_ = 60;
    int sleepTimeout_ = 0;
    std::vector<std::string> opened_;
    bool launchUrls_ = false;
    bool quitRequested_ = false;
};

} // namespace engine
