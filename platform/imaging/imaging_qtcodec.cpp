// Decoding, file information and encoding through Qt's readers and writers, and the resolution rule
// every reader of a stated resolution follows.
#include "platform/imaging/imaging_codec_parts.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/imaging/photometa.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <optional>

namespace kv::imaging {

bool resolutionOf(qint64 dotsPerMeterX, qint64 dotsPerMeterY, int& xres, int& yres) {
    const qint64 x = qRound64(double(dotsPerMeterX) * 0.0254), y = qRound64(double(dotsPerMeterY) * 0.0254);
    const bool usable = x >= 1 && x <= 65535 && y >= 1 && y <= 65535;
    xres = usable ? int(x) : 96;
    yres = usable ? int(y) : 96;
    return usable;
}

namespace {

// Whether a BMP's header states its pixels per metre (both above zero).
bool bmpStatesResolution(const QByteArray& head) {
    int xres = 0, yres = 0;
    return le32(head, 14) >= 40 &&
           resolutionOf(static_cast<qint32>(le32(head, 38)), static_cast<qint32>(le32(head, 42)), xres, yres);
}

// The reader's current picture, charged at what decoding and converting it will hold.
bool overBudget(const QImageReader& r) {
    const QSize size = r.size();
    if (!size.isValid()) return false;
    return pageCharge(size.width(), size.height(), declaredBits(r)) > pixelBudget();
}

} // namespace

Decoded qtDecode(QIODevice& dev, const Sniffed& s, const QByteArray& head, int page, int count, int bits) {
    Decoded d;
    d.format = s.format;
    if (s.coder == "jpeg" && jpegLooksTruncated(dev)) {
        d.error = IMG_ERR_READ;
        return d;
    }
    if (s.coder == "bmp") {
        if ((d.error = bmpCheck(dev)) != 0) return d;
        if (bmpUsesRle(head)) {
            // Run-length pictures are decoded here: every pixel filled, a stream cut short refused.
            QImage img;
            d.error = bmpDecodeRle(dev.peek(dev.size()), img);
            if (d.error != 0) return d;
            d.totalPages = 1;
            if (page != 1) {
                d.error = IMG_ERR_INVALID_PARAMETER;
                return d;
            }
            resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), d.xres, d.yres);
            markNoResolution(img, !bmpStatesResolution(head));
            ImagingPage np = convertBits(normalize(std::move(img)), bits);
            if (np.image.isNull()) {
                d.error = IMG_ERR_NO_MEMORY;
                return d;
            }
            d.pages.push_back(std::move(np));
            return d;
        }
    }
    const bool ownTurn = turnedByMetadata(s.coder);
    const PhotoMetadata meta = ownTurn ? PhotoMetadata::read(dev) : PhotoMetadata();
    QImageReader r(&dev, s.coder);
    if (!s.coder.isEmpty()) r.setAutoDetectImageFormat(false);
    // A photo is shown as the camera was held (its Exif or TIFF orientation).
    r.setAutoTransform(!ownTurn);
    if (!r.canRead()) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    // The page count before the size: the TIFF reader forgets its other pages once asked for a size.
    d.totalPages = std::max(1, r.imageCount());
    const QSize size = r.size();
    if (overBudget(r)) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    if (page < 1 || page > d.totalPages) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    if (page > 1 && !r.jumpToImage(page - 1)) {
        for (int i = 1; i < page; ++i) {
            QImage skip;
            if (!r.read(&skip)) {
                d.error = readerError(r, size.isValid());
                return d;
            }
        }
    }
    const int last =
        count == ALL_PAGES ? d.totalPages : std::min(d.totalPages, page + std::max(count, 1) - 1);
    // Several pages of a TIFF are each read through a view of the file holding that page alone: moving Qt's
    // reader from page to page walks the file's pages from the first every time.
    const bool tiffPages = s.coder == "tiff" && last > page;
    TiffChain chain;
    if (tiffPages) chain = tiffChain(dev, last);
    const auto failAt = [&d](int p, int error) {
        d.error = error;
        d.failedPage = p;
        d.pages.clear();
        return d;
    };
    qint64 held = 0;
    for (int p = page; p <= last; ++p) {
        std::unique_ptr<QIODevice> view;
        std::optional<QImageReader> pageReader;
        QImageReader* at = &r;
        if (tiffPages) {
            // A page the file lists that the walk of its pages does not reach cannot be read.
            if (p > int(chain.pages.size())) return failAt(p, IMG_ERR_READ);
            view = tiffPageView(dev, chain, p - 1);
            at = &pageReader.emplace(view.get(), "tiff");
            at->setAutoDetectImageFormat(false);
            at->setAutoTransform(true);
        } else if (p > page) {
            // Multi-page readers stay on a page until told to move; animations move by themselves.
            r.jumpToImage(p - 1);
        }
        // Every page is charged before it is decoded, not only the first, and the pages asked for are
        // held together: their sum (which holds this page's own charge) is what the budget bounds.
        held += pageCharge(at->size().width(), at->size().height(), declaredBits(*at));
        if (held > pixelBudget()) return failAt(p, IMG_ERR_NO_MEMORY);
        QImage img;
        // The JPEG reader decodes into a picture of the right size and format it is handed.
        if (s.coder == "jpeg" && size.isValid()) {
            img = newLargePicture(size, declaredFormat(r));
            if (img.isNull()) return failAt(p, IMG_ERR_NO_MEMORY);
        }
        if (!at->read(&img) || img.isNull()) {
            // A page the file lists but that cannot be read fails the read: handing back the pages
            // before it would pass for the whole file. A reader that could not have its picture's memory
            // says no more than that it failed: memory is the cause when the picture cannot be had now.
            const QSize pageSize = at->size();
            const QImage::Format format = declaredFormat(*at);
            if (pageSize.isValid() && QImage(pageSize, format == QImage::Format_Invalid ? QImage::Format_ARGB32
                                                                                         : format)
                                          .isNull())
                return failAt(p, IMG_ERR_NO_MEMORY);
            return failAt(p, readerError(*at, size.isValid()));
        }
        if (ownTurn) img = turnedAsHeld(img, meta.orientation());
        // A file that states no resolution gives a picture marked so, whatever texts its reader handed over.
        bool stated = false;
        if (s.coder == "tiff" && !tiffPages && chain.pages.empty()) {
            const qint64 at = dev.pos();
            chain = tiffChain(dev, last);
            dev.seek(at);
        }
        if (s.coder == "tiff" && p - 1 < int(chain.pages.size())) {
            stated = tiffStatesResolution(dev, chain, p - 1);
        } else if (s.coder == "bmp") {
            stated = bmpStatesResolution(head);
        } else if (s.coder != "png" && s.coder != "jpeg") {
            // The other readers set a resolution only where their file states one.
            const QImage fresh(1, 1, QImage::Format_RGB32);
            stated = img.dotsPerMeterX() != fresh.dotsPerMeterX() || img.dotsPerMeterY() != fresh.dotsPerMeterY();
        }
        if (p == page) {
            // A PNG's pHYs counts by the one rule, as file information and batch convert read it: Qt's
            // reader keeps its default for a side of zero and would give the other side alone.
            std::optional<std::pair<quint32, quint32>> metres;
            if (s.coder == "png") {
                const qint64 at = dev.pos();
                metres = pngMetres(dev);
                dev.seek(at);
            }
            int exifX = 0, exifY = 0;
            if (metres) {
                const bool usable = resolutionOf(metres->first, metres->second, d.xres, d.yres);
                if (s.coder == "png") stated = usable;
            } else if (s.coder == "jpeg" && !jfifStatesResolution(head) && meta.exifResolution(exifX, exifY)) {
                // A JPEG whose JFIF states no resolution has the camera's.
                d.xres = exifX;
                d.yres = exifY;
                img.setDotsPerMeterX(qRound(exifX / 0.0254));
                img.setDotsPerMeterY(qRound(exifY / 0.0254));
                stated = true;
            } else {
                resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), d.xres, d.yres);
                if (s.coder == "jpeg") stated = jfifStatesResolution(head);
            }
        }
        markNoResolution(img, !stated);
        ImagingPage np = convertBits(normalize(std::move(img)), bits);
        if (np.image.isNull()) return failAt(p, IMG_ERR_NO_MEMORY);
        d.pages.push_back(std::move(np));
    }
    return d;
}

int readerError(const QImageReader& r, bool headerRead) {
    switch (r.error()) {
    case QImageReader::UnsupportedFormatError:
        return IMG_ERR_INVALID_FORMAT;
    case QImageReader::DeviceError:
        return IMG_ERR_READ;
    default:
        return headerRead ? IMG_ERR_READ : IMG_ERR_INVALID_FORMAT;
    }
}

std::optional<std::pair<quint32, quint32>> pngMetres(QIODevice& dev) {
    if (!dev.seek(8)) return std::nullopt;
    char head[8];
    // Each chunk: length, type, data, CRC; a whole chunk head is wanted before its data.
    while (dev.read(head, 8) == 8) {
        const QByteArray h = QByteArray::fromRawData(head, 8);
        const quint32 length = be32(h, 0);
        const QByteArray type = h.mid(4, 4);
        if (type == "IDAT" || length > 0x7FFFFFFF) break;
        if (type == "pHYs") {
            char data[9];
            if (length < 9 || dev.read(data, 9) != 9 || data[8] != 1) return std::nullopt;
            const QByteArray d = QByteArray::fromRawData(data, 9);
            return std::pair{be32(d, 0), be32(d, 4)};
        }
        const qint64 next = dev.pos() + qint64(length) + 4;
        if (next > dev.size() || !dev.seek(next)) break;
    }
    return std::nullopt;
}

namespace {

// Resolution from the header of the common formats, so file information needs no decoding.
void headerResolution(const QByteArray& h, const QByteArray& coder, Info& info) {
    auto be16 = [&](qsizetype i) { return i + 2 <= h.size() ? (byteAt(h, i) << 8 | byteAt(h, i + 1)) : 0; };
    if (coder == "png") {
        QBuffer buffer;
        buffer.setData(h);
        buffer.open(QIODevice::ReadOnly);
        if (const auto metres = pngMetres(buffer)) {
            resolutionOf(metres->first, metres->second, info.xres, info.yres);
        }
    } else if (coder == "jpeg") {
        // JFIF: units at 13 (1 dots per inch, 2 per centimetre), densities at 14 and 16.
        if (has(h, 6, "JFIF") && be16(14) > 0 && be16(16) > 0) {
            const int units = byteAt(h, 13);
            if (units == 1) {
                info.xres = be16(14);
                info.yres = be16(16);
            } else if (units == 2) {
                info.xres = qRound(be16(14) * 2.54);
                info.yres = qRound(be16(16) * 2.54);
            }
        }
    } else if (coder == "bmp" && le32(h, 14) >= 40) {
        resolutionOf(static_cast<int>(le32(h, 38)), static_cast<int>(le32(h, 42)), info.xres, info.yres);
    }
}

} // namespace

Info qtPing(QIODevice& dev, const Sniffed& s, int page) {
    Info info;
    info.format = s.format;
    // A BMP gets the answer its decode would give.
    if (s.coder == "bmp" && (info.error = bmpCheck(dev)) != 0) return info;
    const QByteArray head = dev.peek(64 * 1024);
    headerResolution(head, s.coder, info);
    if (s.coder == "bmp" && bmpUsesRle(dev.peek(64))) {
        // Decoded here, not by Qt's reader: the same header decides.
        info.error = bmpRleInfo(dev.peek(64), dev.size(), info.width, info.height, info.bits);
        info.totalPages = info.error == 0 ? 1 : 0;
        if (info.error == 0 && page != 1) info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    const bool ownTurn = turnedByMetadata(s.coder);
    const PhotoMetadata meta = ownTurn ? PhotoMetadata::read(dev) : PhotoMetadata();
    if (s.coder == "jpeg" && !jfifStatesResolution(head)) meta.exifResolution(info.xres, info.yres);
    QImageReader r(&dev, s.coder);
    if (!s.coder.isEmpty()) r.setAutoDetectImageFormat(false);
    if (!r.canRead()) {
        info.error = IMG_ERR_INVALID_FORMAT;
        return info;
    }
    info.totalPages = std::max(1, r.imageCount());
    if (page < 1 || page > info.totalPages) {
        info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    if (page > 1) r.jumpToImage(page - 1);
    QSize size = r.size();
    QImage::Format fmt = declaredFormat(r);
    if (!size.isValid() || fmt == QImage::Format_Invalid) {
        // Some readers only know after decoding.
        QImage img;
        if (!r.read(&img)) {
            info.error = readerError(r, false);
            return info;
        }
        size = img.size();
        fmt = img.format();
        resolutionOf(img.dotsPerMeterX(), img.dotsPerMeterY(), info.xres, info.yres);
    }
    // Told as the picture is shown: turned as the file's orientation says.
    if (ownTurn) size = turnedSize(size, meta.orientation());
    else if (r.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    info.width = size.width();
    info.height = size.height();
    switch (fmt) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        info.bits = 1;
        break;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        info.bits = 8;
        break;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        info.bits = 16;
        break;
    default: {
        const bool alpha = QImage::toPixelFormat(fmt).alphaUsage() == QPixelFormat::UsesAlpha;
        // Samples of more than 8 bits are held at 16 bits a sample (normalize).
        if (QImage::toPixelFormat(fmt).bitsPerPixel() > 32)
            info.bits = alpha ? 64 : 48;
        else
            info.bits = alpha ? 32 : 24;
        break;
    }
    }
    return info;
}

namespace {

// Plain (text) portable bitmaps, which Qt only reads.
QByteArray plainPnm(const QImage& src, int mask) {
    QByteArray out;
    QImage img;
    int perPixel = 1;
    if (mask == D1) {
        img = src.convertToFormat(QImage::Format_Mono);
        out = "P1\n";
    } else if (mask == G8) {
        img = src.convertToFormat(QImage::Format_Grayscale8);
        out = "P2\n";
    } else {
        img = src.convertToFormat(QImage::Format_RGB32);
        out = "P3\n";
        perPixel = 3;
    }
    if (img.isNull()) return {};
    out += QByteArray::number(img.width()) + ' ' + QByteArray::number(img.height()) + '\n';
    if (mask != D1) out += "255\n";
    out.reserve(out.size() + qsizetype(img.width()) * img.height() * perPixel * 4);
    int column = 0;
    auto put = [&](int value) {
        const QByteArray v = QByteArray::number(value);
        if (column + v.size() + 1 > 70) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += v;
        column += static_cast<int>(v.size());
    };
    // In a PBM 1 is black, whatever the picture's two colours are.
    const bool zeroIsDark = mask == D1 && qGray(img.color(0)) < qGray(img.color(1));
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            if (mask == D1) {
                const int bit = (line[x >> 3] >> (7 - (x & 7))) & 1;
                put(zeroIsDark ? (bit ? 0 : 1) : bit);
            } else if (mask == G8) {
                put(line[x]);
            } else {
                const QRgb c = reinterpret_cast<const QRgb*>(line)[x];
                put(qRed(c));
                put(qGreen(c));
                put(qBlue(c));
            }
        }
    }
    out += '\n';
    return out;
}

// Qt writes cursors with the icon's type; a cursor file has type 2 and hot spots where icons keep planes
// and bit counts.
void markAsCursor(QByteArray& ico) {
    if (ico.size() < 6) return;
    ico[2] = 2;
    const int count = le16(ico, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        if (ico.size() < entry + 16) return;
        for (int k = 4; k < 8; ++k)
            ico[entry + k] = 0; // hot spot at the top left
    }
}

} // namespace

int qtEncode(const ImagingPage& page, const FormatSpec& spec, int mask, int qfactor, QByteArray& out) {
    const QByteArray coder = spec.coder;
    if ((spec.number == 91 || spec.number == 92) && (page.image.width() > 256 || page.image.height() > 256))
        return IMG_ERR_INVALID_SIZE;
    if (coder == "pnm-plain") {
        out = plainPnm(page.image, mask);
        return out.isEmpty() ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
    }
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QByteArray writerFormat = coder;
    if (coder == "pnm-raw") writerFormat = mask == D1 ? "pbm" : mask == G8 ? "pgm" : "ppm";
    QImageWriter w(&buf, writerFormat);
    if (coder == "pnm-raw") w.setSubType(writerFormat + "raw");
    if (coder == "jpeg") w.setQuality(qualityForFactor(qfactor));
    if (!w.write(withoutMark(page.image)))
        return w.error() == QImageWriter::DeviceError ? IMG_ERR_WRITE : IMG_ERR_GENERAL;
    buf.close();
    if (spec.number == 92) markAsCursor(out);
    return IMG_SUCCESS;
}

} // namespace kv::imaging
