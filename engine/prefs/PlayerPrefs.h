#pragma once
// The game's key-value preference store: integers and strings by key, kept in SQLite.
#include <string>
#include <vector>

namespace engine {

/// Process-wide store of small settings and progress (unlock lists, sound toggle, language...).
///
/// Until Open is called the store lives in memory only, so code and tests that never open a file
/// still work; the app and the test harness open a file in the persistent data folder.
///
/// Durability: every Set/DeleteKey is its own committed transaction (WAL journal, full sync) by
/// the time it returns, so a returned write survives the process being killed at any moment.
/// Closing the store (Close, opening another, or the process exiting normally) writes what is
/// held back and folds the journal into the file, so the file alone holds every value.
///
/// Types: a key holds either an integer or a string. GetInt on a key that holds a string (and
/// GetString on one holding an integer) answers the default, as if the key were absent;
/// HasKey answers true for either type.
///
/// A store that cannot be written (a full disk, a read-only file or folder) is kept: its values
/// are read as they are, with one error line. A write that fails (then, or later in the run)
/// gives one error line; the game goes on with the new value, and every held-back change is
/// written again with the next change, by Save() and on closing, until one succeeds.
///
/// Bad files: only a store that cannot be read (not a database, corrupt) is set aside (renamed
/// to "<file>.corrupt-<n>") with one error line; a fresh store takes its place, holding every
/// value that could still be read from the old one. A file that cannot be created at all leaves
/// the store in memory, again with one error line.
///
/// Thread-safe (one lock around the connection), but meant for the main thread.
class PlayerPrefs {
public:
    /// The store's file name in the persistent data folder.
    static constexpr const char* kFileName = "prefs.sqlite";

    /// Opens (or creates) the store at `path`, closing whichever store was open. Returns true
    /// when the store is now backed by that file, false when it fell back to memory.
    static bool Open(const std::string& path);
    /// Opens kFileName in `folder` (the app's persistent data folder).
    static bool OpenInFolder(const std::string& folder);
    /// Closes the file; the store becomes a fresh, empty in-memory one.
    static void Close();
    /// The file behind the store, or "" while it lives in memory.
    static std::string Path();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Every write that can be made is already durable; this tries the held-back ones again.
    static void Save();

    /// One stored key as tools list it: its type ("int", "float" or "string") and its value
    /// written as text.
    struct Entry {
        std::string key;
        std::string type;
        std::string value;
    };
    /// Every key of the store, sorted by key (the developer console shows them).
    static std::vector<Entry> Entries();
};

} // namespace engine
