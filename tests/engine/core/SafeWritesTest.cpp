// Records written on a full disk: captures, whole files and the log file.
#include "engine/core/LogFile.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/core/WriteFileAtomically.h"
#include "engine/render/Renderer.h"
#include "support/SceneHarness.h"
#include "support/TinyDisk.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A tiny tmpfs of its own, where the test may mount one; the test is skipped otherwise.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test goes on without the
        // small disk.
        if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here; the full-disk cases are not run";
    }
    void Fill() { disk.Fill(); }
    std::string Path(const char* name) const { return disk.Path(name); }

    testing_support::TinyDisk disk{"full-disk"};
};

TEST_F(FullDiskTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(Path("report.txt"), "the old report", why)) << why;
    Fill();
    // The new text is much longer than the old one, so it cannot fit into the room the old file
    // already takes up.
    EXPECT_FALSE(WriteFileAtomically(Path("report.txt"), std::string(20000, 'n'), why));
    EXPECT_NE(why.find("space"), std::string::npos) << why;
    EXPECT_EQ(ReadWholeFile(Path("report.txt")), "the old report");
    EXPECT_FALSE(fs::exists(Path("report.txt.tmp")));
}

TEST_F(FullDiskTest, ACaptureThatCannotBeWrittenIsNotReportedAsWritten) {
    testing_support::SceneHarness h;
    PixelBuffer small(2, 2);
    ASSERT_TRUE(SavePng(small, Path("shot.png")));
    const auto before = ReadWholeFile(Path("shot.png"));
    Fill();
    PixelBuffer big(256, 256);
    // The bytes vary so that the PNG does not shrink much: 256 * 256 pixels of 4 bytes are 262144
    // bytes, but one plain colour would compress to very little and might still fit.
    for (std::size_t i = 0; i < big.rgba.size(); ++i) big.rgba[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    h.log.Clear();
    EXPECT_FALSE(SavePng(big, Path("shot.png")));
    EXPECT_EQ(h.log.Count("SavePng: cannot write " + Path("shot.png"), LogLevel::Error), 1) << h.log.Text();
    EXPECT_EQ(ReadWholeFile(Path("shot.png")), before);
    EXPECT_FALSE(SavePng(big, Path("new.png")));
    EXPECT_FALSE(fs::exists(Path("new.png")));
}

TEST_F(FullDiskTest, TheLogFileReportsAFailedLineAndKeepsWhatItHas) {
    LogFile log(Path("log.txt"));
    std::string why;
    ASSERT_TRUE(log.Write("first line", why)) << why;
    Fill();
    bool failed = false;
    // A full disk may still have a little room in the log's last block, so the first lines can
    // succeed; the loop goes on to the first failure, or gives up after 200 lines.
    for (int i = 0; i < 200 && !failed; ++i) failed = !log.Write(std::string(200, 'l'), why);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadWholeFile(Path("log.txt")).value_or("").substr(0, 11), "first line\n");
    disk.Free();
    // The same LogFile object has to recover by itself, without being opened again.
    EXPECT_TRUE(log.Write("after space was freed", why)) << why;
}

TEST(LogFileTest, RotatesAtItsSizeAndKeepsThePreviousRun) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("logfile-{}", getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "log.txt").string();
    // Written before the LogFile is made, which moves it aside to the old name when it opens.
    std::ofstream(file) << "previous run\n";
    {
        LogFile log(file, 1000);
        EXPECT_EQ(log.OldPath(), (dir / "log.old.txt").string());
        EXPECT_EQ(ReadWholeFile(log.OldPath()), "previous run\n");
        std::string why;
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(log.Write(fmt::format("line {:03} {}", i, std::string(40, '.')), why));
        // 100 lines of 49 bytes: rotated at 1000 bytes, never more than one line past it.
        EXPECT_LE(fs::file_size(file), 1000u + 49u);
        EXPECT_LE(fs::file_size(log.OldPath()), 1000u + 49u);
        EXPECT_GE(fs::file_size(log.OldPath()), 1000u);
        EXPECT_NE(ReadWholeFile(file).value_or("").find("line 099"), std::string::npos);
    }
    EXPECT_EQ(LogFile::kMaxBytes, 1u << 20);
    fs::remove_all(dir);
}

} // namespace
