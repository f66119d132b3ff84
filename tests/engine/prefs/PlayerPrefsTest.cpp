#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "support/FaultyDisk.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using testing_support::FaultyDisk;

namespace {

// Gives each test its own folder, store path and log capture. Nothing is opened here: a test opens
// the store itself, so it can prepare the file or the disk first.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run side by side out
        // of each other's folders.
        dir = fs::temp_directory_path() /
              fmt::format("prefs-{}-{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so a folder left by an earlier run may already exist under
        // this name; its old store would change the results.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.db").string();
    }
    void TearDown() override {
        // The store outlives the fixture object, so it is closed before its folder is deleted and
        // the next test starts with none open.
        PlayerPrefs::Close();
        fs::remove_all(dir);
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::string file;
    // A new fixture is built for every test, so counts start at zero; a test with several phases
    // calls Clear between them.
    engine::LogCapture log;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopenWithTheirTypes) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("SOUND", 0);
    PlayerPrefs::SetInt("TIME_PLAY", -1);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("CUP", "5,8,12");
    PlayerPrefs::SetString("empty", "");
    // The explicit length is in bytes: 32 ASCII bytes up to and including the newline, then one
    // three-byte UTF-8 character, 35 in all. Editing the text means recounting, as a larger number
    // would read past the literal.
    PlayerPrefs::SetString("text", std::string("quote ' \"; DROP TABLE prefs; --\n\xe0\xa4\xb9", 35));
    PlayerPrefs::SetString("a'; DELETE FROM prefs; --", "key is data");
    // The key changes type from int to text between the two writes; after the reopen only the
    // later one may remain.
    PlayerPrefs::SetInt("overwritten", 1);
    PlayerPrefs::SetString("overwritten", "now text");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    // The default differs from the stored value here and on the next line, so a lost key cannot
    // pass for a kept one.
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("TIME_PLAY", 7), -1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "5,8,12");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString("text"), std::string("quote ' \"; DROP TABLE prefs; --\n\xe0\xa4\xb9", 35));
    EXPECT_EQ(PlayerPrefs::GetString("a'; DELETE FROM prefs; --"), "key is data");
    // A key holds one type: reading it as another answers the default.
    EXPECT_EQ(PlayerPrefs::GetString("overwritten"), "now text");
    // The earlier int 1 must be gone: the answer is the default 42, neither 1 nor a conversion of
    // the text.
    EXPECT_EQ(PlayerPrefs::GetInt("overwritten", 42), 42);
    EXPECT_EQ(PlayerPrefs::GetString("SOUND", "none"), "none");
    EXPECT_EQ(PlayerPrefs::Path(), file);
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
}

TEST_F(PlayerPrefsTest, AbsentKeysAnswerDefaultsAndDeletesAreDurable) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("LAN"));
    EXPECT_EQ(PlayerPrefs::GetInt("LAN", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("DRINK"), "");
    PlayerPrefs::SetInt("LAN", 2);
    PlayerPrefs::SetInt("RATE", 1);
    PlayerPrefs::SetString("keep", "x");
    PlayerPrefs::DeleteKey("LAN");
    // Deleting a key that was never set must leave the other keys alone; RATE is checked after the
    // reopen.
    PlayerPrefs::DeleteKey("never-there");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("LAN"));
    EXPECT_TRUE(PlayerPrefs::HasKey("RATE"));
    // The store is closed and reopened after this, so the checks below show that the deletion
    // reached the file and not just the values in memory.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("RATE"));
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
}

TEST_F(PlayerPrefsTest, TheDataFolderStoreUsesItsFixedName) {
    ASSERT_TRUE(PlayerPrefs::OpenInFolder((dir / "data").string()));  // the folder is made
    PlayerPrefs::SetString("date_ads_break", "2026-12-23 00:00:00");
    EXPECT_EQ(PlayerPrefs::Path(), (dir / "data" / PlayerPrefs::kFileName).string());
    PlayerPrefs::Close();
    // The name is spelled out instead of using kFileName. If the constant changed, this would open
    // another, empty store and the value below would be missing, which protects the files players
    // already have.
    ASSERT_TRUE(PlayerPrefs::Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(PlayerPrefs::GetString("date_ads_break"), "2026-12-23 00:00:00");
}

TEST_F(PlayerPrefsTest, WithoutAFileTheStoreLivesInMemory) {
    // No Open comes before the writes, so they go to a store that has no path.
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::Path(), "");
    PlayerPrefs::SetInt("SOUND", 0);
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
    // For a store without a file, closing discards the values; a later test cannot inherit them.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("SOUND"));
}

TEST_F(PlayerPrefsTest, ABadFileIsSetAsideAndAFreshStoreTakesItsPlace) {
    // A valid store whose header has been overwritten, plain text, and a half-written store.
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // 200 values of 100 bytes are at least 20,000 bytes, enough to spread the table over several
    // 4096-byte pages.
    for (int i = 0; i < 200; ++i) PlayerPrefs::SetString(fmt::format("k{}", i), std::string(100, 'v'));
    PlayerPrefs::Close();
    const std::string valid = ReadFile(file);
    // Two whole pages are the minimum for the truncated case: its cut at 5000 bytes lies 904 bytes
    // into the second page, so the first one survives complete.
    ASSERT_GT(valid.size(), 8192u);
    std::string zeroedHeader = valid;
    std::fill(zeroedHeader.begin(), zeroedHeader.begin() + 100, '\0');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"zeroed header", zeroedHeader},
        {"text", "this is not a database, just some words that are long enough to matter"},
        {"truncated", valid.substr(0, 5000)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Starting from an empty folder makes the set-aside copy take the suffix .corrupt-1 in
        // every case; a copy left by the previous case would occupy that name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFile(file, bytes);
        log.Clear();

        EXPECT_TRUE(PlayerPrefs::Open(file));
        // Together with the next line: exactly one error is logged, and it is the one that reports
        // the move.
        EXPECT_EQ(log.Count("set aside", engine::LogLevel::Error), 1) << log.Text();
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
        EXPECT_TRUE(log.Contains(file));
        // The damaged file is kept byte for byte, so nothing that might still be recovered from it
        // is lost by opening the store.
        EXPECT_EQ(ReadFile(file + ".corrupt-1"), bytes);
        // What can still be read of a cut store comes along unchanged; the others hold nothing.
        if (std::string(what) != "truncated") {
            EXPECT_FALSE(PlayerPrefs::HasKey("k1"));
        }
        for (int i = 0; i < 200; ++i)
            if (PlayerPrefs::HasKey(fmt::format("k{}", i))) {
                // How many rows survive the cut is left open, but a row that is present has to
                // carry its whole value.
                EXPECT_EQ(PlayerPrefs::GetString(fmt::format("k{}", i)), std::string(100, 'v'));
            }
        PlayerPrefs::SetInt("SOUND", 0);
        PlayerPrefs::Close();

        log.Clear();
        // The second open shows that the replacement is a proper store on disk: it keeps the new
        // value and raises no further error.
        EXPECT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, AStoreThatCannotBeCreatedFallsBackToMemory) {
    WriteFile((dir / "plainfile").string(), "x");
    // The parent of this path is a regular file, so neither a folder nor a store can be made
    // there, whatever the user's permissions.
    const std::string impossible = (dir / "plainfile" / "prefs.db").string();
    EXPECT_FALSE(PlayerPrefs::Open(impossible));
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
    EXPECT_TRUE(log.Contains(impossible));
    // An empty path is how a caller can tell that the store lives in memory; the write and read
    // below show that it still works.
    EXPECT_EQ(PlayerPrefs::Path(), "");
    PlayerPrefs::SetString("CUP", "1");
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "1");
    // A directory where the file should be is not renamed away.
    fs::create_directories(dir / "adir");
    // Drops the error of the first attempt, so the count at the end belongs to the directory
    // alone.
    log.Clear();
    EXPECT_FALSE(PlayerPrefs::Open((dir / "adir").string()));
    EXPECT_TRUE(fs::is_directory(dir / "adir"));
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
}

// The store as the player has it after a while: many keys, closed cleanly, so no journal files
// lie beside it.
void FillStore(const std::string& file, int keys) {
    // A failed ASSERT leaves only this helper, not the test that called it; the caller would run
    // on with an incomplete store.
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (int i = 0; i < keys; ++i) PlayerPrefs::SetString(fmt::format("unlock_{}", i), fmt::format("bought {}", i));
    PlayerPrefs::Close();
    ASSERT_FALSE(fs::exists(file + "-wal"));
    ASSERT_FALSE(fs::exists(file + "-shm"));
}

TEST_F(PlayerPrefsTest, AFullDiskOrAReadOnlyFileKeepsTheStoreAndItsWritesComeLater) {
    for (auto mode : {FaultyDisk::Mode::Full, FaultyDisk::Mode::ReadOnly}) {
        SCOPED_TRACE(mode == FaultyDisk::Mode::Full ? "full disk" : "read-only file");
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Creates unlock_0 to unlock_303, so unlock_304 below is the first key the file has never
        // held.
        FillStore(file, 304);
        // Constructed after FillStore, so the store is filled before the fault applies, and set
        // before Open, so that opening already meets it. Each mode gets its own object.
        FaultyDisk disk;
        disk.mode = mode;
        log.Clear();
        // Open answers true although nothing can be written, because the stored values can still
        // be read; false is for a store that has no usable file.
        EXPECT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("cannot be written", engine::LogLevel::Error), 1) << log.Text();
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
        // A file that cannot be written is not a damaged one. Setting it aside here would take the
        // player's intact data away.
        EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
        EXPECT_EQ(PlayerPrefs::GetString("unlock_303"), "bought 303");
        EXPECT_EQ(PlayerPrefs::GetString("unlock_0"), "bought 0");

        // Writes fail with one line; the game goes on with the values.
        PlayerPrefs::SetString("unlock_304", "bought 304");
        PlayerPrefs::DeleteKey("unlock_0");
        PlayerPrefs::Save();
        EXPECT_EQ(log.Count("writing 'unlock_304' failed", engine::LogLevel::Error), 1) << log.Text();
        // Two errors in all: one from opening and one from the first failed write. The failed
        // delete and the Save add none, so a full disk does not flood the log.
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 2) << log.Text();
        EXPECT_EQ(PlayerPrefs::GetString("unlock_304"), "bought 304");
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock_0"));

        // Space is freed: the next change writes everything held back.
        disk.mode = FaultyDisk::Mode::Normal;
        // Carries two older changes with it, the new unlock_304 and the deletion of unlock_0. Both
        // are checked after the reopen, since a deletion has to be held back just like a value.
        PlayerPrefs::SetInt("SOUND", 0);
        EXPECT_EQ(log.Count("held-back change(s) are now written"), 1) << log.Text();
        PlayerPrefs::Close();
        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
        EXPECT_EQ(PlayerPrefs::GetString("unlock_304"), "bought 304");
        EXPECT_EQ(PlayerPrefs::GetString("unlock_303"), "bought 303");
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock_0"));
        EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
        PlayerPrefs::Close();
    }
}

// The same with the file's own permissions, where they hold (not for root).
TEST_F(PlayerPrefsTest, AFileWithoutWritePermissionIsReadAsItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root; the simulated read-only file covers this";
    FillStore(file, 10);
    // Has to follow FillStore, which needs to write; from here on the file can only be read.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(log.Count("cannot be written", engine::LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(PlayerPrefs::GetString("unlock_9"), "bought 9");
    PlayerPrefs::SetInt("SOUND", 0);
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
    EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
    // The journal files made meanwhile took the store's permissions; the player gives all back.
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(file + suffix)) fs::permissions(file + suffix, fs::perms::owner_write, fs::perm_options::add);
    // No change is made after the permissions return, so closing is the step that must bring SOUND
    // into the file for the check below.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", 1), 0);
}

TEST_F(PlayerPrefsTest, ADiskThatFillsDuringTheRunLosesNoChange) {
    FaultyDisk disk;
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Reaches the file while the disk still works. The later 2 is held back, so finding 2 after
    // the reopen shows that the newer value replaced the one on disk.
    PlayerPrefs::SetInt("coins", 1);
    disk.mode = FaultyDisk::Mode::Full;
    PlayerPrefs::SetInt("coins", 2);
    PlayerPrefs::SetString("CUP", "5,8");
    // Two writes have failed by now, yet only the first is reported.
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
    disk.mode = FaultyDisk::Mode::Normal;
    PlayerPrefs::Close();  // closing writes what was held back
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "5,8");
}

TEST_F(PlayerPrefsTest, ADamagedStoreIsSetAsideWithTheRowsThatCanStillBeRead) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (int i = 0; i < 400; ++i) PlayerPrefs::SetString(fmt::format("k{:03}", i), std::string(60, 'a' + i % 26));
    PlayerPrefs::Close();
    // Without its last-good copy, only what can still be read of the file comes back.
    ASSERT_TRUE(fs::remove(file + ".last-good"));
    std::string bytes = ReadFile(file);
    const std::size_t pages = bytes.size() / 4096;
    ASSERT_GE(pages, 6u);
    // One leaf page in the middle of the table is overwritten.
    std::fill(bytes.begin() + 4096 * (pages / 2), bytes.begin() + 4096 * (pages / 2 + 1), '\xff');
    WriteFile(file, bytes);
    log.Clear();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(log.Count("set aside as", engine::LogLevel::Error), 1) << log.Text();
    EXPECT_TRUE(log.Contains("that could still be read")) << log.Text();
    int kept = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string key = fmt::format("k{:03}", i);
        if (!PlayerPrefs::HasKey(key)) continue;
        ++kept;
        EXPECT_EQ(PlayerPrefs::GetString(key), std::string(60, 'a' + i % 26)) << key;
    }
    EXPECT_GT(kept, 300);
    EXPECT_LT(kept, 400);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));  // and the rescued rows are in the new file
    EXPECT_TRUE(PlayerPrefs::HasKey("k000"));
    EXPECT_TRUE(PlayerPrefs::HasKey("k399"));
}

TEST_F(PlayerPrefsTest, AtExitTheStoreFileAloneHoldsEveryValue) {
    // A writer process of its own that exits normally without closing the store by hand; a
    // fresh process, so nothing an earlier test of this binary left running is in it.
    const std::string writer = TS_PREFS_EXIT_WRITER;
    char* const argv[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, writer.c_str(), nullptr, nullptr, argv, environ), 0) << writer;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(file + "-wal") && fs::file_size(file + "-wal") > 0);
    // A backup of the store file only.
    fs::create_directories(dir / "backup");
    fs::copy_file(file, dir / "backup" / "prefs.db");
    ASSERT_TRUE(PlayerPrefs::Open((dir / "backup" / "prefs.db").string()));
    EXPECT_EQ(PlayerPrefs::GetInt("k49", -1), 49);
    EXPECT_EQ(PlayerPrefs::GetInt("k0", -1), 0);
}

// A writer process is killed (SIGKILL) at random moments; every write it reported as returned
// must be in the store afterwards, and the store must open cleanly every time.
TEST_F(PlayerPrefsTest, KilledWriterLosesNoReturnedWrite) {
    // A killed process loses nothing the kernel already holds, so the property does not depend
    // on the disk: a memory-backed folder, where there is one, keeps the many commits quick.
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) {
        dir = fs::path("/dev/shm") / fmt::format("prefs-crash-{}", getpid());
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        file = (dir / "prefs.db").string();
    }
    // The fixed seed repeats the same sequence of report counts on every run; the exact moment of
    // each kill still depends on scheduling.
    std::mt19937 rng(20261223);
    // Collects the reported rows of all rounds for the last check, which shows that later crashes
    // did not harm rows from earlier rounds.
    std::map<std::string, std::string> returned;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If the child kept the reading end open, its writes would not fail once the parent
            // was gone, and it would block on a full pipe forever.
            close(fds[0]);
            engine::Log::SetStderr(false);
            PlayerPrefs::Open(file);
            for (int n = 0;; ++n) {
                PlayerPrefs::SetString(fmt::format("r{}_{}", round, n), fmt::format("value {} of round {}", n, round));
                // Written after the row and before the report, so a report of n means that both
                // writes have returned. Round 3 with n = 12 stores 3012.
                PlayerPrefs::SetInt("last", round * 1000 + n);
                int32_t msg = n;
                if (write(fds[1], &msg, sizeof msg) != sizeof msg) _exit(1);
            }
        }
        // The parent must give up its copy of the writing end; otherwise the draining loop further
        // down would never see the end of the pipe and would hang.
        close(fds[1]);
        // Kill after a random number of reports (0 = while it opens the store); the writer runs
        // on meanwhile, so the kill lands at an arbitrary point of a later write.
        const int wait = static_cast<int>(rng() % 8);
        int32_t msg = 0;
        // Stays -1 if no report arrives, so the loops up to last do nothing and the counter check
        // is skipped.
        int last = -1;
        for (int i = 0; i < wait && read(fds[0], &msg, sizeof msg) == sizeof msg; ++i) last = msg;
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting first makes sure the writer is gone; the loop below then collects reports still
        // in the pipe, which count as returned writes too.
        waitpid(pid, &status, 0);
        while (read(fds[0], &msg, sizeof msg) == sizeof msg) last = msg;
        close(fds[0]);
        for (int n = 0; n <= last; ++n)
            returned[fmt::format("r{}_{}", round, n)] = fmt::format("value {} of round {}", n, round);

        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file)) << log.Text();
        // Recovery after a kill is an ordinary event for the store and must not be logged as an
        // error.
        ASSERT_EQ(log.Count("", engine::LogLevel::Error), 0) << "round " << round << "\n" << log.Text();
        if (last >= 0) {
            // The counter is written after the row it counts, so it is at the last returned write or one past it.
            int counter = PlayerPrefs::GetInt("last", -1);
            // In round 3 with 5 as the last report, 3005 and 3006 are both right: the kill may
            // fall between storing the counter and reporting it.
            EXPECT_TRUE(counter == round * 1000 + last || counter == round * 1000 + last + 1) << counter;
        }
        for (int n = 0; n <= last; ++n)
            ASSERT_EQ(PlayerPrefs::GetString(fmt::format("r{}_{}", round, n), "<lost>"),
                      fmt::format("value {} of round {}", n, round));
        // Closed before the next fork, so that the next child does not inherit an open connection.
        PlayerPrefs::Close();
    }
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (const auto& [key, value] : returned) ASSERT_EQ(PlayerPrefs::GetString(key, "<lost>"), value) << key;
    // Guards against a test that proves nothing: the waits average 3.5 reports, about 700 rows
    // over 200 rounds, so a far smaller number means the writers hardly ran.
    EXPECT_GT(returned.size(), 300u);
    EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
}

// Damage SQLite cannot read past: the store comes back from its last-good copy, every key
// with its value, and the log says from where.
TEST_F(PlayerPrefsTest, ADamagedStoreComesBackFromItsLastGoodCopy) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (int i = 0; i < 300; ++i) PlayerPrefs::SetString(fmt::format("unlock_{:03}", i), fmt::format("bought {}", i));
    PlayerPrefs::SetInt("coins", 1234);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::Close();
    ASSERT_TRUE(fs::exists(file + ".last-good"));
    const std::string valid = ReadFile(file), copy = ReadFile(file + ".last-good");
    ASSERT_GT(valid.size(), 4096u * 4);
    auto flipped = [&](std::initializer_list<size_t> at) {
        std::string b = valid;
        for (size_t i : at) b[i] = static_cast<char>(b[i] ^ 0x5a);
        return b;
    };
    std::string schemaPage = valid;
    std::fill(schemaPage.begin() + 100, schemaPage.begin() + 4096, '\xff');
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"cut to 40 %", valid.substr(0, valid.size() * 4 / 10), "restored from the last-good copy"},
        {"header bytes 10, 17 and 22", flipped({10, 17, 22}), "restored from the last-good copy"},
        {"schema page overwritten", schemaPage, "restored from the last-good copy"},
        {"emptied", "", "is an empty file; restored 302 value(s) from its last-good copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-shm", ".corrupt-1"}) fs::remove(file + suffix);
        WriteFile(file, c.bytes);
        WriteFile(file + ".last-good", copy);
        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_TRUE(log.Contains(file + ".last-good")) << log.Text();
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(PlayerPrefs::GetString(fmt::format("unlock_{:03}", i), "<lost>"), fmt::format("bought {}", i));
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1234);
        EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
        PlayerPrefs::Close();
        // The restored store is a whole one: it opens without a word.
        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
        EXPECT_EQ(PlayerPrefs::GetString("unlock_299"), "bought 299");
        PlayerPrefs::Close();
    }
}

// A last-good copy is made after a burst of changes, not at every write.
TEST_F(PlayerPrefsTest, TheLastGoodCopyFollowsBurstsOfChanges) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(fs::exists(file + ".last-good")) << "an empty store has nothing to copy";
    PlayerPrefs::SetInt("coins", 1);
    EXPECT_FALSE(fs::exists(file + ".last-good")) << "not at every write";
    for (int i = 0; i < 70; ++i) PlayerPrefs::SetInt("coins", i);
    // The copy is written on a thread of its own, from the store as it stood at the 64th change.
    PlayerPrefs::WaitForLastGoodCopy();
    ASSERT_TRUE(fs::exists(file + ".last-good"));
    auto copied = [&](const char* key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2((file + ".last-good").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ival FROM prefs WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
        return v;
    };
    EXPECT_EQ(copied("coins"), 62) << "the copy made at the 64th change";
    PlayerPrefs::SetInt("coins", 500);
    PlayerPrefs::Save();
    EXPECT_EQ(copied("coins"), 500) << "Save() brings it up to date";
    PlayerPrefs::SetInt("coins", 501);
    PlayerPrefs::Close();
    EXPECT_EQ(copied("coins"), 501) << "and so does closing";
    EXPECT_FALSE(fs::exists(file + ".last-good-new"));
}

// A byte changed inside a stored value, where SQLite reads on without noticing: the key is named,
// its row set aside, and the last-good copy gives its value back.
TEST_F(PlayerPrefsTest, AValueDamagedInsideItsRowIsNamedAndSetAside) {
    for (bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy ? "with a last-good copy" : "without one");
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(PlayerPrefs::Open(file));
        for (int i = 0; i < 50; ++i) PlayerPrefs::SetString(fmt::format("k{:02}", i), fmt::format("value-{:02}-abcdef", i));
        PlayerPrefs::Close();
        if (!withCopy) ASSERT_TRUE(fs::remove(file + ".last-good"));
        std::string bytes = ReadFile(file);
        const size_t at = bytes.find("value-17-abcdef");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 10] = 'X';
        WriteFile(file, bytes);
        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 1) << log.Text();
        EXPECT_TRUE(log.Contains("the stored value of 'k17' is damaged (its checksum does not match); set aside in "
                                 "the table prefs_damaged"))
            << log.Text();
        if (withCopy) {
            EXPECT_TRUE(log.Contains("restored from the last-good copy")) << log.Text();
            EXPECT_EQ(PlayerPrefs::GetString("k17"), "value-17-abcdef");
        } else {
            EXPECT_TRUE(log.Contains("no last-good copy holds it")) << log.Text();
            EXPECT_FALSE(PlayerPrefs::HasKey("k17"));
        }
        EXPECT_EQ(PlayerPrefs::GetString("k16"), "value-16-abcdef");
        EXPECT_EQ(PlayerPrefs::GetString("k18"), "value-18-abcdef");
        EXPECT_FALSE(PlayerPrefs::HasKey("k1X")) << "nothing stored under a damaged name";
        PlayerPrefs::Close();
        // The damaged row is kept as it was found.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, sval FROM prefs_damaged", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "k17");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "value-17-aXcdef");
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
        log.Clear();
        ASSERT_TRUE(PlayerPrefs::Open(file));
        EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
        PlayerPrefs::Close();
    }
    // A byte of a key: the row is set aside under the name it has now, the key it had comes back
    // from the copy.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(PlayerPrefs::Open(file));
    for (int i = 0; i < 50; ++i) PlayerPrefs::SetString(fmt::format("key-{:02}-name", i), fmt::format("v{}", i));
    PlayerPrefs::Close();
    std::string bytes = ReadFile(file);
    const size_t at = bytes.find("key-33-name");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = 'x';
    WriteFile(file, bytes);
    log.Clear();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(log.Contains("the stored value of 'key-3x-name' is damaged")) << log.Text();
    EXPECT_TRUE(log.Contains("restored from the last-good copy")) << log.Text();
    EXPECT_EQ(PlayerPrefs::GetString("key-33-name"), "v33");
    EXPECT_FALSE(PlayerPrefs::HasKey("key-3x-name"));
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetString("key-33-name"), "v33") << "written back into the store";
}

void Sql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// A store of the previous format (no checksums) loads and is given them; what a build of that
// format writes into a new store later is taken as it is, never as damage.
TEST_F(PlayerPrefsTest, AStoreWithoutChecksumsLoadsAndIsMigrated) {
    Sql(file,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, rval REAL, sval TEXT) "
        "WITHOUT ROWID; INSERT INTO prefs VALUES('CUP', 2, NULL, NULL, '0,5,8'), ('SOUND', 0, 1, NULL, NULL), "
        "('volume', 1, NULL, 0.5, NULL);");
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "0,5,8");
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    PlayerPrefs::Close();
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
    // The old build's own statements, on the migrated file: its reads and writes still work.
    Sql(file, "SELECT key, type, ival, rval, sval FROM prefs; "
              "INSERT INTO prefs(key, type, ival, rval, sval) VALUES('CUP', 2, NULL, NULL, '0,5,8,9') "
              "ON CONFLICT(key) DO UPDATE SET type=2, ival=NULL, rval=NULL, sval='0,5,8,9'; "
              "INSERT INTO prefs(key, type, ival, rval, sval) VALUES('LAN', 0, 3, NULL, NULL);");
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "0,5,8,9");
    EXPECT_EQ(PlayerPrefs::GetInt("LAN"), 3);
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
    PlayerPrefs::Close();
    // Every row has its checksum now.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), count(sum) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 4);
    EXPECT_EQ(sqlite3_column_int(st, 1), 4);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// Two games on one data folder: the second gets no file to write into and says so, so the first
// one's progress and its own never overwrite each other unseen.
TEST_F(PlayerPrefsTest, ASecondProcessOnTheSameStoreIsRefusedIt) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        engine::Log::SetStderr(false);
        close(toChild[1]);
        close(toParent[0]);
        const bool opened = PlayerPrefs::Open(file);
        PlayerPrefs::SetString("CUP", "0,5");
        const char ready = opened ? 'y' : 'n';
        if (write(toParent[1], &ready, 1) != 1) _exit(1);
        char c;
        while (read(toChild[0], &c, 1) > 0) {}  // until the parent lets go
        PlayerPrefs::SetString("CUP", "0,5,8");
        std::exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    char ready = 0;
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');

    EXPECT_FALSE(PlayerPrefs::Open(file));
    EXPECT_TRUE(PlayerPrefs::HeldByAnotherProcess());
    EXPECT_EQ(log.Count("is in use by another running game", engine::LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(PlayerPrefs::Path(), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("CUP")) << "nothing of the other game's store is read half-way";
    PlayerPrefs::SetString("CUP", "9");
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HeldByAnotherProcess());

    close(toChild[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    log.Clear();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HeldByAnotherProcess());
    EXPECT_EQ(PlayerPrefs::GetString("CUP"), "0,5,8") << "the first game's progress, whole";
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
}

} // namespace
