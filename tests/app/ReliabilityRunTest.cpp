// The game scene started on a disk that is full: the player's store is kept, read as it is, and
// what the player unlocked stays unlocked, in the game and in the file once space is back.
#include "GameRun.h"

#include "engine/core/ReadWholeFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/items/CupManager.h"
#include "support/FaultyDisk.h"
#include "support/TinyDisk.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* kScript = R"(# to the drink menu
5.4   tap   492,912
5.6   tap   "Play"
)";

TEST(ReliabilityRunTest, AFullDiskKeepsThePlayersStoreAndUnlocks) {
    app_test::GameRun run("tiltandsip-full-disk/data", kScript, "{}");
    const std::string store = (run.dir() / engine::PlayerPrefs::kFileName).string();
    ASSERT_TRUE(engine::PlayerPrefs::Open(store));
    engine::PlayerPrefs::SetString("CUP", "0,5,8");
    for (int i = 0; i < 300; ++i) engine::PlayerPrefs::SetInt(fmt::format("reward_{}", i), i);
    engine::PlayerPrefs::Close();

    testing_support::FaultyDisk disk;
    disk.mode = testing_support::FaultyDisk::Mode::Full;
    ASSERT_TRUE(run.Start());
    run.RunUntil(7.0);
    EXPECT_EQ(engine::PlayerPrefs::Path(), store);
    EXPECT_FALSE(std::filesystem::exists(store + ".corrupt-1"));
    const std::string logTxt = engine::ReadWholeFile((run.dir() / "log.txt").string()).value_or("");
    EXPECT_NE(logTxt.find("cannot be written"), std::string::npos) << logTxt;
    auto* cups = game::CupManager::Instant();
    ASSERT_NE(cups, nullptr);
    for (const char* id : {"5", "8"})
        EXPECT_NE(std::find(cups->IDCupUnlock().begin(), cups->IDCupUnlock().end(), id), cups->IDCupUnlock().end())
            << id;

    // Space is freed; closing writes what the run held back, and the file has every unlock.
    disk.mode = testing_support::FaultyDisk::Mode::Normal;
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::Open(store));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("reward_299", -1), 299);
    const std::string cup = engine::PlayerPrefs::GetString("CUP");
    EXPECT_NE(cup.find('5'), std::string::npos) << cup;
    EXPECT_NE(cup.find('8'), std::string::npos) << cup;
    engine::PlayerPrefs::Close();
}

// Captures of the game onto a disk that fills up: the failed one is reported, never listed as
// written, and the earlier file of that name stays whole.
TEST(ReliabilityRunTest, ACaptureOnAFullDiskIsReportedAndKeepsTheEarlierFile) {
    testing_support::TinyDisk disk("tiltandsip-capture-disk", 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here; the full-disk capture is not run";
    app_test::GameRun run("tiltandsip-capture-full/data", kScript, "{}", disk.Dir());
    ASSERT_TRUE(run.Start());
    run.RunUntil(6.5);
    const std::string first = run.Capture("menu.png");
    ASSERT_EQ(first, disk.Path("menu.png"));
    const auto before = engine::ReadWholeFile(first);
    ASSERT_TRUE(before && before->size() > 1000);
    disk.Fill();
    run.RunUntil(7.0);
    EXPECT_EQ(run.Capture("menu.png"), "");
    EXPECT_EQ(engine::ReadWholeFile(first), before);
    const std::string logTxt = engine::ReadWholeFile((run.dir() / "log.txt").string()).value_or("");
    EXPECT_NE(logTxt.find("SavePng: cannot write " + first), std::string::npos);
    EXPECT_EQ(run.log.Count("Screen capture written: " + first), 1) << "only the first one";
}

// A second game started on a data folder a running game uses does not start: it says why and
// exits with EX_TEMPFAIL (75), and the running game's store is untouched.
TEST(ReliabilityRunTest, ASecondGameOnADataFolderInUseRefusesToStart) {
#ifndef TS_GAME_BINARY
    GTEST_SKIP() << "the game binary is not built with the tests";
#else
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("tiltandsip-second-{}", ::getpid());
    std::filesystem::remove_all(dir);
    // This process is the running game.
    ASSERT_TRUE(engine::PlayerPrefs::OpenInFolder(dir.string()));
    engine::PlayerPrefs::SetString("CUP", "0,5,8");
    const std::string err = (dir / "second.stderr").string();
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    const std::string dataDir = dir.string();
    std::vector<std::string> args = {TS_GAME_BINARY, "--headless", "--virtual-clock", "--seconds", "2",
                                     "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TS_GAME_BINARY, &io, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 75);
    const std::string said = engine::ReadWholeFile(err).value_or("");
    EXPECT_NE(said.find("tiltandsip: the data folder '" + dataDir + "' is in use by another running game"),
              std::string::npos)
        << said;
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "0,5,8");
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::OpenInFolder(dataDir));
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "0,5,8");
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
#endif
}

} // namespace
