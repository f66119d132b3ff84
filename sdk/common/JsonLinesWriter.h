#pragma once
// Appends one JSON object per line to a file of the persistent data folder (analytics.jsonl,
// attribution.jsonl), as things happen, so a crash loses nothing already written.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace sdk {

/// Owns nothing but the file name; each Append opens, writes one line, flushes and closes.
/// Thread-safe. A write that fails logs one error line per writer. The latest kKept records
/// (written or not) are also kept in memory, as compact text, for Records(); older ones live
/// only in the file, so a long run's memory stays flat.
class JsonLinesWriter {
public:
    /// `fileName` is a plain name such as "analytics.jsonl"; it is placed in ServicesConfig's data
    /// folder as it stands when the writer is created.
    static constexpr std::size_t kKept = 4096;

    explicit JsonLinesWriter(std::string fileName);

    void Append(const nlohmann::json& record);
    std::string Path() const { return path_; }
    std::vector<nlohmann::json> Records() const;

private:
    std::string path_;
    mutable std::mutex mutex_;
    std::deque<std::string> records_;
    bool reportedFailure_ = false;
};

/// A short, non-reversible fingerprint of a secret (an SDK key or event token), so records can tell
/// tokens apart without holding them in the clear. "" for an empty secret.
std::string SecretFingerprint(const std::string& secret);

} // namespace sdk
