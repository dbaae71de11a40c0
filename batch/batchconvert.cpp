#include "batch/batchconvert.h"
#include "platform/imaging/imaging_resolution.h"

#include "browse/thumbnails.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/imaging/photometa.h"
#include "platform/files/userfile.h"
#include "platform/system/helperio.h"
#include "platform/imaging/vipsbridge.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPoint>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace kv::batch {

namespace {

QString suffixOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QImage smallPreview(const QImage& image, int size) {
    if (size <= 0 || image.isNull()) return {};
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A new file of the run's own, each write checked as it happens: a failure keeps the system's reason, so a
// full disk is said as such and not as a picture that could not be written.
class NewFile final : public QIODevice {
  public:
    explicit NewFile(QString path) : m_path(std::move(path)) {}
    ~NewFile() override { close(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool open(OpenMode mode) override {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_code = errno;
            return false;
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    void close() override {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        QIODevice::close();
    }
    // Drops what was written: a file that failed never stays.
    void discard() {
        close();
        QFile::remove(m_path);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override {
        if (m_fd < 0 || ::lseek(m_fd, pos, SEEK_SET) < 0) return false;
        return QIODevice::seek(pos);
    }
    // The errno of the first failure (0 none).
    int code() const { return m_code; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        if (m_code != 0) return -1;
        const qint64 at = pos();
        errno = 0;
        if (!helperio::writeFully(m_fd, data, size_t(n))) {
            // A write that took nothing leaves errno alone.
            m_code = errno != 0 ? errno : EIO;
            return -1;
        }
        m_size = std::max(m_size, at + n);
        return n;
    }

  private:
    QString m_path;
    int m_fd = -1;
    int m_code = 0;
    qint64 m_size = 0;
};

int writeNew(const QString& path, const QByteArray& bytes, int& code) {
    NewFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        code = out.code();
        return IMG_ERR_OPEN;
    }
    if (out.write(bytes) != bytes.size()) {
        code = out.code();
        out.discard();
        return IMG_ERR_WRITE;
    }
    out.close();
    return IMG_SUCCESS;
}

// A 24-bit Windows bitmap of an 8-bit sRGB vips image with three bands, written into a new file, with the
// resolution in dots per metre (0: none stated).
int writeBmp24(const vips::VImage& image, QPoint dotsPerMeter, const QString& path, int& code) {
    const qint64 w = image.width(), h = image.height();
    const qint64 rowBytes = (w * 3 + 3) & ~qint64(3);
    const qint64 imageBytes = rowBytes * h;
    if (w <= 0 || h <= 0 || imageBytes + 54 > 0xFFFFFFFFLL) return IMG_ERR_INVALID_SIZE;
    // The decoded rows are read where they lie (the caller made the image a memory image), not copied
    // once more.
    if (image.bands() != 3 || image.format() != VIPS_FORMAT_UCHAR) return IMG_ERR_GENERAL;
    const void* raw = image.data();
    if (!raw) return IMG_ERR_NO_MEMORY;
    QByteArray header(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, quint32(54 + imageBytes));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, quint32(imageBytes));
    put32(38, quint32(std::max(0, dotsPerMeter.x())));
    put32(42, quint32(std::max(0, dotsPerMeter.y())));
    NewFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        code = out.code();
        return IMG_ERR_OPEN;
    }
    bool ok = out.write(header) == header.size();
    // Rows go out a block (about 1 MB) at a time, not one write per row.
    const qint64 blockRows = std::max<qint64>(1, (qint64(1) << 20) / rowBytes);
    QByteArray block(blockRows * rowBytes, '\0');
    const auto* src = static_cast<const uchar*>(raw);
    for (qint64 y = h - 1; ok && y >= 0;) {
        qint64 filled = 0;
        for (; filled < blockRows && y >= 0; ++filled, --y) {
            const uchar* in = src + y * w * 3;
            auto* dst = reinterpret_cast<uchar*>(block.data()) + filled * rowBytes;
            for (qint64 x = 0; x < w; ++x) {
                dst[3 * x] = in[3 * x + 2];
                dst[3 * x + 1] = in[3 * x + 1];
                dst[3 * x + 2] = in[3 * x];
            }
        }
        ok = out.write(block.constData(), filled * rowBytes) == filled * rowBytes;
    }
    if (!ok) {
        code = out.code();
        out.discard();
        return IMG_ERR_WRITE;
    }
    out.close();
    return IMG_SUCCESS;
}

bool vipsTakesSource(int format) { return format == 10 || format == 75 || format == 3; }
bool vipsTakesTarget(int format) { return format == 10 || format == 75 || format == 3 || format == 6; }

// The resolution of a picture libvips loaded, in dots per metre, as the program's own decode gives it: the
// file's where it states one, else what a new picture has; (0, 0) where the file states none, so the file
// written states none either.
QPoint dotsPerMeter(const vips::VImage& image, const QString& path, int sourceFormat, int page,
                    const imaging::PhotoMetadata& read) {
    if (sourceFormat == 3) {
        QFile file;
        if (userfile::openForReading(file, path) == userfile::Opened::Ok) {
            const imaging::TiffChain chain = imaging::tiffChain(file, std::max(1, page));
            if (!imaging::tiffStatesResolution(file, chain, std::max(1, page) - 1)) return {0, 0};
        }
    }
    if (sourceFormat == 75) {
        // libvips gives 72 dpi alike for a pHYs chunk saying so and for none. A stated resolution counts by
        // the rule Load takes it by: one out of range is none.
        QFile file;
        int xres = 0, yres = 0;
        if (userfile::openForReading(file, path) == userfile::Opened::Ok)
            if (const auto metres = imaging::pngMetres(file);
                metres && imaging::resolutionOf(metres->first, metres->second, xres, yres))
                return QPoint(int(metres->first), int(metres->second));
        return {0, 0};
    } else if (sourceFormat == 10) {
        // A JPEG's by the rule its file information takes it by: the JFIF's, else the camera's Exif.
        QFile file;
        if (userfile::openForReading(file, path) == userfile::Opened::Ok) {
            int xres = 0, yres = 0;
            if (!imaging::jfifStatesResolution(file.peek(64)) && !read.exifResolution(xres, yres)) return {0, 0};
            const imaging::Info info = imaging::ping(file, suffixOf(path), 1);
            if (info.error == 0) return {qRound(info.xres / 0.0254), qRound(info.yres / 0.0254)};
        }
    } else if (vips_image_get_typeof(image.get_image(), "resolution-unit") != 0) {
        return {qRound(image.xres() * 1000), qRound(image.yres() * 1000)};
    }
    const QImage like(1, 1, QImage::Format_RGB32);
    return {like.dotsPerMeterX(), like.dotsPerMeterY()};
}

// The preview of a JPEG from the decode at its reduced size (the thumbnails' DCT scaling), not from the
// whole picture; a picture smaller than the box is shown at the box's size, as the others are.
QImage reducedPreview(const QString& path, int size) {
    QImage img = browse::makeThumbnail(path, QSize(size, size), 24).image;
    if (img.isNull() || img.width() >= size || img.height() >= size) return img;
    return img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// libvips end to end: the loader of the sniffed format, 8-bit sRGB without alpha, the saver of the target.
// A JPEG going to JPEG, PNG or TIFF streams from the decoder into the encoder, never whole in memory.
// `read`: what the source says of itself (its orientation); `kept`: what goes into the file written.
ConvertResult convertWithVips(const ConvertJob& job, int sourceFormat, const imaging::PhotoMetadata& read,
                              const imaging::PhotoMetadata& kept, int tiffCompression) {
    ConvertResult r;
    const bool jpegSource = sourceFormat == 10;
    bool stream = jpegSource && job.format != 6;
    try {
        const QByteArray in = QFile::encodeName(job.source);
        const auto loadSource = [&] {
            vips::VOption* load = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
            if (stream) load->set("access", VIPS_ACCESS_SEQUENTIAL);
            if (sourceFormat == 10) return vips::VImage::jpegload(in.constData(), load);
            if (sourceFormat == 75) return vips::VImage::pngload(in.constData(), load);
            load->set("page", std::max(0, job.page - 1));
            return vips::VImage::tiffload(in.constData(), load);
        };
        vips::VImage image = loadSource();
        // A photo is converted as the camera was held, as it is shown: a JPEG's or PNG's orientation by the
        // photo reader the window reads it by, a TIFF page's by libtiff's. A turn reads the rows out of
        // order, so such a picture is not streamed.
        const int orientation =
            sourceFormat == 3 ? vips_image_get_orientation(image.get_image()) : read.orientation();
        if (orientation > 1) {
            if (stream) {
                stream = false;
                image = loadSource();
            }
            image = image.copy();
            image.set(VIPS_META_ORIENTATION, orientation);
            image = image.autorot();
        }
        // The same budget as every other decode of the program, and room for libvips' workers beside the
        // decoded rows.
        if (imaging::pageCharge(image.width(), image.height(), 32) > imaging::pixelBudget() ||
            !vipsbridge::hasRoom(stream ? 0 : imaging::pageCharge(image.width(), image.height(), 24))) {
            r.error = IMG_ERR_NO_MEMORY;
            return r;
        }
        const QPoint resolution = dotsPerMeter(image, job.source, sourceFormat, job.page, read);
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.has_alpha())
            image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
        if (image.bands() > 3) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        // Decoded once into memory where the BMP writer or the preview reads it again.
        if (!stream) image = image.copy_memory();

        if (job.format == 6) {
            // BMP: written straight from the decoded rows (bottom-up BGR, rows padded to 4 bytes).
            if (const int err = writeBmp24(image, resolution, job.output, r.systemError)) {
                r.error = err;
                return r;
            }
        } else {
            // JPEG: the program's JPEG writer (its quality for the factor, the resolution in the JFIF
            // segment); PNG at zlib level 6 with adaptive row filters; TIFF as libvips writes it. The
            // photo's camera data is laid in afterwards, made true of the file. Written through a file that
            // keeps the system's reason for a failed write.
            const char* suffix = job.format == 10 ? ".jpg" : job.format == 75 ? ".png" : ".tif";
            NewFile file(job.output);
            if (!file.open(QIODevice::WriteOnly)) {
                r.systemError = file.code();
                r.error = IMG_ERR_OPEN;
                return r;
            }
            vipsbridge::EncodeOptions options;
            options.quality = imaging::qualityForFactor(job.qfactor);
            options.compression = 6;
            options.tiffCompression = tiffCompression;
            QString error;
            bool writeFailed = false;
            const bool written = vipsbridge::encode(image, resolution.x(), resolution.y(), suffix, options, file,
                                                    &error, &writeFailed);
            if (!written) {
                r.systemError = file.code();
                file.discard();
                r.error = writeFailed || error.isEmpty()                 ? IMG_ERR_WRITE
                          : error == QLatin1String("out of memory") ? IMG_ERR_NO_MEMORY
                                                                     : IMG_ERR_INVALID_FORMAT;
                return r;
            }
            file.close();
            if (!kept.isEmpty()) {
                imaging::WrittenPicture written;
                written.size = QSize(image.width(), image.height());
                written.xdpi = qRound(resolution.x() * 0.0254);
                written.ydpi = qRound(resolution.y() * 0.0254); // 0: none stated
                // The camera's thumbnail made again from the file written, at its reduced decode.
                if (job.format == 10 && kept.hasThumbnail())
                    written.thumbnailFrom = browse::makeThumbnail(job.output, QSize(160, 160), 24).image;
                if (!kept.layInto(job.output, written)) {
                    QFile::remove(job.output);
                    r.error = IMG_ERR_WRITE;
                    return r;
                }
            }
        }
        if (job.previewSize > 0)
            r.preview = jpegSource ? reducedPreview(job.source, job.previewSize)
                                   : vipsbridge::toQImage(image.thumbnail_image(job.previewSize));
    } catch (const vips::VError&) {
        vips_error_clear();
        QFile::remove(job.output);
        r.error = IMG_ERR_INVALID_FORMAT;
    } catch (const std::bad_alloc&) {
        QFile::remove(job.output);
        r.error = IMG_ERR_NO_MEMORY;
    }
    return r;
}

} // namespace

ConvertResult convertFile(const ConvertJob& job) {
    ConvertResult r;
    QFile file;
    if (const userfile::Opened o = userfile::openForReading(file, job.source); o != userfile::Opened::Ok) {
        r.error = o == userfile::Opened::Missing ? IMG_ERR_FILE_NOT_FOUND : IMG_ERR_OPEN;
        return r;
    }
    const QString suffix = suffixOf(job.source);
    const imaging::Sniffed s = imaging::sniff(file.peek(4096), file.size(), suffix);
    // The camera's data goes with the photo into the formats that hold it (the first page's, where it is
    // read from).
    const imaging::PhotoMetadata read = std::max(1, job.page) == 1 ? imaging::PhotoMetadata::read(file)
                                                                    : imaging::PhotoMetadata();
    const imaging::PhotoMetadata kept = imaging::holdsPhotoMetadata(job.format) ? read : imaging::PhotoMetadata();
    // A TIFF written of a TIFF keeps the compression of the page it starts from.
    const int tiffCompression = job.format == 3 ? imaging::tiffCompression(file, std::max(1, job.page)) : 0;
    // A type that holds pages gets every page from the one loaded on, as the frame's convert writes them;
    // the other types get that page alone.
    const int firstPage = std::max(1, job.page);
    bool allPages = false;
    if (const imaging::FormatSpec* spec = imaging::formatSpec(job.format); s.supported && spec && spec->multiPage) {
        const imaging::Info info = imaging::ping(file, suffix, firstPage);
        allPages = info.error == 0 && info.totalPages > firstPage;
        if (!file.seek(0)) {
            r.error = IMG_ERR_OPEN;
            return r;
        }
    }
    if (s.supported && !allPages && vipsTakesSource(s.format) && vipsTakesTarget(job.format) && job.bits == 24 &&
        vipsbridge::start()) {
        file.close();
        return convertWithVips(job, s.format, read, kept, tiffCompression);
    }
    imaging::Decoded d = imaging::decode(file, suffix, firstPage, allPages ? ALL_PAGES : 1, 0);
    file.close();
    if (d.error != 0 || d.pages.empty()) {
        r.error = d.error ? d.error : IMG_ERR_INVALID_FORMAT;
        return r;
    }
    QByteArray bytes;
    if (const int err =
            imaging::encode(d.pages, job.format, job.bits, job.qfactor, allPages, bytes, tiffCompression)) {
        r.error = err;
        return r;
    }
    if (!kept.isEmpty() && (bytes = kept.laidInto(bytes, d.pages.front().image)).isEmpty()) {
        r.error = IMG_ERR_WRITE;
        return r;
    }
    if (const int err = writeNew(job.output, bytes, r.systemError)) {
        r.error = err;
        return r;
    }
    r.preview = smallPreview(d.pages.front().image, job.previewSize);
    return r;
}

} // namespace kv::batch
