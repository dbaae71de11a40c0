#include "platform/files/zip.h"

#include "platform/files/leftovers.h"
#include "platform/files/savefile.h"
#include "platform/files/userfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

namespace kv {

namespace {

// A failure of the zip library on a file: one the system reported carries the program's number for it;
// the library's own (a damaged archive) keeps its number and words. Both name the file.
KvError zipError(zip_error_t* error, const QString& path) {
    if (zip_error_system_type(error) == ZIP_ET_SYS) return fileError(zip_error_code_system(error), path);
    return KvError(zip_error_code_zip(error), QString::fromUtf8(zip_error_strerror(error)) + QStringLiteral(" - ") + path,
                   path);
}

KvError archiveError(zip_t* za, const QString& path) {
    return zipError(zip_get_error(za), path);
}

KvError openError(int code, const QString& path) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    KvError e = zipError(&error, path);
    zip_error_fini(&error);
    return e;
}

struct ZipCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// libzip 1.7 fills two static masks on its first zip_open_from_source, one after the other and without a
// lock; a second thread opening between the two stores finds the write mask unset, takes its archive for
// read-only and refuses ZIP_TRUNCATE with error 25. One open while the program loads, before any thread
// exists, fills them.
[[maybe_unused]] const bool libzipSettled = [] {
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error)) {
        if (zip_t* za = zip_open_from_source(src, 0, &error))
            zip_discard(za);
        else
            zip_source_free(src);
    }
    zip_error_fini(&error);
    return true;
}();

ZipHandle openArchive(const QString& path, int flags) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!za) throw openError(code, path);
    return ZipHandle(za);
}

constexpr quint32 FILE_MODE = 0100644;

// Adds one file under its member name; the source file is read when the archive is closed.
void addFile(zip_t* za, const QString& archive, const QString& path, const QString& name, bool store) {
    zip_source_t* src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
    if (!src) throw archiveError(za, path);
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t idx = zip_file_add(za, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        zip_source_free(src);
        throw archiveError(za, archive);
    }
    if (zip_set_file_compression(za, zip_uint64_t(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, FILE_MODE << 16) < 0)
        throw archiveError(za, archive);
}

QString normalized(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder beside the target where workers compress one member each: named after the target with the
// program's mark, and gone with this object.
struct Scratch {
    QString path;
    explicit Scratch(const QString& target) {
        const QString candidate = leftovers::sibling(target, QStringLiteral("parts"), true);
        if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) path = candidate;
    }
    ~Scratch() {
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    QString filePath(const QString& name) const { return path + QLatin1Char('/') + name; }
};

// What a killed packing into this target's folder left, whatever archive it was making: its part archives
// and its workers' folders, whose process has ended. Only names of exactly that form go, and of a folder
// only the files its workers write.
void removeEndedParts(const QString& target) {
    const QFileInfo info(target);
    leftovers::removeEndedFiles(info.absolutePath(), {QStringLiteral("part"), QStringLiteral("unzip")});
    static const QRegularExpression workerFile(QStringLiteral("^\\d+\\.zip(\\.[A-Za-z0-9]{6})?$"));
    for (const QString& folder : leftovers::ended(info.absolutePath(), QStringLiteral("parts"))) {
        QDir dir(folder);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (!f.isSymLink() && workerFile.match(f.fileName()).hasMatch()) dir.remove(f.fileName());
        QDir().rmdir(folder);
    }
}

// The user's Cancel of a packing, asked by libzip while it writes an archive: a nonzero answer ends the
// write, and libzip takes back the file it was writing.
int cancelAsked(zip_t*, void* progress) {
    return static_cast<ZipArchiver::Progress*>(progress)->cancel.load() ? 1 : 0;
}

// How far libzip has written the archive, placed in the share of the run's thousandths this write covers.
struct WriteShare {
    ZipArchiver::Progress* progress;
    qint64 from;
    qint64 span;
};

void writeProgress(zip_t*, double done, void* share) {
    const auto* s = static_cast<const WriteShare*>(share);
    s->progress->done = s->from + qint64(done * double(s->span));
}

void followWrite(zip_t* za, ZipArchiver::Progress* progress, WriteShare* share) {
    if (!progress) return;
    zip_register_cancel_callback_with_state(za, cancelAsked, nullptr, progress);
    if (share) zip_register_progress_callback_with_state(za, 0.001, writeProgress, nullptr, share);
}

KvError zipCancelled() {
    return KvError(ERR_DIALOG_CANCEL, QStringLiteral("Zipping Cancelled"));
}

} // namespace

void ZipArchiver::removeEndedWork(const QString& folder) {
    removeEndedParts(folder + QStringLiteral("/x"));
}

bool ZipArchiver::isStoredKind(const QString& fileName) {
    static const QSet<QString> stored = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("png"),
        QStringLiteral("gif"), QStringLiteral("zip"), QStringLiteral("gz"),  QStringLiteral("bz2"),
        QStringLiteral("xz"),  QStringLiteral("7z"),  QStringLiteral("mp3"), QStringLiteral("mp2"),
        QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("m4a"), QStringLiteral("aac"),
        QStringLiteral("wma"), QStringLiteral("flac"), QStringLiteral("mp4"), QStringLiteral("m4v"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("mov"), QStringLiteral("avi"),
        QStringLiteral("wmv"), QStringLiteral("asf"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("webp"), QStringLiteral("heic"),
    };
    return stored.contains(QFileInfo(fileName).suffix().toLower());
}

QStringList ZipArchiver::memberNames(const QString& archive, const QStringList& files) {
    const QDir base(QFileInfo(normalized(archive)).absolutePath());
    QStringList names;
    for (const QString& file : files) {
        const QString full = normalized(file);
        QString name = base.relativeFilePath(full);
        if (name.startsWith(QLatin1String("../")) || name == QLatin1String("..") || QDir::isAbsolutePath(name))
            name = QFileInfo(full).fileName();
        names << name;
    }
    return distinctNames(names);
}

QStringList ZipArchiver::distinctNames(const QStringList& given) {
    QStringList names;
    QSet<QString> taken;
    for (QString name : given) {
        if (taken.contains(name)) {
            const QFileInfo info(name);
            const QString dir = name.contains(QLatin1Char('/')) ? name.left(name.lastIndexOf(QLatin1Char('/')) + 1)
                                                                : QString();
            const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
            const QString ext = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
            for (int n = 2;; ++n) {
                const QString candidate = dir + stem + QStringLiteral(" (%1)").arg(n) + ext;
                if (!taken.contains(candidate)) {
                    name = candidate;
                    break;
                }
            }
        }
        taken.insert(name);
        names << name;
    }
    return names;
}

void ZipArchiver::create(const QString& archive, const QStringList& files, const QStringList& given,
                         Progress* progress) const {
    if (files.isEmpty()) throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("No files to zip"));
    const QString target = normalized(archive);
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (normalized(file) == target || (info.exists() && QFileInfo(target).exists() &&
                                           info.canonicalFilePath() == QFileInfo(target).canonicalFilePath()))
            throw KvError(ERR_PATH_FILE_ACCESS,
                          QStringLiteral("The zip file is one of the files to zip - ") + file);
        if (!info.isFile() || !info.isReadable())
            throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("Cannot read the file - ") + file);
    }
    if (!given.isEmpty() && given.size() != files.size())
        throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("A name for each file to zip"));
    const QStringList names = given.isEmpty() ? memberNames(target, files) : distinctNames(given);
    removeEndedParts(target);
    if (progress) {
        progress->total = 1000;
        progress->done = 0;
    }
    auto cancelled = [progress] { return progress && progress->cancel.load(); };

    // Files to deflate are compressed by workers, each into a one-member archive beside the target;
    // their compressed bytes are then copied into the target unchanged.
    QList<int> deflated;
    for (int i = 0; i < files.size(); ++i)
        if (!isStoredKind(files[i])) deflated << i;
    const int threads = workers > 0 ? workers : QThread::idealThreadCount();
    std::unique_ptr<Scratch> scratch;
    std::unique_ptr<QTemporaryDir> elsewhere; // where the target's folder takes no folder
    QVector<QString> parts(files.size());
    if (threads > 1 && deflated.size() > 1) {
        scratch = std::make_unique<Scratch>(target);
        if (scratch->path.isEmpty()) {
            elsewhere = std::make_unique<QTemporaryDir>();
            if (elsewhere->isValid()) scratch->path = elsewhere->path();
        }
        if (!scratch->path.isEmpty()) {
            QThreadPool pool;
            pool.setMaxThreadCount(threads);
            std::atomic<bool> failed{false};
            std::optional<KvError> failure;
            QMutex lock;
            std::atomic<qint64> compressed{0};
            for (int i : deflated) {
                parts[i] = scratch->filePath(QString::number(i) + QStringLiteral(".zip"));
                pool.start([&, i] {
                    if (failed || cancelled()) return;
                    try {
                        ZipHandle part = openArchive(parts[i], ZIP_CREATE | ZIP_TRUNCATE);
                        addFile(part.get(), target, files[i], names[i], false);
                        followWrite(part.get(), progress, nullptr);
                        if (zip_close(part.get()) < 0)
                            throw cancelled() ? zipCancelled() : archiveError(part.get(), target);
                        part.release();
                        // The compressing is the first half of the run.
                        if (progress) progress->done = ++compressed * 500 / deflated.size();
                    } catch (const KvError& e) {
                        QMutexLocker hold(&lock);
                        failed = true;
                        if (!failure) failure = e;
                    }
                });
            }
            pool.waitForDone();
            if (cancelled()) throw zipCancelled();
            if (failed) throw *failure;
        }
    }

    // Written under a name of the program's own beside the target, which it replaces only when complete.
    const QString part = leftovers::sibling(target, QStringLiteral("part"), false);
    ZipHandle za = openArchive(part, ZIP_CREATE | ZIP_TRUNCATE);
    std::vector<ZipHandle> sources;
    for (int i = 0; i < files.size(); ++i) {
        if (parts[i].isEmpty()) {
            addFile(za.get(), target, files[i], names[i], isStoredKind(files[i]));
            continue;
        }
        sources.push_back(openArchive(parts[i], ZIP_RDONLY));
        zip_source_t* src = zip_source_zip(za.get(), sources.back().get(), 0, 0, 0, -1);
        if (!src) throw archiveError(za.get(), target);
        const QByteArray utf8 = names[i].toUtf8();
        const zip_int64_t idx = zip_file_add(za.get(), utf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            throw archiveError(za.get(), target);
        }
        zip_file_set_external_attributes(za.get(), zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, FILE_MODE << 16);
    }
    // libzip writes a file of its own beside the part and gives it the part's name only when everything was
    // written; the part then takes the target's.
    const qint64 from = progress ? progress->done.load() : 0;
    WriteShare share{progress, from, 1000 - from};
    followWrite(za.get(), progress, &share);
    if (zip_close(za.get()) < 0) throw cancelled() ? zipCancelled() : archiveError(za.get(), target);
    za.release();
    // On the disk before it takes the target's name, which keeps its group and permissions. A Cancel
    // while it is flushed still leaves the old archive; the renaming itself cannot stop.
    if (progress) progress->enter(Progress::Step::Flushing);
    files::commitWorkFile(part, target, [progress] { return !progress || progress->enter(Progress::Step::Last); });
}

ZipArchiver::Limits& ZipArchiver::defaultLimits() {
    static Limits limits;
    return limits;
}

namespace {

// The consistency check refuses a whole archive that names a member twice; such an archive is read
// without it, and extract() refuses the members of that name.
ZipHandle openChecked(const QString& archive) {
    // A FIFO or a device is no archive: said in the program's own words, before the library opens it.
    QString why;
    if (userfile::examine(archive, &why) == userfile::Opened::NotRegular) throw KvError(ERR_PATH_FILE_ACCESS, why);
    try {
        return openArchive(archive, ZIP_RDONLY | ZIP_CHECKCONS);
    } catch (const KvError& e) {
        if (e.number() != ZIP_ER_EXISTS) throw;
        return openArchive(archive, ZIP_RDONLY);
    }
}

} // namespace

QList<ZipArchiver::Entry> ZipArchiver::list(const QString& archive) const {
    ZipHandle za = openChecked(archive);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    QList<Entry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) < 0) throw archiveError(za.get(), archive);
        Entry e;
        const char* guessed = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        e.name = guessed ? QString::fromUtf8(guessed) : QString();
        // The guess turns old code-page control bytes into symbols; judge the stored bytes themselves.
        if (const char* raw = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW)) {
            const QByteArray bytes(raw);
            for (char c : bytes)
                if (uchar(c) < 0x20 || uchar(c) == 0x7f) {
                    e.name = QString::fromLatin1(bytes);
                    break;
                }
        }
        e.size = qint64(st.size);
        e.compressedSize = qint64(st.comp_size);
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            e.unixMode = attributes >> 16;
        const mode_t type = e.unixMode & S_IFMT;
        if (e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\')) || type == S_IFDIR)
            e.kind = Kind::Folder;
        else if (type == S_IFLNK)
            e.kind = Kind::Symlink;
        else if (type == S_IFCHR || type == S_IFBLK || type == S_IFIFO || type == S_IFSOCK)
            e.kind = Kind::Device;
        else if (type == 0 || type == S_IFREG)
            e.kind = Kind::File;
        else
            e.kind = Kind::Other;
        entries << e;
    }
    return entries;
}

QString ZipArchiver::refusalReason(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("empty name");
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return QStringLiteral("control character");
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/'))) return QStringLiteral("absolute name");
    if (n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].isLetter()) return QStringLiteral("drive prefix");
    const QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "." parts name nothing: a member of them alone would be passed over without a word.
    if (std::all_of(parts.begin(), parts.end(), [](const QString& p) { return p == QLatin1String("."); }))
        return QStringLiteral("empty name");
    for (const QString& p : parts)
        if (p == QLatin1String("..")) return QStringLiteral("parent folder");
    // Deeper or longer than any folder a user could open again: refused before a folder is made.
    if (parts.size() - 1 > MAX_MEMBER_DEPTH) return QStringLiteral("too many folders");
    if (n.toUtf8().size() > MAX_MEMBER_NAME_BYTES) return QStringLiteral("name too long");
    for (const QString& p : parts)
        if (QFile::encodeName(p).size() > MAX_PART_BYTES) return QStringLiteral("name too long");
    return {};
}

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
};

// Raised where a member's folder is a file (or a link): the member is refused, the run goes on.
struct NotAFolder {};

// Opens (and makes when missing) each folder of the path below the root, never following a link. The
// folders it makes are noted (relative to the root) so that a failed run can take them away again.
Fd openFolders(int root, const QString& rootPath, const QStringList& folders, QStringList* made) {
    Fd current(::dup(root));
    QString relative;
    for (const QString& part : folders) {
        const QByteArray name = QFile::encodeName(part);
        if (part == QLatin1String(".")) continue;
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (::mkdirat(current.fd, name.constData(), 0755) == 0) {
            if (made) made->append(relative);
        } else if (errno != EEXIST) {
            throw fileError(errno, rootPath + QLatin1Char('/') + relative);
        }
        Fd next(::openat(current.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            if (errno == ENOTDIR || errno == ELOOP) throw NotAFolder{};
            throw fileError(errno, rootPath + QLatin1Char('/') + relative);
        }
        current = std::move(next);
    }
    return current;
}

// A temporary name no existing entry has: made with O_EXCL, so nothing already there is ever touched. It
// carries the process's number (leftovers' "unzip" form), so what a killed run left goes at the next start.
Fd createPart(int dir, const QString& dirPath, QByteArray* name) {
    leftovers::notePlace(dirPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QByteArray(".kv.kolvane-unzip-") + QByteArray::number(::getpid()) + '-' +
                QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        Fd out(::openat(dir, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd >= 0 || errno != EEXIST) return out;
    }
    errno = EEXIST;
    return Fd();
}

// True when the file in the folder holds exactly the member's bytes.
bool sameBytes(zip_t* za, zip_uint64_t index, int dir, const QByteArray& name, std::vector<char>& buffer) {
    Fd file(::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0) return false;
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) return false;
    std::vector<char> other(buffer.size());
    bool same = true;
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buffer.data(), buffer.size());
        if (got < 0) {
            same = false;
            break;
        }
        qint64 have = 0;
        while (have < got) {
            const ssize_t r = ::read(file.fd, other.data() + have, size_t(got - have));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            have += r;
        }
        if (have != got || memcmp(buffer.data(), other.data(), size_t(got)) != 0) {
            same = false;
            break;
        }
        if (got == 0) break;
    }
    zip_fclose(zf);
    if (same) { // nothing may follow in the file
        char extra = 0;
        same = ::read(file.fd, &extra, 1) == 0;
    }
    return same;
}

// Gives the written part its final name only when no entry of that name exists (never replaced).
bool publishPart(int dir, const QByteArray& part, const QByteArray& final) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, part.constData(), dir, final.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: a hard link fails when the name exists.
    if (::linkat(dir, part.constData(), dir, final.constData(), 0) < 0) return false;
    ::unlinkat(dir, part.constData(), 0);
    return true;
}

} // namespace

namespace {

// Opens each folder of a path made by this run, never following a link; invalid when one is gone.
Fd openExisting(int root, const QStringList& folders) {
    Fd current(::dup(root));
    for (const QString& part : folders) {
        Fd next(::openat(current.fd, QFile::encodeName(part).constData(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) return Fd();
        current = std::move(next);
    }
    return current;
}

KvError damaged(const QString& archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_INCONS);
    KvError e = zipError(&error, archive);
    zip_error_fini(&error);
    return e;
}

QStringList memberParts(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

} // namespace

ZipArchiver::ExtractResult ZipArchiver::extract(const QString& archive, const QString& folder, Progress* progress) const {
    const QList<Entry> entries = list(archive);
    if (entries.size() > limits.maxEntries)
        throw KvError(ERR_PATH_FILE_ACCESS, QStringLiteral("The zip file holds more than %1 entries").arg(limits.maxEntries));
    ZipHandle za = openChecked(archive);
    Fd root(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) throw fileError(errno, folder);
    struct statvfs fs {};
    qint64 budget = limits.maxBytes;
    bool boundBySpace = false;
    if (::fstatvfs(root.fd, &fs) == 0) {
        const qint64 space = qint64(fs.f_bavail) * qint64(fs.f_frsize) - limits.freeSpaceReserve;
        if (space < budget) {
            budget = qMax<qint64>(space, 0);
            boundBySpace = true;
        }
    }
    auto tooMuch = [&] {
        // Where the disk is the bound, the folder and the room kept free are named: "more than 0 bytes"
        // alone reads as a fault of the zip.
        if (boundBySpace)
            return KvError(ERR_DISK_FULL, QStringLiteral("Unzipping would write more than the %1 bytes free in %2 "
                                                         "(%3 MB are kept free)")
                                              .arg(budget)
                                              .arg(folder)
                                              .arg(limits.freeSpaceReserve >> 20));
        return KvError(ERR_DISK_FULL, QStringLiteral("Unzipping would write more than %1 bytes").arg(budget));
    };

    ExtractResult result;
    // What the members declare is known before anything is written: a run that cannot fit stops here.
    auto acceptable = [](const Entry& e) {
        return refusalReason(e.name).isEmpty() && !e.encrypted && (e.kind == Kind::File || e.kind == Kind::Folder);
    };
    QHash<QString, int> named;
    for (const Entry& e : entries)
        if (acceptable(e) && e.kind == Kind::File) ++named[memberParts(e.name).join(QLatin1Char('/'))];
    qint64 declared = 0;
    for (const Entry& e : entries) {
        if (!acceptable(e) || e.kind != Kind::File) continue;
        const QString key = memberParts(e.name).join(QLatin1Char('/'));
        if (named.value(key) > 1) {
            if (!result.twice.contains(e.name)) result.twice << e.name;
            continue;
        }
        // Compared against what is left rather than summed first: sizes near 2^63 would wrap the sum.
        if (e.size < 0 || e.size > budget - declared) throw tooMuch();
        declared += e.size;
    }
    if (progress) {
        progress->total = entries.size();
        progress->done = 0;
    }
    auto cancelled = [&] { return progress && progress->cancel.load(); };

    QStringList madeFolders;
    QList<QStringList> madeFiles; // the files this run published, as folder parts and name
    qint64 written = 0;
    std::vector<char> buffer(1 << 16);
    try {
        for (int i = 0; i < entries.size(); ++i) {
            if (cancelled()) throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Unzipping Cancelled"));
            if (progress) progress->done = i;
            const Entry& e = entries[i];
            if (!acceptable(e)) {
                result.refused << e.name;
                continue;
            }
            QStringList parts = memberParts(e.name);
            if (parts.isEmpty()) continue;
            if (e.kind == Kind::Folder) {
                try {
                    openFolders(root.fd, folder, parts, &madeFolders);
                } catch (const NotAFolder&) {
                    result.refused << e.name;
                }
                continue;
            }
            if (named.value(parts.join(QLatin1Char('/'))) > 1) continue; // listed in twice
            const QString fileName = parts.takeLast();
            Fd dir;
            try {
                dir = openFolders(root.fd, folder, parts, &madeFolders);
            } catch (const NotAFolder&) {
                result.refused << e.name;
                continue;
            }
            const QByteArray finalName = QFile::encodeName(fileName);
            // A file already there stays as it is: the member is refused, whoever put the file there,
            // unless the file holds just the member's bytes (the same archive unpacked again).
            struct stat existing {};
            if (::fstatat(dir.fd, finalName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISREG(existing.st_mode) && existing.st_size == e.size &&
                    sameBytes(za.get(), zip_uint64_t(i), dir.fd, finalName, buffer))
                    result.written << QDir(folder).filePath((parts + QStringList{fileName}).join(QLatin1Char('/')));
                else
                    result.refused << e.name;
                continue;
            }
            // Written under a temporary name of its own and given its name when whole.
            QByteArray tmpName;
            const QString finalPath = QDir(folder).filePath((parts + QStringList{fileName}).join(QLatin1Char('/')));
            Fd out = createPart(dir.fd, QFileInfo(finalPath).absolutePath(), &tmpName);
            if (out.fd < 0) throw fileError(errno, finalPath);
            auto dropPart = [&] { ::unlinkat(dir.fd, tmpName.constData(), 0); };
            zip_file_t* zf = zip_fopen_index(za.get(), zip_uint64_t(i), 0);
            if (!zf) {
                dropPart();
                throw archiveError(za.get(), archive);
            }
            bool published = false;
            try {
                qint64 member = 0;
                for (;;) {
                    if (cancelled()) throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Unzipping Cancelled"));
                    const zip_int64_t got = zip_fread(zf, buffer.data(), buffer.size());
                    if (got < 0) throw zipError(zip_file_get_error(zf), archive);
                    if (got == 0) break;
                    // A member is never let past the size it declares: the bound was checked on those.
                    member += got;
                    if (member > e.size) throw damaged(archive);
                    written += got;
                    if (written > budget) throw tooMuch();
                    qint64 off = 0;
                    while (off < got) {
                        const ssize_t w = ::write(out.fd, buffer.data() + off, size_t(got - off));
                        if (w < 0) {
                            if (errno == EINTR) continue;
                            throw fileError(errno, finalPath);
                        }
                        off += w;
                    }
                }
                zip_fclose(zf);
                zf = nullptr;
                published = publishPart(dir.fd, tmpName, finalName);
                if (!published && errno != EEXIST) throw fileError(errno, finalPath);
            } catch (...) {
                if (zf) zip_fclose(zf);
                dropPart();
                throw;
            }
            if (!published) { // the name appeared meanwhile
                dropPart();
                result.refused << e.name;
                continue;
            }
            madeFiles << (parts + QStringList{fileName});
            result.written << QDir(folder).filePath((parts + QStringList{fileName}).join(QLatin1Char('/')));
        }
        // One flush for the whole run rather than one per member; a Cancel meanwhile still takes it all back.
        if (progress) progress->enter(Progress::Step::Flushing);
        if (::syncfs(root.fd) < 0) throw fileError(errno, folder);
        if (progress && !progress->enter(Progress::Step::Last))
            throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Unzipping Cancelled"));
        if (progress) progress->done = entries.size();
    } catch (...) {
        // Nothing of a run that failed or was cancelled stays: its files, then the folders it made,
        // deepest first (a folder someone else filled meanwhile stays).
        for (const QStringList& file : madeFiles) {
            const Fd dir = openExisting(root.fd, file.mid(0, file.size() - 1));
            if (dir.fd >= 0) ::unlinkat(dir.fd, QFile::encodeName(file.last()).constData(), 0);
        }
        for (qsizetype k = madeFolders.size() - 1; k >= 0; --k)
            ::unlinkat(root.fd, QFile::encodeName(madeFolders[k]).constData(), AT_REMOVEDIR);
        throw;
    }
    return result;
}

} // namespace kv
