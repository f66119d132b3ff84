#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <variant>

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;
enum Type : int { kInt = 0, kFloat = 1, kString = 2 };

/// The one store of the process. Reads are answered from `cache`, which always holds what the
/// file holds (plus, after a failed write, the value the game asked for, so the run goes on with
/// it). Writes go to SQLite first and return only once committed.
struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    std::string path;  // "" = in memory
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::unordered_map<std::string, Value> cache;
};

Store& TheStore() {
    static Store store;
    return store;
}

void Finalize(Store& s) {
    for (auto** st : {&s.put, &s.del, &s.clear}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.path.clear();
    s.cache.clear();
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

enum class OpenResult { Ok, Busy, Bad };

/// Opens `file` (":memory:" for none), checks it and loads it into the cache.
OpenResult OpenFile(Store& s, const std::string& file, std::string& err) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return OpenResult::Bad;
    }
    s.db = db;
    sqlite3_busy_timeout(db, 2000);
    std::string mode, check;
    bool ok = PragmaText(db, "PRAGMA journal_mode=WAL", mode, err) &&
              Exec(db, "PRAGMA synchronous=FULL", err) &&
              PragmaText(db, "PRAGMA quick_check", check, err) &&
              Exec(db,
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "ival INTEGER, rval REAL, sval TEXT) WITHOUT ROWID",
                   err);
    if (ok && check != "ok") {
        err = "integrity check failed: " + check;
        ok = false;
    }
    if (ok) {
        ok = sqlite3_prepare_v3(db,
                                "INSERT INTO prefs(key, type, ival, rval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                                "ON CONFLICT(key) DO UPDATE SET type=?2, ival=?3, rval=?4, sval=?5",
                                -1, SQLITE_PREPARE_PERSISTENT, &s.put, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key=?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del,
                                nullptr) == SQLITE_OK &&
             sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &s.clear, nullptr) ==
                 SQLITE_OK;
        if (!ok) err = sqlite3_errmsg(db);
    }
    if (ok) {
        sqlite3_stmt* all = nullptr;
        ok = sqlite3_prepare_v2(db, "SELECT key, type, ival, rval, sval FROM prefs", -1, &all, nullptr) == SQLITE_OK;
        while (ok && (rc = sqlite3_step(all)) == SQLITE_ROW) {
            auto* k = sqlite3_column_text(all, 0);
            std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
            switch (sqlite3_column_int(all, 1)) {
            case kInt: s.cache[key] = static_cast<int>(sqlite3_column_int64(all, 2)); break;
            case kFloat: s.cache[key] = static_cast<float>(sqlite3_column_double(all, 3)); break;
            default: {
                auto* v = sqlite3_column_text(all, 4);
                s.cache[key] = std::string(v ? reinterpret_cast<const char*>(v) : "",
                                           static_cast<size_t>(sqlite3_column_bytes(all, 4)));
            }
            }
        }
        if (ok && rc != SQLITE_DONE) ok = false;
        if (!ok) err = sqlite3_errmsg(db);
        sqlite3_finalize(all);
    }
    if (ok) return OpenResult::Ok;
    int code = sqlite3_extended_errcode(db) & 0xff;
    Finalize(s);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenResult::Busy : OpenResult::Bad;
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

void OpenMemory(Store& s) {
    std::string err;
    if (OpenFile(s, ":memory:", err) != OpenResult::Ok)
        Log::Error(fmt::format("Preference store: cannot even open an in-memory store ({}); values are kept "
                               "only until the game quits",
                               err));
}

void EnsureOpen(Store& s) {
    if (!s.db) OpenMemory(s);
}

void Write(Store& s, const std::string& key, const Value& value) {
    EnsureOpen(s);
    s.cache[key] = value;
    if (!s.put) return;
    sqlite3_stmt* st = s.put;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    sqlite3_bind_null(st, 3);
    sqlite3_bind_null(st, 4);
    sqlite3_bind_null(st, 5);
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int64(st, 3, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 4, *f);
    else {
        const auto& str = std::get<std::string>(value);
        sqlite3_bind_text(st, 5, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        Log::Error(fmt::format("Preference store: writing '{}' failed ({}); the value holds only until the game "
                               "quits",
                               key, sqlite3_errmsg(s.db)));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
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
    Finalize(s);
    namespace fs = std::filesystem;
    std::error_code ec;
    if (auto parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);

    std::string err;
    OpenResult r = OpenFile(s, path, err);
    if (r == OpenResult::Ok) {
        s.path = path;
        return true;
    }
    if (r == OpenResult::Busy) {
        Log::Error(fmt::format("Preference store '{}' is locked by another process ({}); preferences are kept in "
                               "memory for this run",
                               path, err));
        OpenMemory(s);
        return false;
    }
    const bool existed = fs::is_regular_file(path, ec);
    std::string why;
    const std::string aside = existed ? SetAside(path, why) : std::string();
    if (existed && aside.empty()) {
        Log::Error(fmt::format("Preference store '{}' could not be opened ({}) nor set aside ({}); it is left as it is "
                               "and preferences are kept in memory for this run",
                               path, err, why));
        OpenMemory(s);
        return false;
    }
    std::string err2;
    if (OpenFile(s, path, err2) == OpenResult::Ok) {
        s.path = path;
        Log::Error(fmt::format("Preference store '{}' could not be opened ({}); set aside as '{}', starting a fresh "
                               "store",
                               path, err, aside));
        return true;
    }
    Log::Error(fmt::format("Preference store '{}' could not be opened ({}){}; preferences are kept in memory for "
                           "this run",
                           path, err2, existed ? fmt::format(", the old file was set aside as '{}'", aside) : ""));
    OpenMemory(s);
    return false;
}

bool PlayerPrefs::OpenInFolder(const std::string& folder) {
    return Open((std::filesystem::path(folder) / kFileName).string());
}

void PlayerPrefs::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Finalize(s);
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
    if (!s.del) return;
    sqlite3_bind_text(s.del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.del) != SQLITE_DONE)
        Log::Error(fmt::format("Preference store: deleting '{}' failed ({})", key, sqlite3_errmsg(s.db)));
    sqlite3_reset(s.del);
    sqlite3_clear_bindings(s.del);
}

void PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureOpen(s);
    s.cache.clear();
    if (!s.clear) return;
    if (sqlite3_step(s.clear) != SQLITE_DONE)
        Log::Error(fmt::format("Preference store: clearing failed ({})", sqlite3_errmsg(s.db)));
    sqlite3_reset(s.clear);
}

void PlayerPrefs::Save() {}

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
