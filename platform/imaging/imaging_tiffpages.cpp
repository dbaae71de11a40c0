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
#include <map>
#include <set>

namespace kv::imaging {

namespace {

// Tags of the directory entries handled here.
enum : quint16 {
    TagNewSubfileType = 254,
    TagSubfileType = 255,
    TagCompression = 259,
    TagDocumentName = 269,
    TagImageDescription = 270,
    TagMake = 271,
    TagModel = 272,
    TagStripOffsets = 273,
    TagStripByteCounts = 279,
    TagXResolution = 282,
    TagYResolution = 283,
    TagPageName = 285,
    TagFreeOffsets = 288,
    TagFreeByteCounts = 289,
    TagResolutionUnit = 296,
    TagPageNumber = 297,
    TagArtist = 315,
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
    TagCopyright = 33432,
};

// What a page says of itself that stays true of its pixels written again: its kind among the pages, its
// resolution, its place and name, and the words it carries. A page written anew says these as the old page
// did, and nothing of them where the old page said nothing (no resolution the encoder made up).
constexpr quint16 kOwnTags[] = {TagNewSubfileType, TagSubfileType, TagDocumentName, TagImageDescription,
                                TagMake,           TagModel,       TagXResolution,  TagYResolution,
                                TagPageName,       TagResolutionUnit, TagPageNumber, TagArtist,
                                TagCopyright};
bool ownTag(quint16 tag) {
    return std::find(std::begin(kOwnTags), std::end(kOwnTags), tag) != std::end(kOwnTags);
}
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

struct Layout {
    bool bigEndian = false;
    bool bigTiff = false;
    int offsetBytes() const { return bigTiff ? 8 : 4; }
    int countBytes() const { return bigTiff ? 8 : 2; }
    int entryBytes() const { return bigTiff ? 20 : 12; }
};

// One entry of a directory. A value that fits the entry's field is held; a longer one is only where it lies
// in the file until it is needed (a page may name the whole file from each of thousands of entries).
struct Entry {
    quint16 tag = 0;
    quint16 type = 0;
    quint64 count = 0;
    QByteArray value; // the value held, in the byte order of the file it was read from
    qint64 at = -1;   // where the value lies in the file, when it is not held
    qint64 bytes() const { return qint64(count) * typeBytes(type); }
};

// Result of a copy: 0, an imaging error number, or one of these.
constexpr int kCannotCopy = -1; // what a copy cannot carry: the caller writes every page again
constexpr int kTooMuch = -2;    // the pages name more data than the file holds
constexpr int kTooLarge = -3;   // past the 4 GiB a classic TIFF can address

class TiffReader {
  public:
    TiffReader(QIODevice& dev, const Layout& layout) : m_dev(dev), m_layout(layout), m_size(dev.size()) {}
    const Layout& layout() const { return m_layout; }
    qint64 size() const { return m_size; }
    bool readAt(qint64 at, char* data, qint64 n) {
        if (at < 0 || n < 0 || at > m_size || n > m_size - at) return false;
        return m_dev.seek(at) && m_dev.read(data, n) == n;
    }
    QByteArray bytesAt(qint64 at, qint64 n) {
        QByteArray b(n, Qt::Uninitialized);
        return readAt(at, b.data(), n) ? b : QByteArray();
    }
    // The entries of the directory at `at`; false when it cannot be read whole. `tableBytes` is what its
    // table took to read. Values past their field are checked to lie in the file, not read.
    bool entries(qint64 at, std::vector<Entry>& out, qint64& tableBytes) {
        const Layout& l = m_layout;
        tableBytes = 0;
        char head[8];
        if (!readAt(at, head, l.countBytes())) return false;
        const quint64 count = numberAt(head, l.countBytes(), l.bigEndian);
        if (count == 0 || count > quint64(m_size) / quint64(l.entryBytes())) return false;
        tableBytes = qint64(count) * l.entryBytes();
        const QByteArray table = bytesAt(at + l.countBytes(), tableBytes);
        if (table.isEmpty()) return false;
        out.clear();
        out.reserve(size_t(count));
        for (quint64 i = 0; i < count; ++i) {
            const char* e = table.constData() + i * quint64(l.entryBytes());
            Entry entry;
            entry.tag = quint16(numberAt(e, 2, l.bigEndian));
            entry.type = quint16(numberAt(e + 2, 2, l.bigEndian));
            entry.count = numberAt(e + 4, l.bigTiff ? 8 : 4, l.bigEndian);
            const int unit = typeBytes(entry.type);
            // A type no reader knows says nothing anyone can read: it is left out.
            if (unit == 0) continue;
            if (entry.count > quint64(m_size) / quint64(unit)) return false;
            const qint64 bytes = entry.bytes();
            const char* field = e + (l.bigTiff ? 12 : 8);
            if (bytes <= l.offsetBytes()) {
                entry.value = QByteArray(field, bytes);
            } else {
                const quint64 where = numberAt(field, l.offsetBytes(), l.bigEndian);
                if (where > quint64(m_size) || quint64(bytes) > quint64(m_size) - where) return false;
                entry.at = qint64(where);
            }
            out.push_back(std::move(entry));
        }
        return true;
    }
    // Reads an entry's value into it, when it is not held yet.
    bool load(Entry& e) {
        if (e.at < 0) return true;
        e.value = bytesAt(e.at, e.bytes());
        if (e.value.size() != e.bytes()) return false;
        e.at = -1;
        return true;
    }
    // The numbers of an entry of whole numbers (offsets, byte counts); empty when it cannot be read.
    std::vector<quint64> numbers(Entry e) {
        std::vector<quint64> v;
        const int unit = typeBytes(e.type);
        if (unit == 0 || e.type == 5 || e.type == 10 || !load(e)) return v;
        v.reserve(size_t(e.count));
        for (quint64 i = 0; i < e.count; ++i)
            v.push_back(numberAt(e.value.constData() + i * quint64(unit), unit, m_layout.bigEndian));
        return v;
    }

  private:
    QIODevice& m_dev;
    Layout m_layout;
    qint64 m_size;
};

// The file being written: bytes gathered into blocks, so a page of a few dozen bytes is not a system call of
// its own; a directory's link to the next one is set where it lies, gathered or written. After a failed
// write nothing more is taken: the save stops there.
class TiffWriter {
  public:
    TiffWriter(QIODevice& out, const Layout& layout) : m_out(out), m_layout(layout) {}
    const Layout& layout() const { return m_layout; }
    qint64 end() const { return m_written + m_pending.size(); }
    bool append(const char* data, qint64 n) {
        if (m_failed) return false;
        m_pending.append(data, n);
        return m_pending.size() < kBlock || flush();
    }
    bool append(const QByteArray& b) { return append(b.constData(), b.size()); }
    bool align() { return end() % 2 == 0 || append("", 1); }
    bool patch(qint64 at, quint64 value) {
        if (m_failed) return false;
        char b[8];
        putNumber(b, value, m_layout.offsetBytes(), m_layout.bigEndian);
        if (at >= m_written) {
            std::copy(b, b + m_layout.offsetBytes(), m_pending.begin() + (at - m_written));
            return true;
        }
        if (m_out.seek(at) && m_out.write(b, m_layout.offsetBytes()) == m_layout.offsetBytes()) return true;
        m_failed = true;
        return false;
    }
    bool flush() {
        if (m_failed) return false;
        if (m_pending.isEmpty()) return true;
        if (!m_out.seek(m_written) || m_out.write(m_pending) != m_pending.size()) {
            m_failed = true;
            m_pending.clear();
            return false;
        }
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
    bool m_failed = false;
};

// Bytes in the writer's byte order.
void reorder(QByteArray& v, quint16 type, bool fromBig, bool toBig) {
    if (fromBig == toBig) return;
    const int unit = unitBytes(type);
    if (unit > 1)
        for (qsizetype i = 0; i + unit <= v.size(); i += unit)
            std::reverse(v.begin() + i, v.begin() + i + unit);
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

// What the whole save may read and write: a small multiple of what it copies from. A file that names the
// same bytes or directories over and over (as only a damaged or hostile file does) is refused at this bound
// instead of filling the disk.
struct Allowance {
    qint64 left = 0;
    bool take(qint64 n) {
        if (n < 0 || n > left) return false;
        left -= n;
        return true;
    }
};

struct CopyResult {
    int error = 0;
    quint64 offset = 0; // of the directory written
    qint64 nextAt = 0;  // of its field naming the next directory
};

// Copies directories of one source file to the file being written. Each directory and each byte range of
// the source is written once; a second mention of it refers to that copy.
class Copier {
  public:
    Copier(TiffReader& in, TiffWriter& out, Allowance& allowance) : m_in(in), m_out(out), m_allowance(allowance) {}

    // Copies the directory at `at` (with the data it points at) to the end of the file being written, with
    // no next directory. `replace` gives entries (values held) to take instead of the directory's own of the
    // same tag; with `ownReplaced` the directory's own tags of a page (kOwnTags) are all taken from it.
    CopyResult directory(qint64 at, const std::vector<Entry>& replace, int depth, bool ownReplaced = false);
    // What was written for one page is not looked up for the next: memory in proportion to a page.
    void nextPage() {
        m_directories.clear();
        m_ranges.clear();
    }

  private:
    // Copies `length` bytes at `at` of the source to the end of the file (once per range): where they went.
    int range(qint64 at, quint64 length, quint16 type, quint64& movedTo);
    int value(const Entry& e, Entry& written);

    TiffReader& m_in;
    TiffWriter& m_out;
    Allowance& m_allowance;
    std::map<qint64, CopyResult> m_directories;             // source offset -> its copy
    std::set<qint64> m_open;                                // directories being copied
    std::map<std::pair<qint64, quint64>, quint64> m_ranges; // (offset, length) -> written offset
};

int Copier::range(qint64 at, quint64 length, quint16 type, quint64& movedTo) {
    const auto key = std::make_pair(at, length);
    if (const auto known = m_ranges.find(key); known != m_ranges.end()) {
        movedTo = known->second;
        return 0;
    }
    if (length > quint64(std::numeric_limits<qint64>::max()) || !m_allowance.take(qint64(length) + 1))
        return kTooMuch;
    if (!m_out.align()) return IMG_ERR_WRITE;
    movedTo = quint64(m_out.end());
    if (!m_out.fits(movedTo + length)) return kTooLarge;
    const bool fromBig = m_in.layout().bigEndian, toBig = m_out.layout().bigEndian;
    // Blocks of whole elements (at most 8 bytes each), each in the writer's byte order.
    QByteArray block;
    while (length > 0) {
        const qint64 n = qint64(std::min<quint64>(length, 1 << 20));
        block.resize(n);
        if (!m_in.readAt(at, block.data(), n)) return IMG_ERR_READ;
        reorder(block, type, fromBig, toBig);
        if (!m_out.append(block)) return IMG_ERR_WRITE;
        at += n;
        length -= quint64(n);
    }
    m_ranges.emplace(key, movedTo);
    return 0;
}

// An entry as written: its value held, or copied (once) to the file and named by where it went.
int Copier::value(const Entry& e, Entry& written) {
    written = e;
    // A value that fits the written entry's field goes in it (a classic file's 8 bytes in a BigTIFF's).
    if (e.at >= 0 && e.bytes() <= m_out.layout().offsetBytes() && !m_in.load(written)) return IMG_ERR_READ;
    if (written.at < 0) {
        reorder(written.value, e.type, m_in.layout().bigEndian, m_out.layout().bigEndian);
        return 0;
    }
    quint64 movedTo = 0;
    if (const int err = range(e.at, quint64(e.bytes()), e.type, movedTo)) return err;
    written.at = qint64(movedTo);
    return 0;
}

CopyResult Copier::directory(qint64 at, const std::vector<Entry>& replace, int depth, bool ownReplaced) {
    CopyResult r;
    // Named again: the copy already written.
    if (const auto known = m_directories.find(at); known != m_directories.end()) return known->second;
    std::vector<Entry> entries;
    qint64 tableBytes = 0;
    const bool read = m_in.entries(at, entries, tableBytes);
    if (!m_allowance.take(tableBytes)) {
        r.error = kTooMuch;
        return r;
    }
    if (!read) {
        r.error = IMG_ERR_READ;
        return r;
    }
    m_open.insert(at);
    struct Closing {
        std::set<qint64>& open;
        qint64 at;
        ~Closing() { open.erase(at); }
    } closing{m_open, at};
    const Layout& to = m_out.layout();
    const auto find = [&entries](quint16 tag) -> Entry* {
        for (Entry& e : entries)
            if (e.tag == tag) return &e;
        return nullptr;
    };
    std::vector<Entry> written;
    // Data blocks an entry points at: strips or tiles, an old-style JPEG stream. A block named twice is
    // written once.
    const auto copyBlocks = [&](quint16 offsetsTag, quint16 lengthsTag) -> int {
        const Entry* offsets = find(offsetsTag);
        const Entry* lengths = find(lengthsTag);
        if (!offsets) return 0;
        if (!lengths) return IMG_ERR_READ;
        const std::vector<quint64> where = m_in.numbers(*offsets);
        const std::vector<quint64> size = m_in.numbers(*lengths);
        if (where.size() != size.size() || where.size() != offsets->count) return IMG_ERR_READ;
        std::vector<quint64> moved(where.size(), 0);
        for (size_t i = 0; i < where.size(); ++i) {
            if (size[i] == 0) continue; // a block the page never wrote
            if (where[i] > quint64(std::numeric_limits<qint64>::max())) return IMG_ERR_READ;
            if (const int err = range(qint64(where[i]), size[i], 1, moved[i])) return err;
        }
        written.push_back(numbersEntry(offsetsTag, moved, to));
        Entry counts;
        if (const int err = value(*lengths, counts)) return err;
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
        if (ownReplaced && ownTag(e.tag)) continue;
        if (std::any_of(replace.begin(), replace.end(), [&e](const Entry& x) { return x.tag == e.tag; })) continue;
        const bool directories = e.tag == TagSubIfds || e.tag == TagExifIfd || e.tag == TagGpsIfd ||
                                 e.tag == TagInteropIfd || e.type == TypeIfd || e.type == TypeIfd8;
        if (directories) {
            // Directories of their own (reduced pictures, camera data): copied in turn, once each; left out
            // past a sane depth, when they name a directory being copied (a loop) or cannot be read.
            if (depth >= 3) continue;
            std::vector<quint64> moved;
            for (quint64 sub : m_in.numbers(e)) {
                if (sub > quint64(std::numeric_limits<qint64>::max()) || m_open.count(qint64(sub))) continue;
                const CopyResult c = directory(qint64(sub), {}, depth + 1);
                if (c.error == IMG_ERR_READ) continue;
                if (c.error != 0) {
                    r.error = c.error;
                    return r;
                }
                moved.push_back(c.offset);
            }
            if (moved.empty()) continue;
            Entry links = numbersEntry(e.tag, moved, to);
            if (e.type == TypeIfd || e.type == TypeIfd8) links.type = to.bigTiff ? TypeIfd8 : TypeIfd;
            written.push_back(std::move(links));
            continue;
        }
        Entry copy;
        if (const int err = value(e, copy)) {
            r.error = err;
            return r;
        }
        written.push_back(std::move(copy));
    }
    for (const Entry& e : replace) {
        Entry copy;
        if (const int err = value(e, copy)) {
            r.error = err;
            return r;
        }
        written.push_back(std::move(copy));
    }
    std::sort(written.begin(), written.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    // Values too long for their entry and not yet in the file go before the directory, each on a word
    // boundary.
    std::vector<quint64> valueAt(written.size(), 0);
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i].at >= 0) {
            valueAt[i] = quint64(written[i].at);
            continue;
        }
        if (written[i].value.size() <= to.offsetBytes()) continue;
        if (!m_allowance.take(written[i].value.size() + 1)) {
            r.error = kTooMuch;
            return r;
        }
        if (!m_out.align()) {
            r.error = IMG_ERR_WRITE;
            return r;
        }
        valueAt[i] = quint64(m_out.end());
        if (!m_out.append(written[i].value)) {
            r.error = IMG_ERR_WRITE;
            return r;
        }
    }
    if (!m_out.align()) {
        r.error = IMG_ERR_WRITE;
        return r;
    }
    r.offset = quint64(m_out.end());
    QByteArray dir(to.countBytes() + qsizetype(written.size()) * to.entryBytes() + to.offsetBytes(), '\0');
    if (!m_allowance.take(dir.size())) {
        r.error = kTooMuch;
        return r;
    }
    char* p = dir.data();
    putNumber(p, written.size(), to.countBytes(), to.bigEndian);
    p += to.countBytes();
    for (size_t i = 0; i < written.size(); ++i, p += to.entryBytes()) {
        const Entry& e = written[i];
        if (!to.bigTiff && e.count > 0xFFFFFFFFull) {
            r.error = kTooLarge;
            return r;
        }
        putNumber(p, e.tag, 2, to.bigEndian);
        putNumber(p + 2, e.type, 2, to.bigEndian);
        putNumber(p + 4, e.count, to.bigTiff ? 8 : 4, to.bigEndian);
        char* field = p + (to.bigTiff ? 12 : 8);
        if (e.at < 0 && e.value.size() <= to.offsetBytes())
            std::copy(e.value.begin(), e.value.end(), field);
        else
            putNumber(field, valueAt[i], to.offsetBytes(), to.bigEndian);
    }
    if (!m_out.fits(r.offset + quint64(dir.size()))) {
        r.error = kTooLarge;
        return r;
    }
    r.nextAt = qint64(r.offset) + dir.size() - to.offsetBytes();
    if (!m_out.append(dir)) {
        r.error = IMG_ERR_WRITE;
        return r;
    }
    m_directories.emplace(at, r);
    return r;
}

Layout layoutOf(const TiffChain& chain) {
    return {chain.bigEndian, chain.bigTiff};
}

} // namespace

int tiffFileCompression(const QString& path, int page) {
    QFile file;
    if (userfile::openForReading(file, path) != userfile::Opened::Ok) return 0;
    return tiffCompression(file, page);
}

int replaceTiffPage(const QString& path, int page, const ImagingPage& picture, int listedPages, int& failedPage,
                    int& totalPages, QString& why, const PhotoMetadata& metadata) {
    failedPage = 0;
    totalPages = listedPages;
    why.clear();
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

    // The page shown, encoded with the compression it had; what it said of itself is the old page's.
    std::vector<Entry> old;
    qint64 tableBytes = 0;
    if (!source.entries(chain.pages[size_t(page - 1)].offset, old, tableBytes)) {
        failedPage = page;
        return IMG_ERR_READ;
    }
    int compression = 0;
    std::vector<Entry> kept;
    for (Entry& e : old) {
        if (e.tag == TagCompression) {
            const std::vector<quint64> v = source.numbers(e);
            if (!v.empty()) compression = int(v.front());
        }
        if (ownTag(e.tag)) {
            if (!source.load(e)) {
                failedPage = page;
                return IMG_ERR_READ;
            }
            kept.push_back(e);
        }
    }
    QByteArray encoded;
    if (const int err = encode({picture}, 3, 0, 0, false, encoded, compression)) return err;
    // A photo's camera data that cannot be laid in fails the save rather than going unsaid.
    if (!metadata.isEmpty() && (encoded = metadata.laidInto(encoded, picture.image)).isEmpty()) return IMG_ERR_WRITE;
    QBuffer encodedDevice(&encoded);
    encodedDevice.open(QIODevice::ReadOnly);
    const TiffChain encodedChain = tiffChain(encodedDevice, 1);
    if (encodedChain.pages.empty()) return IMG_ERR_WRITE;
    TiffReader replacement(encodedDevice, layoutOf(encodedChain));
    // The old page's entries come in the file's byte order: the encoder's take them in its own.
    for (Entry& e : kept)
        reorder(e.value, e.type, layout.bigEndian, encodedChain.bigEndian);

    files::SaveFile out(path);
    const auto failed = [&out](int otherwise) {
        const int n = out.errorNumber();
        return n == ERR_DISK_FULL || n == ERR_PERMISSION_DENIED || n == ERR_PATH_NOT_FOUND ? n : otherwise;
    };
    if (!out.open()) return failed(IMG_ERR_OPEN);
    TiffWriter writer(out, layout);
    // What a whole file of pages read and written once takes, with room for word alignment and the page
    // written anew.
    Allowance allowance{3 * (source.size() + replacement.size()) + (qint64(1) << 20)};
    Copier sourceCopier(source, writer, allowance);
    Copier replacementCopier(replacement, writer, allowance);
    // The header, its first directory named once that directory is written.
    QByteArray header(layout.bigTiff ? 16 : 8, '\0');
    header[0] = header[1] = layout.bigEndian ? 'M' : 'I';
    putNumber(header.data() + 2, layout.bigTiff ? 43 : 42, 2, layout.bigEndian);
    if (layout.bigTiff) putNumber(header.data() + 4, 8, 2, layout.bigEndian);
    qint64 link = layout.bigTiff ? 8 : 4;
    int result = writer.append(header) ? 0 : IMG_ERR_WRITE;
    for (int i = 0; result == 0 && i < totalPages; ++i) {
        const bool shown = i == page - 1;
        sourceCopier.nextPage();
        const CopyResult c = shown ? replacementCopier.directory(encodedChain.pages.front().offset, kept, 0, true)
                                   : sourceCopier.directory(chain.pages[size_t(i)].offset, {}, 0);
        if (c.error != 0) {
            result = c.error;
            if ((c.error == IMG_ERR_READ && !shown) || c.error == kTooMuch) failedPage = i + 1;
            break;
        }
        if (!writer.patch(link, c.offset)) result = IMG_ERR_WRITE;
        link = c.nextAt;
    }
    if (result == 0 && !writer.flush()) result = IMG_ERR_WRITE;
    if (result != 0) {
        out.cancel();
        switch (result) {
        case kTooMuch:
            why = QStringLiteral("names more data than the file holds");
            return IMG_ERR_INVALID_FORMAT;
        case kTooLarge:
            why = QStringLiteral("A TIFF file cannot be larger than 4 GB");
            return IMG_ERR_WRITE;
        case IMG_ERR_WRITE:
            return failed(result);
        default:
            return result;
        }
    }
    return out.commit() ? IMG_SUCCESS : failed(IMG_ERR_WRITE);
}

} // namespace kv::imaging
