// The decoders' set-up, and the layer's decode and file information: each file handed to the back end that
// reads it, in this process or in the decoder helper.
#include "platform/imaging/imaging_codec_parts.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace kv::imaging {

namespace {
std::once_flag g_initOnce;
}

void initReaderLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Big photos must open: the reader's default cap stops near 32 megapixels.
        QImageReader::setAllocationLimit(static_cast<int>(pixelBudget() >> 20));
    });
}

void initCodecs() {
    std::call_once(g_initOnce, [] {
        initReaderLimit();
        initMagick();
    });
}

namespace {

// The whole file in memory for a back end that works on bytes; 0 or the error.
int readAllBytes(QIODevice& dev, qint64 size, QByteArray& bytes) {
    if (size > pixelBudget()) return IMG_ERR_NO_MEMORY;
    // Bytes already in memory (the helper's request) are shared, not copied.
    const auto* buffer = qobject_cast<const QBuffer*>(&dev);
    if (buffer && dev.pos() == 0) {
        bytes = buffer->data();
        return bytes.size() == size ? IMG_SUCCESS : IMG_ERR_READ;
    }
    if (dev.isSequential()) {
        bytes = dev.readAll();
        return bytes.size() == size ? IMG_SUCCESS : IMG_ERR_READ;
    }
    // Read into memory of the file's size, in large pages where it is big enough.
    bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    adviseLargePages(bytes.data(), size_t(size));
    qint64 got = 0;
    for (qint64 n; got < size && (n = dev.read(bytes.data() + got, size - got)) > 0;)
        got += n;
    // More bytes than the size taken (the file grew meanwhile) fail as a read to its end would.
    if (got == size && !dev.atEnd()) return IMG_ERR_READ;
    return got == size ? IMG_SUCCESS : IMG_ERR_READ;
}

// Pages converted to the asked depth.
// Pages that share one picture (an animation's steps over one frame) share its conversion too.
void convertPages(Decoded& d, int bits) {
    std::map<qint64, ImagingPage> done;
    for (ImagingPage& p : d.pages) {
        const int delay = p.delayMs;
        const qint64 key = p.image.cacheKey();
        const auto it = done.find(key);
        if (it != done.end()) {
            p = it->second;
        } else {
            p = convertBits(p, bits);
            if (p.image.isNull()) {
                d.pages.clear();
                d.error = IMG_ERR_NO_MEMORY;
                return;
            }
            done.emplace(key, p);
        }
        p.delayMs = delay;
    }
}

} // namespace

Decoded decodeHere(QIODevice& dev, const QString& suffix, int page, int count, int bits) {
    initCodecs();
    Decoded d;
    if (bits != 0 && !validBits(bits)) {
        d.error = IMG_ERR_INVALID_BITS;
        return d;
    }
    if (page < 1) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    const qint64 size = dev.size();
    const QByteArray head = dev.peek(4096);
    const Sniffed s = sniff(head, size, suffix);
    if (!s.supported) {
        d.format = s.format;
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    if (s.codec == Codec::Qt && s.coder != "mng") return qtDecode(dev, s, head, page, count, bits);

    // The other back ends (and MNG, whose inner frames are charged first) work on bytes in memory.
    QByteArray bytes;
    if ((d.error = readAllBytes(dev, size, bytes)) != 0) return d;
    if ((d.error = checkDeclaredSizes(bytes, s)) != 0) return d;
    if (s.codec == Codec::Qt) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        return qtDecode(buf, s, head, page, count, bits);
    }
    if (s.codec == Codec::Eps) {
        if (page != 1) {
            d.error = IMG_ERR_INVALID_PARAMETER;
            return d;
        }
        d = epsDecode(bytes);
    } else if (s.codec == Codec::Anim) {
        d = animDecode(bytes, s.format, page, count);
    } else {
        d = magickDecode(bytes, s.coder, page, count);
    }
    if (d.error == 0 && d.format == 0) d.format = s.format;
    if (d.error != 0) return d;
    convertPages(d, bits);
    return d;
}

namespace {

// The file information of the picture the helper decoded last, for a coder whose ping decodes the picture
// again: a window asks for the information of the file it has just loaded. Known by the file's bytes (held,
// not copied, until that question comes), so a file changed since gives no match.
struct DecodedInfo {
    QByteArray bytes;
    QString suffix;
    int page = 0;
    Info info;
};
std::mutex g_decodedInfoLock;
DecodedInfo g_decodedInfo;

void rememberDecodedInfo(const QByteArray& bytes, const QString& suffix, int page, const Decoded& d) {
    DecodedInfo known;
    if (d.error == 0 && !d.pages.empty() && d.headerBits != 0) {
        known = {bytes, suffix, page, {}};
        known.info.format = d.format;
        known.info.width = d.pages.front().image.width();
        known.info.height = d.pages.front().image.height();
        known.info.bits = d.headerBits;
        known.info.totalPages = d.totalPages;
        known.info.xres = d.xres;
        known.info.yres = d.yres;
    }
    const std::lock_guard lock(g_decodedInfoLock);
    g_decodedInfo = std::move(known);
}

// Compared with the device's bytes block by block, without reading the whole file into new memory again.
bool takeDecodedInfo(QIODevice& dev, qint64 size, const QString& suffix, int page, Info& info) {
    DecodedInfo known;
    {
        const std::lock_guard lock(g_decodedInfoLock);
        std::swap(known, g_decodedInfo);
    }
    if (known.bytes.isEmpty() || known.page != page || known.suffix != suffix || known.bytes.size() != size)
        return false;
    char block[64 * 1024];
    bool same = true;
    for (qint64 at = 0; same && at < size;) {
        const qint64 n = dev.read(block, std::min<qint64>(sizeof block, size - at));
        same = n > 0 && std::memcmp(block, known.bytes.constData() + at, size_t(n)) == 0;
        at += std::max<qint64>(n, 0);
    }
    // Read from the start again by whoever asks next.
    if (!dev.seek(0) || !same) return false;
    info = known.info;
    return true;
}

} // namespace

Decoded decode(QIODevice& dev, const QString& suffix, int page, int count, int bits) {
    // The decoders are set up where they run (decodeHere): a picture for the helper needs none here.
    initReaderLimit();
    const qint64 size = dev.size();
    const Sniffed s = sniff(dev.peek(4096), size, suffix);
    if (!runsOutOfProcess(s) || (bits != 0 && !validBits(bits)) || page < 1)
        return decodeHere(dev, suffix, page, count, bits);
    Decoded d;
    d.format = s.format;
    // The helper starts while the file is read.
    StartedHelper helper = startDecoderHelper();
    QByteArray bytes;
    if ((d.error = readAllBytes(dev, size, bytes)) != 0) return d;
    // What the headers declare is refused here, before the helper has a byte of the file.
    if ((d.error = checkDeclaredSizes(bytes, s)) != 0) return d;
    d = helperDecode(bytes, suffix, page, count, bits, std::move(helper));
    if (d.error == 0 && d.format == 0) d.format = s.format;
    if (s.codec == Codec::Magick && magickPingDecodes(s.coder)) rememberDecodedInfo(bytes, suffix, page, d);
    return d;
}

Info pingHere(QIODevice& dev, const QString& suffix, int page) {
    initCodecs();
    Info info;
    const qint64 size = dev.size();
    const QByteArray head = dev.peek(4096);
    const Sniffed s = sniff(head, size, suffix);
    info.format = s.format;
    if (!s.supported) {
        info.error = IMG_ERR_INVALID_FORMAT;
        return info;
    }
    if (s.codec == Codec::Qt && s.coder != "mng") return qtPing(dev, s, page);
    QByteArray bytes;
    if ((info.error = readAllBytes(dev, size, bytes)) != 0) return info;
    if (s.coder == "JBIG") {
        info = jbigHeaderInfo(bytes);
        if (info.error == 0 && page != 1) info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    if ((info.error = checkDeclaredSizes(bytes, s)) == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    if (s.codec == Codec::Qt) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        return qtPing(buf, s, page);
    }
    if (s.codec == Codec::Eps) {
        if (page != 1) {
            info.error = IMG_ERR_INVALID_PARAMETER;
            return info;
        }
        return epsPing(bytes);
    }
    if (s.codec == Codec::Anim) return animPing(bytes, s.format, page);
    Info mi = magickPing(bytes, s.coder, page);
    if (mi.format == 0) mi.format = s.format;
    return mi;
}

Info ping(QIODevice& dev, const QString& suffix, int page) {
    initReaderLimit();
    const qint64 size = dev.size();
    const Sniffed s = sniff(dev.peek(4096), size, suffix);
    // A JBIG header is read here; no decoder is needed for it.
    if (!runsOutOfProcess(s) || s.coder == "JBIG") return pingHere(dev, suffix, page);
    Info info;
    // The bytes of a file just decoded passed the checks below then.
    if (s.codec == Codec::Magick && magickPingDecodes(s.coder) && takeDecodedInfo(dev, size, suffix, page, info))
        return info;
    info.format = s.format;
    QByteArray bytes;
    if ((info.error = readAllBytes(dev, size, bytes)) != 0) return info;
    if ((info.error = checkDeclaredSizes(bytes, s)) == IMG_ERR_NO_MEMORY) info.error = 0;
    if (info.error != 0) return info;
    info = helperPing(bytes, suffix, page);
    if (info.error == 0 && info.format == 0) info.format = s.format;
    return info;
}

} // namespace kv::imaging
