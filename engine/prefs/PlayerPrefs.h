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
/// Durability: every Set/DeleteKey is its own committed transaction (WAL journal) by the time it
/// returns, so a returned write survives the process being killed at any moment. The journal is
/// synced to the disk right after, on a thread of its own (a frame never waits for the disk;
/// builds without threads sync at every commit).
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
/// to "<file>.corrupt-<n>") with one error line; a fresh store takes its place, holding the
/// values of the last-good copy and, over them, every value that could still be read from the
/// old file. A file that cannot be created at all leaves the store in memory, again with one
/// error line.
///
/// Last-good copy: "<file>.last-good", made with SQLite's online backup from a store that passes
/// its check, after every kCopyEvery (64) changes written, by Save(), at a clean close and at the
/// first open of a store that has none. The copy after a burst of changes is taken as the store
/// stands at that change, and checked and written to the disk on a thread of its own, so a write
/// never waits for the copy's syncs (a write is as durable as ever when it returns: the copy is
/// only the store's spare). Every value is stored with a checksum: a value damaged
/// where SQLite does not notice is named in an error line, moved to the table prefs_damaged
/// and, where the last-good copy holds it intact, restored from there. An empty file beside a
/// copy is restored from the copy. Stores written before there were checksums (or by an older
/// build) load as they are and are given theirs; the file stays readable by older builds.
///
/// One process: the store is held through "<file>.lock" while open. A second process opening
/// it gets an error line, a store in memory and HeldByAnotherProcess() (the game then refuses
/// to start rather than lose what that run would earn).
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
    /// Every write that can be made is already durable; this tries the held-back ones again and
    /// brings the last-good copy up to date.
    static void Save();
    /// Blocks until the last-good copy started by a burst of changes is on the disk.
    static void WaitForLastGoodCopy();
    /// True when the last Open found the file held by another running process.
    static bool HeldByAnotherProcess();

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
