#pragma once
// A small tmpfs of a test's own, to see what the game does when the disk is full.
#include <filesystem>
#include <string>

namespace testing_support {

/// Mounts a tmpfs of `kiB` KiB on a fresh folder where the test may mount one (Mounted() says
/// whether it could; a test skips otherwise), unmounts and removes it on destruction.
class TinyDisk {
public:
    explicit TinyDisk(const std::string& name, int kiB = 64);
    ~TinyDisk();
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Dir() const { return dir_; }
    std::string Path(const std::string& file) const { return (dir_ / file).string(); }
    /// Takes every free byte left (in a file named "filler").
    void Fill();
    /// Gives the space back.
    void Free();

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

} // namespace testing_support
