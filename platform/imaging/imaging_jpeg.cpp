// JPEG: the check for a file cut short before its end marker, and the decode at a fraction of the size
// for the first sight of a big photo.
#include "platform/imaging/imaging_codec_parts.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/imaging/photometa.h"
#include "platform/files/userfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace kv::imaging {

namespace {

// Reads a device in blocks, for the marker walk below.
class ByteStream {
  public:
    explicit ByteStream(QIODevice& dev) : m_dev(dev) {}
    int next() { return refill() ? static_cast<unsigned char>(m_buf[m_pos++]) : -1; }
    bool skip(qint64 n) {
        while (n > 0) {
            if (!refill()) return false;
            const qint64 step = std::min<qint64>(n, m_buf.size() - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // Moves just past the next 0xFF; false at the end.
    bool findFF() {
        for (;;) {
            if (!refill()) return false;
            const char* start = m_buf.constData() + m_pos;
            const void* hit = std::memchr(start, 0xFF, static_cast<size_t>(m_buf.size() - m_pos));
            if (hit) {
                m_pos += static_cast<const char*>(hit) - start + 1;
                return true;
            }
            m_pos = m_buf.size();
        }
    }

  private:
    bool refill() {
        if (m_pos < m_buf.size()) return true;
        m_buf = m_dev.read(256 * 1024);
        m_pos = 0;
        return !m_buf.isEmpty();
    }
    QIODevice& m_dev;
    QByteArray m_buf;
    qsizetype m_pos = 0;
};

} // namespace

// A JPEG that ends before its end-of-image marker was cut short. The walk follows the segments and the
// compressed data, so bytes that cameras and phones append after the picture (a video, a trailer) do not
// count; a structure it does not understand is left to the decoder.
bool jpegLooksTruncated(QIODevice& dev) {
    ByteStream in(dev);
    const bool truncated = [&] {
        if (in.next() != 0xFF || in.next() != 0xD8) return false;
        int marker = -1;
        for (;;) {
            if (marker < 0) {
                int c = in.next();
                if (c < 0) return true;
                if (c != 0xFF) return false;
                while (c == 0xFF)
                    c = in.next();
                if (c < 0) return true;
                marker = c;
            }
            const int m = marker;
            marker = -1;
            if (m == 0xD9) return false;
            if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
            const int hi = in.next(), lo = in.next();
            if (hi < 0 || lo < 0) return true;
            const int length = hi << 8 | lo;
            if (length < 2) return false;
            if (!in.skip(length - 2)) return true;
            if (m != 0xDA) continue;
            // Compressed data runs to the next marker that is neither a stuffed zero nor a restart.
            while (marker < 0) {
                if (!in.findFF()) return true;
                int c = in.next();
                while (c == 0xFF)
                    c = in.next();
                if (c < 0) return true;
                if (c != 0x00 && !(c >= 0xD0 && c <= 0xD7)) marker = c;
            }
        }
    }();
    dev.seek(0);
    return truncated;
}

int reductionCovering(QSize full, QSize cover) {
    int scale = 1;
    while (scale < 8 && full.width() / (scale * 2) >= cover.width() && full.height() / (scale * 2) >= cover.height())
        scale *= 2;
    return scale;
}

namespace {

// A reader on a JPEG file, or false when the file is none (the format is taken from its bytes); only a
// regular file is opened.
bool openJpegReader(const QString& path, QFile& file, QImageReader& reader) {
    if (userfile::openForReading(file, path) != userfile::Opened::Ok || file.size() <= 0) return false;
    if (sniff(file.peek(4096), file.size(), QFileInfo(path).suffix()).coder != "jpeg") return false;
    reader.setDevice(&file);
    reader.setFormat("jpeg");
    reader.setAutoDetectImageFormat(false);
    return reader.canRead();
}

} // namespace

QSize jpegSize(const QString& path) {
    initReaderLimit();
    QFile file;
    QImageReader reader;
    if (!openJpegReader(path, file, reader)) return {};
    return turnedSize(reader.size(), photoOrientation(file));
}

QImage readJpegReduced(const QString& path, int scale, QSize* full) {
    initReaderLimit();
    QFile file;
    QImageReader reader;
    if (!openJpegReader(path, file, reader)) return {};
    const QSize size = reader.size();
    const int orientation = photoOrientation(file);
    if (full) *full = turnedSize(size, orientation);
    if (!size.isValid() || scale < 1) return {};
    // Shown as the camera was held; the decoder scales in the file's own orientation.
    reader.setAutoTransform(false);
    // Whole multiples of the scale come straight out of the decoder, with no resampling after it.
    if (scale > 1) reader.setScaledSize(QSize(std::max(1, size.width() / scale), std::max(1, size.height() / scale)));
    QImage img;
    if (!reader.read(&img)) return {};
    return turnedAsHeld(img, orientation);
}

QSize orientedSize(const QImageReader& reader) {
    const QSize size = reader.size();
    return size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90) ? size.transposed()
                                                                                                 : size;
}

} // namespace kv::imaging
