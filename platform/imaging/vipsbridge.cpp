// libvips start-up, zero-copy wrapping of QImage pixels, results back into QImages and encoding into
// memory or onto a device through a custom target.
#include "platform/imaging/vipsbridge.h"
#include "platform/imaging/imaging_resolution.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/system/cancel.h"

#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include <unistd.h>

namespace kv::vipsbridge {

namespace {

std::atomic<bool> g_started{false};
std::atomic<pid_t> g_startedIn{0}; // the process libvips started in

// An encoder's output on a device: writes at the position, which TIFF moves back to patch its directory
// offsets.
struct DeviceFile {
    QIODevice* device;
    bool failed = false;
    QByteArray afterStart; // a JPEG's JFIF segment, which goes right after its start-of-image marker
    qint64 streamed = 0;   // bytes of the encoder's own stream written so far
};

gint64 deviceWrite(VipsTargetCustom*, const void* data, gint64 length, void* user) {
    auto* f = static_cast<DeviceFile*>(user);
    try {
        const auto put = [f](const char* bytes, qint64 n) {
            return n == 0 || f->device->write(bytes, n) == n;
        };
        const char* bytes = static_cast<const char*>(data);
        qint64 rest = length;
        bool ok = true;
        if (!f->afterStart.isEmpty()) {
            constexpr qint64 startMarker = 2;
            const qint64 head = std::min(rest, startMarker - f->streamed);
            ok = put(bytes, head);
            f->streamed += head;
            bytes += head;
            rest -= head;
            if (ok && f->streamed == startMarker) {
                ok = put(f->afterStart.constData(), f->afterStart.size());
                f->afterStart.clear();
            }
        }
        if (ok && put(bytes, rest)) {
            f->streamed += rest;
            return length;
        }
    } catch (const std::bad_alloc&) {
    }
    f->failed = true;
    return -1;
}

// The JFIF segment with the picture's resolution in dots per inch: libvips keeps the resolution of a JPEG
// only in an Exif block, which the program leaves out and most readers, Qt's among them, never look at.
QByteArray jfifSegment(int dotsPerMeterX, int dotsPerMeterY) {
    const auto dpi = [](int dotsPerMeter) {
        return dotsPerMeter > 0 ? std::clamp(qRound(dotsPerMeter * 0.0254), 1, 65535) : 0;
    };
    const int x = dpi(dotsPerMeterX);
    const int y = dpi(dotsPerMeterY);
    const bool known = x > 0 && y > 0;
    QByteArray s("\xFF\xE0\x00\x10JFIF\x00\x01\x01", 11);
    s.append(char(known ? 1 : 0)); // dots per inch, else an aspect ratio only
    for (int v : {known ? x : 1, known ? y : 1}) {
        s.append(char(v >> 8));
        s.append(char(v & 0xFF));
    }
    s.append("\x00\x00", 2); // no thumbnail
    return s;
}

gint64 deviceRead(VipsTargetCustom*, void* buffer, gint64 length, void* user) {
    auto* f = static_cast<DeviceFile*>(user);
    // A file being saved is open for writing only.
    if (!f->device->isReadable()) return -1;
    return f->device->read(static_cast<char*>(buffer), length);
}

gint64 deviceSeek(VipsTargetCustom*, gint64 offset, int whence, void* user) {
    auto* f = static_cast<DeviceFile*>(user);
    const qint64 base = whence == SEEK_CUR ? f->device->pos() : whence == SEEK_END ? f->device->size() : 0;
    if (base + offset < 0 || !f->device->seek(base + offset)) return -1;
    return f->device->pos();
}

// The cancel point: a pass-through (no copy) that fails each piece asked of it once the run's Cancel has
// come, so a long pipeline ends within a strip of rows. The run's flag is read here, on libvips' threads,
// through the pointer taken on the run's own thread.
struct CancelPoint {
    vips::VImage in; // held for as long as the point's image lives
    const cancel::Flag* flag;
};

int cancelPointGenerate(VipsRegion* out, void* seq, void*, void* b, gboolean*) {
    if (static_cast<const CancelPoint*>(b)->flag->requested()) {
        vips_error("cancel", "%s", "cancelled");
        return -1;
    }
    auto* source = static_cast<VipsRegion*>(seq);
    if (vips_region_prepare(source, &out->valid) != 0) return -1;
    return vips_region_region(out, source, &out->valid, out->valid.left, out->valid.top);
}

void cancelPointFree(gpointer point, GClosure*) {
    delete static_cast<CancelPoint*>(point);
}

void cancelPointClosed(VipsImage*, gpointer) {}

// The image through a cancel point when the calling thread's run can be cancelled.
vips::VImage cancellable(const vips::VImage& in) {
    const cancel::Flag* flag = cancel::current();
    if (!flag) return in;
    VipsImage* out = vips_image_new();
    vips::VImage result(out); // takes the reference
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr) != 0) throw vips::VError();
    auto* point = new CancelPoint{in, flag};
    g_signal_connect_data(out, "close", G_CALLBACK(cancelPointClosed), point, cancelPointFree, GConnectFlags(0));
    if (vips_image_generate(out, vips_start_one, cancelPointGenerate, vips_stop_one, in.get_image(), point) != 0)
        throw vips::VError();
    return result;
}

} // namespace

bool start() {
    static std::once_flag once;
    // libvips runs every pipeline on worker threads of its own, which a fork of this process does not
    // have: a pipeline there waits for them for ever. A fork that is not replaced by another program (the
    // fuzz driver's children, the forked decoder helper) keeps to the other writers and operations.
    if (g_started && ::getpid() != g_startedIn) return false;
    std::call_once(once, [] {
        g_startedIn = ::getpid();
        if (VIPS_INIT("kolvanex") != 0) {
            vips_error_clear();
            return;
        }
        // Wrapped pictures belong to their QImage: no operation may outlive a call in a cache, or it
        // would read memory the picture has given back.
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        // Loaders libvips itself marks as unsafe for outside files (ImageMagick among them) stay off.
        vips_block_untrusted_set(TRUE);
        g_started = true;
    });
    return g_started;
}

bool hasRoom(qint64 bytes) {
    const qint64 room = imaging::addressSpaceRoom();
    if (room < 0) return true;
    // Each worker's stack, its regions of a pipeline a few stages deep, and the 64 MB of address space glibc
    // reserves for the malloc arena a new thread takes; then what the calling thread and GLib's own
    // bookkeeping take.
    constexpr qint64 perWorker = qint64(88) << 20;
    constexpr qint64 base = qint64(64) << 20;
    const qint64 workers = std::max(1, start() ? vips_concurrency_get() : 1);
    return room >= std::max<qint64>(bytes, 0) + workers * perWorker + base;
}

vips::VImage wrap(const QImage& image) {
    if (!start()) throw vips::VError("libvips could not start");
    if (image.isNull()) throw vips::VError("no picture");
    int bytesPerPixel = 0;
    std::vector<int> order; // source band of each result band
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        bytesPerPixel = 1;
        order = {0};
        interpretation = VIPS_INTERPRETATION_B_W;
        break;
    case QImage::Format_RGB32:
        // 0xffRRGGBB words: B, G, R, X in memory on a little-endian machine.
        bytesPerPixel = 4;
        order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::vector<int>{2, 1, 0} : std::vector<int>{1, 2, 3};
        break;
    case QImage::Format_ARGB32:
        bytesPerPixel = 4;
        order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::vector<int>{2, 1, 0, 3} : std::vector<int>{1, 2, 3, 0};
        break;
    case QImage::Format_RGB888:
        bytesPerPixel = 3;
        order = {0, 1, 2};
        break;
    case QImage::Format_RGBX8888:
        bytesPerPixel = 4;
        order = {0, 1, 2};
        break;
    case QImage::Format_RGBA8888:
        bytesPerPixel = 4;
        order = {0, 1, 2, 3};
        break;
    default:
        throw vips::VError("picture format not taken by libvips");
    }
    // Rows as one band of bytes, the padding cut off, then folded into pixels: nothing is copied.
    const qsizetype stride = image.bytesPerLine();
    vips::VImage in = vips::VImage::new_from_memory(
        const_cast<uchar*>(image.constBits()), static_cast<size_t>(image.sizeInBytes()),
        static_cast<int>(stride), image.height(), 1, VIPS_FORMAT_UCHAR);
    const int rowBytes = image.width() * bytesPerPixel;
    if (rowBytes != stride) in = in.extract_area(0, 0, rowBytes, image.height());
    if (bytesPerPixel > 1) in = in.bandfold(vips::VImage::option()->set("factor", bytesPerPixel));
    vips::VImage out;
    bool identity = static_cast<int>(order.size()) == bytesPerPixel;
    for (size_t i = 0; identity && i < order.size(); ++i)
        identity = order[i] == static_cast<int>(i);
    if (identity) {
        out = in;
    } else if (order.size() == 1) {
        out = in[order[0]];
    } else {
        std::vector<vips::VImage> bands;
        for (int b : order)
            bands.push_back(in[b]);
        out = vips::VImage::bandjoin(bands);
    }
    vips::VOption* meta = vips::VImage::option()->set("interpretation", interpretation);
    // The resolution travels with the pixels (vips counts pixels per millimetre).
    if (image.dotsPerMeterX() > 0) meta->set("xres", image.dotsPerMeterX() / 1000.0);
    if (image.dotsPerMeterY() > 0) meta->set("yres", image.dotsPerMeterY() / 1000.0);
    return out.copy(meta);
}

QImage toQImage(const vips::VImage& source) {
    if (!start()) return {};
    try {
        vips::VImage img = cancellable(source);
        if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
        const int bands = img.bands();
        if (bands == 2) img = img[0];
        if (bands > 4) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
        const int w = img.width();
        const int h = img.height();
        const int n = img.bands();
        const qsizetype lineBytes = qsizetype(w) * n;
        const size_t size = static_cast<size_t>(lineBytes) * static_cast<size_t>(h);
        // The result and its conversion to the layer's format.
        if (!hasRoom(2 * qint64(size))) return {};
        auto* buffer = static_cast<uchar*>(std::malloc(size ? size : 1));
        if (!buffer) return {};
        QImage out(
            buffer, w, h, lineBytes,
            n == 1   ? QImage::Format_Grayscale8
            : n == 3 ? QImage::Format_RGB888
                     : QImage::Format_RGBA8888,
            [](void* p) { std::free(p); }, buffer);
        if (out.isNull()) {
            std::free(buffer);
            return {};
        }
        // The pipeline computes once, on vips' threads, straight into the picture's memory.
        img.write(vips::VImage::new_from_memory(buffer, size, w, h, n, VIPS_FORMAT_UCHAR));
        // The layer's own formats for true colour.
        if (n == 3) return out.convertToFormat(QImage::Format_RGB32);
        if (n == 4) return out.convertToFormat(QImage::Format_ARGB32);
        // Rows padded to whole words, as the rest of the program's grey pictures have them.
        return lineBytes % 4 ? out.copy() : out;
    } catch (const vips::VError&) {
        vips_error_clear();
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

vips::VImage wrapRaw(const QImage& image) {
    if (!start()) throw vips::VError("libvips could not start");
    if (image.isNull()) throw vips::VError("no picture");
    const int bits = image.depth();
    if (bits < 8 || bits % 8 != 0) throw vips::VError("picture format not taken by libvips");
    const int bytesPerPixel = bits / 8;
    const qsizetype stride = image.bytesPerLine();
    auto* bytes = const_cast<uchar*>(image.constBits());
    const auto size = static_cast<size_t>(image.sizeInBytes());
    vips::VImage in;
    if (stride % bytesPerPixel == 0) {
        // Rows of whole pixels: the memory read as pixels of that many bands, so no operation has to fold
        // bytes into pixels (a copy of every region pulled).
        in = vips::VImage::new_from_memory(bytes, size, static_cast<int>(stride / bytesPerPixel), image.height(),
                                           bytesPerPixel, VIPS_FORMAT_UCHAR);
        if (in.width() != image.width()) in = in.extract_area(0, 0, image.width(), image.height());
    } else {
        in = vips::VImage::new_from_memory(bytes, size, static_cast<int>(stride), image.height(), 1,
                                           VIPS_FORMAT_UCHAR);
        const int rowBytes = image.width() * bytesPerPixel;
        if (rowBytes != stride) in = in.extract_area(0, 0, rowBytes, image.height());
        if (bytesPerPixel > 1) in = in.bandfold(vips::VImage::option()->set("factor", bytesPerPixel));
    }
    return in.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_MULTIBAND));
}

QImage fromRaw(const vips::VImage& source, const QImage& like) {
    if (!start()) return {};
    try {
        const int bytesPerPixel = like.depth() / 8;
        if (bytesPerPixel < 1 || source.bands() != bytesPerPixel || source.format() != VIPS_FORMAT_UCHAR)
            return {};
        // A big result's memory in large pages: written once, it would otherwise fault in 4 KB at a time.
        QImage out = imaging::newLargePicture(QSize(source.width(), source.height()), like.format());
        if (out.isNull()) return {};
        if (like.format() == QImage::Format_Indexed8) out.setColorTable(like.colorTable());
        imaging::takeResolution(out, like);
        const qsizetype stride = out.bytesPerLine();
        if (stride % bytesPerPixel != 0 || !hasRoom()) return {};
        // The rows' padding is written as part of a wider image, so the result lands in place.
        vips::VImage img = cancellable(source);
        const int padded = static_cast<int>(stride / bytesPerPixel);
        if (padded != img.width()) img = img.embed(0, 0, padded, img.height());
        img.write(vips::VImage::new_from_memory(out.bits(), static_cast<size_t>(out.sizeInBytes()), padded,
                                                img.height(), bytesPerPixel, VIPS_FORMAT_UCHAR));
        return out;
    } catch (const vips::VError&) {
        vips_error_clear();
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void writeInto(const vips::VImage& source, QImage& target, bool bgr) {
    if (!start()) throw vips::VError("libvips could not start");
    if (target.isNull() || target.width() != source.width() || target.height() != source.height())
        throw vips::VError("target does not match the picture");
    if (!hasRoom()) throw vips::VError("out of memory");
    vips::VImage img = cancellable(source);
    if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
    const int w = img.width();
    const int h = img.height();
    const int stride = static_cast<int>(target.bytesPerLine());
    if (bgr && img.bands() >= 3 && (target.format() == QImage::Format_Grayscale8 || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)) {
        // Back to R, G, B for the paths that want it.
        std::vector<vips::VImage> rgb{img[2], img[1], img[0]};
        if (img.bands() == 4) rgb.push_back(img[3]);
        img = vips::VImage::bandjoin(rgb);
        bgr = false;
    }
    if (target.format() == QImage::Format_Grayscale8) {
        if (img.bands() >= 3) {
            img = img.extract_band(0, vips::VImage::option()->set("n", 3))
                      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                      .colourspace(VIPS_INTERPRETATION_B_W);
            if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
        } else if (img.bands() == 2) {
            img = img[0];
        }
        // Padded rows: the pad columns are part of what vips writes, so the rows land in place.
        if (stride != w) img = img.embed(0, 0, stride, h);
        img.write(vips::VImage::new_from_memory(target.bits(), static_cast<size_t>(target.sizeInBytes()),
                                                stride, h, 1, VIPS_FORMAT_UCHAR));
        return;
    }
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        throw vips::VError("target format not written by libvips");
    if (bgr && img.bands() >= 3) {
        // Already B, G, R (and A): only the fourth byte may need adding.
        vips::VImage joined = img.bands() == 4 ? (target.format() == QImage::Format_ARGB32
                                                      ? img
                                                      : img.extract_band(0, vips::VImage::option()->set("n", 3))
                                                            .bandjoin_const({255.0}))
                                               : img.bandjoin_const({255.0});
        joined.write(vips::VImage::new_from_memory(target.bits(), static_cast<size_t>(target.sizeInBytes()), w, h,
                                                   4, VIPS_FORMAT_UCHAR));
        return;
    }
    std::vector<vips::VImage> colour;
    if (img.bands() < 3) {
        colour = {img[0], img[0], img[0]};
    } else {
        colour = {img[0], img[1], img[2]};
    }
    vips::VImage alpha;
    const bool hasAlpha = img.bands() == 4 || img.bands() == 2;
    if (hasAlpha && target.format() == QImage::Format_ARGB32) alpha = img[img.bands() - 1];
    std::vector<vips::VImage> bands;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        bands = {colour[2], colour[1], colour[0]};
    else
        bands = {colour[0], colour[1], colour[2]};
    vips::VImage joined = vips::VImage::bandjoin(bands);
    joined = alpha.is_null() ? joined.bandjoin_const({255.0}) : joined.bandjoin(alpha);
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        // A, R, G, B in memory.
        joined = vips::VImage::bandjoin({joined[3], joined[0], joined[1], joined[2]});
    }
    // Four-byte pixels: rows are never padded.
    joined.write(vips::VImage::new_from_memory(target.bits(), static_cast<size_t>(target.sizeInBytes()), w, h, 4,
                                               VIPS_FORMAT_UCHAR));
}

bool encode(const QImage& image, const char* suffix, const EncodeOptions& options, QByteArray& out,
            QString* error) {
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    if (encode(image, suffix, options, buffer, error)) return true;
    buffer.close();
    out.clear();
    return false;
}

bool encode(const QImage& image, const char* suffix, const EncodeOptions& options, QIODevice& out,
            QString* error, bool* writeFailed) {
    if (writeFailed) *writeFailed = false;
    vips::VImage in;
    try {
        in = wrap(image);
    } catch (const vips::VError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        vips_error_clear();
        return false;
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("out of memory");
        return false;
    }
    // A picture whose file stated no resolution is written with none.
    const bool none = imaging::statesNoResolution(image);
    return encode(in, none ? 0 : image.dotsPerMeterX(), none ? 0 : image.dotsPerMeterY(), suffix, options, out,
                  error, writeFailed);
}

bool encode(const vips::VImage& in, int dotsPerMeterX, int dotsPerMeterY, const char* suffix,
            const EncodeOptions& options, QIODevice& out, QString* error, bool* writeFailed) {
    const QByteArray kind = QByteArray(suffix).toLower();
    const int format = kind == ".png" ? 75 : kind == ".tif" || kind == ".tiff" ? 3 : 0;
    if (format != 0 && (dotsPerMeterX <= 0 || dotsPerMeterY <= 0)) {
        // libvips writes a PNG's pHYs and a TIFF's resolution whatever the picture has: the file is made in
        // memory and written without them.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        if (!encode(in, 1, 1, suffix, options, buffer, error, writeFailed)) return false;
        buffer.close();
        imaging::unsayResolution(bytes, format);
        if (out.write(bytes) == bytes.size()) return true;
        if (error) *error = QStringLiteral("cannot write");
        if (writeFailed) *writeFailed = true;
        return false;
    }
    DeviceFile file{&out, false, {}, 0};
    if (writeFailed) *writeFailed = false;
    try {
        if (!start()) throw vips::VError("libvips could not start");
        if (!hasRoom()) throw std::bad_alloc();
        VipsTargetCustom* custom = vips_target_custom_new();
        if (!custom) throw vips::VError("no output target");
        vips::VTarget target(VIPS_TARGET(custom)); // takes the reference
        g_signal_connect(custom, "write", G_CALLBACK(deviceWrite), &file);
        g_signal_connect(custom, "read", G_CALLBACK(deviceRead), &file);
        g_signal_connect(custom, "seek", G_CALLBACK(deviceSeek), &file);
        vips::VOption* opts = vips::VImage::option();
        if (kind == ".jpg" || kind == ".jpeg") {
            opts->set("Q", std::clamp(options.quality, 1, 100));
            file.afterStart = jfifSegment(dotsPerMeterX, dotsPerMeterY);
        } else if (kind == ".png") {
            opts->set("compression", std::clamp(options.compression, 0, 9));
            opts->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL); // adaptive row filters: smaller files
        } else if (kind == ".tif" || kind == ".tiff") {
            VipsForeignTiffCompression compression = VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
            if (options.tiffCompression == 5) compression = VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
            if (options.tiffCompression == 8 || options.tiffCompression == 32946)
                compression = VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE;
            if (options.tiffCompression == 32773) compression = VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS;
            opts->set("compression", int(compression));
        }
        // No camera or profile blocks: the picture and its resolution only.
        opts->set("strip", true);
        in.write_to_target(suffix, target, opts);
        if (!file.failed) return true;
        if (error) *error = QStringLiteral("cannot write");
    } catch (const vips::VError& e) {
        if (error) *error = file.failed ? QStringLiteral("cannot write") : QString::fromUtf8(e.what());
        vips_error_clear();
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("out of memory");
    }
    if (writeFailed) *writeFailed = file.failed;
    return false;
}

} // namespace kv::vipsbridge
