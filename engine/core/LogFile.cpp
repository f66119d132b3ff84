/*
 * Appends lines to a file and moves it aside once it is large enough. The constructor and Write
 * both rename the current file to OldPath and then rely on Reopen, which also sets the size that
 * the next rotation check reads.
 */
#include "engine/core/LogFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

LogFile::LogFile(std::string path, std::uint64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) std::filesystem::rename(path_, OldPath(), ec);
    Reopen();
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

std::string LogFile::OldPath() const {
    std::filesystem::path p(path_);
    return (p.parent_path() / (p.stem().string() + ".old" + p.extension().string())).string();
}

bool LogFile::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

bool LogFile::Reopen() {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "ab");
    size_ = 0;
    if (!file_) return false;
    std::error_code ec;
    // Append mode keeps old content when a rename has failed, so counting starts from the real
    // size.
    const auto size = std::filesystem::file_size(path_, ec);
    if (!ec) size_ = size;
    return true;
}

bool LogFile::Write(std::string_view line, std::string& error) {
    std::lock_guard lock(mutex_);
    // The check comes before the write, so with a limit of 100 a 50-byte line at size 99 still
    // goes in, giving 150 with its newline, and the next call rotates.
    if (file_ && size_ >= maxBytes_) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(path_, OldPath(), ec);
        // When it cannot be moved the file goes on growing rather than being cut.
    }
    if (!file_ && !Reopen()) {
        error = std::strerror(errno);
        return false;
    }
    // Cleared so that an earlier failure's code is not reported; when the failing call sets none,
    // ENOSPC stands in.
    errno = 0;
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF &&
                    std::fflush(file_) == 0;
    if (!ok) {
        error = std::strerror(errno ? errno : ENOSPC);
        std::clearerr(file_);
        return false;
    }
    size_ += line.size() + 1;
    return true;
}

} // namespace engine
