// The picture budget: what a page costs, the sizes files declare checked before anything is decoded, and
// memory for big pictures.
#include "platform/imaging/imaging_codec_parts.h"

#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::imaging {

qint64 addressSpaceRoom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    const long pageSize = sysconf(_SC_PAGESIZE);
    qint64 mapped = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long long size = 0;
        if (std::fscanf(statm, "%lld", &size) == 1 && pageSize > 0) mapped = qint64(size) * pageSize;
        std::fclose(statm);
    }
    return std::max<qint64>(qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(1) << 62)) - mapped, 0);
}

qint64 pixelBudget() {
    static const qint64 budget = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        qint64 half = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 2 : qint64(2) << 30;
        qint64 b = std::clamp<qint64>(half, qint64(512) << 20, qint64(8) << 30);
        // Under a limit of address space, a picture leaves room for the program's threads (their stacks)
        // and for painting: what is left past a reserve for them.
        if (const qint64 room = addressSpaceRoom(); room >= 0) {
            constexpr qint64 reserve = qint64(256) << 20;
            b = std::min(b, std::max<qint64>(room - reserve, qint64(16) << 20));
        }
        return b;
    }();
    return budget;
}

QImage::Format declaredFormat(const QImageReader& reader) {
    const int f = reader.imageFormat();
    return f > QImage::Format_Invalid && f < QImage::NImageFormats ? QImage::Format(f) : QImage::Format_Invalid;
}

int declaredBits(const QImageReader& reader) {
    const QImage::Format f = declaredFormat(reader);
    return f == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(f).bitsPerPixel();
}

qint64 pageCharge(qint64 width, qint64 height, int decodedBits) {
    if (width <= 0 || height <= 0) return 0;
    const qint64 cap = std::numeric_limits<qint64>::max() / 8;
    // Both sides fit in 32 bits, so the product fits in 64; saturate before the depth multiplies it.
    const qint64 pixels = width > cap / height ? cap : width * height;
    const qint64 bits = std::clamp(decodedBits, 1, 64) + (decodedBits < 32 ? 32 : 0);
    return pixels > cap / bits ? cap : (pixels * bits + 7) / 8;
}

namespace {

quint32 beAt(const QByteArray& b, qsizetype i) {
    return be32(b, i);
}

// JBIG's header: planes, width and height (big-endian) at 2, 4 and 8.
int checkJbig(const QByteArray& b) {
    if (b.size() < 20) return IMG_ERR_INVALID_FORMAT;
    const int planes = byteAt(b, 2);
    const qint64 w = beAt(b, 4), h = beAt(b, 8);
    // A side no picture of the layer can have (past 31 bits) is a header this layer cannot read.
    if (planes < 1 || w == 0 || h == 0 || w > std::numeric_limits<int>::max() ||
        h > std::numeric_limits<int>::max())
        return IMG_ERR_INVALID_FORMAT;
    return pageCharge(w, h, planes == 1 ? 1 : 8) > pixelBudget() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
}

// MNG: the frame size in MHDR and the size of every image embedded in the stream (PNG, JNG, BASI).
int checkMng(const QByteArray& b) {
    qsizetype pos = 8;
    while (pos + 12 <= b.size()) {
        const qint64 length = beAt(b, pos);
        const QByteArray type = b.mid(pos + 4, 4);
        if (length > b.size()) break; // cut short: the decoder reports it
        if ((type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") && length >= 8) {
            const qint64 w = beAt(b, pos + 8), h = beAt(b, pos + 12);
            if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
                return IMG_ERR_INVALID_FORMAT;
            if (pageCharge(w, h, 32) > pixelBudget()) return IMG_ERR_NO_MEMORY;
        }
        if (type == "MEND") break;
        pos += 12 + length;
    }
    return IMG_SUCCESS;
}

} // namespace

// SGI: magic 474, then storage, bytes per sample, dimension, and width, height and channels (big-endian).
// The pixels follow the 512-byte header: plain, or run-length rows found through a table of each row's
// offset and length. Rows that lie past the end of the file are a file cut short, whatever the decoder
// would make of them (ImageMagick fills missing run-length rows with black).
int checkSgi(const QByteArray& b) {
    if (b.size() < 12) return IMG_SUCCESS;
    const qint64 w = byteAt(b, 6) << 8 | byteAt(b, 7), h = byteAt(b, 8) << 8 | byteAt(b, 9);
    if (pageCharge(w, h, 32) > pixelBudget()) return IMG_ERR_NO_MEMORY;
    const int storage = byteAt(b, 2), sample = byteAt(b, 3), dimension = byteAt(b, 5);
    const qint64 channels = byteAt(b, 10) << 8 | byteAt(b, 11);
    if ((storage != 0 && storage != 1) || (sample != 1 && sample != 2)) return IMG_SUCCESS; // the decoder's call
    const qint64 rows = (dimension == 1 ? 1 : h) * (dimension < 3 ? 1 : channels);
    const qint64 size = b.size();
    if (storage == 0) return 512 + w * rows * sample > size ? IMG_ERR_READ : IMG_SUCCESS;
    // Every row's start, then every row's length.
    if (512 + rows * 8 > size) return IMG_ERR_READ;
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 start = be32(b, 512 + i * 4), length = be32(b, 512 + (rows + i) * 4);
        if (start + length > size) return IMG_ERR_READ;
    }
    return IMG_SUCCESS;
}

// PICT: after the 512-byte file header, the picture's size word and its frame (top, left, bottom, right).
int checkPict(const QByteArray& b) {
    auto side = [&](qsizetype at) { return qint16(quint16(byteAt(b, at) << 8 | byteAt(b, at + 1))); };
    const qint64 w = qint64(side(520)) - side(516), h = qint64(side(518)) - side(514);
    return b.size() >= 522 && pageCharge(w, h, 32) > pixelBudget() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
}

int checkDeclaredSizes(const QByteArray& bytes, const Sniffed& s) {
    if (s.coder == "JBIG") return checkJbig(bytes);
    if (s.coder == "mng") return checkMng(bytes);
    if (s.coder == "SGI") return checkSgi(bytes);
    if (s.coder == "PICT") return checkPict(bytes);
    if (s.coder == "GIF") return checkGifScreen(bytes);
    return IMG_SUCCESS;
}

// File information of a JBIG file from its header: ImageMagick decodes the whole picture to ping it.
Info jbigHeaderInfo(const QByteArray& b) {
    Info info;
    info.format = 115;
    // File information reports a size the budget refuses (nothing is decoded), not a broken one.
    info.error = checkJbig(b);
    if (info.error == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    info.width = static_cast<int>(be32(b, 4));
    info.height = static_cast<int>(be32(b, 8));
    info.bits = byteAt(b, 2) == 1 ? 1 : 8;
    info.totalPages = 1;
    return info;
}

void adviseLargePages(void* memory, size_t bytes) {
    constexpr uintptr_t page = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

QImage newLargePicture(const QSize& size, QImage::Format format) {
    constexpr size_t page = size_t(2) << 20;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype line = (qsizetype(size.width()) * bits + 31) / 32 * 4;
    const size_t bytes = size_t(line) * size_t(std::max(0, size.height()));
    if (size.isEmpty() || bytes < 8 * page || line > std::numeric_limits<int>::max()) return QImage(size, format);
    const size_t whole = (bytes + page - 1) / page * page;
    void* memory = std::aligned_alloc(page, whole);
    if (!memory) return {};
    madvise(memory, whole, MADV_HUGEPAGE);
    QImage out(static_cast<uchar*>(memory), size.width(), size.height(), line, format, [](void* p) { std::free(p); },
               memory);
    if (out.isNull()) std::free(memory);
    return out;
}

} // namespace kv::imaging
