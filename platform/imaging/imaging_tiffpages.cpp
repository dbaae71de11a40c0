// A TIFF of several pages written again with one page replaced: the other pages are copied as they lie in
// the file (directory entries and strips or tiles byte for byte), never decoded and encoded again, so what
// the user did not touch keeps its depth, compression and resolution, and a file of a hundred thousand
// pages costs one pass over it with one page's directory in memory at a time.
#include "platform/imaging/imaging_codec_parts.h"
#include "platform/imaging/imaging_keep.h"

#include "platform/files/savefile.h"
#include "platform/files/userfile.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <limits>

namespace kv::imaging {

namespace {

// Tags of the directory entries handled here.
enum : quint16 {
    TagCompression = 259,
    TagStripOffsets = 273,
    TagStripByteCounts = 279,
    TagXResolution = 282,
    TagYResolution = 283,
    TagPageName = 285,
    TagFreeOffsets = 288,
    TagFreeByteCounts = 289,
    TagResolutionUnit = 296,
    TagPageNumber = 297,
    TagTileOffsets = 324,
    TagTileByteCounts = 325,
    TagSubIfds = 330,
    TagJpegInterchange = 513,
    TagJpegInterchangeLength = 514,
    TagJpegQTables = 519,
    TagJpegDcTables = 520,
    TagJpegAcTables = 521,
    TagExifIfd = 34665,
    TagGpsIfd = 34853,
    TagInteropIfd = 40965,
};
enum : quint16 { TypeShort = 3, TypeLong = 4, TypeIfd = 13, TypeLong8 = 16, TypeIfd8 = 18 };

// Bytes of one element of a field type; 0 for a type TIFF does not define.
int typeBytes(quint16 type) {
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12: case 16: case 17: case 18:
        return 8;
    default:
        return 0;
    }
}
// The part of an element that is one number (a rational is two).
int unitBytes(quint16 type) {
    return type == 5 || type == 10 ? 4 : typeBytes(type);
}

quint64 numberIn(const char* b, int bytes, bool bigEndian) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint64(uchar(b[bigEndian ? bytes - 1 - i : i])) << (8 * i);
    return v;
}
void putNumber(char* b, quint64 v, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i)
        b[bigEndian ? bytes - 1 - i : i] = char(v >> (8 * i));
}

struct Layout {
    bool bigEndian = false;
    bool bigTiff = false;
    int offsetBytes() const { return bigTiff ? 8 : 4; }
    int countBytes() const { return bigTiff ? 8 : 2; }
    int entryBytes() const { return bigTiff ? 20 : 12; }
};

// One entry of a directory with its whole value, in the byte order of the file it was read from.
struct Entry {
    quint16 tag = 0;
    quint16 type = 0;
    quint64 count = 0;
    QByteArray value;
};

// Result of a copy: 0, an imaging error number, or -1 for what a copy cannot carry.
constexpr int kCannotCopy = -1;

class TiffReader {
  public:
    TiffReader(QIODevice& dev, const Layout& layout) : m_dev(dev), m_layout(layout), m_size(dev.size()) {}
    const Layout& layout() const { return m_layout; }
    bool readAt(qint64 at, char* data, qint64 n) {
        if (at < 0 || n < 0 || at > m_size || n > m_size - at) return false;
        return m_dev.seek(at) && m_dev.read(data, n) == n;
    }
    QByteArray bytesAt(qint64 at, qint64 n) {
        QByteArray b(n, Qt::Uninitialized);
        return readAt(at, b.data(), n) ? b : QByteArray();
    }
    // The entries of the directory at `at`; false when it cannot be read whole.
    bool entries(qint64 at, std::vector<Entry>& out) {
        const Layout& l = m_layout;
        char head[8];
        if (!readAt(at, head, l.countBytes())) return false;
        const quint64 count = numberIn(head, l.countBytes(), l.bigEndian);
        if (count == 0 || count > quint64(m_size) / quint64(l.entryBytes())) return false;
        const QByteArray table = bytesAt(at + l.countBytes(), qint64(count) * l.entryBytes());
        if (table.isEmpty()) return false;
        out.clear();
        out.reserve(size_t(count));
        for (quint64 i = 0; i < count; ++i) {
            const char* e = table.constData() + i * quint64(l.entryBytes());
            Entry entry;
            entry.tag = quint16(numberIn(e, 2, l.bigEndian));
            entry.type = quint16(numberIn(e + 2, 2, l.bigEndian));
            entry.count = numberIn(e + 4, l.bigTiff ? 8 : 4, l.bigEndian);
            const int unit = typeBytes(entry.type);
            // A type no reader knows says nothing anyone can read: it is left out.
            if (unit == 0) continue;
            if (entry.count > quint64(m_size) / quint64(unit)) return false;
            const qint64 bytes = qint64(entry.count) * unit;
            const char* field = e + (l.bigTiff ? 12 : 8);
            if (bytes <= l.offsetBytes()) {
                entry.value = QByteArray(field, bytes);
            } else {
                entry.value = bytesAt(qint64(numberIn(field, l.offsetBytes(), l.bigEndian)), bytes);
                if (entry.value.isEmpty()) return false;
            }
            out.push_back(std::move(entry));
        }
        return true;
    }
    // The numbers of an entry of whole numbers (offsets, byte counts).
    std::vector<quint64> numbers(const Entry& e) const {
        std::vector<quint64> v;
        const int unit = typeBytes(e.type);
        if (unit == 0 || e.type == 5 || e.type == 10) return v;
        v.reserve(size_t(e.count));
        for (quint64 i = 0; i < e.count; ++i)
            v.push_back(numberIn(e.value.constData() + i * quint64(unit), unit, m_layout.bigEndian));
        return v;
    }
    QIODevice& device() { return m_dev; }

  private:
    QIODevice& m_dev;
    Layout m_layout;
    qint64 m_size;
};

// The file being written: bytes gathered into blocks, so a page of a few dozen bytes is not a system call of
// its own; a directory's link to the next one is set where it lies, gathered or written.
class TiffWriter {
  public:
    TiffWriter(QIODevice& out, const Layout& layout) : m_out(out), m_layout(layout) {}
    const Layout& layout() const { return m_layout; }
    qint64 end() const { return m_written + m_pending.size(); }
    bool append(const char* data, qint64 n) {
        m_pending.append(data, n);
        return m_pending.size() < kBlock || flush();
    }
    bool append(const QByteArray& b) { return append(b.constData(), b.size()); }
    bool align() { return end() % 2 == 0 || append("", 1); }
    bool patch(qint64 at, quint64 value) {
        char b[8];
        putNumber(b, value, m_layout.offsetBytes(), m_layout.bigEndian);
        if (at >= m_written) {
            std::copy(b, b + m_layout.offsetBytes(), m_pending.begin() + (at - m_written));
            return true;
        }
        return m_out.seek(at) && m_out.write(b, m_layout.offsetBytes()) == m_layout.offsetBytes();
    }
    bool flush() {
        if (m_pending.isEmpty()) return true;
        if (!m_out.seek(m_written) || m_out.write(m_pending) != m_pending.size()) return false;
        m_written += m_pending.size();
        m_pending.clear();
        return true;
    }
    // Whether an offset fits the file's kind (a classic TIFF ends at 4 GiB).
    bool fits(quint64 offset) const { return m_layout.bigTiff || offset <= 0xFFFFFFFFull; }

  private:
    static constexpr qsizetype kBlock = 1 << 20;
    QIODevice& m_out;
    Layout m_layout;
    QByteArray m_pending;
    qint64 m_written = 0;
};

// The value of an entry in the writer's byte order.
QByteArray inOrder(const Entry& e, bool fromBig, bool toBig) {
    if (fromBig == toBig) return e.value;
    QByteArray v = e.value;
    const int unit = unitBytes(e.type);
    if (unit > 1)
        for (qsizetype i = 0; i + unit <= v.size(); i += unit)
            std::reverse(v.begin() + i, v.begin() + i + unit);
    return v;
}

Entry numbersEntry(quint16 tag, const std::vector<quint64>& values, const Layout& l) {
    Entry e;
    e.tag = tag;
    e.type = l.bigTiff ? TypeLong8 : TypeLong;
    e.count = values.size();
    const int unit = typeBytes(e.type);
    e.value.resize(qsizetype(values.size()) * unit);
    for (size_t i = 0; i < values.size(); ++i)
        putNumber(e.value.data() + i * size_t(unit), values[i], unit, l.bigEndian);
    return e;
}

// Copies `length` bytes at `at` of the source to the end of the file being written: 0 or the error.
int copyBytes(TiffReader& in, qint64 at, quint64 length, TiffWriter& out) {
    QByteArray block;
    while (length > 0) {
        const qint64 n = qint64(std::min<quint64>(length, 1 << 20));
        block.resize(n);
        if (!in.readAt(at, block.data(), n)) return IMG_ERR_READ;
        if (!out.append(block)) return IMG_ERR_WRITE;
        at += n;
        length -= quint64(n);
    }
    return 0;
}

struct CopyResult {
    int error = 0;
    quint64 offset = 0; // of the directory written
    qint64 nextAt = 0;  // of its field naming the next directory
};

// Copies the directory at `at` (with the data it points at) to the end of the file being written, with no
// next directory. `replace` gives entries to take instead of the directory's own of the same tag.
CopyResult copyDirectory(TiffReader& in, qint64 at, TiffWriter& out, const std::vector<Entry>& replace, int depth) {
    CopyResult r;
    std::vector<Entry> entries;
    if (!in.entries(at, entries)) {
        r.error = IMG_ERR_READ;
        return r;
    }
    const Layout& from = in.layout();
    const Layout& to = out.layout();
    const auto find = [&entries](quint16 tag) -> Entry* {
        for (Entry& e : entries)
            if (e.tag == tag) return &e;
        return nullptr;
    };
    std::vector<Entry> written;
    // Data blocks an entry points at: strips or tiles, an old-style JPEG stream.
    const auto copyBlocks = [&](quint16 offsetsTag, quint16 lengthsTag) -> int {
        const Entry* offsets = find(offsetsTag);
        const Entry* lengths = find(lengthsTag);
        if (!offsets) return 0;
        if (!lengths) return IMG_ERR_READ;
        const std::vector<quint64> where = in.numbers(*offsets);
        const std::vector<quint64> size = in.numbers(*lengths);
        if (where.size() != size.size()) return IMG_ERR_READ;
        std::vector<quint64> moved(where.size(), 0);
        for (size_t i = 0; i < where.size(); ++i) {
            if (size[i] == 0) continue; // a block the page never wrote
            if (!out.align()) return IMG_ERR_WRITE;
            moved[i] = quint64(out.end());
            if (!out.fits(moved[i] + size[i])) return IMG_ERR_INVALID_SIZE;
            if (where[i] > quint64(std::numeric_limits<qint64>::max())) return IMG_ERR_READ;
            if (const int err = copyBytes(in, qint64(where[i]), size[i], out)) return err;
        }
        written.push_back(numbersEntry(offsetsTag, moved, to));
        Entry counts = *lengths;
        counts.value = inOrder(*lengths, from.bigEndian, to.bigEndian);
        written.push_back(std::move(counts));
        return 0;
    };
    for (const auto& [offsetsTag, lengthsTag] : {std::pair{TagStripOffsets, TagStripByteCounts},
                                                  std::pair{TagTileOffsets, TagTileByteCounts},
                                                  std::pair{TagJpegInterchange, TagJpegInterchangeLength}}) {
        if (const int err = copyBlocks(offsetsTag, lengthsTag)) {
            r.error = err;
            return r;
        }
    }
    for (const Entry& e : entries) {
        switch (e.tag) {
        case TagStripOffsets: case TagStripByteCounts: case TagTileOffsets: case TagTileByteCounts:
        case TagJpegInterchange: case TagJpegInterchangeLength:
            continue; // written above
        case TagFreeOffsets: case TagFreeByteCounts:
            continue; // unused space of the old file
        case TagJpegQTables: case TagJpegDcTables: case TagJpegAcTables:
            r.error = kCannotCopy; // tables of unstated length elsewhere in the file
            return r;
        default:
            break;
        }
        if (std::any_of(replace.begin(), replace.end(), [&e](const Entry& x) { return x.tag == e.tag; })) continue;
        const bool directories = e.tag == TagSubIfds || e.tag == TagExifIfd || e.tag == TagGpsIfd ||
                                 e.tag == TagInteropIfd || e.type == TypeIfd || e.type == TypeIfd8;
        if (directories) {
            // Directories of their own (reduced pictures, camera data): copied in turn, or left out past
            // a sane depth.
            if (depth >= 3) continue;
            std::vector<quint64> moved;
            for (quint64 sub : in.numbers(e)) {
                if (sub > quint64(std::numeric_limits<qint64>::max())) continue;
                const CopyResult c = copyDirectory(in, qint64(sub), out, {}, depth + 1);
                if (c.error == kCannotCopy) {
                    r.error = c.error;
                    return r;
                }
                if (c.error == 0) moved.push_back(c.offset);
            }
            if (moved.empty()) continue;
            Entry links = numbersEntry(e.tag, moved, to);
            if (e.type == TypeIfd || e.type == TypeIfd8) links.type = to.bigTiff ? TypeIfd8 : TypeIfd;
            written.push_back(std::move(links));
            continue;
        }
        Entry copy = e;
        copy.value = inOrder(e, from.bigEndian, to.bigEndian);
        written.push_back(std::move(copy));
    }
    for (const Entry& e : replace) {
        Entry copy = e;
        copy.value = inOrder(e, from.bigEndian, to.bigEndian);
        written.push_back(std::move(copy));
    }
    std::sort(written.begin(), written.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // Values too long for their entry go before the directory, each on a word boundary.
    std::vector<quint64> valueAt(written.size(), 0);
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i].value.size() <= to.offsetBytes()) continue;
        if (!out.align()) {
            r.error = IMG_ERR_WRITE;
            return r;
        }
        valueAt[i] = quint64(out.end());
        if (!out.append(written[i].value)) {
            r.error = IMG_ERR_WRITE;
            return r;
        }
    }
    if (!out.align()) {
        r.error = IMG_ERR_WRITE;
        return r;
    }
    r.offset = quint64(out.end());
    QByteArray dir(to.countBytes() + qsizetype(written.size()) * to.entryBytes() + to.offsetBytes(), '\0');
    char* p = dir.data();
    putNumber(p, written.size(), to.countBytes(), to.bigEndian);
    p += to.countBytes();
    for (size_t i = 0; i < written.size(); ++i, p += to.entryBytes()) {
        const Entry& e = written[i];
        if (!to.bigTiff && e.count > 0xFFFFFFFFull) {
            r.error = IMG_ERR_INVALID_SIZE;
            return r;
        }
        putNumber(p, e.tag, 2, to.bigEndian);
        putNumber(p + 2, e.type, 2, to.bigEndian);
        putNumber(p + 4, e.count, to.bigTiff ? 8 : 4, to.bigEndian);
        char* field = p + (to.bigTiff ? 12 : 8);
        if (e.value.size() <= to.offsetBytes())
            std::copy(e.value.begin(), e.value.end(), field);
        else
            putNumber(field, valueAt[i], to.offsetBytes(), to.bigEndian);
    }
    if (!out.fits(r.offset + quint64(dir.size()))) {
        r.error = IMG_ERR_INVALID_SIZE;
        return r;
    }
    r.nextAt = qint64(r.offset) + dir.size() - to.offsetBytes();
    if (!out.append(dir)) r.error = IMG_ERR_WRITE;
    return r;
}

Layout layoutOf(const TiffChain& chain) {
    return {chain.bigEndian, chain.bigTiff};
}

} // namespace

int replaceTiffPage(const QString& path, int page, const ImagingPage& picture, int listedPages, int& failedPage,
                    int& totalPages) {
    failedPage = 0;
    totalPages = listedPages;
    QFile file;
    if (userfile::openForReading(file, path) != userfile::Opened::Ok) return IMG_ERR_OPEN;
    const TiffChain chain = tiffChain(file, std::numeric_limits<int>::max());
    if (chain.pages.empty()) return IMG_ERR_INVALID_FORMAT;
    if (int(chain.pages.size()) < listedPages) {
        failedPage = int(chain.pages.size()) + 1;
        return IMG_ERR_READ;
    }
    totalPages = int(chain.pages.size());
    if (page < 1 || page > totalPages) return IMG_ERR_INVALID_PARAMETER;
    const Layout layout = layoutOf(chain);
    TiffReader source(file, layout);

    // The page shown, encoded with the compression it had; its resolution and place among the pages are
    // the old page's.
    std::vector<Entry> old;
    if (!source.entries(chain.pages[size_t(page - 1)].offset, old)) {
        failedPage = page;
        return IMG_ERR_READ;
    }
    int compression = 0;
    std::vector<Entry> kept;
    for (const Entry& e : old) {
        if (e.tag == TagCompression) {
            const std::vector<quint64> v = source.numbers(e);
            if (!v.empty()) compression = int(v.front());
        }
        if (e.tag == TagXResolution || e.tag == TagYResolution || e.tag == TagResolutionUnit ||
            e.tag == TagPageNumber || e.tag == TagPageName)
            kept.push_back(e);
    }
    QByteArray encoded;
    if (const int err = encode({picture}, 3, 0, 0, false, encoded, compression)) return err;
    QBuffer encodedDevice(&encoded);
    encodedDevice.open(QIODevice::ReadOnly);
    const TiffChain encodedChain = tiffChain(encodedDevice, 1);
    if (encodedChain.pages.empty()) return IMG_ERR_WRITE;
    TiffReader replacement(encodedDevice, layoutOf(encodedChain));
    // The resolution entries come in the file's byte order: the encoder's take them in its own.
    for (Entry& e : kept)
        e.value = inOrder(e, layout.bigEndian, encodedChain.bigEndian);

    files::SaveFile out(path);
    const auto failed = [&out](int otherwise) {
        const int n = out.errorNumber();
        return n == ERR_DISK_FULL || n == ERR_PERMISSION_DENIED || n == ERR_PATH_NOT_FOUND ? n : otherwise;
    };
    if (!out.open()) return failed(IMG_ERR_OPEN);
    TiffWriter writer(out, layout);
    // The header, its first directory named once that directory is written.
    QByteArray header(layout.bigTiff ? 16 : 8, '\0');
    header[0] = header[1] = layout.bigEndian ? 'M' : 'I';
    putNumber(header.data() + 2, layout.bigTiff ? 43 : 42, 2, layout.bigEndian);
    if (layout.bigTiff) putNumber(header.data() + 4, 8, 2, layout.bigEndian);
    qint64 link = layout.bigTiff ? 8 : 4;
    int result = writer.append(header) ? 0 : IMG_ERR_WRITE;
    for (int i = 0; result == 0 && i < totalPages; ++i) {
        const bool shown = i == page - 1;
        const CopyResult c = shown ? copyDirectory(replacement, encodedChain.pages.front().offset, writer, kept, 0)
                                   : copyDirectory(source, chain.pages[size_t(i)].offset, writer, {}, 0);
        if (c.error != 0) {
            result = c.error;
            if (c.error == IMG_ERR_READ && !shown) failedPage = i + 1;
            break;
        }
        if (!writer.patch(link, c.offset)) result = IMG_ERR_WRITE;
        link = c.nextAt;
    }
    if (result == 0 && !writer.flush()) result = IMG_ERR_WRITE;
    if (result != 0) {
        out.cancel();
        return result == IMG_ERR_WRITE ? failed(result) : result;
    }
    return out.commit() ? IMG_SUCCESS : failed(IMG_ERR_WRITE);
}

} // namespace kv::imaging
