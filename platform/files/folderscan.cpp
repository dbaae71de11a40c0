/*
 * Reads folders straight from the system with opendir and readdir, sorting each entry into file,
 * folder, link to a folder or other from the type readdir reports, and calling lstat and stat only
 * when that type is a link or unknown. scanFolder collects a whole folder and maps failures to the
 * codes FolderScan documents; hasSubFolder stops at the first sub-folder; undecodableNames only
 * counts. Hidden entries are passed over everywhere, and a name whose bytes do not come back
 * through a QString is left out. Each read holds its handle in a Dir, which closes it on every
 * return.
 */
#include "platform/files/folderscan.h"

#include "platform/system/errors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace kv {

namespace {

// Turns an errno from opendir or readdir into FolderScan's codes: a path that leads nowhere,
// refused access, a device that is gone, and anything else.
int errorFor(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERR_PERMISSION_DENIED;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ESTALE:
#ifdef ENOMEDIUM
    // ENOMEDIUM is guarded because not every system defines it.
    case ENOMEDIUM:
#endif
        // The code FolderScan::error gives for a device that is gone.
        return 68;
    default:
        return ERR_PATH_FILE_ACCESS;
    }
}

struct Dir {
    // A failed opendir leaves handle null, and every caller checks it before reading; copying is
    // deleted so one handle is never closed twice.
    explicit Dir(const QString& path) : handle(opendir(QFile::encodeName(path).constData())) {}
    ~Dir() {
        if (handle) closedir(handle);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    DIR* handle;
};

enum class Kind { Other, File, Folder, FolderLink };

QByteArray nameOf(const dirent* e) {
    // fromRawData does not copy the bytes, so the array is only good while the dirent is; each
    // caller uses it at once.
    return QByteArray::fromRawData(e->d_name, static_cast<qsizetype>(strlen(e->d_name)));
}

Kind kindOf(const QByteArray& folder, const dirent* e) {
    unsigned char type = e->d_type;
    bool link = false;
    // A link is followed with stat, so a link to a folder counts as a folder and one that leads
    // nowhere as Other. DT_UNKNOWN comes from file systems that do not fill in the type; lstat
    // then tells whether the entry is itself a link.
    if (type == DT_LNK || type == DT_UNKNOWN) {
        const QByteArray full = folder + '/' + e->d_name;
        struct stat st {};
        if (type == DT_LNK) link = true;
        if (type == DT_UNKNOWN) {
            if (lstat(full.constData(), &st) != 0) return Kind::Other;
            link = S_ISLNK(st.st_mode);
        }
        if (stat(full.constData(), &st) != 0) return Kind::Other;
        if (S_ISDIR(st.st_mode)) return link ? Kind::FolderLink : Kind::Folder;
        if (S_ISREG(st.st_mode)) return Kind::File;
        return Kind::Other;
    }
    if (type == DT_DIR) return Kind::Folder;
    if (type == DT_REG) return Kind::File;
    return Kind::Other;
}

} // namespace

FolderScan scanFolder(const QString& path, bool wantFiles) {
    FolderScan out;
    if (path.isEmpty()) {
        out.error = ERR_PATH_NOT_FOUND;
        return out;
    }
    const QByteArray folder = QFile::encodeName(path);
    Dir dir(path);
    if (!dir.handle) {
        out.error = errorFor(errno);
        return out;
    }
    // Only readdir's own failure is the folder's: the look at an entry (a link that leads nowhere, a
    // target behind a folder that may not be read) sets errno too, and says nothing of the read.
    for (;;) {
        // readdir returns null both at the end and on failure; errno is cleared first so that only
        // a failure leaves it non-zero.
        errno = 0;
        const dirent* e = readdir(dir.handle);
        if (!e) {
            // A device that goes away in the middle of the read.
            if (errno != 0) out.error = errorFor(errno);
            break;
        }
        // Hidden entries, "." and ".." among them, are never listed.
        if (e->d_name[0] == '.') continue;
        if (!nameDecodes(nameOf(e))) {
            ++out.undecodable;
            continue;
        }
        // When only folders are wanted, an entry whose type already says it is neither folder nor
        // link is skipped before kindOf, saving its stat calls.
        if (!wantFiles && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        switch (kindOf(folder, e)) {
        case Kind::File:
            if (wantFiles) out.files << QFile::decodeName(e->d_name);
            break;
        case Kind::Folder:
            out.folders.append({QFile::decodeName(e->d_name), false});
            break;
        case Kind::FolderLink:
            out.folders.append({QFile::decodeName(e->d_name), true});
            break;
        case Kind::Other:
            break;
        }
    }
    return out;
}

bool hasSubFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(path);
    Dir dir(path);
    if (!dir.handle) return false;
    while (const dirent* e = readdir(dir.handle)) {
        if (e->d_name[0] == '.') continue;
        // Only regular files are skipped unread; every other type goes to kindOf, which calls stat
        // just for links and unknown types.
        if (e->d_type == DT_REG) continue;
        if (!nameDecodes(nameOf(e))) continue;
        const Kind k = kindOf(folder, e);
        if (k == Kind::Folder || k == Kind::FolderLink) return true;
    }
    return false;
}

bool nameDecodes(const QByteArray& name) {
    // Plain ASCII always comes back; only the rest is decoded to see.
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // A name that is not ASCII passes only when decoding and encoding it gives the very same bytes
    // back; a byte that is not valid UTF-8 comes back as other bytes and fails.
    return ascii || QFile::encodeName(QFile::decodeName(name)) == name;
}

int undecodableNames(const QString& path) {
    Dir dir(path);
    if (!dir.handle) return 0;
    int count = 0;
    while (const dirent* e = readdir(dir.handle)) {
        if (e->d_name[0] == '.') continue;
        if (!nameDecodes(nameOf(e))) ++count;
    }
    return count;
}

bool onPseudoFileSystem(const QString& path) {
    // The list is built once, on the first call, and kept for the life of the process; /proc, /sys
    // and /dev are on it even when the mount table cannot be read.
    static const QStringList mounts = [] {
        static const QList<QByteArray> pseudo{
            "proc",     "sysfs",     "devtmpfs", "devpts",     "cgroup",  "cgroup2",  "securityfs",
            "debugfs",  "tracefs",   "configfs", "fusectl",    "pstore",  "bpf",      "mqueue",
            "hugetlbfs", "autofs",   "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs"};
        QStringList out{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
        // The mount table names every file system, the pseudo ones included.
        QFile table(QStringLiteral("/proc/self/mounts"));
        if (table.open(QIODevice::ReadOnly))
            for (const QByteArray& line : table.readAll().split('\n')) {
                // Each mount table line holds device, mount point, type and options, separated by
                // blanks; only the type is checked against the pseudo list.
                const QList<QByteArray> f = line.split(' ');
                if (f.size() < 3 || !pseudo.contains(f[2])) continue;
                // Blanks and the like are written as octal escapes.
                QByteArray mount = f[1];
                mount.replace("\\040", " ").replace("\\011", "\t").replace("\\134", "\\");
                out << QFile::decodeName(mount);
            }
        out.removeDuplicates();
        return out;
    }();
    for (const QString& m : mounts)
        if (path == m || path.startsWith(m + QLatin1Char('/'))) return true;
    return false;
}

} // namespace kv
