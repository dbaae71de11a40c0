// The undo file stack: private folder, snapshot files, limits and the clean-up of folders left behind.
#include "editor/undostack.h"

#include "platform/files/leftovers.h"
#include "platform/imaging/imaging_resolution.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int MAX_BASE_CHARS = 64;
constexpr int MAX_BASE_BYTES = 180; // keeps "<base>-XXXXXX" and "<base>@301.<ext>" within a file name
constexpr int MAX_EXT_CHARS = 16;
using leftovers::OWNER_FILE;

QString withoutControls(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control &&
            c.category() != QChar::Other_Format && c != QLatin1Char('/') && c != QLatin1Char('\\'))
            out += c;
    return out;
}

struct Header {
    std::array<char, 4> magic{'K', 'V', 'U', '2'};
    qint32 width = 0;
    qint32 height = 0;
    qint32 bits = 0;
    qint32 format = 0;
    qint32 bytesPerLine = 0;
    qint32 colorCount = 0;
    qint32 dpmX = 0;
    qint32 dpmY = 0;
    qint64 dataBytes = 0;
};

bool writeAll(int fd, iovec* iov, int count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        size_t left = size_t(n);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

bool readAll(int fd, void* buffer, size_t size, off_t offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

// Pixel memory for a snapshot read back: aligned to 2 MB and marked for huge pages, so the kernel fills
// it in a few large pages instead of faulting in tens of thousands of small ones (the larger part of a
// big picture's read otherwise).
uchar* allocatePixels(size_t size) {
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    void* p = nullptr;
    if (size >= HUGE_PAGE) {
        if (::posix_memalign(&p, HUGE_PAGE, size) != 0) return nullptr;
        ::madvise(p, size, MADV_HUGEPAGE);
    } else {
        p = std::malloc(size);
    }
    return static_cast<uchar*>(p);
}

void freePixels(void* p) {
    std::free(p);
}

struct Mapping {
    void* address;
    size_t length;
};

void unmapPixels(void* info) {
    auto* m = static_cast<Mapping*>(info);
    ::munmap(m->address, m->length);
    delete m;
}

// The rows of a snapshot as private memory over the file: the page cache's pages are mapped as they are
// (no zeroed pages to fill, no copy), and a page is copied only when the picture is written into. The
// stack never changes a file it wrote (a snapshot number written again is a new file), so the mapping
// keeps the bytes read; a removed file lives on until the picture lets go of it.
uchar* mapPixels(int fd, size_t size, Mapping** info) {
    if (size == 0) return nullptr;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    // Filled read-only first: a writable private mapping would copy every page as it is filled.
    if (::mprotect(p, size, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(p, size);
        return nullptr;
    }
    *info = new Mapping{p, size};
    return static_cast<uchar*>(p);
}

} // namespace

UndoFileStack::Limits& UndoFileStack::limits() {
    static Limits l;
    return l;
}

UndoFileStack::~UndoFileStack() {
    cleanup();
}

QString UndoFileStack::fileNameOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString UndoFileStack::folderBase(const QString& path) {
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = withoutControls(dot < 0 ? name : name.left(dot));
    base = base.left(MAX_BASE_CHARS);
    while (base.toUtf8().size() > MAX_BASE_BYTES)
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") ||
        base.trimmed().isEmpty())
        base = QStringLiteral("Picture");
    return base;
}

QString UndoFileStack::snapshotExt(const QString& path) {
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    QString ext = withoutControls(name.mid(dot + 1)).left(MAX_EXT_CHARS);
    while (ext.toUtf8().size() > MAX_EXT_CHARS * 2)
        ext.chop(1);
    return ext;
}

bool UndoFileStack::create(const QString& programPath, const QString& filePath, bool undoOff) {
    cleanup();
    UNDO_FILE = fileNameOf(filePath);
    m_base = folderBase(filePath);
    m_ext = snapshotExt(filePath);
    UNDO_COUNT = 0;
    if (undoOff || programPath.isEmpty()) return false;
    static bool staleRemoved = false;
    if (!staleRemoved) {
        staleRemoved = true;
        removeStale(programPath);
    }
    const QString temp = programPath + QStringLiteral("/Temp");
    QDir().mkpath(temp);
    QByteArray pattern = (temp + QLatin1Char('/') + m_base + QStringLiteral("-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(pattern.data())) return false; // mode 0700, a name nobody else holds
    UNDO_FOLDER = QString::fromLocal8Bit(pattern);
    QFile owner(UNDO_FOLDER + QLatin1Char('/') + QLatin1String(OWNER_FILE));
    if (owner.open(QIODevice::WriteOnly)) owner.write(leftovers::ownerRecord());
    return true;
}

void UndoFileStack::clearNames() {
    for (QString& n : UNDO_NAMES)
        n.clear();
    std::fill(m_sizes.begin(), m_sizes.end(), 0);
    std::fill(m_keys.begin(), m_keys.end(), 0);
    m_total = 0;
}

void UndoFileStack::cutHistory() {
    for (int n = 1; n <= MAX_SNAPSHOTS; ++n)
        dropFile(n);
    clearNames();
    UNDO_COUNT = 0;
}

bool UndoFileStack::holdsNewest(const QImage& image) const {
    const int n = UNDO_COUNT;
    return n >= 1 && n <= MAX_SNAPSHOTS && !image.isNull() && !UNDO_NAMES[n].isEmpty() &&
           m_keys[size_t(n)] == image.cacheKey();
}

QString UndoFileStack::snapshotName(int n) const {
    QString name = m_base + QLatin1Char('@') + QString::number(n);
    if (!m_ext.isEmpty()) name += QLatin1Char('.') + m_ext;
    return name;
}

QString UndoFileStack::snapshotPath(int n) const {
    if (n < 1 || n > MAX_SNAPSHOTS || UNDO_NAMES[n].trimmed().isEmpty() || UNDO_FOLDER.isEmpty()) return {};
    return UNDO_FOLDER + QLatin1Char('/') + UNDO_NAMES[n];
}

void UndoFileStack::dropFile(int n) {
    if (UNDO_NAMES[n].isEmpty()) return;
    QFile::remove(UNDO_FOLDER + QLatin1Char('/') + UNDO_NAMES[n]);
    m_total -= m_sizes[size_t(n)];
    m_sizes[size_t(n)] = 0;
    m_keys[size_t(n)] = 0;
    UNDO_NAMES[n].clear();
}

bool UndoFileStack::dropOldestAndMoveDown() {
    dropFile(1);
    for (int k = 2; k <= UNDO_COUNT; ++k) {
        if (UNDO_NAMES[k].isEmpty()) continue;
        // A rename keeps the file itself, so a picture read back from it and still mapped is untouched.
        const QString to = snapshotName(k - 1);
        if (::rename(QFile::encodeName(UNDO_FOLDER + QLatin1Char('/') + UNDO_NAMES[k]).constData(),
                     QFile::encodeName(UNDO_FOLDER + QLatin1Char('/') + to).constData()) != 0)
            return false;
        UNDO_NAMES[k - 1] = to;
        m_sizes[size_t(k - 1)] = m_sizes[size_t(k)];
        m_keys[size_t(k - 1)] = m_keys[size_t(k)];
        UNDO_NAMES[k].clear();
        m_sizes[size_t(k)] = 0;
        m_keys[size_t(k)] = 0;
    }
    UNDO_COUNT = std::max(0, UNDO_COUNT - 1);
    return true;
}

bool UndoFileStack::push(const ImagingPage& page) {
    const Limits& lim = limits();
    m_droppedOldest = false;
    m_droppedForCount = false;
    m_refusal = Refusal::None;
    m_refusalCode = 0;
    if (page.image.isNull()) {
        m_refusal = Refusal::NoPicture;
        return false;
    }
    if (UNDO_FOLDER.isEmpty()) {
        m_refusal = Refusal::NoFolder;
        return false;
    }
    // A full stack gives up its oldest step, never the newest.
    if (UNDO_COUNT >= std::min(lim.maxSnapshots, MAX_SNAPSHOTS)) {
        if (!dropOldestAndMoveDown()) {
            m_refusalCode = errno;
            m_refusal = Refusal::WriteFailed;
            return false;
        }
        m_droppedForCount = true;
    }
    const int n = UNDO_COUNT + 1;
    const qint64 need = qint64(sizeof(Header)) + page.image.colorCount() * 4 + page.image.sizeInBytes();
    // Room below the budget: the file this one replaces, then files no undo reaches any more (above the
    // new number), then the oldest.
    dropFile(n);
    for (int k = MAX_SNAPSHOTS; k > n && m_total + need > lim.budgetBytes; --k)
        dropFile(k);
    for (int k = 1; k < n && m_total + need > lim.budgetBytes; ++k) {
        if (!UNDO_NAMES[k].isEmpty()) m_droppedOldest = true;
        dropFile(k);
    }
    if (m_total + need > lim.budgetBytes) {
        m_refusal = Refusal::TooLarge;
        return false;
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(UNDO_FOLDER).constData(), &fs) == 0) {
        const qint64 freeBytes = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        if (freeBytes - need < lim.minFreeBytes) {
            m_refusal = Refusal::DiskRoom;
            return false;
        }
    }
    const QString name = snapshotName(n);
    qint64 written = 0;
    if (!writeSnapshot(UNDO_FOLDER + QLatin1Char('/') + name, page, &written)) {
        m_refusalCode = errno;
        m_refusal = Refusal::WriteFailed;
        return false;
    }
    UNDO_COUNT = n;
    UNDO_NAMES[n] = name;
    m_sizes[size_t(n)] = written;
    m_keys[size_t(n)] = page.image.cacheKey();
    m_total += written;
    return true;
}

bool UndoFileStack::read(int n, ImagingPage& page) const {
    const QString path = snapshotPath(n);
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return readSnapshot(path, page);
}

void UndoFileStack::cleanup() {
    if (!UNDO_FOLDER.isEmpty()) QDir(UNDO_FOLDER).removeRecursively();
    UNDO_FOLDER.clear();
    clearNames();
    UNDO_COUNT = 0;
}

void UndoFileStack::removeStale(const QString& programPath) {
    leftovers::removeEndedFolders(programPath + QStringLiteral("/Temp"));
}

bool UndoFileStack::writeSnapshot(const QString& path, const ImagingPage& page, qint64* bytes) {
    const QImage& img = page.image;
    if (img.isNull()) return false;
    Header h;
    h.width = img.width();
    h.height = img.height();
    h.bits = page.bits;
    h.format = static_cast<qint32>(img.format());
    h.bytesPerLine = static_cast<qint32>(img.bytesPerLine());
    const QList<QRgb> table = img.colorTable();
    h.colorCount = static_cast<qint32>(table.size());
    // Zero: the picture's file stated no resolution.
    const bool none = imaging::statesNoResolution(img);
    h.dpmX = none ? 0 : img.dotsPerMeterX();
    h.dpmY = none ? 0 : img.dotsPerMeterY();
    h.dataBytes = img.sizeInBytes();
    const QByteArray file = QFile::encodeName(path);
    // Always a new file: a picture read back from an older one may still be mapped over it, and
    // rewriting that file in place would change (or, cut short, fault) the picture.
    if (::unlink(file.constData()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int code = 0;
    iovec iov[3] = {{const_cast<uchar*>(img.constBits()), size_t(h.dataBytes)},
                    {const_cast<QRgb*>(table.constData()), size_t(table.size()) * sizeof(QRgb)},
                    {&h, sizeof h}};
    bool ok = writeAll(fd, iov, 3);
    if (!ok) code = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(file.constData());
        // The caller reads why the write failed, not how the clean-up went.
        errno = code;
        return false;
    }
    if (bytes) *bytes = qint64(sizeof h) + h.colorCount * 4 + h.dataBytes;
    return true;
}

bool UndoFileStack::readSnapshot(const QString& path, ImagingPage& page) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = false;
    Header h;
    do {
        // The sizes are checked against the file's own before anything is mapped: a mapping past the
        // end of a file cut short would fault when read.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(sizeof h)) break;
        const qint64 fileBytes = st.st_size;
        if (!readAll(fd, &h, sizeof h, off_t(fileBytes - qint64(sizeof h)))) break;
        if (std::memcmp(h.magic.data(), "KVU2", 4) != 0) break;
        if (h.width <= 0 || h.height <= 0 || h.format <= QImage::Format_Invalid ||
            h.format >= QImage::NImageFormats || h.colorCount < 0 || h.colorCount > 256)
            break;
        const QImage::Format format = static_cast<QImage::Format>(h.format);
        // The row length Qt itself would give such an image, so the rows stay as any other image's.
        const QImage probe(h.width, 1, format);
        if (probe.isNull() || probe.bytesPerLine() != h.bytesPerLine ||
            qint64(h.bytesPerLine) * h.height != h.dataBytes)
            break;
        const size_t tableBytes = size_t(h.colorCount) * sizeof(QRgb);
        if (h.dataBytes + qint64(tableBytes) + qint64(sizeof h) != fileBytes) break;
        QList<QRgb> table(h.colorCount);
        if (h.colorCount > 0 && !readAll(fd, table.data(), tableBytes, off_t(h.dataBytes))) break;
        Mapping* mapping = nullptr;
        uchar* pixels = mapPixels(fd, size_t(h.dataBytes), &mapping);
        QImageCleanupFunction release = unmapPixels;
        void* releaseInfo = mapping;
        if (!pixels) {
            pixels = allocatePixels(size_t(h.dataBytes));
            if (!pixels) break;
            release = freePixels;
            releaseInfo = pixels;
            if (!readAll(fd, pixels, size_t(h.dataBytes), 0)) {
                freePixels(pixels);
                break;
            }
        }
        QImage img(pixels, h.width, h.height, h.bytesPerLine, format, release, releaseInfo);
        if (img.isNull()) {
            release(releaseInfo);
            break;
        }
        if (h.colorCount > 0) img.setColorTable(table);
        if (h.dpmX > 0 && h.dpmY > 0) {
            img.setDotsPerMeterX(h.dpmX);
            img.setDotsPerMeterY(h.dpmY);
        } else {
            imaging::markNoResolution(img, true);
        }
        page = {img, h.bits};
        ok = true;
    } while (false);
    ::close(fd);
    return ok;
}

} // namespace kv
