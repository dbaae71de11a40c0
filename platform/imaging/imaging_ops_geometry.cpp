// Geometric operations of the picture control: flip, reverse, quarter turns, rotation by an angle, shear,
// resize and underlay. Turns and mirrors move the picture's own bytes through libvips, so every depth comes
// out pixel for pixel; angles and resampling run on true colour or grey through libvips' affine and resize.
#include "platform/imaging/imaging_ops.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/system/cancel.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imageregion.h"
#include "platform/imaging/imaging_loops.h"
#include "platform/imaging/vipsbridge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kv::ops {

namespace {

// A libvips computation through the layer's error rules.
template <class F> auto computed(F&& f) -> decltype(f()) {
    decltype(f()) result;
    guarded([&] { result = f(); });
    return result;
}

QImage required(QImage image) {
    // No picture after the run's Cancel: the bridge stopped at its cancel point.
    if (image.isNull()) cancel::check();
    if (image.isNull()) fail(IMG_ERR_NO_MEMORY);
    return image;
}

// --- Geometry of the angles ---

constexpr double PI = 3.14159265358979323846;

int normalisedAngle(qint32 angle) {
    const int a = static_cast<int>(angle % 36000);
    return a < 0 ? a + 36000 : a;
}

double radians(int hundredths) {
    return hundredths / 100.0 * PI / 180.0;
}

// A side rounded up once floating-point fuzz (a cosine of 90 degrees is 6e-17, not 0) is dropped.
int sideUp(double v) {
    const double snapped = std::round(v * 1e6) / 1e6;
    return static_cast<int>(std::max(1.0, std::ceil(snapped)));
}

// An exact quarter turn: the angle and sizes allow libvips' rot.
bool quarterTurn(const QSize& size, const GeometryOp& op) {
    const int a = normalisedAngle(op.angle);
    if (a % 9000 != 0) return false;
    return op.yes || a == 0 || a == 18000 || size.width() == size.height();
}

// The forward matrix of a rotation or shear (output = M x input, y pointing down).
std::array<double, 4> forwardMatrix(const GeometryOp& op) {
    if (op.kind == GeometryKind::Rotate) {
        const double t = radians(normalisedAngle(op.angle));
        const double c = std::cos(t), s = std::sin(t);
        return {c, -s, s, c};
    }
    const double t = std::tan(radians(op.angle));
    return op.yes ? std::array<double, 4>{1, t, 0, 1} : std::array<double, 4>{1, 0, t, 1};
}

void checkShear(const GeometryOp& op) {
    if (op.kind == GeometryKind::Shear && std::abs(op.angle) >= 9000) fail(IMG_ERR_INVALID_PARAMETER);
}

// The affine transform around the centres: the input's centre lands on the output's centre.
vips::VImage affineAbout(const vips::VImage& in, const GeometryOp& op, const QSize& out, const char* interpolator,
                         const std::vector<double>& background) {
    const std::array<double, 4> m = forwardMatrix(op);
    vips::VOption* options = vips::VImage::option()
                                 ->set("interpolate", vips::VInterpolate::new_from_name(interpolator))
                                 ->set("oarea", std::vector<int>{0, 0, out.width(), out.height()})
                                 ->set("idx", -in.width() / 2.0)
                                 ->set("idy", -in.height() / 2.0)
                                 ->set("odx", out.width() / 2.0)
                                 ->set("ody", out.height() / 2.0)
                                 ->set("extend", VIPS_EXTEND_BACKGROUND)
                                 ->set("background", background);
    return in.affine({m[0], m[1], m[2], m[3]}, options);
}

// --- Depths ---

// Turns, mirrors and the plain resize move bytes: a 1-bit picture goes through 8 bits and back.
QImage byteImage(const QImage& image) {
    return image.depth() < 8 ? required(image.convertToFormat(QImage::Format_Indexed8)) : image;
}
QImage backToDepth(const QImage& result, const QImage& original) {
    if (original.depth() >= 8) return result;
    return required(result.convertToFormat(original.format(), original.colorTable(), Qt::ThresholdDither));
}

// The fill as the picture's bytes lie in memory (the operations below move bytes in memory order, so no
// band is shuffled on the way in or out).
std::vector<double> fillFor(const QImage& image, VbColor fill) {
    // A system colour (the dialog's back colour may be one) as the screen shows it; a plain one needs no
    // palette (and no application).
    const QColor q = isSystemColor(fill) ? toQColor(fill) : QColor(fill & 0xFF, (fill >> 8) & 0xFF, (fill >> 16) & 0xFF);
    const double r = q.red(), g = q.green(), b = q.blue();
    if (image.format() == QImage::Format_Grayscale8) return {double(qGray(q.red(), q.green(), q.blue()))};
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) return {b, g, r, 255.0};
    return {255.0, r, g, b};
}

QImage keepResolution(QImage out, const QImage& like) {
    // fromRaw already took them; setting equal values would copy the pixels of a shared picture.
    imaging::takeResolution(out, like);
    return out;
}

// --- Nearest neighbour on bytes (the plain resize and every mask resize) ---

QImage nearestResize(const QImage& src, int width, int height) {
    QImage out = imaging::newLargePicture(QSize(width, height), src.format());
    if (out.isNull()) fail(IMG_ERR_NO_MEMORY);
    if (src.format() == QImage::Format_Indexed8) out.setColorTable(src.colorTable());
    const int bpp = src.depth() / 8;
    const int w = src.width(), h = src.height();
    // Each output pixel takes the source pixel its centre falls in.
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::min(w - 1, static_cast<int>((x + 0.5) * w / width)) * bpp;
    auto rowOf = [&](int y) { return std::min(h - 1, static_cast<int>((y + 0.5) * h / height)); };
    loops::forRowBands(height, [&](int y0, int y1) {
        int lastSource = -1;
        for (int y = y0; y < y1; ++y) {
            cancel::check();
            const int sy = rowOf(y);
            uchar* dst = out.scanLine(y);
            if (sy == lastSource) {
                std::memcpy(dst, out.constScanLine(y - 1), size_t(width) * bpp);
                continue;
            }
            lastSource = sy;
            const uchar* s = src.constScanLine(sy);
            switch (bpp) {
            case 1:
                for (int x = 0; x < width; ++x)
                    dst[x] = s[columns[size_t(x)]];
                break;
            case 2:
                for (int x = 0; x < width; ++x)
                    std::memcpy(dst + 2 * x, s + columns[size_t(x)], 2);
                break;
            case 4: {
                auto* d32 = reinterpret_cast<quint32*>(dst);
                for (int x = 0; x < width; ++x)
                    std::memcpy(d32 + x, s + columns[size_t(x)], 4);
                break;
            }
            default:
                for (int x = 0; x < width; ++x)
                    std::memcpy(dst + bpp * x, s + columns[size_t(x)], size_t(bpp));
                break;
            }
        }
    });
    return out;
}

// --- The byte-moving operations ---

QImage moveBytes(const QImage& original, const GeometryOp& op) {
    const QImage src = byteImage(original);
    QImage out = computed([&] {
        vips::VImage in = vipsbridge::wrapRaw(src);
        vips::VImage r;
        switch (op.kind) {
        case GeometryKind::Flip:
            r = in.flip(VIPS_DIRECTION_VERTICAL);
            break;
        case GeometryKind::Reverse:
            r = in.flip(VIPS_DIRECTION_HORIZONTAL);
            break;
        default: {
            const int a = normalisedAngle(op.angle);
            r = a == 0 ? in : in.rot(a == 9000 ? VIPS_ANGLE_D90 : a == 18000 ? VIPS_ANGLE_D180 : VIPS_ANGLE_D270);
            break;
        }
        }
        return vipsbridge::fromRaw(r, src);
    });
    return backToDepth(required(out), original);
}

// Rotation by an angle and shear: affine with bilinear interpolation over the explicit output area.
ImagingPage affinePage(const ImagingPage& page, const GeometryOp& op, const QSize& size) {
    const ImagingPage work = workingPage(page);
    QImage out = computed([&] {
        const vips::VImage in = vipsbridge::wrapRaw(work.image);
        return vipsbridge::fromRaw(affineAbout(in, op, size, "bilinear", fillFor(work.image, op.fill)), work.image);
    });
    return {keepResolution(required(out), page.image), work.bits, page.delayMs};
}

ImagingPage resamplePage(const ImagingPage& page, int width, int height) {
    const ImagingPage work = workingPage(page);
    if (work.image.size() == QSize(width, height)) return {work.image.copy(), work.bits};
    QImage out = computed([&] {
        const vips::VImage in = vipsbridge::wrapRaw(work.image);
        vips::VImage r = in.resize(double(width) / in.width(),
                                   vips::VImage::option()
                                       ->set("vscale", double(height) / in.height())
                                       ->set("kernel", VIPS_KERNEL_LANCZOS3));
        // libvips rounds the last row or column its own way: cut or repeat it to the asked size.
        if (r.width() > width || r.height() > height)
            r = r.extract_area(0, 0, std::min(width, r.width()), std::min(height, r.height()));
        if (r.width() < width || r.height() < height)
            r = r.embed(0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        // Lanczos overshoots: the bytes are clamped before they go back.
        if (r.format() != VIPS_FORMAT_UCHAR) r = r.cast(VIPS_FORMAT_UCHAR);
        return vipsbridge::fromRaw(r, work.image);
    });
    return {keepResolution(required(out), page.image), work.bits, page.delayMs};
}

qint64 g_budget = 0;

void checkBudget(const QSize& size, int bits) {
    if (!fitsBudget(size, bits)) fail(IMG_ERR_NO_MEMORY);
}

} // namespace

bool fitsBudget(const QSize& size, int bits) {
    const qint64 budget = g_budget > 0 ? g_budget : imaging::pixelBudget();
    return imaging::pageCharge(size.width(), size.height(), bits) <= budget;
}

void setGeometryBudget(qint64 bytes) {
    g_budget = bytes;
}

QSize geometrySize(const QSize& size, const GeometryOp& op) {
    const int w = size.width(), h = size.height();
    switch (op.kind) {
    case GeometryKind::Flip:
    case GeometryKind::Reverse:
        return size;
    case GeometryKind::Rotate: {
        const int a = normalisedAngle(op.angle);
        if (!op.yes) return size;
        if (a == 9000 || a == 27000) return {h, w};
        if (a % 18000 == 0) return size;
        const double t = radians(a);
        const double c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
        return {sideUp(w * c + h * s), sideUp(w * s + h * c)};
    }
    case GeometryKind::Shear: {
        checkShear(op);
        const double t = std::abs(std::tan(radians(op.angle)));
        return op.yes ? QSize(sideUp(w + t * h), h) : QSize(w, sideUp(h + t * w));
    }
    case GeometryKind::Resize:
        if (op.width < 1 || op.height < 1) fail(IMG_ERR_INVALID_PARAMETER);
        return {op.width, op.height};
    }
    return size;
}

ImagingPage transformPage(const ImagingPage& page, const GeometryOp& op) {
    if (page.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    const QSize size = geometrySize(page.image.size(), op);
    const bool keepsDepth = op.kind == GeometryKind::Flip || op.kind == GeometryKind::Reverse ||
                            (op.kind == GeometryKind::Rotate && quarterTurn(page.image.size(), op)) ||
                            (op.kind == GeometryKind::Resize && !op.resample);
    checkBudget(size, keepsDepth ? page.image.depth() : 32);
    if (keepsDepth) {
        if (op.kind == GeometryKind::Resize) {
            const QImage src = byteImage(page.image);
            return {backToDepth(nearestResize(src, size.width(), size.height()), page.image), page.bits};
        }
        return {moveBytes(page.image, op), page.bits};
    }
    if (op.kind == GeometryKind::Resize) return resamplePage(page, size.width(), size.height());
    return affinePage(page, op, size);
}

QImage transformMask(const QImage& mask, const GeometryOp& op) {
    if (mask.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    const QImage grey = mask.format() == QImage::Format_Grayscale8 || mask.format() == QImage::Format_Alpha8
                            ? mask
                            : required(mask.convertToFormat(QImage::Format_Grayscale8));
    const QSize size = geometrySize(grey.size(), op);
    checkBudget(size, 8);
    if (op.kind == GeometryKind::Resize) return nearestResize(grey, size.width(), size.height());
    if (op.kind != GeometryKind::Shear && (op.kind != GeometryKind::Rotate || quarterTurn(grey.size(), op)))
        return moveBytes(grey, op);
    QImage out = computed([&] {
        const vips::VImage in = vipsbridge::wrapRaw(grey);
        return vipsbridge::fromRaw(affineAbout(in, op, size, "nearest", {0.0}), grey);
    });
    return required(out);
}

void transformBitmap(ImagingBitmap& bitmap, const GeometryOp& op, const ComputeRunner& run) {
    applyToBitmap(bitmap, [&](const ImagingPage& page) { return transformPage(page, op); }, run);
}

// ------------------------------------------------------------------------------------------------ underlay

ImagingPage underlayPage(const ImagingPage& page, const ImagingPage& underlay, int mode) {
    if (page.image.isNull() || underlay.image.isNull()) fail(IMG_ERR_INVALID_BITMAP);
    auto greyFormat = [](const QImage& i) {
        return i.format() == QImage::Format_Grayscale8 || i.format() == QImage::Format_Grayscale16;
    };
    const bool grey = greyFormat(page.image) && greyFormat(underlay.image);
    const bool alpha = page.image.format() == QImage::Format_ARGB32;
    const QImage::Format format = grey ? QImage::Format_Grayscale8 : alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const int bits = grey ? 8 : alpha ? 32 : 24;
    checkBudget(page.image.size(), 32);
    QImage out = required(page.image.convertToFormat(format));
    if (out.constBits() == page.image.constBits()) out = required(out.copy());
    QImage under = required(underlay.image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32));
    if (mode == UNDERLAY_STRETCH && under.size() != out.size())
        under = resamplePage({under, grey ? 8 : 24}, out.width(), out.height()).image;

    // round(c x u / 255) for every pair of values: never a tie, as 255 is odd.
    static const std::vector<uchar> product = [] {
        std::vector<uchar> t(256 * 256);
        for (int c = 0; c < 256; ++c)
            for (int u = 0; u < 256; ++u)
                t[size_t(c * 256 + u)] = static_cast<uchar>((c * u + 127) / 255);
        return t;
    }();
    const int w = out.width(), h = out.height();
    const int uw = under.width(), uh = under.height();
    loops::forRowBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            cancel::check();
            const uchar* u = under.constScanLine(y % uh);
            if (grey) {
                uchar* d = out.scanLine(y);
                for (int x = 0; x < w; ++x)
                    d[x] = product[size_t(d[x] * 256 + u[x % uw])];
                continue;
            }
            auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
            const auto* us = reinterpret_cast<const QRgb*>(u);
            for (int x = 0; x < w; ++x) {
                const QRgb c = d[x], v = us[x % uw];
                d[x] = qRgba(product[size_t(qRed(c) * 256 + qRed(v))], product[size_t(qGreen(c) * 256 + qGreen(v))],
                             product[size_t(qBlue(c) * 256 + qBlue(v))], alpha ? qAlpha(c) : 255);
            }
        }
    });
    return {out, bits};
}

ImagingPage underlayPage(const ImagingPage& page, const ImagingPage& underlay, int mode, const ImageRegion* region) {
    if (!region || !region->present()) return underlayPage(page, underlay, mode);
    const ImagingPage result = underlayPage(page, underlay, mode);
    const QRect box = region->bounds();
    return combinePage(page, box, result.image, box.topLeft(), region);
}

} // namespace kv::ops
