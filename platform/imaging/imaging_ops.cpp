// The processing layer's shared machinery (depth rules, regions, statistics, errors) and the colour
// operations.
#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/system/cancel.h"

#include "platform/system/errors.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_loops.h"

#include <QSet>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

namespace kv::ops {

using vips::VImage;

namespace {

// Drops the alpha band so pipelines see only colour: four bands keep the first three, two bands
// keep only the first (grey), and any other band count passes through unchanged.
VImage colourBands(const VImage& wrapped) {
    if (wrapped.bands() == 4) return wrapped.extract_band(0, VImage::option()->set("n", 3));
    if (wrapped.bands() == 2) return wrapped[0];
    return wrapped;
}

// The region's mask over a box of the picture (the box lies inside the region's bounds).
VImage maskOver(const ImageRegion& region, const QRect& box) {
    const QImage& m = region.mask();
    // The mask's bytes are wrapped in place, one byte a pixel, with each row as wide as its
    // stride, so the mask picture must outlive every image built on it. The padding columns past
    // the mask's width are never reached, because the extract below stays inside the bounds.
    VImage rows = VImage::new_from_memory(const_cast<uchar*>(m.constBits()), static_cast<size_t>(m.sizeInBytes()),
                                          static_cast<int>(m.bytesPerLine()), m.height(), 1, VIPS_FORMAT_UCHAR);
    // The box is given in picture coordinates and the mask in the region's own: with bounds at
    // (10,20), a box at (15,25) is read from the mask at (5,5).
    const QRect local = box.translated(-region.bounds().topLeft());
    return rows.extract_area(local.x(), local.y(), local.width(), local.height());
}

// A 256-entry table as an image that owns its bytes.
VImage lutOfBytes(const uchar* bytes) {
    // The stolen buffer is released with g_free when libvips drops the image, so callers can pass
    // a table that lives on the stack.
    auto* owned = static_cast<uchar*>(g_malloc(256));
    std::memcpy(owned, bytes, 256);
    return VImage::new_from_memory_steal(owned, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
}

VImage lut(const std::vector<double>& table) {
    uchar bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uchar>(std::clamp(std::lround(i < int(table.size()) ? table[size_t(i)] : i), 0L, 255L));
    return lutOfBytes(bytes);
}

} // namespace

// Every result picture is made here: a failed allocation becomes the no-memory error, and the
// resolution is copied from the source picture.
QImage newPicture(const QSize& size, QImage::Format format, const QImage& like) {
    QImage out = imaging::newLargePicture(size, format);
    if (out.isNull()) fail(IMG_ERR_NO_MEMORY);
    imaging::takeResolution(out, like);
    return out;
}

// ---------- Errors ----------

void fail(int number) {
    // Never returns; every failure path in this layer ends in this throw.
    throwImagingError(number);
}

// Turns whatever the work throws into this layer's errors. A KvError, including one raised by fail
// or by a cancel, passes through unchanged.
void guarded(const std::function<void()>& f) {
    // libvips' worker threads need room of their own: short of it, a small allocation of GLib's ends the
    // process.
    if (!vipsbridge::hasRoom()) fail(IMG_ERR_NO_MEMORY);
    try {
        f();
    } catch (const KvError&) {
        throw;
    } catch (const vips::VError& e) {
        if (qEnvironmentVariableIsSet("KV_DEBUG_VIPS")) qWarning("libvips: %s", e.what());
        // Lowercased so the test for "memory" matches whatever case libvips uses.
        const QString text = QString::fromUtf8(e.what()).toLower();
        // The error buffer exists only once libvips has started.
        if (vipsbridge::start()) vips_error_clear();
        // A pipeline stopped at its cancel point ends as the run's Cancel.
        cancel::check();
        // The cancel check above must come first: a stopped pipeline would otherwise be reported
        // as a general or memory error.
        fail(text.contains(QLatin1String("memory")) ? IMG_ERR_NO_MEMORY : IMG_ERR_GENERAL);
    } catch (const std::bad_alloc&) {
        fail(IMG_ERR_NO_MEMORY);
    } catch (const std::exception&) {
        fail(IMG_ERR_GENERAL);
    }
}

// ---------- Depth rules ----------

bool hasPalette(const ImagingPage& page) {
    const QImage::Format f = page.image.format();
    return f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8;
}

// Reduces every page to one of three formats: 8-bit grey, RGB32 (24 bits) or ARGB32 (32 bits).
// Only pages that are already Grayscale8 stay grey; every other format becomes RGB32 or ARGB32.
ImagingPage workingPage(const ImagingPage& page) {
    if (page.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    switch (page.image.format()) {
    case QImage::Format_Grayscale8:
        return {page.image, 8, page.delayMs};
    case QImage::Format_RGB32:
        return {page.image, 24, page.delayMs};
    case QImage::Format_ARGB32:
        return {page.image, 32, page.delayMs};
    default:
        break;
    }
    // Palette pages always become RGB32, even when their colour table carries alpha; only
    // non-palette formats with alpha become ARGB32.
    QImage img = page.image.hasAlphaChannel() && !hasPalette(page) ? page.image.convertToFormat(QImage::Format_ARGB32)
                                                                    : page.image.convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) fail(IMG_ERR_NO_MEMORY);
    return {img, img.format() == QImage::Format_ARGB32 ? 32 : 24, page.delayMs};
}

// ---------- Regions ----------

QRect changedBox(const QSize& picture, const ImageRegion* region) {
    // The box an operation may change: the whole picture without a region, otherwise the region's
    // bounds clipped to the picture, which can be empty.
    const QRect whole(QPoint(0, 0), picture);
    if (!region || !region->present()) return whole;
    return region->bounds() & whole;
}

// Runs a libvips pipeline over a page. Without a region, the whole picture goes through fn and can
// come back at grey or mono depth. With a region, fn sees a crop grown by margin, but only the
// mask's pixels inside the box take its output; the rest is copied from the source, and the result
// keeps the working depth whatever depth asks.
ImagingPage runPipeline(const ImagingPage& page, const ImageRegion* region, int margin, const Pipeline& fn,
                        ResultDepth depth, BandOrder order) {
    if (page.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    const QRect box = changedBox(page.image.size(), region);
    // A region wholly outside the picture (or of no size) changes nothing.
    if (box.isEmpty()) return page;
    // Null pages fail above, and empty boxes return before any conversion or copy is made.
    ImagingPage work = workingPage(page);
    const QImage& img = work.image;
    ImagingPage result;
    // The lambda fills result, so guarded's error translation covers every libvips call and
    // allocation below.
    guarded([&] {
        if (!vipsbridge::start()) fail(IMG_ERR_GENERAL);
        // Pixels in memory order (B, G, R, A) skip the byte shuffling both ways, for pipelines that say
        // they take it.
        const bool bgr = order == BandOrder::Memory && Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
                         (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32);
        // Wraps the pixel bytes without copying. Four bands at the image's width match the stride,
        // because 32-bit scanlines never carry padding. The memory path is used only on
        // little-endian machines, where a QRgb's bytes lie as B, G, R, A.
        const VImage whole = bgr ? VImage::new_from_memory(const_cast<uchar*>(img.constBits()),
                                                           static_cast<size_t>(img.sizeInBytes()), img.width(),
                                                           img.height(), 4, VIPS_FORMAT_UCHAR)
                                 : vipsbridge::wrap(img);
        // Only ARGB32 carries a fourth band to restore after fn, since colourBands hid it from the
        // pipeline.
        const bool withAlpha = img.format() == QImage::Format_ARGB32;
        const bool masked = region && region->present();
        if (!masked) {
            OpInput input;
            input.in = colourBands(whole);
            input.bgr = bgr;
            // Without a mask, every pixel counts as inside.
            input.inside = qint64(img.width()) * img.height();
            input.area = img.rect();
            // Pipelines may return float or other formats; every result is brought to bytes before
            // it is written.
            VImage out = toUchar(fn(input));
            if (depth != ResultDepth::Keep) {
                // The grey and mono depths both start as one 8-bit grey picture written from the
                // pipeline's result.
                QImage picture = newPicture(img.size(), QImage::Format_Grayscale8, img);
                vipsbridge::writeInto(out, picture, bgr);
                if (depth == ResultDepth::Grey8) {
                    result = {picture, 8, work.delayMs};
                    return;
                }
                // Only black and white arrive here: the threshold keeps them exactly.
                QImage mono = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
                // The threshold conversion keeps 0 and 255 exactly, so a pipeline that reaches
                // Mono must return only those two levels.
                if (mono.isNull()) fail(IMG_ERR_NO_MEMORY);
                result = {mono, 1, work.delayMs};
                return;
            }
            // The source's alpha goes back unchanged; no pipeline ever sees or changes it.
            if (withAlpha) out = out.bandjoin(whole[3]);
            QImage picture = newPicture(img.size(), img.format(), img);
            vipsbridge::writeInto(out, picture, bgr);
            result = {picture, work.bits, work.delayMs};
            return;
        }
        // A negative margin counts as none.
        margin = std::max(0, margin);
        // The crop gives neighbourhood operations context around the box. A box at (10,10), 20x20,
        // with margin 3 reads (7,7), 26x26, clipped where the picture ends.
        const QRect area = box.adjusted(-margin, -margin, margin, margin) & img.rect();
        const VImage crop = whole.extract_area(area.x(), area.y(), area.width(), area.height());
        // The mask covers only the box, not the margin, so only box pixels can change.
        const VImage boxMask = maskOver(*region, box);
        // Where the box sits inside the crop: (3,3) in the example above, less where the margin
        // was clipped.
        const QPoint at = box.topLeft() - area.topLeft();
        OpInput input;
        input.in = colourBands(crop);
        input.bgr = bgr;
        input.area = area;
        // The mask is padded with zeros to the crop's size, so it lines up pixel for pixel with
        // input.in.
        input.mask = boxMask.embed(at.x(), at.y(), area.width(), area.height());
        // (boxMask > 0) is 255 where set, so its average over 255 is the set fraction. For a 10x10
        // box with 25 set pixels, 63.75 / 255 × 100 gives 25.
        input.inside = std::llround((boxMask > 0).avg() / 255.0 * double(box.width()) * double(box.height()));
        const VImage processed = toUchar(fn(input));
        // Only the box is written back, so the margin's output is discarded.
        const VImage inBox = input.in.extract_area(at.x(), at.y(), box.width(), box.height());
        VImage outBox = processed.extract_area(at.x(), at.y(), box.width(), box.height());
        // A pipeline may change the band count. Grey output over a colour input is copied into
        // three bands; colour output over a grey input becomes its luma.
        if (outBox.bands() != inBox.bands()) {
            outBox = inBox.bands() == 1 ? luma(outBox, bgr) : VImage::bandjoin({outBox, outBox, outBox});
            outBox = toUchar(outBox);
        }
        // Any nonzero mask value takes the processed pixel and zero keeps the original: there is
        // no partial blend.
        VImage blended = boxMask.ifthenelse(outBox, inBox);
        // The alpha is restored from the box's part of the crop, unchanged.
        if (withAlpha) blended = blended.bandjoin(crop[3].extract_area(at.x(), at.y(), box.width(), box.height()));
        QImage part = newPicture(box.size(), img.format(), img);
        vipsbridge::writeInto(blended, part, bgr);
        // The result is the picture with the box's rows replaced: every byte outside is the source's.
        QImage picture = img.copy();
        // The copy holds the untouched source; only the box's rows are replaced below.
        if (picture.isNull()) fail(IMG_ERR_NO_MEMORY);
        // Working pictures are 8 or 32 bits, so a pixel here is 1 or 4 bytes.
        const int bpp = img.depth() / 8;
        for (int y = 0; y < box.height(); ++y)
            std::memcpy(picture.scanLine(box.y() + y) + qsizetype(box.x()) * bpp, part.constScanLine(y),
                        size_t(box.width()) * size_t(bpp));
        result = {picture, work.bits, work.delayMs};
    });
    return result;
}

// A fast road for a hand-written loop over the whole picture. It returns no value when there is a
// region or when loops::fourBytes rejects the working image, and the caller then takes another
// road.
std::optional<ImagingPage> wholeByLoop(const ImagingPage& page, const ImageRegion* region,
                                       const std::function<QImage(const QImage&)>& loop) {
    if (region && region->present()) return std::nullopt;
    const ImagingPage work = workingPage(page);
    if (!loops::fourBytes(work.image)) return std::nullopt;
    ImagingPage result;
    guarded([&] { result = {loop(work.image), work.bits, work.delayMs}; });
    return result;
}

// For steps whose output depends only on each byte's level. The step runs once over the 256
// levels, and the resulting table is mapped over the picture by loops::mapped. Pictures that
// loops::fourBytes rejects go through runPipeline instead.
ImagingPage perLevel(const ImagingPage& page, const ImageRegion* region, const std::function<VImage(const VImage&)>& levels) {
    if (!loops::fourBytes(page.image))
        return runPipeline(page, region, 0, [&](const OpInput& in) { return levels(in.in); }, ResultDepth::Keep,
                           BandOrder::Memory);
    const bool masked = region && region->present();
    const QRect box = changedBox(page.image.size(), region);
    if (box.isEmpty()) return page;
    const ImagingPage work = workingPage(page);
    ImagingPage result;
    guarded([&] {
        if (!vipsbridge::start()) fail(IMG_ERR_GENERAL);
        // The step itself over the 256 levels gives the table, so both roads round alike.
        std::array<uchar, 256> ramp{};
        // The ramp holds levels 0..255 in order, so table entry i is the step's output for level
        // i.
        std::iota(ramp.begin(), ramp.end(), uchar(0));
        // Wrapped without a copy; the ramp outlives the write below, which evaluates at once.
        const VImage in = VImage::new_from_memory(ramp.data(), ramp.size(), 256, 1, 1, VIPS_FORMAT_UCHAR);
        loops::Table table{};
        // The write runs the step over the ramp straight into the table's bytes.
        toUchar(levels(in)).write(VImage::new_from_memory(table.data(), table.size(), 256, 1, 1, VIPS_FORMAT_UCHAR));
        const QImage out = masked ? loops::mapped(work.image, table, &region->mask(), region->bounds().topLeft(), box)
                                  : loops::mapped(work.image, table);
        result = {out, work.bits, work.delayMs};
    });
    return result;
}

// ---------- Statistics ----------

double insideAverage(const OpInput& input, const VImage& band) {
    // Without a mask, the band's own average is the answer.
    if (!input.masked()) return band.avg();
    // A mask with no set pixels gives 0 rather than dividing by zero.
    if (input.inside <= 0) return 0;
    // Outside pixels are zeroed, so average × pixel count is the inside sum. Four pixels with 100
    // and 200 inside average 75; 75 × 4 = 300, over 2 inside pixels gives 150.
    const double total = input.mask.ifthenelse(band, std::vector<double>{0.0}).avg() * double(band.width()) *
                         double(band.height());
    return total / double(input.inside);
}

double insideMin(const OpInput& input, const VImage& band) {
    if (!input.masked()) return band.min();
    // Outside pixels are filled with a value no inside pixel lies below. If nothing is inside, the
    // answer is that filler (255 for bytes).
    const double above = band.format() == VIPS_FORMAT_UCHAR ? 255.0 : 1e30;
    return input.mask.ifthenelse(band, std::vector<double>{above}).min();
}

double insideMax(const OpInput& input, const VImage& band) {
    if (!input.masked()) return band.max();
    // Mirror of insideMin: outside pixels become a value no inside pixel lies above.
    const double below = band.format() == VIPS_FORMAT_UCHAR ? 0.0 : -1e30;
    return input.mask.ifthenelse(band, std::vector<double>{below}).max();
}

std::vector<double> insideHistogram(const OpInput& input, const VImage& band) {
    // Non-byte bands are rounded to bytes first, so the histogram has exactly 256 bins.
    VImage source = band.format() == VIPS_FORMAT_UCHAR ? band : toUchar(band);
    // Outside pixels are counted as 0 and taken off that bin again.
    if (input.masked()) source = input.mask.ifthenelse(source, std::vector<double>{0.0});
    // Cast to double so the bytes copied out below are doubles matching the vector.
    const VImage hist = source.hist_find().cast(VIPS_FORMAT_DOUBLE);
    std::vector<double> bins(256, 0.0);
    size_t length = 0;
    void* mem = hist.write_to_memory(&length);
    std::memcpy(bins.data(), mem, std::min(length, bins.size() * sizeof(double)));
    g_free(mem);
    // Every outside pixel fell in bin 0. With 100 pixels and 30 inside, 70 come off bin 0 again.
    if (input.masked())
        bins[0] -= double(qint64(band.width()) * band.height() - input.inside);
    return bins;
}

// ---------- Pixel helpers ----------

VImage luma(const VImage& in, bool bgr) {
    // One band is taken as the luma itself, as float.
    if (in.bands() == 1) return in.cast(VIPS_FORMAT_FLOAT);
    // Rec. 601 weights, reversed for memory order so each weight meets its colour. The input must
    // have three bands, and the result is one float band.
    return bgr ? in.recomb(VImage::new_matrixv(3, 1, 0.114, 0.587, 0.299))
               : in.recomb(VImage::new_matrixv(3, 1, 0.299, 0.587, 0.114));
}

VImage OpInput::rgb() const {
    // Only three-band memory-order input needs swapping; anything else is returned as it is.
    if (!bgr || in.bands() != 3) return in;
    return VImage::bandjoin({in[2], in[1], in[0]});
}

VImage OpInput::inOrder(const std::vector<VImage>& rgbBands) const {
    // The reverse of rgb(): three bands given as R, G, B are put back into the input's order.
    if (bgr) return VImage::bandjoin({rgbBands[2], rgbBands[1], rgbBands[0]});
    return VImage::bandjoin(rgbBands);
}

VImage toUchar(const VImage& in) {
    if (in.format() == VIPS_FORMAT_UCHAR) return in;
    // Floats round half up. The cast clips to 0..255, so -0.3 gives 0 and 255.6 gives 255.
    if (in.format() == VIPS_FORMAT_FLOAT || in.format() == VIPS_FORMAT_DOUBLE)
        return (in + 0.5).cast(VIPS_FORMAT_UCHAR);
    return in.cast(VIPS_FORMAT_UCHAR);
}

VImage applyTable(const VImage& in, const std::vector<double>& table) {
    return in.maplut(lut(table));
}

// One table per band, joined so that maplut applies table k to band k. A single table applies to
// every band.
VImage applyTables(const VImage& in, const std::vector<std::vector<double>>& tables) {
    std::vector<VImage> luts;
    for (const auto& t : tables)
        luts.push_back(lut(t));
    if (luts.size() == 1) return in.maplut(luts[0]);
    return in.maplut(VImage::bandjoin(luts));
}

namespace {

// Lives as long as the loop's output image, which is freed through the close signal's handler
// data.
struct PixelJob {
    VImage in; // held for as long as the loop's image lives
    PixelRow row;
};

// Called by libvips for each output region. It prepares the same rectangle of the source and hands
// row one line at a time, with the width and the line's picture coordinates. Row must write
// outBands bytes a pixel.
int pixelGenerate(VipsRegion* out, void* seq, void*, void* b, gboolean*) {
    auto* source = static_cast<VipsRegion*>(seq);
    const auto* job = static_cast<const PixelJob*>(b);
    const VipsRect& r = out->valid;
    if (vips_region_prepare(source, &r) != 0) return -1;
    for (int y = 0; y < r.height; ++y)
        job->row(reinterpret_cast<const uchar*>(VIPS_REGION_ADDR(source, r.left, r.top + y)),
                 reinterpret_cast<uchar*>(VIPS_REGION_ADDR(out, r.left, r.top + y)), r.width, r.left, r.top + y);
    return 0;
}

// The destroy notify of the signal connection: it runs when the handler goes, with the image.
void pixelJobFree(gpointer job, GClosure*) {
    delete static_cast<PixelJob*>(job);
}

// Does nothing; it exists only so the job can ride on the connection.
void pixelJobClosed(VipsImage*, gpointer) {}

} // namespace

// Builds a lazy libvips image that runs row over thin strips of the source. The source is turned
// to bytes first, the output has the source's size, and row may be called from several libvips
// threads at once, so it must not change shared state.
VImage pixelLoop(const VImage& source, int outBands, PixelRow row) {
    VImage in = toUchar(source);
    VipsImage* out = vips_image_new();
    VImage result(out); // takes the reference
    // Copies the source's header into the output and links the two for demand, before bands and
    // format are set.
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr) != 0)
        throw vips::VError();
    out->Bands = outBands;
    out->BandFmt = VIPS_FORMAT_UCHAR;
    out->Type = outBands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    auto* job = new PixelJob{in, std::move(row)};
    // The job goes with the image: the handler's data is freed when the image is.
    g_signal_connect_data(out, "close", G_CALLBACK(pixelJobClosed), job, pixelJobFree, GConnectFlags(0));
    // Start and stop give each thread its own region on the source, which pixelGenerate receives
    // as seq.
    if (vips_image_generate(out, vips_start_one, pixelGenerate, vips_stop_one, in.get_image(), job) != 0)
        throw vips::VError();
    return result;
}

// ---------- Bitmaps ----------

void applyToBitmap(ImagingBitmap& bitmap, const std::function<ImagingPage(const ImagingPage&)>& op,
                   const ComputeRunner& run) {
    // Fails before any work when there is no bitmap.
    if (!bitmap.hasBitmap()) fail(IMG_ERR_INVALID_BITMAP);
    const ImagingPage page = bitmap.currentPage();
    ImagingPage result;
    // An empty runner means the operation runs on the calling thread.
    if (run)
        run([&] { result = op(page); });
    else
        result = op(page);
    // The work read a picture: no result is memory it could not have.
    if (result.image.isNull()) throw KvError(ERR_OUT_OF_MEMORY);
    // The page is replaced only after the operation succeeded; a throw leaves the bitmap
    // unchanged.
    bitmap.setPage(std::move(result));
}

// ---------- Colour operations ----------

ImagingPage invert(const ImagingPage& page, const ImageRegion* region) {
    if (page.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    // Palette pages without a region invert only their colour table: the indices, depth and alpha
    // stay, and no pixel is touched.
    if (hasPalette(page) && (!region || !region->present())) {
        QImage out = page.image.copy();
        if (out.isNull()) fail(IMG_ERR_NO_MEMORY);
        QList<QRgb> table = out.colorTable();
        for (QRgb& c : table)
            c = qRgba(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c), qAlpha(c));
        out.setColorTable(table);
        return {out, page.bits, page.delayMs};
    }
    // Every colour band inverts; runPipeline puts alpha back unchanged.
    return runPipeline(page, region, 0, [](const OpInput& in) { return in.in.invert(); }, ResultDepth::Keep,
                       BandOrder::Memory);
}

ImagingPage brightness(const ImagingPage& page, int change, const ImageRegion* region) {
    change = std::clamp(change, -1000, 1000);
    if (change == 0) return page;
    const double offset = 255.0 * change / 1000.0;
    // The ±1000 range maps to ±255 levels: a change of 200 adds 51.
    return perLevel(page, region, [offset](const VImage& in) {
        // The uchar output truncates: half a level more rounds it.
        return in.linear(1.0, offset + 0.5, VImage::option()->set("uchar", true));
    });
}

namespace {
// The slope of a contrast change: -1000 flattens to one grey, 1000 makes a threshold.
double contrastSlope(int change) {
    // Negative changes scale from 1 down to 0. Positive ones grow as 1000 / (1000 − change): 500
    // gives 2, and 1000 gives 1000, because max keeps the divisor at least 1. -500 gives 0.5.
    if (change <= 0) return (1000.0 + change) / 1000.0;
    return 1000.0 / std::max(1.0, 1000.0 - change);
}
} // namespace

ImagingPage contrast(const ImagingPage& page, int change, const ImageRegion* region) {
    change = std::clamp(change, -1000, 1000);
    if (change == 0) return page;
    const double a = contrastSlope(change);
    return runPipeline(page, region, 0, [a](const OpInput& in) {
        // Level 128 stays fixed: with a = 2, 100 becomes 2·100 + 128·(1 − 2) = 72, and the uchar
        // output clips the ends.
        return in.in.linear(a, 128.0 * (1.0 - a) + 0.5, VImage::option()->set("uchar", true));
    }, ResultDepth::Keep, BandOrder::Memory);
}

namespace {

VImage asSrgb(const VImage& in) {
    // Only relabels the image as sRGB, without changing any pixel, so colourspace converts from
    // sRGB.
    return in.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A float level to a byte as the pipelines round: half up, clamped to 0..255.
inline uchar level(float v) {
    // Examples: 127.5 gives 128, -3 gives 0 and 300 gives 255.
    v += 0.5f;
    return v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<uchar>(v);
}

// HSV in floats, a pixel at a time: libvips' own 8-bit HSV loses up to three levels on the way back, too
// much for a hue turn that should land on the exact opposite colour; a chain of float operations over the
// picture costs several times the time and memory of one pass.
struct Hsv {
    float r, g, b, max, chroma, safe; // safe: the chroma, 1 for greys (a divisor)
};

// ri, gi and bi are the positions of red, green and blue in the pixel, so memory-order and RGB
// input both work.
inline Hsv hsvAt(const uchar* p, int ri, int gi, int bi) {
    Hsv h;
    h.r = p[ri];
    h.g = p[gi];
    h.b = p[bi];
    h.max = std::max(std::max(h.r, h.g), h.b);
    h.chroma = h.max - std::min(std::min(h.r, h.g), h.b);
    h.safe = h.chroma == 0.f ? 1.f : h.chroma;
    return h;
}

} // namespace

ImagingPage hue(const ImagingPage& page, int degrees, const ImageRegion* region) {
    degrees = std::clamp(degrees, -360, 360);
    // Grey pictures have no hue, and whole turns change nothing.
    if (degrees % 360 == 0 || (page.image.format() == QImage::Format_Grayscale8)) return page;
    // Degrees become sixths of a turn, plus two whole turns: -90° gives 10.5.
    const float turn = float(degrees / 60.0 + 12.0); // sixths of a turn, kept positive
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        if (in.grey()) return in.in;
        const int ri = in.bandOf(0), gi = in.bandOf(1), bi = in.bandOf(2);
        // Three bands in and out; the input must have three bands, as the step of 3 assumes.
        return pixelLoop(in.in, 3, [=](const uchar* p, uchar* q, int n, int, int) {
            for (int i = 0; i < n; ++i, p += 3, q += 3) {
                const Hsv c = hsvAt(p, ri, gi, bi);
                // The hue in sixths: which band is largest says which sector.
                const float sixths = (c.max == c.r   ? (c.g - c.b) / c.safe
                                      : c.max == c.g ? (c.b - c.r) / c.safe + 2.f
                                                     : (c.r - c.g) / c.safe + 4.f) +
                                     turn;
                // The usual HSV-to-RGB form: band = V − C·clamp(min(k, 4 − k), 0, 1) with k =
                // (offset + hue) mod 6. Red turned by 180° has hue 15: red gets k 2 and drops to
                // 0, green gets k 0 and blue k 4, so both stay 255, giving cyan.
                float out[3];
                const float offsets[3] = {5.f, 3.f, 1.f};
                for (int k = 0; k < 3; ++k) {
                    // Whole turns off by subtraction, exact as fmod and much cheaper: the sum is
                    // below 30.
                    float at = sixths + offsets[k];
                    // The sum lies in 5..28, so at most four subtractions are needed.
                    while (at >= 6.f)
                        at -= 6.f;
                    const float f = std::clamp(std::min(at, 4.f - at), 0.f, 1.f);
                    out[k] = c.max - c.chroma * f;
                }
                q[ri] = level(out[0]);
                q[gi] = level(out[1]);
                q[bi] = level(out[2]);
            }
        });
    }, ResultDepth::Keep, BandOrder::Memory);
}

ImagingPage saturation(const ImagingPage& page, int change, const ImageRegion* region) {
    change = std::clamp(change, -1000, 1000);
    if (change == 0 || page.image.format() == QImage::Format_Grayscale8) return page;
    // The factor runs from 0 (all grey) at -1000 to 2 at 1000.
    const float factor = float(1.0 + change / 1000.0);
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        if (in.grey()) return in.in;
        const int ri = in.bandOf(0), gi = in.bandOf(1), bi = in.bandOf(2);
        // Hue and value stay: each band keeps its place between the largest and the smallest, whose
        // distance (the chroma) scales with the saturation, up to the value itself.
        return pixelLoop(in.in, 3, [=](const uchar* p, uchar* q, int n, int, int) {
            for (int i = 0; i < n; ++i, p += 3, q += 3) {
                const Hsv c = hsvAt(p, ri, gi, bi);
                // New chroma over old, capped at the value so the smallest band never goes below
                // 0. For (200,100,50) with factor 2: min(300, 200) / 150 = 1.333, giving (200, 67,
                // 0). Greys have chroma 0 and stay as they are.
                const float ratio = std::min(c.chroma * factor, c.max) / c.safe;
                q[ri] = level(c.max - (c.max - c.r) * ratio);
                q[gi] = level(c.max - (c.max - c.g) * ratio);
                q[bi] = level(c.max - (c.max - c.b) * ratio);
            }
        });
    }, ResultDepth::Keep, BandOrder::Memory);
}

ImagingPage histogramContrast(const ImagingPage& page, int change, const ImageRegion* region) {
    change = std::clamp(change, -1000, 1000);
    if (change == 0) return page;
    const double a = contrastSlope(change);
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        // Like contrast, but the fixed point is the mean luma of the inside pixels rather than
        // 128.
        const double mean = insideAverage(in, luma(in.in, in.bgr));
        return in.in.linear(a, mean * (1.0 - a) + 0.5, VImage::option()->set("uchar", true));
    }, ResultDepth::Keep, BandOrder::Memory);
}

namespace {

// The luma of a pixel as the pipelines' float luma has it, the weights in the order of the bands.
struct LumaWeights {
    double first, second, third;
};

// The same weights as luma(), so fast loops and pipelines agree.
LumaWeights lumaWeights(bool bgr) {
    return bgr ? LumaWeights{0.114, 0.587, 0.299} : LumaWeights{0.299, 0.587, 0.114};
}

inline float lumaAt(const uchar* p, const LumaWeights& w) {
    // The pixel's first three bytes must be its colour bands, in the order the weights were chosen
    // for.
    return float(w.first * p[0] + w.second * p[1] + w.third * p[2]);
}

} // namespace

ImagingPage intensityDetect(const ImagingPage& page, int low, int high, const ImageRegion* region) {
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    // Tables on the rounded luma: the bounds are inclusive whole levels.
    std::array<uchar, 256> table{};
    // With low 100 and high 150, levels 100..150 become 255 and every other level 0. A low above
    // the high marks nothing.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = i >= low && i <= high ? 255 : 0;
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        // Grey pictures are their own luma, so the table is applied directly.
        if (in.grey()) return applyTable(in.in, std::vector<double>(table.begin(), table.end()));
        // The grey answer in all three bands, so the result goes into the picture without more steps.
        const LumaWeights w = lumaWeights(in.bgr);
        // The luma is rounded to a whole level before the lookup, matching the table's inclusive
        // bounds.
        return pixelLoop(in.in, 3, [=](const uchar* p, uchar* q, int n, int, int) {
            for (int i = 0; i < n; ++i, p += 3, q += 3)
                q[0] = q[1] = q[2] = table[level(lumaAt(p, w))];
        });
    }, ResultDepth::Keep, BandOrder::Memory);
}

ImagingPage gammaCorrect(const ImagingPage& page, int red, int green, int blue, const ImageRegion* region) {
    // Gammas are in hundredths; 0 means unchanged (100), and others are clipped to 1..500.
    auto norm = [](int g) { return g == 0 ? 100 : std::clamp(g, 1, 500); };
    red = norm(red);
    green = norm(green);
    blue = norm(blue);
    if (red == 100 && green == 100 && blue == 100) return page;
    auto table = [](double gamma) {
        std::vector<double> t(256);
        // Level i becomes 255·(i/255)^(1/gamma): with gamma 2, level 64 gives about 128.
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = 255.0 * std::pow(i / 255.0, 1.0 / gamma);
        return t;
    };
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        // A grey picture takes the average of the three gammas.
        if (in.grey()) return applyTable(in.in, table((red + green + blue) / 300.0));
        std::vector<std::vector<double>> tables = {table(red / 100.0), table(green / 100.0), table(blue / 100.0)};
        // In memory order, blue's table must meet the first band.
        if (in.bgr) std::swap(tables[0], tables[2]);
        return applyTables(in.in, tables);
    }, ResultDepth::Keep, BandOrder::Memory);
}

// Three roads. A whole grey picture comes back as it is. A whole four-byte picture goes through a
// direct loop. Everything else goes through a pipeline with an 8-bit grey result; with a region,
// that result stays at the working depth.
ImagingPage grayScale(const ImagingPage& page, const ImageRegion* region) {
    const bool whole = !region || !region->present();
    if (whole && page.image.format() == QImage::Format_Grayscale8) return {page.image, 8, page.delayMs};
    if (whole && loops::fourBytes(page.image)) {
        // libvips' own grey of sRGB a pixel at a time, from the linear light of its step before: no bands
        // put in order for it, no float picture in between.
        ImagingPage result;
        guarded([&] {
            if (!vipsbridge::start()) fail(IMG_ERR_GENERAL);
            const QImage& img = page.image;
            QImage picture = newPicture(img.size(), QImage::Format_Grayscale8, img);
            const std::array<float, 256>& light = loops::linearLight();
            const int w = img.width();
            loops::forRowBands(img.height(), [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    cancel::check();
                    const uchar* p = img.constScanLine(y);
                    uchar* q = picture.scanLine(y);
                    for (int x = 0; x < w; ++x, p += 4) {
                        int grey = 0, outside = 0;
                        // Bytes 2, 1 and 0 are read as red, green and blue, the in-memory order of
                        // a QRgb on little-endian machines.
                        vips_col_scRGB2BW_8(light[p[2]], light[p[1]], light[p[0]], &grey, &outside);
                        q[x] = static_cast<uchar>(grey);
                    }
                    // The scanline's padding past the width is zeroed, so no uninitialised bytes
                    // are left in it.
                    std::fill(q + w, q + picture.bytesPerLine(), uchar(0));
                }
            });
            result = {picture, 8, page.delayMs};
        });
        return result;
    }
    // Colour input is put into R, G, B order and labelled sRGB, so libvips' grey conversion reads
    // its bands correctly.
    return runPipeline(
        page, region, 0,
        [](const OpInput& in) { return in.grey() ? in.in : asSrgb(in.rgb()).colourspace(VIPS_INTERPRETATION_B_W); },
        ResultDepth::Grey8, BandOrder::Memory);
}

ImagingPage stretchIntensity(const ImagingPage& page, const ImageRegion* region) {
    return runPipeline(page, region, 0, [](const OpInput& in) {
        double lo = 255, hi = 0;
        if (!in.masked()) {
            // One pass for every band: the statistics' first row covers them all.
            const VImage stats = in.in.stats();
            // Column 0 of the first row is the minimum and column 1 the maximum.
            lo = stats.getpoint(0, 0)[0];
            hi = stats.getpoint(1, 0)[0];
        } else {
            // Starting from 255 and 0, the loop takes the lowest minimum and highest maximum over
            // all bands, inside the mask.
            for (int b = 0; b < in.in.bands(); ++b) {
                lo = std::min(lo, insideMin(in, in.in[b]));
                hi = std::max(hi, insideMax(in, in.in[b]));
            }
        }
        // Flat pictures, and pictures that already span 0..255, are returned unchanged.
        if (hi <= lo || (lo == 0 && hi == 255)) return in.in;
        // Maps lo to 0 and hi to 255. With lo 50 and hi 200, a = 1.7; 50 gives 0.5, truncated to
        // 0, and 200 gives 255.5, truncated to 255.
        const double a = 255.0 / (hi - lo);
        return in.in.linear(a, -lo * a + 0.5, VImage::option()->set("uchar", true));
    }, ResultDepth::Keep, BandOrder::Memory);
}

ImagingPage histogramEqualize(const ImagingPage& page, const ImageRegion* region) {
    return runPipeline(page, region, 0, [](const OpInput& in) {
        // The histogram is of luma, but the table built from it is applied to every band's levels.
        const std::vector<double> hist = insideHistogram(in, toUchar(luma(in.in, in.bgr)));
        double total = 0;
        for (double h : hist)
            total += h;
        if (total <= 0) return in.in;
        std::vector<double> table(256);
        double cum = 0;
        // Each level maps to its cumulative share of 255: if half the pixels have luma at most
        // 100, level 100 becomes 127.5, which the table rounds to 128.
        for (int i = 0; i < 256; ++i) {
            cum += hist[size_t(i)];
            table[size_t(i)] = 255.0 * cum / total;
        }
        return applyTable(in.in, table);
    }, ResultDepth::Keep, BandOrder::Memory);
}

namespace {

// The threshold a screen cell sets at a place of the picture, turned by the screen's angle: dots, lines
// or the ordered 8x8 pattern.
class Screen {
  public:
    Screen(int kind, double radians) : m_kind(kind), m_cos(std::cos(radians)), m_sin(std::sin(radians)) {}

    // Picture coordinates are turned by the angle, then read from the chosen pattern; every
    // threshold lies in 0..255.
    float at(int px, int py) const {
        const double x = px, y = py;
        const float u = float(x * m_cos) + float(y * m_sin);
        const float v = float(y * m_cos) - float(x * m_sin);
        if (m_kind == HT_ORDERED) {
            static const int bayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                          12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                          3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                          15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
            // Indices 0..63 become thresholds 2..254, in steps of 4.
            return float(bayer[wrap8(v) * 8 + wrap8(u)] * 4 + 2);
        }
        // A single wave across the lines, scaled from -1..1 to 0..255.
        if (m_kind == HT_LINES) return float((double(wave(v)) + 1.0) * 127.5);
        // Two crossed waves give dots; their sum, from -2 to 2, is scaled to 0..255.
        return float((double(wave(u) + wave(v)) + 2.0) * 63.75);
    }

  private:
    static constexpr double kCell = 8.0;
    // The cell is taken by floor, kept non-negative: -1.2 gives -2, then -2 % 8 is -2, plus 8
    // gives 6.
    static int wrap8(float t) {
        const int cell = static_cast<int>(std::floor(t)) % 8;
        return cell < 0 ? cell + 8 : cell;
    }
    // One cycle a cell, in the degrees the pipelines' cosine took.
    static float wave(float t) {
        // Eight pixels make one full cycle. The detour through float degrees keeps the pipelines'
        // rounding.
        constexpr double degreesPerUnit = 2.0 * M_PI / kCell * (180.0 / M_PI);
        const float degrees = float(double(t) * degreesPerUnit);
        return float(std::cos(double(degrees) * (M_PI / 180.0)));
    }
    int m_kind;
    double m_cos, m_sin;
};

} // namespace

ImagingPage halftone(const ImagingPage& page, int kind, int angle, const ImageRegion* region) {
    // Kinds other than the ordered pattern and lines give dots. The angle is in hundredths of a
    // degree, within ±90°: 4500 turns the screen by 45°.
    kind = std::clamp(kind, 0, 2);
    angle = std::clamp(angle, -9000, 9000);
    const double radians = angle / 100.0 * M_PI / 180.0;
    return runPipeline(
        page, region, 0,
        [&](const OpInput& in) {
            // Picture coordinates, so a region's screen lines up with the rest of the picture.
            const Screen screen(kind, radians);
            // The crop's corner turns row coordinates into picture coordinates.
            const QPoint origin = in.area.topLeft();
            const int bands = in.in.bands();
            const LumaWeights w = lumaWeights(in.bgr);
            // The result is one band of 0 or 255, exactly what the mono depth's threshold keeps.
            // With a region, the masked path copies it into every colour band instead.
            return pixelLoop(in.in, 1, [=](const uchar* p, uchar* q, int n, int x, int y) {
                for (int i = 0; i < n; ++i, p += bands) {
                    const float l = bands == 1 ? float(p[0]) : lumaAt(p, w);
                    // Only luma strictly above the cell's threshold becomes white.
                    q[i] = l > screen.at(origin.x() + x + i, origin.y() + y) ? 255 : 0;
                }
            });
        },
        ResultDepth::Mono, BandOrder::Memory);
}

ImagingPage colorResolution(const ImagingPage& page, int bits, int palette, int dither, const ImageRegion* region) {
    if (page.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    // Only depths 1, 4, 8, 16 and 24 are accepted.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) fail(IMG_ERR_INVALID_BITS);
    imaging::BitsChoices choices;
    choices.fixedPalette = palette == PAL_FIXED;
    choices.dither = std::clamp(dither, 0, 2);
    ImagingPage reduced;
    guarded([&] {
        // A palette page at another depth goes through true colour, so the choices apply to its colours.
        ImagingPage source = page;
        // A palette page kept at its own depth passes through unchanged.
        if (hasPalette(page) && bits != page.bits) source = workingPage(page);
        reduced = imaging::convertBits(source, bits, choices);
    });
    // An empty conversion result counts as memory that could not be had.
    if (reduced.image.isNull()) fail(IMG_ERR_NO_MEMORY);
    // Without a region, the page comes back at the new depth.
    if (!region || !region->present()) return reduced;
    // Inside a region: the reduced colours, at the working depth of the rest of the picture.
    const QRect box = changedBox(page.image.size(), region);
    // Nothing to change when the region misses the picture.
    if (box.isEmpty()) return page;
    const ImagingPage colours = workingPage(reduced);
    // The reduced colours are brought to the source's working format, so the pipeline's bands and
    // format match the original it blends into.
    const QImage reducedPixels = colours.image.format() == workingPage(page).image.format()
                                     ? colours.image
                                     : colours.image.convertToFormat(workingPage(page).image.format());
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        // The pipeline ignores its input and returns the reduced picture's pixels for the same
        // area, so the mask picks reduced colours inside and the source's outside.
        const VImage all = vipsbridge::wrap(reducedPixels);
        return colourBands(all).extract_area(in.area.x(), in.area.y(), in.area.width(), in.area.height());
    });
}

qint64 countColors(const QImage& img) {
    if (img.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    // For palette and grey pictures, the count is of distinct colours among the entries in use,
    // with alpha ignored: two entries of one colour count once.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_Indexed8 ||
        img.format() == QImage::Format_Grayscale8) {
        // The palette entries (or grey levels) in use, by their colours.
        QSet<QRgb> colours;
        if (img.format() == QImage::Format_Mono) {
            bool used[2] = {false, false};
            // The scan stops once both entries have been seen.
            for (int y = 0; y < img.height() && !(used[0] && used[1]); ++y) {
                const uchar* s = img.constScanLine(y);
                // Format_Mono packs pixels from the most significant bit, eight a byte.
                for (int x = 0; x < img.width(); ++x)
                    used[(s[x >> 3] >> (7 - (x & 7))) & 1] = true;
            }
            // Alpha is forced to opaque, so entries differing only in alpha count once.
            for (int i = 0; i < 2; ++i)
                if (used[i]) colours.insert(img.color(i) | 0xFF000000u);
        } else {
            bool used[256] = {};
            for (int y = 0; y < img.height(); ++y) {
                const uchar* s = img.constScanLine(y);
                for (int x = 0; x < img.width(); ++x)
                    used[s[x]] = true;
            }
            for (int i = 0; i < 256; ++i)
                if (used[i])
                    colours.insert(img.format() == QImage::Format_Grayscale8 ? qRgb(i, i, i) : img.color(i) | 0xFF000000u);
        }
        return colours.size();
    }
    // A bit per possible 24-bit colour: one pass, 2 MB, whatever the picture's size; runs of one colour
    // skip the lookup.
    const QImage rgb = img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32
                           ? img
                           : img.convertToFormat(QImage::Format_RGB32);
    // Other formats, MonoLSB included, are counted through an RGB32 copy.
    if (rgb.isNull()) fail(IMG_ERR_NO_MEMORY);
    // 2^24 colours as bits give 2^18 words of 64 bits: 2 MB.
    std::vector<quint64> seen(size_t(1) << 18, 0);
    qint64 count = 0;
    // No 24-bit colour equals this start value, so the first pixel is always looked up.
    quint32 last = 0xFFFFFFFFu;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Alpha is dropped: colours that differ only in alpha count once.
            const quint32 c = s[x] & 0xFFFFFFu;
            if (c == last) continue;
            last = c;
            // The upper bits of the colour pick the word and its low six bits pick the bit.
            quint64& word = seen[c >> 6];
            const quint64 bit = quint64(1) << (c & 63);
            if (!(word & bit)) {
                word |= bit;
                ++count;
            }
        }
    }
    return count;
}

ImagingPage fill(const ImagingPage& page, quint32 colour, const ImageRegion* region) {
    // The colour is read as 0xBBGGRR: its lowest byte is red.
    const double r = colour & 0xFF;
    const double g = (colour >> 8) & 0xFF;
    const double b = (colour >> 16) & 0xFF;
    return runPipeline(page, region, 0, [&](const OpInput& in) {
        // Grey pictures get the colour's Rec. 601 luma, rounded. Every result is a constant image
        // of the input's size.
        if (in.grey()) return in.in.new_from_image({std::round(0.299 * r + 0.587 * g + 0.114 * b)});
        return in.bgr ? in.in.new_from_image({b, g, r}) : in.in.new_from_image({r, g, b});
    }, ResultDepth::Keep, BandOrder::Memory);
}

} // namespace kv::ops
