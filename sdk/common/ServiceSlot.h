#pragma once
// The process-wide slot behind each stand-in's Get/Install: created on first use by a factory,
// replaceable by tests.
#include <functional>
#include <memory>
#include <mutex>

namespace sdk {

/// Holds one service instance of interface I. Get creates it with the factory when empty.
/// Install(nullptr) destroys the current one (its worker threads are joined) outside the lock.
/// A reference from Get stays valid until the next Install; only tests and the app's shutdown
/// install.
template <class I>
class ServiceSlot {
public:
    explicit ServiceSlot(std::function<std::unique_ptr<I>()> factory) : factory_(std::move(factory)) {}

    I& Get() {
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = factory_();
        return *instance_;
    }
    void Install(std::unique_ptr<I> service) {
        std::unique_ptr<I> old;
        {
            std::lock_guard lock(mutex_);
            old = std::move(instance_);
            instance_ = std::move(service);
        }
        old.reset();
    }

private:
    std::mutex mutex_;
    std::function<std::unique_ptr<I>()> factory_;
    std::unique_ptr<I> instance_;
};

} // namespace sdk
