// The ImageMagick back end: formats neither Qt reads nor writes. It only ever sees bytes in memory with a
// coder chosen here; no path, name or address reaches it, so its coder prefixes ("|", "msl:", "@", ...)
// can never be triggered by what a user types.
#include "platform/imaging/imaging_codec.h"

#include <Magick++.h>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <list>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace kv::imaging {

namespace {

// ImageMagick's own handler of a fatal error (an allocation it cannot do without) ends the process. Here
// the error unwinds to the call that reached the library instead, where it is that call's failure: out of
// memory for a resource limit, an unreadable picture otherwise.
[[noreturn]] void fatalError(MagickCore::ExceptionType severity, const char* reason, const char* description) {
    if (severity == MagickCore::ResourceLimitFatalError) throw std::bad_alloc();
    throw Magick::ErrorCorruptImage(std::string(reason ? reason : "") + ' ' + (description ? description : ""));
}

// A frame costs ImageMagick about 60 KB before any pixel (its image and cache structures).
constexpr qint64 kMagickFrameCost = 64 << 10;

} // namespace

void setMagickLimits(qint64 memoryBytes) {
    // The pixels ImageMagick holds in memory, in mapped files and on disk, and the frames of one list:
    // a picture past them is refused with a resource error, not taken until the machine has no more.
    const auto bytes = MagickCore::MagickSizeType(std::max<qint64>(memoryBytes, 1));
    MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, bytes);
    MagickCore::SetMagickResourceLimit(MagickCore::MapResource, bytes);
    MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, bytes);
    // A pixel of its cache takes four channels of its quantum.
    MagickCore::SetMagickResourceLimit(MagickCore::AreaResource, bytes / (4 * MAGICKCORE_QUANTUM_DEPTH / 8));
    MagickCore::SetMagickResourceLimit(MagickCore::ListLengthResource, std::max<MagickCore::MagickSizeType>(
                                                                           bytes / kMagickFrameCost, 1));
}

void initMagick() {
    Magick::InitializeMagick(nullptr);
    MagickCore::SetFatalErrorHandler(fatalError);
    // The fatal handler unwinds the thread it runs on, which must be the thread that called the library:
    // on one of ImageMagick's OpenMP workers it would end the process. Its loops run on the calling thread
    // alone.
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 1);
    setMagickLimits(pixelBudget());
    // ImageMagick's TIFF coder installs process-wide libtiff message handlers that only work inside an
    // ImageMagick call; Qt's TIFF reader shares libtiff and would abort in them. Load the coder now, once,
    // and take the handlers back (failures are still seen through the calls' results).
    MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
    (void)MagickCore::GetMagickInfo("TIFF", ex);
    MagickCore::DestroyExceptionInfo(ex);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

namespace {

// Forces the coder: ImageMagick would otherwise guess the format from the bytes itself.
void forceCoder(MagickCore::ImageInfo* info, const QByteArray& coder) {
    std::memset(info->filename, 0, sizeof(info->filename));
    std::memset(info->magick, 0, sizeof(info->magick));
    std::strncpy(info->magick, coder.constData(), sizeof(info->magick) - 1);
    std::snprintf(info->filename, sizeof(info->filename), "%s:", coder.constData());
    info->affirm = MagickCore::MagickTrue;
}

int errorFor(const Magick::Exception& e) {
    if (dynamic_cast<const Magick::ErrorResourceLimit*>(&e) ||
        dynamic_cast<const Magick::WarningResourceLimit*>(&e))
        return IMG_ERR_NO_MEMORY;
    const QByteArray what = QByteArray(e.what()).toLower();
    if (what.contains("end-of-file") || what.contains("end of file") ||
        what.contains("insufficient image data"))
        return IMG_ERR_READ;
    return IMG_ERR_INVALID_FORMAT;
}

int dpi(double value, MagickCore::ResolutionType units) {
    if (value <= 0) return 96;
    if (units == MagickCore::PixelsPerCentimeterResolution) value *= 2.54;
    return std::max(1, qRound(value));
}

// The layer's error for what ImageMagick reported while reading (0: the frames are usable), as the
// exceptions Magick++ would throw for it are taken below.
int readError(const MagickCore::ExceptionInfo& ex) {
    const MagickCore::ExceptionType severity = ex.severity;
    if (severity == MagickCore::UndefinedException) return 0;
    const QByteArray what = (QByteArray(ex.reason) + ' ' + QByteArray(ex.description)).toLower();
    const bool cutShort = what.contains("end-of-file") || what.contains("end of file") ||
                          what.contains("insufficient image data");
    if (severity < MagickCore::ErrorException)
        return severity == MagickCore::CorruptImageWarning && cutShort ? IMG_ERR_READ : 0;
    if (severity == MagickCore::ResourceLimitError || severity == MagickCore::ResourceLimitFatalError)
        return IMG_ERR_NO_MEMORY;
    return cutShort ? IMG_ERR_READ : IMG_ERR_INVALID_FORMAT;
}

// The most frames one read may hold (ImageMagick's limit of a list, set from the picture budget).
size_t mostFrames() {
    return size_t(std::max<MagickCore::MagickSizeType>(
        MagickCore::GetMagickResourceLimit(MagickCore::ListLengthResource), 1));
}

// upTo > 0 reads only the first that many frames.
std::list<Magick::Image> readFrames(const QByteArray& bytes, const QByteArray& coder, bool pingOnly,
                                    int& error, size_t upTo = 0) {
    std::list<Magick::Image> frames;
    error = 0;
    try {
        Magick::ReadOptions options;
        MagickCore::ImageInfo* info = options.imageInfo();
        forceCoder(info, coder);
        info->ping = pingOnly ? MagickCore::MagickTrue : MagickCore::MagickFalse;
        // Metafiles are drawn at the screen's 96 dots an inch (a placeable file's units per inch map to
        // it), not at ImageMagick's 72.
        if (coder == "WMF") MagickCore::CloneString(&info->density, "96x96");
        // No more frames than the limit of a list are read: one past it says the file holds more.
        const size_t most = mostFrames();
        if (coder == "PSD") {
            // The merged picture, not the layers.
            info->scene = 0;
            info->number_scenes = 1;
        } else if (upTo > 0 || coder == "GIF" || coder == "TIFF") {
            // (Other coders take the scenes asked for as something else: Photo CD as its resolution.)
            info->scene = 0;
            info->number_scenes = upTo > 0 ? std::min(upTo, most + 1) : most + 1;
        }
        // Read straight from the bytes (a Magick::Blob would copy them first).
        const std::unique_ptr<MagickCore::ExceptionInfo, MagickCore::ExceptionInfo* (*)(MagickCore::ExceptionInfo*)>
            ex(MagickCore::AcquireExceptionInfo(), MagickCore::DestroyExceptionInfo);
        Magick::insertImages(&frames, MagickCore::BlobToImage(info, bytes.constData(),
                                                              static_cast<size_t>(bytes.size()), ex.get()));
        error = readError(*ex);
        if (frames.size() > most) error = IMG_ERR_NO_MEMORY;
        if (error == 0 && !pingOnly && upTo == 0 && coder == "GIF" && frames.size() > 1) {
            // An animation whose blocks could not be walked (gifDecode lays the others): later frames may
            // cover only part of the picture, so each is made a whole picture.
            std::list<Magick::Image> whole;
            Magick::coalesceImages(&whole, frames.begin(), frames.end());
            frames.swap(whole);
        }
    } catch (const Magick::WarningCorruptImage& e) {
        error = errorFor(e) == IMG_ERR_READ ? IMG_ERR_READ : 0;
    } catch (const Magick::Warning&) {
        // Frames read with a warning are usable.
    } catch (const Magick::Exception& e) {
        error = errorFor(e);
    } catch (const std::bad_alloc&) {
        error = IMG_ERR_NO_MEMORY;
    }
    if (error == 0 && frames.empty()) error = IMG_ERR_INVALID_FORMAT;
    if (error == 0) {
        for (const Magick::Image& f : frames)
            if (f.columns() == 0 || f.rows() == 0) error = IMG_ERR_INVALID_FORMAT;
    }
    if (error != 0) frames.clear();
    return frames;
}

// The depth a frame stands for, from its header alone (for file information without the pixels).
int headerBits(const Magick::Image& im) {
    const MagickCore::Image* raw = im.constImage();
    const bool alpha = raw->matte != MagickCore::MagickFalse;
    if (raw->storage_class == MagickCore::PseudoClass) {
        if (raw->colors <= 2) return 1;
        return raw->colors <= 16 ? 4 : 8;
    }
    if (raw->colorspace == MagickCore::GRAYColorspace && !alpha) return 8;
    return alpha ? 32 : 24;
}

ImagingPage toPage(Magick::Image& im, int& error) {
    const qint64 w = static_cast<qint64>(im.columns());
    const qint64 h = static_cast<qint64>(im.rows());
    if (pageCharge(w, h, 32) > pixelBudget() || w > 65535 || h > 65535) {
        error = IMG_ERR_NO_MEMORY;
        return {};
    }
    // What the pixels are: two-level, grey, a palette (colour mapped files only) or true colour.
    MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
    const MagickCore::ImageType type = MagickCore::IdentifyImageType(im.constImage(), ex);
    MagickCore::DestroyExceptionInfo(ex);
    const bool palette = im.constImage()->storage_class == MagickCore::PseudoClass;
    const bool alpha =
        im.constImage()->matte != MagickCore::MagickFalse &&
        (type == MagickCore::TrueColorMatteType || type == MagickCore::PaletteMatteType ||
         type == MagickCore::GrayscaleMatteType || type == MagickCore::PaletteBilevelMatteType);
    QImage rgba(static_cast<int>(w), static_cast<int>(h),
                alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (rgba.isNull()) {
        error = IMG_ERR_NO_MEMORY;
        return {};
    }
    try {
        im.write(0, 0, static_cast<size_t>(w), static_cast<size_t>(h), "BGRA", Magick::CharPixel,
                 rgba.bits());
    } catch (const Magick::Error& e) {
        error = errorFor(e);
        return {};
    } catch (const Magick::Warning&) {
    }
    const Magick::Geometry density = im.density();
    const int xres = dpi(density.width(), im.resolutionUnits());
    const int yres = dpi(density.height(), im.resolutionUnits());
    rgba.setDotsPerMeterX(qRound(xres / 0.0254));
    rgba.setDotsPerMeterY(qRound(yres / 0.0254));
    ImagingPage page{rgba, alpha ? 32 : 24};
    if (type == MagickCore::BilevelType) {
        page = convertBits(page, 1);
    } else if (type == MagickCore::GrayscaleType) {
        QImage g = rgba.convertToFormat(QImage::Format_Grayscale8);
        page = {g, g.isNull() ? 0 : 8};
    } else if (palette && !alpha && (type == MagickCore::PaletteType || type == MagickCore::GrayscaleType)) {
        page = normalize(rgba.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither));
    }
    if (page.image.isNull()) error = IMG_ERR_NO_MEMORY;
    return page;
}

// A picture of 16 bits a sample (grey, RGB or RGBA) as ImageMagick holds it, every sample kept.
Magick::Image deepToMagick(const QImage& img) {
    const bool grey = img.format() == QImage::Format_Grayscale16;
    const bool alpha = img.format() == QImage::Format_RGBA64;
    const int samples = grey ? 1 : alpha ? 4 : 3;
    const int w = img.width(), h = img.height();
    std::vector<quint16> packed(size_t(w) * size_t(h) * size_t(samples));
    quint16* d = packed.data();
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const quint16*>(img.constScanLine(y));
        if (grey) {
            std::copy(s, s + w, d);
            d += w;
            continue;
        }
        // RGBX64 and RGBA64: four samples a pixel, red first.
        for (int x = 0; x < w; ++x, s += 4)
            for (int k = 0; k < samples; ++k)
                *d++ = s[k];
    }
    Magick::Image m(static_cast<size_t>(w), static_cast<size_t>(h), grey ? "I" : alpha ? "RGBA" : "RGB",
                    Magick::ShortPixel, packed.data());
    m.depth(16);
    m.matte(alpha);
    return m;
}

Magick::Image toMagick(const ImagingPage& page) {
    const QImage& img = page.image;
    const bool deep = img.format() == QImage::Format_Grayscale16 || img.format() == QImage::Format_RGBX64 ||
                      img.format() == QImage::Format_RGBA64;
    const bool grey = img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Grayscale16;
    Magick::Image m;
    if (deep) {
        m = deepToMagick(img);
    } else {
        const QImage src = img.convertToFormat(page.bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (src.isNull()) throw std::bad_alloc();
        m = Magick::Image(static_cast<size_t>(src.width()), static_cast<size_t>(src.height()), "BGRA",
                          Magick::CharPixel, src.constBits());
        m.depth(8);
        if (page.bits != 32) m.matte(false);
    }
    const double xres = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96.0;
    const double yres = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96.0;
    m.resolutionUnits(MagickCore::PixelsPerInchResolution);
    m.density(Magick::Geometry(static_cast<size_t>(qRound(xres)), static_cast<size_t>(qRound(yres))));
    if (grey) {
        m.type(MagickCore::GrayscaleType);
    } else if (page.bits == 1) {
        const bool blackWhite = img.colorCount() == 2 &&
                                ((img.color(0) == qRgb(0, 0, 0) && img.color(1) == qRgb(255, 255, 255)) ||
                                 (img.color(1) == qRgb(0, 0, 0) && img.color(0) == qRgb(255, 255, 255)));
        m.type(blackWhite ? MagickCore::BilevelType : MagickCore::PaletteType);
    } else if (page.bits == 4 || page.bits == 8) {
        m.type(MagickCore::PaletteType);
    } else if (page.bits == 32 || page.bits == 64) {
        m.type(MagickCore::TrueColorMatteType);
    } else {
        m.type(MagickCore::TrueColorType);
    }
    return m;
}

// A GIF's block structure, walked without decoding: its screen, how many frames it has and the largest
// extent a frame reaches on it. False where the blocks do not follow one another as they should.
struct GifLayout {
    qint64 width = 0, height = 0;
    int frames = 0;
};

bool gifLayout(const QByteArray& b, GifLayout& out) {
    const auto* d = reinterpret_cast<const uchar*>(b.constData());
    const qint64 n = b.size();
    auto le16 = [&](qint64 i) { return qint64(d[i]) | qint64(d[i + 1]) << 8; };
    if (n < 13) return false;
    out.width = le16(6);
    out.height = le16(8);
    qint64 p = 13 + ((d[10] & 0x80) ? 3 * (qint64(2) << (d[10] & 7)) : 0);
    auto skipBlocks = [&] {
        while (p < n && d[p] != 0)
            p += 1 + d[p];
        ++p;
        return p <= n;
    };
    while (p < n) {
        const uchar kind = d[p++];
        if (kind == 0x3B) return out.frames > 0;
        if (kind == 0x21) {
            ++p; // the label
            if (!skipBlocks()) return false;
        } else if (kind == 0x2C) {
            if (p + 9 > n) return false;
            out.width = std::max(out.width, le16(p) + le16(p + 4));
            out.height = std::max(out.height, le16(p + 2) + le16(p + 6));
            const uchar packed = d[p + 8];
            p += 9 + ((packed & 0x80) ? 3 * (qint64(2) << (packed & 7)) : 0);
            ++p; // the code size
            if (!skipBlocks()) return false;
            ++out.frames;
        } else {
            return false;
        }
    }
    return false;
}

// An animation's frames laid one after another on one picture of the screen's size, each frame's
// disposal saying what the next one is laid on. Each frame costs its own size, never the screen's
// (only a "previous" disposal copies the picture); a frame is dropped once laid. The pictures of frames
// first to last (from 0) are handed to take, with the frame itself.
template <class Take>
int composeGif(std::list<Magick::Image>& frames, QSize screen, size_t first, size_t last, Take&& take) {
    QImage canvas(screen, QImage::Format_ARGB32);
    if (canvas.isNull()) return IMG_ERR_NO_MEMORY;
    canvas.fill(Qt::transparent);
    for (size_t i = 0; i <= last && !frames.empty(); ++i) {
        Magick::Image frame = std::move(frames.front());
        frames.pop_front();
        const MagickCore::Image* raw = frame.constImage();
        const QPoint at(int(raw->page.x), int(raw->page.y));
        QImage pixels(int(frame.columns()), int(frame.rows()), QImage::Format_ARGB32);
        if (pixels.isNull()) return IMG_ERR_NO_MEMORY;
        frame.write(0, 0, frame.columns(), frame.rows(), "BGRA", Magick::CharPixel, pixels.bits());
        const QImage before = raw->dispose == MagickCore::PreviousDispose ? canvas.copy() : QImage();
        {
            QPainter painter(&canvas);
            painter.drawImage(at, pixels);
        }
        if (i >= first) {
            // No transparent pixel left: true colour, as a frame of its own would be.
            bool opaque = true;
            for (int y = 0; opaque && y < canvas.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
                for (int x = 0; x < canvas.width(); ++x)
                    if (qAlpha(line[x]) != 255) {
                        opaque = false;
                        break;
                    }
            }
            QImage whole = opaque ? canvas.convertToFormat(QImage::Format_RGB32) : canvas.copy();
            if (whole.isNull()) return IMG_ERR_NO_MEMORY;
            const int xres = dpi(frame.density().width(), frame.resolutionUnits());
            const int yres = dpi(frame.density().height(), frame.resolutionUnits());
            whole.setDotsPerMeterX(qRound(xres / 0.0254));
            whole.setDotsPerMeterY(qRound(yres / 0.0254));
            ImagingPage laid{whole, opaque ? 24 : 32};
            // Each frame keeps its time (hundredths of a second), so a rewrite keeps them.
            laid.delayMs = static_cast<int>(frame.animationDelay()) * 10;
            take(i, std::move(laid), xres, yres);
        }
        if (raw->dispose == MagickCore::BackgroundDispose) {
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(at, pixels.size()), Qt::transparent);
        } else if (raw->dispose == MagickCore::PreviousDispose) {
            canvas = before;
        }
    }
    return IMG_SUCCESS;
}

// Whether laying an animation's frames and handing `held` of them out fits the budget: the canvas of the
// screen's size and every frame handed out, a picture of the screen's size each, are held together.
bool gifFits(const GifLayout& layout, int held) {
    if (layout.width > 65535 || layout.height > 65535) return false;
    const qint64 screen = pageCharge(layout.width, layout.height, 32);
    return screen <= pixelBudget() / (qint64(held) + 1);
}

// A GIF of several frames: only the frames up to the last one asked for are read, and laid one by one.
Decoded gifDecode(const QByteArray& bytes, const GifLayout& layout, int page, int count) {
    Decoded d;
    d.totalPages = layout.frames;
    if (!gifFits(layout, 1)) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    if (page < 1 || page > d.totalPages) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    const int last = count == ALL_PAGES ? d.totalPages : std::min(d.totalPages, page + std::max(count, 1) - 1);
    if (!gifFits(layout, last - page + 1) || size_t(last) > mostFrames()) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    int error = 0;
    std::list<Magick::Image> frames = readFrames(bytes, "GIF", false, error, size_t(last));
    if (error == 0 && frames.size() < size_t(last)) error = IMG_ERR_READ;
    if (error == 0) {
        const MagickCore::Image* head = frames.front().constImage();
        const QSize screen(int(std::max<size_t>(head->page.width, head->columns)),
                           int(std::max<size_t>(head->page.height, head->rows)));
        try {
            error = composeGif(frames, screen, size_t(page - 1), size_t(last - 1),
                               [&](size_t i, ImagingPage p, int xres, int yres) {
                                   if (i == size_t(page - 1)) {
                                       d.xres = xres;
                                       d.yres = yres;
                                       d.headerBits = p.bits;
                                   }
                                   d.pages.push_back(std::move(p));
                               });
        } catch (const Magick::Exception& e) {
            error = errorFor(e);
        } catch (const std::bad_alloc&) {
            error = IMG_ERR_NO_MEMORY;
        }
    }
    if (error != 0) {
        d.pages.clear();
        d.error = error;
    }
    return d;
}

} // namespace

int checkGifScreen(const QByteArray& bytes) {
    GifLayout layout;
    // One frame of an animation is its screen laid, beside the canvas it is laid on.
    if (gifLayout(bytes, layout) && layout.frames > 1 && !gifFits(layout, 1)) return IMG_ERR_NO_MEMORY;
    return IMG_SUCCESS;
}

bool magickPingDecodes(const QByteArray& coder) {
    // Their ping takes as long as the read itself, or half of it.
    static const QByteArrayList decoding = {"JBIG", "PICT", "SGI"};
    return decoding.contains(coder);
}

namespace {

Decoded decodeFrames(const QByteArray& bytes, const QByteArray& coder, int page, int count) {
    Decoded d;
    int error = 0;
    GifLayout layout;
    if (coder == "GIF" && gifLayout(bytes, layout) && layout.frames > 1) return gifDecode(bytes, layout, page, count);
    // The header first: a picture too big for memory is refused before any pixel is allocated. Every
    // frame counts. The headers of the coders whose ping decodes were read by checkDeclaredSizes instead.
    if (!magickPingDecodes(coder)) {
        // The frames asked for are held together: their sum is what the budget bounds.
        const std::list<Magick::Image> heads = readFrames(bytes, coder, true, error);
        const int total = static_cast<int>(heads.size());
        const int lastHeld = count == ALL_PAGES ? total : std::min(total, page + std::max(count, 1) - 1);
        qint64 held = 0;
        int index = 1;
        for (const Magick::Image& f : heads) {
            const qint64 charge = pageCharge(qint64(f.columns()), qint64(f.rows()), 32);
            if (index >= page && index <= lastHeld) held += charge;
            if (charge > pixelBudget() || held > pixelBudget()) {
                d.error = IMG_ERR_NO_MEMORY;
                return d;
            }
            ++index;
        }
    }
    error = 0;
    std::list<Magick::Image> frames = readFrames(bytes, coder, false, error);
    if (error != 0) {
        d.error = error;
        return d;
    }
    d.totalPages = static_cast<int>(frames.size());
    if (page < 1 || page > d.totalPages) {
        d.error = IMG_ERR_INVALID_PARAMETER;
        return d;
    }
    const int last =
        count == ALL_PAGES ? d.totalPages : std::min(d.totalPages, page + std::max(count, 1) - 1);
    int index = 1;
    for (Magick::Image& f : frames) {
        if (index >= page && index <= last) {
            ImagingPage p = toPage(f, error);
            if (error != 0) {
                d.pages.clear();
                d.error = error;
                return d;
            }
            if (index == page) {
                d.xres = dpi(f.density().width(), f.resolutionUnits());
                d.yres = dpi(f.density().height(), f.resolutionUnits());
                d.headerBits = headerBits(f);
            }
            // An animation's frames keep their times (hundredths of a second), so a rewrite keeps them.
            if (coder == "GIF" && d.totalPages > 1) p.delayMs = static_cast<int>(f.animationDelay()) * 10;
            d.pages.push_back(std::move(p));
        }
        ++index;
    }
    return d;
}

Info pingFrames(const QByteArray& bytes, const QByteArray& coder, int page) {
    Info info;
    int error = 0;
    // Raw fax has no header: a ping answers the coder's default page size whatever the file holds, so the
    // page is decoded to learn its height (the width is the fax line's 2592 pixels).
    const bool headerless = coder == "FAX";
    // An animation's frames are counted from its blocks: only the headers up to the page are read.
    GifLayout layout;
    const bool counted = coder == "GIF" && gifLayout(bytes, layout) && layout.frames > 1 && page >= 1 &&
                         page <= layout.frames;
    std::list<Magick::Image> frames = readFrames(bytes, coder, !headerless, error, counted ? size_t(page) : 0);
    if (error != 0) {
        info.error = error;
        return info;
    }
    info.totalPages = counted ? layout.frames : static_cast<int>(frames.size());
    if (counted && frames.size() < size_t(page)) {
        info.error = IMG_ERR_READ;
        return info;
    }
    if (page < 1 || page > info.totalPages) {
        info.error = IMG_ERR_INVALID_PARAMETER;
        return info;
    }
    auto it = frames.begin();
    std::advance(it, page - 1);
    info.width = static_cast<int>(it->columns());
    info.height = static_cast<int>(it->rows());
    info.bits = headerBits(*it);
    info.xres = dpi(it->density().width(), it->resolutionUnits());
    info.yres = dpi(it->density().height(), it->resolutionUnits());
    return info;
}

} // namespace

// Whatever ImageMagick fails with, a fatal error included, is the call's failure.
Decoded magickDecode(const QByteArray& bytes, const QByteArray& coder, int page, int count) {
    Decoded d;
    try {
        return decodeFrames(bytes, coder, page, count);
    } catch (const Magick::Exception& e) {
        d.error = errorFor(e);
    } catch (const std::bad_alloc&) {
        d.error = IMG_ERR_NO_MEMORY;
    }
    return d;
}

Info magickPing(const QByteArray& bytes, const QByteArray& coder, int page) {
    Info info;
    try {
        return pingFrames(bytes, coder, page);
    } catch (const Magick::Exception& e) {
        info.error = errorFor(e);
    } catch (const std::bad_alloc&) {
        info.error = IMG_ERR_NO_MEMORY;
    }
    return info;
}

int magickEncode(const std::vector<ImagingPage>& pages, const QByteArray& coder, int compression, QByteArray& out) {
    out.clear();
    // The pages are built whole in ImageMagick's pixels (four channels of its quantum each) from a true
    // colour copy (16 bits a sample for a picture of that many): what they hold together is charged against the same budget as a read.
    // Each frame costs its structures too, whatever its pixels (as a list read is bounded).
    qint64 held = 0;
    for (const ImagingPage& p : pages) {
        const qint64 w = p.image.width(), h = p.image.height();
        held += pageCharge(w, h, 4 * MAGICKCORE_QUANTUM_DEPTH) + pageCharge(w, h, std::max(32, p.image.depth())) +
                kMagickFrameCost;
        if (held > pixelBudget()) return IMG_ERR_NO_MEMORY;
    }
    try {
        std::list<Magick::Image> frames;
        size_t canvasWidth = 0, canvasHeight = 0;
        bool jpeg = true;
        for (const ImagingPage& p : pages) {
            Magick::Image m = toMagick(p);
            m.magick(coder.toStdString());
            if (coder == "GIF" && pages.size() > 1) m.animationDelay(static_cast<size_t>((p.delayMs + 5) / 10));
            if (coder == "TIFF") {
                if (compression == COMPRESSION_LZW) m.compressType(MagickCore::LZWCompression);
                if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
                    m.compressType(MagickCore::ZipCompression);
                if (compression == COMPRESSION_PACKBITS) m.compressType(MagickCore::RLECompression);
                // JPEG holds colour and grey pages; a page of two levels or a palette stays as it is.
                const bool grey = p.image.format() == QImage::Format_Grayscale8;
                jpeg = jpeg && (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) &&
                       (p.bits >= 24 || grey);
            }
            canvasWidth = std::max(canvasWidth, m.columns());
            canvasHeight = std::max(canvasHeight, m.rows());
            frames.push_back(std::move(m));
        }
        if (coder == "GIF") {
            // An animation's frames share one canvas: make it hold the largest page.
            for (Magick::Image& m : frames)
                m.page(Magick::Geometry(canvasWidth, canvasHeight, 0, 0));
        }
        // Written into an unnamed temporary file, not into memory: ImageMagick's writer into memory loses a
        // TIFF of a few hundred pages (libtiff's directories land past what it has grown) and hands back
        // a length with no bytes. Only the result of the write says whether the file is whole.
        const std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
        if (!file) return IMG_ERR_WRITE;
        const std::unique_ptr<MagickCore::ImageInfo, MagickCore::ImageInfo* (*)(MagickCore::ImageInfo*)> info(
            MagickCore::CloneImageInfo(nullptr), MagickCore::DestroyImageInfo);
        const std::unique_ptr<MagickCore::ExceptionInfo, MagickCore::ExceptionInfo* (*)(MagickCore::ExceptionInfo*)>
            ex(MagickCore::AcquireExceptionInfo(), MagickCore::DestroyExceptionInfo);
        forceCoder(info.get(), coder);
        info->file = file.get();
        info->adjoin = MagickCore::MagickTrue;
        // The TIFF coder takes JPEG only when the write asks for it (a picture's own JPEG compression is
        // taken as where it came from, not as how to write it).
        if (coder == "TIFF" && jpeg) info->compression = MagickCore::JPEGCompression;
        if (!Magick::linkImages(frames.begin(), frames.end())) return IMG_ERR_WRITE;
        const bool written = MagickCore::WriteImages(info.get(), frames.front().image(), info->filename, ex.get()) !=
                             MagickCore::MagickFalse;
        Magick::unlinkImages(frames.begin(), frames.end());
        // A warning still leaves a written file.
        if (!written || ex->severity >= MagickCore::ErrorException) {
            return ex->severity == MagickCore::ResourceLimitError ? IMG_ERR_NO_MEMORY : IMG_ERR_WRITE;
        }
        if (std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return IMG_ERR_WRITE;
        const long length = std::ftell(file.get());
        if (length <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return IMG_ERR_WRITE;
        out.resize(length);
        if (std::fread(out.data(), 1, size_t(length), file.get()) != size_t(length)) {
            out.clear();
            return IMG_ERR_WRITE;
        }
        return IMG_SUCCESS;
    } catch (const Magick::Exception& e) {
        return errorFor(e) == IMG_ERR_NO_MEMORY ? IMG_ERR_NO_MEMORY : IMG_ERR_WRITE;
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NO_MEMORY;
    }
}

} // namespace kv::imaging
