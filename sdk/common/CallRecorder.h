#pragma once
// Every stand-in keeps the calls it received, so tests can read what the framework asked of it.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// A thread-safe list of call descriptions ("Fetch(0)", "LogEvent(screen_view_data)").
/// Descriptions never carry keys or tokens in the clear.
class CallRecorder {
public:
    void Record(std::string call);
    std::vector<std::string> Calls() const;
    /// Number of recorded calls that start with `prefix`.
    int Count(std::string_view prefix) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace sdk
