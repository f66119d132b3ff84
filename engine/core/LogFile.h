#pragma once
// The log file of the persistent data folder (log.txt), kept to a bounded size.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

/// On opening, the log of the previous run becomes "<name>.old.txt" (log.old.txt). Once the
/// file passes kMaxBytes it is rotated the same way: it becomes log.old.txt (replacing the one
/// before) and a fresh log.txt goes on, so the two together never hold much more than twice
/// kMaxBytes. A failing write (full disk) is reported once by `Write`'s answer and the file is
/// tried again with the next line; nothing already written is truncated. Thread-safe.
class LogFile {
public:
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 20;  // 1 MiB

    explicit LogFile(std::string path, std::uint64_t maxBytes = kMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool IsOpen() const;
    /// The path of the previous log ("log.old.txt" beside "log.txt").
    std::string OldPath() const;
    /// Appends `line` and a newline, flushed. False when the line could not be written
    /// (`error` says why).
    bool Write(std::string_view line, std::string& error);

private:
    bool Reopen();
    std::string path_;
    std::uint64_t maxBytes_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

} // namespace engine
