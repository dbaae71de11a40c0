// The processing layer's effects and spatial filters: neighbourhood operations (their margin is the
// kernel's reach, so a region sees the picture around it), posterize, noise and the 3x3 filter table.
#include "platform/imaging/imaging_ops.h"

#include "platform/imaging/imaging_loops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kv::ops {

using vips::VImage;

namespace {

VImage matrix(int width, int height, const std::vector<double>& values, double scale = 1.0, double offset = 0.0) {
    VImage m = VImage::new_matrix(width, height, const_cast<double*>(values.data()), static_cast<int>(values.size()));
    m.set("scale", scale);
    m.set("offset", offset);
    return m;
}

VImage kernel3(const int k[9]) {
    return matrix(3, 3, {double(k[0]), double(k[1]), double(k[2]), double(k[3]), double(k[4]), double(k[5]),
                         double(k[6]), double(k[7]), double(k[8])});
}

std::array<int, 9> wholeKernel(const int k[9]) {
    std::array<int, 9> a{};
    std::copy(k, k + 9, a.begin());
    return a;
}

// Whole-number kernels in floats, which hold their sums exactly: libvips' integer path gives 0 where the
// Laplacian with 8 in the middle should give a bright dot.
VImage integerConv(const VImage& in, const VImage& mask) {
    return in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

// A constant as the noise's first pipeline had it: libvips made its constant images through a float, so
// the words keep 24 significant bits; kept, so a seed gives the same noise as before.
inline quint32 floatWord(quint32 v) {
    const double rounded = double(float(v));
    return rounded >= 4294967295.0 ? 0xFFFFFFFFu : quint32(rounded);
}

// A well-mixed 32-bit hash of (x, y) and a key, in unsigned words (products wrap).
inline quint32 hashOf(quint32 x, quint32 y, quint32 key) {
    static const quint32 kx = floatWord(0x8da6b343u), ky = floatWord(0xd8163841u), k1 = floatWord(0x7feb352du),
                         k2 = floatWord(0x846ca68bu);
    quint32 h = (x * kx) ^ (y * ky) ^ key;
    h ^= h >> 16;
    h *= k1;
    h ^= h >> 15;
    h *= k2;
    h ^= h >> 16;
    return h;
}

// Runs a neighbourhood operation of reach n; a picture smaller than the window is first extended by
// copying its edges, as libvips wants the window inside the picture.
VImage withRoom(const VImage& in, int n, const std::function<VImage(const VImage&)>& op) {
    if (in.width() > n && in.height() > n) return op(in);
    const VImage big = in.embed(n, n, in.width() + 2 * n, in.height() + 2 * n,
                                VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return op(big).extract_area(n, n, in.width(), in.height());
}

// These pipelines treat every colour band alike (or place colours through bandOf), so they take the
// picture's bands in memory order.
ImagingPage runSymmetric(const ImagingPage& page, const ImageRegion* region, int margin, const Pipeline& fn) {
    return runPipeline(page, region, margin, fn, ResultDepth::Keep, BandOrder::Memory);
}

} // namespace

ImagingPage average(const ImagingPage& page, int n, const ImageRegion* region) {
    n = std::clamp(n, 2, 64);
    if (auto quick = wholeByLoop(page, region, [n](const QImage& img) { return loops::boxMean(img, n); }))
        return *quick;
    return runSymmetric(page, region, n / 2 + 1, [n](const OpInput& in) {
        // The box mean as two passes of n (separable); the float pass keeps the rounding to one step.
        const VImage line = matrix(n, 1, std::vector<double>(size_t(n), 1.0), double(n));
        return in.in.convsep(line, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    });
}

ImagingPage median(const ImagingPage& page, int n, const ImageRegion* region) {
    n = std::clamp(n, 2, 64);
    return runSymmetric(page, region, n / 2 + 1, [n](const OpInput& in) {
        return withRoom(in.in, n, [n](const VImage& v) { return v.median(n); });
    });
}

ImagingPage mosaic(const ImagingPage& page, int n, const ImageRegion* region) {
    n = std::clamp(n, 2, 64);
    if (auto quick = wholeByLoop(page, region, [n](const QImage& img) { return loops::blockMeans(img, n); }))
        return *quick;
    return runSymmetric(page, region, 0, [n](const OpInput& in) {
        const VImage src = in.in.cast(VIPS_FORMAT_FLOAT);
        const int w = src.width();
        const int h = src.height();
        const int fullW = w / n * n;
        const int fullH = h / n * n;
        // Each block's mean over its own pixels: whole blocks together, the edge strips on their own.
        auto blocks = [&](int x, int y, int bw, int bh, int cw, int ch) {
            return src.extract_area(x, y, bw, bh).shrink(cw, ch).zoom(cw, ch);
        };
        auto row = [&](int y, int bh, int ch) {
            VImage r;
            if (fullW > 0) r = blocks(0, y, fullW, bh, n, ch);
            if (w > fullW) {
                VImage edge = blocks(fullW, y, w - fullW, bh, w - fullW, ch);
                r = r.is_null() ? edge : r.join(edge, VIPS_DIRECTION_HORIZONTAL);
            }
            return r;
        };
        VImage out;
        if (fullH > 0) out = row(0, fullH, n);
        if (h > fullH) {
            VImage edge = row(fullH, h - fullH, h - fullH);
            out = out.is_null() ? edge : out.join(edge, VIPS_DIRECTION_VERTICAL);
        }
        return out;
    });
}

ImagingPage posterize(const ImagingPage& page, int levels, const ImageRegion* region) {
    levels = std::clamp(levels, 2, 64);
    std::vector<double> table(256);
    const double step = 255.0 / (levels - 1);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = std::round(std::round(i / step) * step);
    return perLevel(page, region, [&](const VImage& in) { return applyTable(in, table); });
}

ImagingPage sharpen(const ImagingPage& page, int change, const ImageRegion* region) {
    change = std::clamp(change, -1000, 1000);
    if (change == 0) return page;
    // Unsharp masking: the difference from a blurred copy, added (sharpen, up to 3 times) or taken away
    // (soften, all the way to the blur at -1000).
    const double amount = change > 0 ? 3.0 * change / 1000.0 : change / 1000.0;
    return runSymmetric(page, region, 4, [amount](const OpInput& in) {
        const VImage blurred = in.in.gaussblur(1.0);
        return in.in + (in.in - blurred) * amount;
    });
}

ImagingPage emboss(const ImagingPage& page, int direction, int depth, const ImageRegion* region) {
    direction = ((direction % 360) + 360) % 360;
    depth = std::clamp(depth, 0, 1000);
    const double a = direction * M_PI / 180.0;
    const double strength = depth / 100.0;
    std::vector<double> k(9);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            // The slope towards the light (0 degrees: from the right, counter-clockwise).
            k[size_t((dy + 1) * 3 + dx + 1)] = strength * (dx * std::cos(a) - dy * std::sin(a));
    std::array<double, 9> weights{};
    std::copy(k.begin(), k.end(), weights.begin());
    if (auto quick = wholeByLoop(page, region, [&](const QImage& img) { return loops::kernel3(img, weights, 128.0); }))
        return *quick;
    const VImage mask = matrix(3, 3, k, 1.0, 128.0);
    return runSymmetric(page, region, 2, [&](const OpInput& in) {
        return in.in.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    });
}

ImagingPage addNoise(const ImagingPage& page, int range, int channel, quint32 seed, const ImageRegion* region) {
    range = std::clamp(range, 0, 1000);
    channel = std::clamp(channel, 0, 3);
    if (range == 0) return page;
    const double amplitude = 255.0 * range / 1000.0;
    return runSymmetric(page, region, 0, [&](const OpInput& in) {
        const int bands = in.in.bands();
        // Per band: whether it gets noise and its key. Keyed by the colour, not the band's place, so both
        // orders give the same bytes; the channel names a colour, whose band depends on the order.
        std::array<bool, 3> noisy{};
        std::array<quint32, 3> keys{};
        for (int b = 0; b < bands; ++b) {
            noisy[size_t(b)] = in.grey() || channel == NOISE_ALL || in.bandOf(channel - 1) == b;
            const int colour = in.grey() ? 0 : in.bandOf(b);
            keys[size_t(b)] = floatWord(seed ^ (quint32(colour + 1) * 0x9E3779B9u));
        }
        const float scaled = float(amplitude);
        // Picture coordinates, so a pixel's noise is the same whichever area or tile computes it.
        const QPoint origin = in.area.topLeft();
        return pixelLoop(in.in, bands, [=](const uchar* p, uchar* q, int n, int x, int y) {
            const quint32 py = quint32(origin.y() + y);
            for (int i = 0; i < n; ++i) {
                const quint32 px = quint32(origin.x() + x + i);
                for (int b = 0; b < bands; ++b, ++p, ++q) {
                    if (!noisy[size_t(b)]) {
                        *q = *p;
                        continue;
                    }
                    // The top 24 bits as a uniform value in [-1, 1).
                    const float u = float((hashOf(px, py, keys[size_t(b)]) >> 8)) * float(2.0 / 16777216.0) - 1.f;
                    float v = float(*p) + u * scaled + 0.5f;
                    *q = v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<uchar>(v);
                }
            }
        });
    });
}

ImagingPage enhanceEdges(const ImagingPage& page, const ImageRegion* region) {
    static const int k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    if (auto quick = wholeByLoop(page, region, [](const QImage& img) { return loops::kernel3(img, wholeKernel(k)); }))
        return *quick;
    return runSymmetric(page, region, 2, [](const OpInput& in) { return integerConv(in.in, kernel3(k)); });
}

const std::vector<SpatialFilter>& spatialFilters() {
    static const std::vector<SpatialFilter> table = {
        {FLT_GRADIENT_N, FAM_GRADIENT, "North", {1, 1, 1, 1, -2, 1, -1, -1, -1}},
        {FLT_GRADIENT_NE, FAM_GRADIENT, "Northeast", {1, 1, 1, -1, -2, 1, -1, -1, 1}},
        {FLT_GRADIENT_E, FAM_GRADIENT, "East", {-1, 1, 1, -1, -2, 1, -1, 1, 1}},
        {FLT_GRADIENT_SE, FAM_GRADIENT, "Southeast", {-1, -1, 1, -1, -2, 1, 1, 1, 1}},
        {FLT_GRADIENT_S, FAM_GRADIENT, "South", {-1, -1, -1, 1, -2, 1, 1, 1, 1}},
        {FLT_GRADIENT_SW, FAM_GRADIENT, "Southwest", {1, -1, -1, 1, -2, -1, 1, 1, 1}},
        {FLT_GRADIENT_W, FAM_GRADIENT, "West", {1, 1, -1, 1, -2, -1, 1, 1, -1}},
        {FLT_GRADIENT_NW, FAM_GRADIENT, "Northwest", {1, 1, 1, 1, -2, -1, 1, -1, -1}},
        {FLT_LAPLACE_1, FAM_LAPLACIAN, "Laplacian 1", {0, -1, 0, -1, 4, -1, 0, -1, 0}},
        {FLT_LAPLACE_2, FAM_LAPLACIAN, "Laplacian 2", {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
        {FLT_LAPLACE_3, FAM_LAPLACIAN, "Laplacian 3", {1, -2, 1, -2, 4, -2, 1, -2, 1}},
        {FLT_SOBEL_HORZ, FAM_SOBEL, "Horizontal", {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
        {FLT_SOBEL_VERT, FAM_SOBEL, "Vertical", {-1, 0, 1, -2, 0, 2, -1, 0, 1}},
        {FLT_PREWITT_HORZ, FAM_PREWITT, "Horizontal", {-1, -1, -1, 0, 0, 0, 1, 1, 1}},
        {FLT_PREWITT_VERT, FAM_PREWITT, "Vertical", {-1, 0, 1, -1, 0, 1, -1, 0, 1}},
        {FLT_SHIFTDIFF_DIAG, FAM_SHIFT, "Diagonal", {-1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {FLT_SHIFTDIFF_HORZ, FAM_SHIFT, "Horizontal", {0, 0, 0, -1, 1, 0, 0, 0, 0}},
        {FLT_SHIFTDIFF_VERT, FAM_SHIFT, "Vertical", {0, -1, 0, 0, 1, 0, 0, 0, 0}},
        {FLT_LINESEG_HORZ, FAM_LINE, "Horizontal", {-1, -1, -1, 2, 2, 2, -1, -1, -1}},
        {FLT_LINESEG_VERT, FAM_LINE, "Vertical", {-1, 2, -1, -1, 2, -1, -1, 2, -1}},
        {FLT_LINESEG_LTOR, FAM_LINE, "Left to Right", {2, -1, -1, -1, 2, -1, -1, -1, 2}},
        {FLT_LINESEG_RTOL, FAM_LINE, "Right to Left", {-1, -1, 2, -1, 2, -1, 2, -1, -1}},
    };
    return table;
}

std::vector<SpatialFilter> filtersOf(FilterFamily family) {
    std::vector<SpatialFilter> out;
    for (const SpatialFilter& f : spatialFilters())
        if (f.family == family) out.push_back(f);
    return out;
}

ImagingPage spatialFilter(const ImagingPage& page, int code, const ImageRegion* region) {
    if (code < 0 || code >= FLT_COUNT) fail(IMG_ERR_INVALID_PARAMETER);
    const SpatialFilter& f = spatialFilters()[size_t(code)];
    if (auto quick = wholeByLoop(page, region, [&f](const QImage& img) { return loops::kernel3(img, wholeKernel(f.kernel)); }))
        return *quick;
    return runSymmetric(page, region, 2, [&f](const OpInput& in) { return integerConv(in.in, kernel3(f.kernel)); });
}

} // namespace kv::ops
