#pragma once
// An HTTP server on 127.0.0.1 at a port the system picks, serving from a thread of the test
// process. Header-only: the test binaries that include it link cpp-httplib.
//   LoopbackServer server;
//   server.http.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
//   engine::WebRequest r(server.Url("/x"));
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
public:
    LoopbackServer() {
        http.set_keep_alive_max_count(1);  // one request per connection: nothing lingers at stop
        port = http.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    /// Lets held requests go, then stops and joins the server.
    ~LoopbackServer() {
        Release();
        http.stop();
        serving_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    /// Requests to `path` get no answer until Release(); then a 503.
    void Hold(const std::string& path) {
        http.Get(path, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return released_; });
            res.status = 503;
        });
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

    httplib::Server http;
    int port = -1;

private:
    std::thread serving_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

} // namespace testing_support
