#pragma once
// A server on 127.0.0.1 that takes a GET of "/stalled" and holds the answer back until released
// (tests of clients that must not wait on a stalled network). Link cpp-httplib to use it.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class StalledServer {
public:
    StalledServer() {
        server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            arrived_ = true;
            cv_.notify_all();
            cv_.wait(lock, [&] { return released_; });
            res.status = 503;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) {
            serving_ = std::thread([this] { server_.listen_after_bind(); });
            while (!server_.is_running()) std::this_thread::yield();
        }
    }
    ~StalledServer() {
        Release();
        server_.stop();
        if (serving_.joinable()) serving_.join();
    }
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;

    /// The port served, or 0 or less when none could be bound.
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stalled"; }
    /// True once a request has arrived, waiting at most `limit`.
    bool WaitForRequest(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return arrived_; });
    }
    /// True when Release was called within `limit` (by the test or another thread).
    bool WaitForRelease(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return released_; });
    }
    /// Lets every held request answer (503).
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool arrived_ = false, released_ = false;
    int port_ = 0;
    std::thread serving_;
};

} // namespace test_support
