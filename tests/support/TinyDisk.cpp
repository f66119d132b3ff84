/*
 * Gives a test a size-limited tmpfs that it can fill and free again. If the mount fails, dir_
 * stays an ordinary folder, so callers must check Mounted() before filling it.
 */
#include "support/TinyDisk.h"

#include <fmt/format.h>

#include <fstream>

#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

TinyDisk::TinyDisk(const std::string& name, int kiB)
    : dir_(std::filesystem::temp_directory_path() / fmt::format("{}-{}", name, ::getpid())) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::create_directories(dir_, ec);
    const std::string options = fmt::format("size={}k", kiB);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TinyDisk::~TinyDisk() {
    // Unmounting comes first, as a mount point cannot be removed.
    if (mounted_) ::umount(dir_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void TinyDisk::Fill() {
    std::ofstream out(dir_ / "filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'x');
    // Flushing each block makes a full disk show at once and end the loop; 4096 blocks of 4096
    // bytes cap it at 16 MiB.
    for (int i = 0; i < 4096 && out; ++i) out << block << std::flush;
}

void TinyDisk::Free() {
    std::error_code ec;
    std::filesystem::remove(dir_ / "filler", ec);
}

} // namespace testing_support
