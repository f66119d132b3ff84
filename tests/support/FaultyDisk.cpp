/*
 * Puts a layer between SQLite and its default VFS that can make storage fail on demand. Open wraps
 * each real file in a File, and the callbacks in io_ find the owning disk through Self and the
 * wrapped file through Real. Most calls are passed straight on; opening, writing and shared-memory
 * mapping look at the mode first. The mode is read at each call, so a test can change it while a
 * connection is open.
 */
#include "support/FaultyDisk.h"

#include "engine/prefs/PlayerPrefs.h"

namespace testing_support {

FaultyDisk::FaultyDisk() {
    // Must come before the registration below, after which the default would be this VFS itself.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "faulty-disk";
    // SQLite allocates this many bytes per open file: the File header first, then the space the
    // real VFS needs, which is where Real() points.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    io_ = {};
    // Version 3 tells SQLite that the xShm methods and xFetch/xUnfetch are filled in.
    io_.iVersion = 3;
    io_.xClose = [](sqlite3_file* f) {
        int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
        return rc;
    };
    io_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); };
    io_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (Self(f)->mode != Mode::Normal) return Self(f)->mode == Mode::Full ? SQLITE_FULL : SQLITE_READONLY;
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    io_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
    io_.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
    io_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
    io_.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    io_.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    io_.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
    io_.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
    io_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    io_.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
    io_.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
        // A full disk cannot grow the shared-memory file; a read-only one cannot make it.
        if (Self(f)->mode == Mode::Full && extend) return SQLITE_IOERR_SHMSIZE;
        if (Self(f)->mode == Mode::ReadOnly) return SQLITE_READONLY_CANTINIT;
        return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
    };
    io_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
    io_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    io_.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
    io_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        *p = nullptr;  // no memory-mapped reads: every read goes through xRead
        (void)f, (void)o, (void)n;
        return SQLITE_OK;
    };
    io_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyDisk::~FaultyDisk() {
    engine::PlayerPrefs::Close();
    sqlite3_vfs_unregister(&vfs_);
}

int FaultyDisk::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<FaultyDisk*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose only when pMethods is set, so a refused open must leave it null.
    file->base.pMethods = nullptr;
    file->disk = self;
    if (self->mode == Mode::ReadOnly) {
        // Journal, WAL and temporary files are refused, and only the main database may open.
        if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    // Passes real_, not vfs, because the copy's pAppData now points to this object.
    int rc = self->real_->xOpen(self->real_, name, Real(f), flags, outFlags);
    if (rc == SQLITE_OK) file->base.pMethods = &self->io_;
    else Real(f)->pMethods = nullptr;
    return rc;
}

} // namespace testing_support
