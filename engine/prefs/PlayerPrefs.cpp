#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/platform/WebPage.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
enum Type : int { kInt = 0, kFloat = 1, kString = 2 };

/// Changes written between two last-good copies: a burst of changes is copied once, not at
/// every write (and every clean close, and Save(), copies what changed since).
constexpr int kCopyEvery = 64;
/// Keys named one by one in a log line; the others are counted.
constexpr size_t kKeysNamed = 12;

/// The checksum of one stored value (FNV-1a over the key, its type and the value as stored), so
/// damage inside a row that SQLite reads without complaint is noticed. Any change of one byte
/// changes it.
std::uint64_t Checksum(std::string_view key, std::int64_t type, std::int64_t ival, double rval, std::string_view sval) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    auto mix64 = [&mix](std::uint64_t v) {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        mix(b, 8);
    };
    mix(key.data(), key.size());
    mix64(static_cast<std::uint64_t>(key.size()));
    mix64(static_cast<std::uint64_t>(type));
    if (type == kInt) mix64(static_cast<std::uint64_t>(ival));
    else if (type == kFloat) {
        std::uint64_t bits = 0;  // the double's bits (memcpy: the web build's library has no bit_cast)
        static_assert(sizeof bits == sizeof rval);
        std::memcpy(&bits, &rval, sizeof bits);
        mix64(bits);
    }
    else mix(sval.data(), sval.size());
    return h;
}

std::int64_t StoredSum(const std::string& key, const Value& v) {
    std::uint64_t h = 0;
    if (auto* i = std::get_if<int>(&v)) h = Checksum(key, kInt, *i, 0, {});
    else if (auto* f = std::get_if<float>(&v)) h = Checksum(key, kFloat, 0, static_cast<double>(*f), {});
    else h = Checksum(key, kString, 0, 0, std::get<std::string>(v));
    return static_cast<std::int64_t>(h);
}

std::string_view TextOf(sqlite3_value* v) {
    const auto* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

/// prefs_sum(key, type, ival, rval, sval): the checksum in SQL, for the rows written before
/// there were checksums (or by an older build of the game).
void SumFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::uint64_t h = Checksum(TextOf(argv[0]), sqlite3_value_int64(argv[1]), sqlite3_value_int64(argv[2]),
                                     sqlite3_value_double(argv[3]), TextOf(argv[4]));
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(h));
}

/// "CUP, DRINK and 3 more" for a log line.
std::string KeyList(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (size_t i = 0; i < keys.size() && i < kKeysNamed; ++i) out += (i ? ", '" : "'") + keys[i] + "'";
    if (keys.size() > kKeysNamed) out += fmt::format(" and {} more", keys.size() - kKeysNamed);
    return out;
}

/// Syncs the store's journal to the disk on a thread of its own, after each write: a write is
/// in the journal (the kernel holds it) when it returns, and on the disk a moment later, without
/// a frame waiting for the disk.
struct JournalSync {
    std::mutex mutex;
    std::condition_variable cv;
    bool wanted = false;  // a write since the last sync
    bool stop = false;
    std::string journal;  // "<file>-wal"
    std::thread thread;
};

/// The one store of the process. Reads are answered from `cache`, which holds what the file holds
/// plus the changes not yet written (`pending`): after a failed write, or while the file can only
/// be read, the run goes on with the values the game asked for and every change is tried again.
struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    std::string path;  // "" = in memory
    bool readOnly = false;  // the file is read, not written (full disk, read-only file)
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::unordered_map<std::string, Value> cache;
    std::set<std::string> pending;  // keys whose value (or absence) the file does not hold yet
    bool pendingClear = false;
    bool failing = false;  // a write failed and has been reported; cleared once writes succeed
    int lockFd = -1;            // holds "<file>.lock" while the file is ours
    bool heldElsewhere = false; // the last Open found the file held by another process
    int changesSinceCopy = 0;   // changes written since the last-good copy was made
    std::vector<std::string> damaged;  // keys whose checksum failed at open, moved aside
    // The last-good copy made after a burst of changes is written to the disk on a thread of its
    // own, so a frame never waits for its syncs; `copier` is joined before the files change hands.
    std::thread copier;
    std::atomic<bool> copying{false};     // the copier has not finished yet
    std::atomic<bool> copyFailed{false};  // the last copy made in the background failed: try again
    JournalSync journalSync;
};

void SyncJournal(JournalSync& j) {
    bool failing = false;
    std::unique_lock lock(j.mutex);
    for (;;) {
        j.cv.wait(lock, [&j] { return j.wanted || j.stop; });
        if (!j.wanted) break;
        j.wanted = false;
        const std::string journal = j.journal;
        lock.unlock();
        // Opened for each sync: SQLite makes the journal anew when it has gone.
        const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (!ok && !failing)
            Log::Error(fmt::format("Preference store: the journal '{}' could not be synced to the disk ({}); its "
                                   "writes are kept by the system until it writes them",
                                   journal, std::strerror(error)));
        failing = !ok;
        lock.lock();
    }
}

/// A write has been committed to the journal: it goes to the disk on the journal's thread.
void RequestJournalSync(Store& s) {
#ifndef TS_NO_THREADS
    if (s.path.empty() || s.readOnly) return;
    JournalSync& j = s.journalSync;
    {
        std::lock_guard lock(j.mutex);
        j.wanted = true;
        if (!j.thread.joinable()) {
            j.stop = false;
            j.journal = s.path + "-wal";
            j.thread = std::thread([&j] { SyncJournal(j); });
        }
    }
    j.cv.notify_one();
#else
    (void)s;
#endif
}

/// Ends the journal's thread once what it was asked to sync is synced.
void StopJournalSync(Store& s) {
    JournalSync& j = s.journalSync;
    if (!j.thread.joinable()) return;
    {
        std::lock_guard lock(j.mutex);
        j.stop = true;
    }
    j.cv.notify_one();
    j.thread.join();
    j.stop = false;
}

Store& TheStore() {
    static Store store;
    return store;
}

void CloseDb(Store& s) {
    for (auto** st : {&s.put, &s.del, &s.clear}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

void WaitForCopy(Store& s) {
    if (s.copier.joinable()) s.copier.join();
}

void Finalize(Store& s) {
    WaitForCopy(s);
    StopJournalSync(s);
    CloseDb(s);
    if (s.lockFd >= 0) ::close(s.lockFd);  // closing gives the lock back
    s.lockFd = -1;
    s.heldElsewhere = false;
    s.changesSinceCopy = 0;
    s.copyFailed = false;
    s.damaged.clear();
    s.path.clear();
    s.readOnly = false;
    s.cache.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.failing = false;
}

bool Exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    err = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

/// Runs a one-row pragma and answers its first column as text.
bool PragmaText(sqlite3* db, const char* sql, std::string& out, std::string& err) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        auto* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
        err = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

/// A path as an SQLite URI ("file:..."), for the read-only ways of opening.
std::string Uri(const std::string& path, const char* query) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) out += fmt::format("%{:02X}", c);
        else out += static_cast<char>(c);
    }
    return out + "?" + query;
}

Value RowValue(sqlite3_stmt* row) {
    switch (sqlite3_column_int(row, 1)) {
    case kInt: return static_cast<int>(sqlite3_column_int64(row, 2));
    case kFloat: return static_cast<float>(sqlite3_column_double(row, 3));
    default: {
        auto* v = sqlite3_column_text(row, 4);
        return std::string(v ? reinterpret_cast<const char*>(v) : "", static_cast<size_t>(sqlite3_column_bytes(row, 4)));
    }
    }
}

std::string RowKey(sqlite3_stmt* row) {
    auto* k = sqlite3_column_text(row, 0);
    return std::string(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
}

/// Why a store could not be opened: taken by another process, not a readable store at all, or
/// readable but not writable here (full disk, read-only file or folder).
enum class OpenResult { Ok, Busy, Bad, Unwritable };

OpenResult Classify(int code, bool integrityFailed) {
    if (integrityFailed || code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return OpenResult::Bad;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return OpenResult::Busy;
    return OpenResult::Unwritable;
}

/// True when the row's checksum (column 5, when the query has it) matches its value; a row
/// without one (written before there were checksums) is taken as it is.
bool RowIntact(sqlite3_stmt* row) {
    if (sqlite3_column_count(row) < 6 || sqlite3_column_type(row, 5) == SQLITE_NULL) return true;
    auto text = [row](int i) {
        const auto* t = sqlite3_column_text(row, i);
        return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(row, i)))
                 : std::string_view();
    };
    const std::uint64_t h = Checksum(text(0), sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2),
                                     sqlite3_column_double(row, 3), text(4));
    return static_cast<std::int64_t>(h) == sqlite3_column_int64(row, 5);
}

/// Prepares the query of every row, with its checksum when the table has the column.
sqlite3_stmt* PrepareRows(sqlite3* db, const char* order) {
    sqlite3_stmt* st = nullptr;
    for (const char* columns : {"key, type, ival, rval, sval, sum", "key, type, ival, rval, sval"}) {
        const std::string sql = fmt::format("SELECT {} FROM prefs{}", columns, order);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) return st;
        sqlite3_finalize(st);
        st = nullptr;
    }
    return nullptr;
}

/// Reads every row of the open `db` into `cache`; a missing table reads as empty. A row whose
/// checksum fails is left out and its key added to `damaged`.
bool LoadRows(sqlite3* db, std::unordered_map<std::string, Value>& cache, std::vector<std::string>& damaged,
              std::string& err) {
    sqlite3_stmt* all = PrepareRows(db, "");
    if (!all) {
        err = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        if (RowIntact(all)) cache[RowKey(all)] = RowValue(all);
        else damaged.push_back(RowKey(all));
    }
    if (rc != SQLITE_DONE) err = sqlite3_errmsg(db);
    sqlite3_finalize(all);
    return rc == SQLITE_DONE;
}

/// Opens `file` (":memory:" for none) for reading and writing, checks it and loads it into the
/// cache.
OpenResult OpenFile(Store& s, const std::string& file, std::string& err) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int code = db ? sqlite3_extended_errcode(db) & 0xff : rc & 0xff;
        sqlite3_close_v2(db);
        return Classify(code, false);
    }
    s.db = db;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_create_function(db, "prefs_sum", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SumFunction, nullptr,
                            nullptr);
    std::string mode, check, hasSum;
    bool ok = PragmaText(db, "PRAGMA journal_mode=WAL", mode, err) &&
#ifdef TS_NO_THREADS
              Exec(db, "PRAGMA synchronous=FULL", err) &&
#else
              // A commit is in the journal when it returns; the journal's thread syncs it.
              Exec(db, "PRAGMA synchronous=NORMAL", err) &&
#endif
              PragmaText(db, "PRAGMA quick_check", check, err) &&
              Exec(db,
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "ival INTEGER, rval REAL, sval TEXT, sum INTEGER) WITHOUT ROWID",
                   err);
    // A store from before the checksums gets its column; the rows without one get theirs below.
    // An older build of the game writes the five columns it knows: the trigger marks a value it
    // changes as having no checksum (rather than a wrong one), and it is summed at the next open.
    if (ok && check == "ok")
        ok = PragmaText(db, "SELECT count(*) FROM pragma_table_info('prefs') WHERE name='sum'", hasSum, err) &&
             (hasSum != "0" || Exec(db, "ALTER TABLE prefs ADD COLUMN sum INTEGER", err)) &&
             Exec(db,
                  "CREATE TABLE IF NOT EXISTS prefs_damaged(key TEXT NOT NULL, type INTEGER, ival INTEGER, "
                  "rval REAL, sval TEXT, sum INTEGER, found TEXT NOT NULL)",
                  err) &&
             Exec(db,
                  "CREATE TRIGGER IF NOT EXISTS prefs_sum_unknown AFTER UPDATE OF type, ival, rval, sval ON prefs "
                  "WHEN NEW.sum IS OLD.sum AND (NEW.type IS NOT OLD.type OR NEW.ival IS NOT OLD.ival OR "
                  "NEW.rval IS NOT OLD.rval OR NEW.sval IS NOT OLD.sval) "
                  "BEGIN UPDATE prefs SET sum = NULL WHERE key = NEW.key; END",
                  err) &&
             Exec(db, "UPDATE prefs SET sum = prefs_sum(key, type, ival, rval, sval) WHERE sum IS NULL", err);
    bool integrityFailed = false;
    if (ok && check != "ok") {
        err = "integrity check failed: " + check;
        integrityFailed = true;
        ok = false;
    }
    if (ok && sqlite3_db_readonly(db, "main") == 1) {
        err = "the file is read-only";
        ok = false;
    }
    if (ok) {
        ok = sqlite3_prepare_v3(db,
                                "INSERT INTO prefs(key, type, ival, rval, sval, sum) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
                                "ON CONFLICT(key) DO UPDATE SET type=?2, ival=?3, rval=?4, sval=?5, sum=?6",
                                -1, SQLITE_PREPARE_PERSISTENT, &s.put, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key=?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del,
                                nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &s.clear, nullptr) ==
                 SQLITE_OK;
        if (!ok) err = sqlite3_errmsg(db);
    }
    if (ok) ok = LoadRows(db, s.cache, s.damaged, err);
    if (ok && !s.damaged.empty()) {
        // Damaged values leave the game's table; their rows are kept, as found, beside it.
        ok = Exec(db, "BEGIN IMMEDIATE", err);
        for (const auto& key : s.damaged) {
            sqlite3_stmt* st = nullptr;
            for (const char* sql : {"INSERT INTO prefs_damaged SELECT key, type, ival, rval, sval, sum, "
                                    "strftime('%Y-%m-%dT%H:%M:%SZ', 'now') FROM prefs WHERE key = ?1",
                                    "DELETE FROM prefs WHERE key = ?1"}) {
                ok = ok && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
                if (ok) {
                    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                    ok = sqlite3_step(st) == SQLITE_DONE;
                }
                if (!ok && err.empty()) err = sqlite3_errmsg(db);
                sqlite3_finalize(st);
                st = nullptr;
            }
        }
        std::string ignored;
        ok = ok ? Exec(db, "COMMIT", err) : (Exec(db, "ROLLBACK", ignored), false);
    }
    if (ok) return OpenResult::Ok;
    s.damaged.clear();
    const int code = sqlite3_extended_errcode(db) & 0xff;
    CloseDb(s);
    s.cache.clear();
    return Classify(code, integrityFailed);
}

/// Opens `file` for reading only (a read-only file, or a disk too full for the journal files)
/// and loads it into the cache. Tries an ordinary read-only connection first, then one that
/// needs no journal files at all.
OpenResult OpenForReading(Store& s, const std::string& file, std::string& err) {
    OpenResult result = OpenResult::Unwritable;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(Uri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::string check;
        bool ok = rc == SQLITE_OK && PragmaText(db, "PRAGMA quick_check", check, err);
        bool integrityFailed = ok && check != "ok";
        if (integrityFailed) err = "integrity check failed: " + check;
        ok = ok && !integrityFailed && LoadRows(db, s.cache, s.damaged, err);
        if (ok) {
            s.db = db;
            return OpenResult::Ok;
        }
        if (rc != SQLITE_OK) err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        result = Classify(db ? sqlite3_extended_errcode(db) & 0xff : rc & 0xff, integrityFailed);
        sqlite3_close_v2(db);
        s.cache.clear();
        s.damaged.clear();
        if (result == OpenResult::Bad) break;
    }
    return result;
}

/// The rows of a damaged store that can still be read: from the front of the key order up to
/// the first unreadable page, and from the back down to the last one.
std::vector<std::pair<std::string, Value>> Salvage(const std::string& file, std::vector<std::string>& damaged) {
    std::vector<std::pair<std::string, Value>> rows;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(Uri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(db);
            continue;
        }
        std::optional<std::string> lastForward;
        for (const char* order : {" ORDER BY key", " ORDER BY key DESC"}) {
            sqlite3_stmt* st = PrepareRows(db, order);
            if (!st) break;
            const bool forward = !lastForward.has_value() && rows.empty();
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key = RowKey(st);
                if (!forward && lastForward && key <= *lastForward) break;
                if (RowIntact(st)) rows.emplace_back(key, RowValue(st));
                else damaged.push_back(key);
                if (forward) lastForward = std::move(key);
            }
            sqlite3_finalize(st);
            if (forward && !lastForward) lastForward = std::string();
        }
        sqlite3_close_v2(db);
        if (!rows.empty()) break;
    }
    return rows;
}

/// Moves a bad store (and its journal files) out of the way; answers the new name, or "" when
/// the file could not be moved (`why` says why).
std::string SetAside(const std::string& file, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside;
    for (int n = 1;; ++n) {
        aside = fmt::format("{}.corrupt-{}", file, n);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(file, aside, ec);
    // When it cannot be moved the file stays as it is (never deleted); the fresh store then
    // cannot take its place and the caller falls back to memory.
    if (ec) {
        why = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code e2;
        if (fs::exists(file + suffix, e2)) fs::rename(file + suffix, aside + suffix, e2);
    }
    return aside;
}

/// The last-good copy of a store file, made with SQLite's online backup.
std::string CopyPath(const std::string& file) { return file + ".last-good"; }

/// The open store as it stands, page by page (what the journal holds included), as an image
/// SQLite can open in memory; null when it cannot be read.
struct Image {
    unsigned char* bytes = nullptr;
    sqlite3_int64 size = 0;
};
Image TakeImage(Store& s, std::string& err) {
    Image image;
    image.bytes = sqlite3_serialize(s.db, "main", &image.size, 0);
    if (!image.bytes) {
        err = sqlite3_errmsg(s.db);
        return {};
    }
    // The file's format bytes say "write-ahead journal"; in memory it has none.
    if (image.size > 19) image.bytes[18] = image.bytes[19] = 1;
    return image;
}

/// Makes the last-good copy of `file` from `image` (which it frees): into a new file first, which
/// then takes the copy's name, so a copy is always whole (the process may be killed half-way). A
/// store that fails its check is not copied over a good copy. Failures are warnings: the store
/// itself is fine, and the next copy tries again. Touches nothing of the store: it runs on the
/// copier thread.
bool WriteCopy(const std::string& file, Image image) {
    namespace fs = std::filesystem;
    std::string err, check;
    sqlite3* source = nullptr;
    bool ok = sqlite3_open_v2(":memory:", &source, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok)
        ok = sqlite3_deserialize(source, "main", image.bytes, image.size, image.size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    else
        sqlite3_free(image.bytes);
    if (!ok || !PragmaText(source, "PRAGMA quick_check", check, err) || check != "ok") {
        if (err.empty() && check.empty()) err = source ? sqlite3_errmsg(source) : "out of memory";
        sqlite3_close_v2(source);
        Log::Warning(fmt::format("Preference store '{}': no last-good copy made, the store fails its check ({})", file,
                                 err.empty() ? check : err));
        return false;
    }
    const std::string copy = CopyPath(file), fresh = copy + "-new";
    std::error_code ec;
    fs::remove(fresh, ec);
    sqlite3* db = nullptr;
    ok = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        // The new file needs no journal of its own (a half-made one is thrown away) and is
        // synced once, below, before it takes the copy's name.
        std::string mode;
        ok = PragmaText(db, "PRAGMA journal_mode=OFF", mode, err) && Exec(db, "PRAGMA synchronous=OFF", err);
        sqlite3_backup* backup = ok ? sqlite3_backup_init(db, "main", source, "main") : nullptr;
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK) ok = false;
    }
    if (!ok && err.empty()) err = db ? sqlite3_errmsg(db) : "cannot create the file";
    sqlite3_close_v2(db);
    sqlite3_close_v2(source);
    if (ok) {
        const int fd = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) err = std::strerror(errno);
    }
    if (ok) {
        fs::rename(fresh, copy, ec);
        if (ec) {
            ok = false;
            err = ec.message();
        }
    }
    if (!ok) {
        fs::remove(fresh, ec);
        Log::Warning(fmt::format("Preference store '{}': the last-good copy could not be made ({})", file, err));
        return false;
    }
    // The new name on the disk too, before the copy is relied on.
    const std::string folder = fs::path(file).parent_path().string();
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

/// Makes the last-good copy of the open store before it returns (opening, Save(), closing).
void MakeCopy(Store& s) {
    if (!s.db || s.path.empty() || s.readOnly) return;
    WaitForCopy(s);
    std::string err;
    Image image = TakeImage(s, err);
    if (!image.bytes) {
        Log::Warning(fmt::format("Preference store '{}': the last-good copy could not be made ({})", s.path, err));
        return;
    }
    if (WriteCopy(s.path, image)) {
        s.changesSinceCopy = 0;
        s.copyFailed = false;
    }
}

/// Makes the last-good copy after a burst of changes: the store's image is taken here, as it
/// stands after those changes, and written on the copier thread. While a copy is still being
/// written the next change tries again.
void StartCopy(Store& s) {
    if (!s.db || s.path.empty() || s.readOnly || s.copying) return;
    std::string err;
    Image image = TakeImage(s, err);
    if (!image.bytes) {
        Log::Warning(fmt::format("Preference store '{}': the last-good copy could not be made ({})", s.path, err));
        return;
    }
    s.changesSinceCopy = 0;
    s.copyFailed = false;
#ifdef TS_NO_THREADS
    if (!WriteCopy(s.path, image)) s.copyFailed = true;
#else
    WaitForCopy(s);
    s.copying = true;
    s.copier = std::thread([&s, file = s.path, image] {
        if (!WriteCopy(file, image)) s.copyFailed = true;
        s.copying = false;
    });
#endif
}

/// The values of the last-good copy of `file` whose checksums hold; `damaged` gets the others.
std::unordered_map<std::string, Value> ReadCopy(const std::string& file, std::vector<std::string>& damaged) {
    std::unordered_map<std::string, Value> rows;
    const std::string copy = CopyPath(file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(copy, ec)) return rows;
    Store reader;
    std::string err;
    if (OpenForReading(reader, copy, err) == OpenResult::Ok) {
        rows = std::move(reader.cache);
        damaged.insert(damaged.end(), reader.damaged.begin(), reader.damaged.end());
        CloseDb(reader);
        return rows;
    }
    for (auto& [key, value] : Salvage(copy, damaged)) rows.emplace(std::move(key), std::move(value));
    return rows;
}

/// Takes "<file>.lock" for this process: false when another process holds it. A lock file that
/// cannot be made (a folder that cannot be written) is no lock at all: such a store is only read.
bool TakeLock(Store& s, const std::string& file) {
    // A store without a file of its own (SQLite's temporary or in-memory one) has nothing to share.
    if (file.empty() || file == ":memory:") return true;
    const int fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        return e != EWOULDBLOCK;
    }
    s.lockFd = fd;
    return true;
}

void OpenMemory(Store& s) {
    std::string err;
    if (OpenFile(s, ":memory:", err) != OpenResult::Ok)
        Log::Error(fmt::format("Preference store: cannot even open an in-memory store ({}); values are kept "
                               "only until the game quits",
                               err));
}

void EnsureOpen(Store& s) {
    if (!s.db && s.path.empty()) OpenMemory(s);
}

bool Step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

bool PutRow(Store& s, const std::string& key, const Value& value) {
    sqlite3_stmt* st = s.put;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int64(st, 3, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 4, *f);
    else {
        const auto& str = std::get<std::string>(value);
        sqlite3_bind_text(st, 5, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int64(st, 6, StoredSum(key, value));
    return Step(st);
}

/// Writes every pending change in one transaction. A store open for reading only is first
/// opened again for writing. A failure is reported once (naming `what`), the changes stay
/// pending and the next change (or closing the store) tries them again.
void Flush(Store& s, const std::function<std::string()>& what) {
    if (s.pending.empty() && !s.pendingClear) return;
    if (s.path.empty() && !s.put) {  // no store at all: the cache is all there is
        s.pending.clear();
        s.pendingClear = false;
        return;
    }
    std::string err;
    if (s.readOnly) {
        // The reading connection goes first: one that is open read-only would make SQLite share
        // its read-only handles with the new one.
        CloseDb(s);
        Store fresh;
        if (OpenFile(fresh, s.path, err) == OpenResult::Ok) {
            std::swap(s.db, fresh.db);
            std::swap(s.put, fresh.put);
            std::swap(s.del, fresh.del);
            std::swap(s.clear, fresh.clear);
            s.readOnly = false;
        } else {
            std::string ignored;
            if (OpenForReading(fresh, s.path, ignored) == OpenResult::Ok) std::swap(s.db, fresh.db);
        }
    }
    bool ok = !s.readOnly && s.put;
    if (ok) {
        // One change is one statement, committed on its own; more go in one transaction.
        const bool single = s.pending.size() + (s.pendingClear ? 1 : 0) == 1;
        if (!single) ok = Exec(s.db, "BEGIN IMMEDIATE", err);
        if (ok && s.pendingClear) ok = Step(s.clear);
        for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
            auto v = s.cache.find(*it);
            if (v != s.cache.end()) ok = PutRow(s, *it, v->second);
            else {
                sqlite3_bind_text(s.del, 1, it->data(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
                ok = Step(s.del);
            }
        }
        if (ok && !single) ok = Exec(s.db, "COMMIT", err);
        if (!ok) {
            if (err.empty()) err = sqlite3_errmsg(s.db);
            std::string ignored;
            if (!single) Exec(s.db, "ROLLBACK", ignored);
        }
    } else if (err.empty()) {
        err = "the file can only be read";
    }
    if (ok) {
        const size_t written = s.pending.size() + (s.pendingClear ? 1 : 0);
        if (s.failing)
            Log::Info(fmt::format("Preference store: {} held-back change(s) are now written to '{}'", written, s.path));
        s.pending.clear();
        s.pendingClear = false;
        s.failing = false;
        s.changesSinceCopy += static_cast<int>(written);
        RequestJournalSync(s);
        if (s.changesSinceCopy >= kCopyEvery || s.copyFailed) StartCopy(s);
        // In a web page the file lives in memory until it is copied to the browser's storage.
        WebPage::PersistFiles();
        return;
    }
    if (!s.failing)
        Log::Error(fmt::format("Preference store: writing {} failed ({}); the game goes on with the new value and "
                               "writes it again with the next change",
                               what(), err));
    s.failing = true;
}

void Write(Store& s, const std::string& key, const Value& value) {
    EnsureOpen(s);
    s.cache[key] = value;
    s.pending.insert(key);
    Flush(s, [&key] { return fmt::format("'{}'", key); });
}

/// Writes what is pending and folds the journal into the store file, so the file alone holds
/// every value (a backup of it misses nothing), then closes it.
void CloseFile(Store& s) {
    if (s.db && !s.path.empty()) {
        Flush(s, [] { return std::string("the held-back changes"); });
        StopJournalSync(s);
        if (!s.readOnly) {
            std::string err;
            // The checkpoint syncs the journal, then the file.
            if (!Exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)", err))
                Log::Warning(fmt::format("Preference store: cannot fold the journal into '{}' ({})", s.path, err));
            WaitForCopy(s);
            if ((s.changesSinceCopy > 0 || s.copyFailed) && s.pending.empty() && !s.pendingClear) MakeCopy(s);
        }
    }
    Finalize(s);
}

void CloseAtExit() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
}

template <class T> T Read(const std::string& key, const T& fallback) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    auto it = s.cache.find(key);
    if (it == s.cache.end()) return fallback;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

} // namespace

bool PlayerPrefs::Open(const std::string& path) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    static const bool closesAtExit = std::atexit(CloseAtExit) == 0;
    (void)closesAtExit;
    CloseFile(s);
    namespace fs = std::filesystem;
    std::error_code ec;
    if (auto parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);

    if (!TakeLock(s, path)) {
        Log::Error(fmt::format("Preference store '{}' is in use by another running game (it holds '{}.lock'); "
                               "nothing is written to it, preferences are kept in memory for this run",
                               path, path));
        OpenMemory(s);
        s.heldElsewhere = true;
        return false;
    }
    const bool existed = fs::is_regular_file(path, ec);
    const bool empty = existed && fs::file_size(path, ec) == 0 && !ec;

    std::string err;
    OpenResult r = OpenFile(s, path, err);
    if (r == OpenResult::Ok) {
        s.path = path;
        std::vector<std::string> copyDamaged;
        if (!s.damaged.empty() || (empty && fs::exists(CopyPath(path), ec))) {
            // Damaged values, or a store that came back empty: what the last-good copy holds of
            // them takes their place.
            const auto copy = ReadCopy(path, copyDamaged);
            std::vector<std::string> restored;
            if (!s.damaged.empty()) {
                // The damage may be in a key itself: every key of the copy that the store now
                // lacks comes back too.
                for (const auto& [key, value] : copy)
                    if (!s.cache.count(key)) {
                        s.cache[key] = value;
                        s.pending.insert(key);
                        restored.push_back(key);
                    }
                Log::Error(fmt::format("Preference store '{}': the stored value of {} is damaged (its checksum does "
                                       "not match); set aside in the table prefs_damaged{}",
                                       path, KeyList(s.damaged),
                                       restored.empty() ? std::string(", no last-good copy holds it")
                                                        : fmt::format(", restored from the last-good copy '{}': {}",
                                                                      CopyPath(path), KeyList(restored))));
            } else if (!copy.empty()) {
                for (const auto& [key, value] : copy) {
                    s.cache[key] = value;
                    s.pending.insert(key);
                    restored.push_back(key);
                }
                Log::Error(fmt::format("Preference store '{}' is an empty file; restored {} value(s) from its "
                                       "last-good copy '{}': {}",
                                       path, restored.size(), CopyPath(path), KeyList(restored)));
            }
            Flush(s, [] { return std::string("the values restored from the last-good copy"); });
        }
        if (!fs::exists(CopyPath(path), ec) && !s.cache.empty()) MakeCopy(s);
        return true;
    }
    if (r == OpenResult::Busy) {
        Log::Error(fmt::format("Preference store '{}' is locked by another process ({}); preferences are kept in "
                               "memory for this run",
                               path, err));
        OpenMemory(s);
        return false;
    }
    if (r == OpenResult::Unwritable && existed) {
        // A full disk or a read-only file: the store is fine, only writing is not. Keep it.
        std::string err2;
        r = OpenForReading(s, path, err2);
        if (r == OpenResult::Ok) {
            s.path = path;
            s.readOnly = true;
            Log::Error(fmt::format("Preference store '{}' cannot be written ({}); its values are read as they are, "
                                   "changes are kept for this run and written as soon as the file can be written{}",
                                   path, err,
                                   s.damaged.empty() ? std::string()
                                                     : fmt::format("; the stored value of {} is damaged (its checksum "
                                                                   "does not match) and left out",
                                                                   KeyList(s.damaged))));
            return true;
        }
        if (r != OpenResult::Bad) {
            Log::Error(fmt::format("Preference store '{}' can be neither written ({}) nor read ({}); it is left as it "
                                   "is and preferences are kept in memory for this run",
                                   path, err, err2));
            OpenMemory(s);
            return false;
        }
        err = err2;
    }
    std::string why;
    const std::string aside = existed ? SetAside(path, why) : std::string();
    if (existed && aside.empty()) {
        Log::Error(fmt::format("Preference store '{}' could not be opened ({}) nor set aside ({}); it is left as it is "
                               "and preferences are kept in memory for this run",
                               path, err, why));
        OpenMemory(s);
        return false;
    }
    std::vector<std::string> damaged;
    const auto rescued = existed ? Salvage(aside, damaged) : std::vector<std::pair<std::string, Value>>{};
    // The last-good copy first, then what could still be read of the damaged file, which is newer.
    const auto copy = existed ? ReadCopy(path, damaged) : std::unordered_map<std::string, Value>{};
    std::string err2;
    if (OpenFile(s, path, err2) == OpenResult::Ok) {
        s.path = path;
        std::vector<std::string> fromCopy;
        for (const auto& [key, value] : copy) {
            s.cache[key] = value;
            s.pending.insert(key);
        }
        for (const auto& [key, value] : rescued) {
            s.cache[key] = value;
            s.pending.insert(key);
        }
        for (const auto& [key, value] : copy)
            if (std::none_of(rescued.begin(), rescued.end(), [&k = key](const auto& r) { return r.first == k; }))
                fromCopy.push_back(key);
        Flush(s, [] { return std::string("the values read from the old store"); });
        std::string from;
        if (!copy.empty())
            from += fmt::format(", restored from the last-good copy '{}' ({} value(s){})", CopyPath(path), copy.size(),
                                fromCopy.empty() ? std::string()
                                                 : fmt::format("; {} no longer readable in the damaged file: {}",
                                                               fromCopy.size(), KeyList(fromCopy)));
        if (!rescued.empty())
            from += fmt::format("{} the {} value(s) that could still be read", copy.empty() ? " with" : ", and",
                                rescued.size());
        if (!damaged.empty())
            from += fmt::format("; damaged values left out (checksum does not match): {}", KeyList(damaged));
        Log::Error(fmt::format("Preference store '{}' could not be opened ({}); set aside as '{}', starting a fresh "
                               "store{}",
                               path, err, aside, from));
        if (!s.pending.empty() || s.failing) return true;
        MakeCopy(s);
        return true;
    }
    Log::Error(fmt::format("Preference store '{}' could not be opened ({}){}; preferences are kept in memory for "
                           "this run",
                           path, err2, existed ? fmt::format(", the old file was set aside as '{}'", aside) : ""));
    OpenMemory(s);
    for (const auto& [key, value] : copy) s.cache[key] = value;
    for (const auto& [key, value] : rescued) s.cache[key] = value;
    return false;
}

bool PlayerPrefs::OpenInFolder(const std::string& folder) {
    return Open((std::filesystem::path(folder) / kFileName).string());
}

void PlayerPrefs::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
}

std::string PlayerPrefs::Path() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.path;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Read<int>(key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Read<float>(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Write(s, key, value);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Write(s, key, value);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Write(s, key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    return s.cache.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    s.cache.erase(key);
    s.pending.insert(key);
    Flush(s, [&key] { return fmt::format("the deletion of '{}'", key); });
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    s.cache.clear();
    s.pending.clear();
    s.pendingClear = true;
    Flush(s, [] { return std::string("the clearing of every value"); });
}

void PlayerPrefs::Save() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Flush(s, [] { return std::string("the held-back changes"); });
    WaitForCopy(s);
    if ((s.changesSinceCopy > 0 || s.copyFailed) && s.pending.empty() && !s.pendingClear) MakeCopy(s);
}

void PlayerPrefs::WaitForLastGoodCopy() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WaitForCopy(s);
}

bool PlayerPrefs::HeldByAnotherProcess() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.heldElsewhere;
}

std::vector<PlayerPrefs::Entry> PlayerPrefs::Entries() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    std::vector<Entry> out;
    out.reserve(s.cache.size());
    for (const auto& [key, value] : s.cache) {
        if (const int* i = std::get_if<int>(&value)) out.push_back({key, "int", std::to_string(*i)});
        else if (const float* f = std::get_if<float>(&value)) out.push_back({key, "float", fmt::format("{}", *f)});
        else out.push_back({key, "string", std::get<std::string>(value)});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

} // namespace engine
