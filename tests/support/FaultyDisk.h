#pragma once
// A full disk or a read-only preference store, simulated under SQLite, for tests.
#include <sqlite3.h>

namespace testing_support {

/// A VFS over the default one that acts as a full disk (writes and journal growth fail) or as a
/// read-only file (the store opens for reading only, no journal file can be made), installed as
/// the default for as long as it lives. Destroying it closes the preference store first, since
/// no connection may outlive its VFS.
class FaultyDisk {
public:
    enum class Mode { Normal, Full, ReadOnly };
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    Mode mode = Mode::Normal;

private:
    struct File {
        sqlite3_file base;
        FaultyDisk* disk;
    };
    static FaultyDisk* Self(sqlite3_file* f) { return reinterpret_cast<File*>(f)->disk; }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags);

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods io_{};
};

} // namespace testing_support
