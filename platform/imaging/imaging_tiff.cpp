// TIFF: the compression of a file's page, and its pages in one pass: the chain of page directories
// walked once, and each page read through a view of the file in which that page is the only one. Qt's TIFF
// reader walks the chain from the first page at every step (to count the pages, to move to the next), so
// reading n pages through it costs n x n steps.
#include "platform/imaging/imaging_codec_parts.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/imaging/imaging_keep.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace kv::imaging {

namespace {

// The TIFF on a device with two fields changed as it is read: the header's first directory names the page's
// directory, and that directory names no next one.
class TiffPageView : public QIODevice {
  public:
    TiffPageView(QIODevice& file, const TiffChain& chain, int index) : m_file(file), m_size(file.size()) {
        const int bytes = chain.bigTiff ? 8 : 4;
        const TiffDirectory& dir = chain.pages[size_t(index)];
        m_patches[0] = {chain.bigTiff ? 8 : 4, bytes, {}};
        m_patches[1] = {dir.nextAt, bytes, {}};
        for (int i = 0; i < bytes; ++i)
            m_patches[0].bytes[size_t(i)] =
                char(quint64(dir.offset) >> (8 * (chain.bigEndian ? bytes - 1 - i : i)));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_size; }

  protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 at = pos();
        if (!m_file.seek(at)) return -1;
        const qint64 n = m_file.read(data, max);
        for (const Patch& p : m_patches)
            for (int i = 0; i < p.length; ++i)
                if (p.at + i >= at && p.at + i < at + n) data[p.at + i - at] = p.bytes[size_t(i)];
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    struct Patch {
        qint64 at = 0;
        int length = 0;
        std::array<char, 8> bytes{};
    };
    QIODevice& m_file;
    qint64 m_size;
    std::array<Patch, 2> m_patches;
};

} // namespace

int tiffCompression(QIODevice& dev) {
    return tiffCompression(dev, 1);
}

int tiffCompression(QIODevice& dev, int page) {
    const TiffChain chain = tiffChain(dev, std::max(page, 1));
    const auto reset = qScopeGuard([&dev] { dev.seek(0); });
    if (page < 1 || int(chain.pages.size()) < page) return 0;
    const int countBytes = chain.bigTiff ? 8 : 2, entryBytes = chain.bigTiff ? 20 : 12;
    const TiffDirectory& dir = chain.pages[size_t(page - 1)];
    if (!dev.seek(dir.offset + countBytes)) return 0;
    const QByteArray table = dev.read(dir.nextAt - dir.offset - countBytes);
    for (qsizetype at = 0; at + entryBytes <= table.size(); at += entryBytes) {
        const char* e = table.constData() + at;
        const quint64 type = numberAt(e + 2, 2, chain.bigEndian);
        if (numberAt(e, 2, chain.bigEndian) == 259 && (type == 3 || type == 4))
            return int(numberAt(e + (chain.bigTiff ? 12 : 8), type == 3 ? 2 : 4, chain.bigEndian));
    }
    return 0;
}

bool tiffStatesResolution(QIODevice& dev, const TiffChain& chain, int index) {
    if (index < 0 || index >= int(chain.pages.size())) return false;
    const qint64 at = dev.pos();
    const auto reset = qScopeGuard([&dev, at] { dev.seek(at); });
    const int countBytes = chain.bigTiff ? 8 : 2, entryBytes = chain.bigTiff ? 20 : 12;
    const TiffDirectory& dir = chain.pages[size_t(index)];
    if (!dev.seek(dir.offset + countBytes)) return false;
    const QByteArray table = dev.read(dir.nextAt - dir.offset - countBytes);
    bool x = false, y = false;
    quint64 unit = 2; // inches where the file does not say
    for (qsizetype i = 0; i + entryBytes <= table.size(); i += entryBytes) {
        const char* e = table.constData() + i;
        const quint64 tag = numberAt(e, 2, chain.bigEndian);
        const quint64 type = numberAt(e + 2, 2, chain.bigEndian);
        if (tag == 282) x = true;
        if (tag == 283) y = true;
        if (tag == 296 && (type == 3 || type == 4))
            unit = numberAt(e + (chain.bigTiff ? 12 : 8), type == 3 ? 2 : 4, chain.bigEndian);
    }
    return x && y && (unit == 2 || unit == 3);
}

TiffChain tiffChain(QIODevice& dev, int limit) {
    TiffChain chain;
    const qint64 start = dev.pos();
    const qint64 size = dev.size();
    char head[16] = {};
    if (!dev.seek(0) || dev.read(head, 16) < 8) return chain;
    chain.bigEndian = head[0] == 'M' && head[1] == 'M';
    if (!chain.bigEndian && !(head[0] == 'I' && head[1] == 'I')) return chain;
    const quint64 magic = numberAt(head + 2, 2, chain.bigEndian);
    if (magic != 42 && magic != 43) return chain;
    chain.bigTiff = magic == 43;
    const int offsetBytes = chain.bigTiff ? 8 : 4;
    const int countBytes = chain.bigTiff ? 8 : 2;
    const int entryBytes = chain.bigTiff ? 20 : 12;
    quint64 next = numberAt(head + (chain.bigTiff ? 8 : 4), offsetBytes, chain.bigEndian);
    // A chain that comes back to a directory it passed would go round for ever.
    std::unordered_set<quint64> seen;
    while (next != 0 && int(chain.pages.size()) < limit) {
        if (next >= quint64(size) || !seen.insert(next).second) break;
        char count[8];
        if (!dev.seek(qint64(next)) || dev.read(count, countBytes) != countBytes) break;
        const quint64 entries = numberAt(count, countBytes, chain.bigEndian);
        if (entries > quint64(size) / quint64(entryBytes)) break;
        const qint64 nextAt = qint64(next) + countBytes + qint64(entries) * entryBytes;
        char link[8];
        if (!dev.seek(nextAt) || dev.read(link, offsetBytes) != offsetBytes) break;
        chain.pages.push_back({qint64(next), nextAt});
        next = numberAt(link, offsetBytes, chain.bigEndian);
    }
    dev.seek(start);
    return chain;
}

std::unique_ptr<QIODevice> tiffPageView(QIODevice& dev, const TiffChain& chain, int index) {
    return std::make_unique<TiffPageView>(dev, chain, index);
}

} // namespace kv::imaging
