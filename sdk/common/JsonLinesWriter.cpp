/*
 * Turns each JSON record into one line of text, appends it to a file and keeps the same text in a
 * bounded list, which Records parses back. One mutex covers both steps, so concurrent writers
 * cannot mix their lines. SecretFingerprint shortens a secret to eight hex digits for such
 * records.
 */
#include "sdk/common/JsonLinesWriter.h"

#include "engine/core/Log.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace sdk {

JsonLinesWriter::JsonLinesWriter(std::string fileName)
    : path_((std::filesystem::path(ServicesConfig::DataDir()) / fileName).string()) {}

void JsonLinesWriter::Append(const nlohmann::json& record) {
    std::lock_guard lock(mutex_);
    // Replacement of invalid UTF-8 keeps one bad parameter from costing the whole line.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    // The error code replaces an exception; a folder that could not be made shows up as a failed
    // open below.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) out << line << '\n';
    out.flush();
    if (!out && !reportedFailure_) {
        reportedFailure_ = true;
        engine::Log::Error(fmt::format("[services] cannot append to {}; records are kept in memory only", path_));
    }
    records_.push_back(std::move(line));
    if (records_.size() > kKept) records_.pop_front();
}

std::vector<nlohmann::json> JsonLinesWriter::Records() const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    out.reserve(records_.size());
    // With exceptions off, a line that did not parse would become a discarded value.
    for (const auto& line : records_) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

std::string SecretFingerprint(const std::string& secret) {
    if (secret.empty()) return "";
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : secret) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Only the upper 32 bits are kept, so two different secrets can share a fingerprint.
    return fmt::format("{:08x}", static_cast<std::uint32_t>(h >> 32));
}

} // namespace sdk
