#pragma once
// The social SDK: initialisation and app activation.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk::social {

/// Interface of the social SDK. Thread-safe.
class Social {
public:
    virtual ~Social() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts initialising; `onInitComplete` runs on a worker thread after the configured latency
    /// (never inside the call). A second Init while initialised completes at once on a worker.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    /// Reports that the app was activated; ignored (with a warning) before initialisation.
    virtual void ActivateApp() = 0;
    virtual int Activations() const = 0;
    virtual std::vector<std::string> Calls() const = 0;

    static Social& Get();
    static void Install(std::unique_ptr<Social> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::social
