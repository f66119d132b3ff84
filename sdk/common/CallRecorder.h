#pragma once
// Every stand-in keeps the calls it received, so tests can read what the framework asked of it.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// A thread-safe list of call descriptions ("Fetch(0)", "LogEvent(screen_view_data)").
/// Descriptions never carry keys or tokens in the clear. Only the latest kKept calls are kept,
/// so a long run's memory stays flat.
class CallRecorder {
public:
    static constexpr std::size_t kKept = 4096;

    void Record(std::string call);
    std::vector<std::string> Calls() const;
    /// Number of kept calls that start with `prefix`.
    int Count(std::string_view prefix) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<std::string> calls_;
};

} // namespace sdk
