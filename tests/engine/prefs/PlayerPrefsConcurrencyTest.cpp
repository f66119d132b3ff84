// The preference store's own threads (the last-good copy and the journal's sync) beside a game
// that keeps writing: nothing written is lost, every copy is whole, and closing waits for both.
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

int CountRows(const std::string& path) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

TEST(PlayerPrefsConcurrency, WritesGoOnWhileCopiesAndSyncsRunAndNoneIsLost) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("prefs-concurrency-{}", getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.db").string();
    engine::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Bursts of 64 changes start copies while the next writes (and their syncs) go on.
    for (int i = 0; i < 400; ++i) {
        PlayerPrefs::SetInt(fmt::format("key_{}", i % 150), i);
        if (i % 97 == 0) PlayerPrefs::SetString("note", fmt::format("at {}", i));
    }
    PlayerPrefs::WaitForLastGoodCopy();
    const int copied = CountRows(file + ".last-good");
    EXPECT_GE(copied, 150) << "a copy holds the store as it stood at a change";
    PlayerPrefs::SetInt("last", 1);
    PlayerPrefs::Close();
    EXPECT_EQ(log.Count("", engine::LogLevel::Warning), 0) << log.Text();
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
    EXPECT_EQ(CountRows(file), 152);
    EXPECT_EQ(CountRows(file + ".last-good"), 152) << "closing brings the copy up to date";
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (int k = 0; k < 150; ++k) EXPECT_EQ(PlayerPrefs::GetInt(fmt::format("key_{}", k)), k < 100 ? 300 + k : 150 + k) << k;
    EXPECT_EQ(PlayerPrefs::GetString("note"), "at 388");
    PlayerPrefs::Close();
    fs::remove_all(dir);
}

} // namespace
