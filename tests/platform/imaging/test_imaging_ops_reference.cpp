// Hue, Saturation, Intensity Detect, HalfTone and Noise Addition run as one pixel pass each. The chains of libvips float
// operations they replaced are kept here as the reference: every case must give the old result within one
// level, on pictures with many colours, with and without alpha, in a region and on the whole picture.
// Likewise the loops over RGB32 and ARGB32 pictures' four-byte pixels (GrayScale, Brightness, Posterize,
// Average, Mosaic, Emboss, Enhance Edges, the spatial filters) against the pipelines they replaced.
#include "platform/imaging/imaging_ops.h"
#include "testenv.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using kv::ImageRegion;
using kv::ImagingPage;
using vips::VImage;
namespace ops = kv::ops;

namespace {

// ---------------------------------------------------------------- the former pipelines

VImage larger(const VImage& a, const VImage& b) {
    return (a > b).ifthenelse(a, b);
}
VImage smaller(const VImage& a, const VImage& b) {
    return (a < b).ifthenelse(a, b);
}

struct Hsv {
    VImage r, g, b, max, chroma;
};

Hsv hsvOf(const ops::OpInput& in) {
    Hsv h;
    h.r = in.in[in.bandOf(0)].cast(VIPS_FORMAT_FLOAT);
    h.g = in.in[in.bandOf(1)].cast(VIPS_FORMAT_FLOAT);
    h.b = in.in[in.bandOf(2)].cast(VIPS_FORMAT_FLOAT);
    h.max = larger(larger(h.r, h.g), h.b);
    h.chroma = h.max - smaller(smaller(h.r, h.g), h.b);
    return h;
}

ImagingPage oldHue(const ImagingPage& page, int degrees, const ImageRegion* region) {
    const double turn = degrees / 60.0 + 12.0;
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) {
        if (in.grey()) return in.in;
        const Hsv c = hsvOf(in);
        const VImage safe = (c.chroma == 0.0).ifthenelse(std::vector<double>{1.0}, c.chroma);
        const VImage fromR = (c.g - c.b) / safe;
        const VImage fromG = (c.b - c.r) / safe + 2.0;
        const VImage fromB = (c.r - c.g) / safe + 4.0;
        const VImage sixths = (c.max == c.r).ifthenelse(fromR, (c.max == c.g).ifthenelse(fromG, fromB)) + turn;
        std::vector<VImage> out;
        for (double n : {5.0, 3.0, 1.0}) {
            const VImage k = (sixths + n).remainder_const({6.0});
            VImage f = smaller(k, 4.0 - k);
            f = (f > 1.0).ifthenelse(std::vector<double>{1.0}, f);
            f = (f < 0.0).ifthenelse(std::vector<double>{0.0}, f);
            out.push_back(c.max - c.chroma * f);
        }
        return in.inOrder(out);
    }, ops::ResultDepth::Keep, ops::BandOrder::Memory);
}

ImagingPage oldSaturation(const ImagingPage& page, int change, const ImageRegion* region) {
    const double factor = 1.0 + change / 1000.0;
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) {
        if (in.grey()) return in.in;
        const Hsv c = hsvOf(in);
        const VImage safe = (c.chroma == 0.0).ifthenelse(std::vector<double>{1.0}, c.chroma);
        const VImage ratio = smaller(c.chroma * factor, c.max) / safe;
        return in.inOrder({c.max - (c.max - c.r) * ratio, c.max - (c.max - c.g) * ratio,
                           c.max - (c.max - c.b) * ratio});
    }, ops::ResultDepth::Keep, ops::BandOrder::Memory);
}

ImagingPage oldIntensityDetect(const ImagingPage& page, int low, int high, const ImageRegion* region) {
    std::vector<double> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = i >= low && i <= high ? 255 : 0;
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) {
        return ops::applyTable(ops::toUchar(ops::luma(in.in, in.bgr)), table);
    }, ops::ResultDepth::Keep, ops::BandOrder::Memory);
}

VImage oldScreen(const ops::OpInput& in, int kind, double radians) {
    constexpr double cell = 8.0;
    const VImage xy = VImage::xyz(in.in.width(), in.in.height()).cast(VIPS_FORMAT_FLOAT);
    const VImage x = xy[0] + double(in.area.x());
    const VImage y = xy[1] + double(in.area.y());
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const VImage u = x * c + y * s;
    const VImage v = y * c - x * s;
    if (kind == ops::HT_ORDERED) {
        static const int bayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                                      12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                                      3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                                      15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
        std::vector<double> table(256, 0);
        for (int i = 0; i < 64; ++i)
            table[size_t(i)] = (bayer[i] + 0.5) * 4.0;
        auto wrap8 = [](const VImage& t) {
            return ((t.floor().remainder_const({cell}) + cell).remainder_const({cell})).cast(VIPS_FORMAT_UCHAR);
        };
        const VImage index = wrap8(v) * 8.0 + wrap8(u);
        return ops::applyTable(index.cast(VIPS_FORMAT_UCHAR), table).cast(VIPS_FORMAT_FLOAT);
    }
    const double k = 2.0 * M_PI / cell;
    const double toDegrees = 180.0 / M_PI;
    if (kind == ops::HT_LINES) return ((v * (k * toDegrees)).cos() + 1.0) * 127.5;
    return ((u * (k * toDegrees)).cos() + (v * (k * toDegrees)).cos() + 2.0) * 63.75;
}

ImagingPage oldHalftone(const ImagingPage& page, int kind, int angle, const ImageRegion* region) {
    const double radians = angle / 100.0 * M_PI / 180.0;
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) {
        return (ops::luma(in.in, in.bgr) > oldScreen(in, kind, radians)).cast(VIPS_FORMAT_UCHAR);
    }, ops::ResultDepth::Mono, ops::BandOrder::Memory);
}

VImage words(const VImage& like, quint32 value) {
    return like.new_from_image(std::vector<double>{double(value)});
}

VImage oldHashOf(const VImage& x, const VImage& y, quint32 key) {
    VImage h = (x.multiply(words(x, 0x8da6b343u))) ^ (y.multiply(words(y, 0xd8163841u))) ^ words(x, key);
    h = h ^ (h >> 16);
    h = h.multiply(words(h, 0x7feb352du));
    h = h ^ (h >> 15);
    h = h.multiply(words(h, 0x846ca68bu));
    h = h ^ (h >> 16);
    return h;
}

ImagingPage oldAddNoise(const ImagingPage& page, int range, int channel, quint32 seed, const ImageRegion* region) {
    const double amplitude = 255.0 * range / 1000.0;
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) {
        const VImage xy = VImage::xyz(in.area.x() + in.area.width(), in.area.y() + in.area.height())
                              .extract_area(in.area.x(), in.area.y(), in.area.width(), in.area.height());
        const VImage x = xy[0];
        const VImage y = xy[1];
        std::vector<VImage> bands;
        for (int b = 0; b < in.in.bands(); ++b) {
            const bool noisy = in.grey() || channel == ops::NOISE_ALL || in.bandOf(channel - 1) == b;
            if (!noisy) {
                bands.push_back(in.in[b]);
                continue;
            }
            const int colour = in.grey() ? 0 : in.bandOf(b);
            const VImage h = oldHashOf(x, y, seed ^ (quint32(colour + 1) * 0x9E3779B9u));
            const VImage u = (h >> 8).cast(VIPS_FORMAT_FLOAT) * (2.0 / 16777216.0) - 1.0;
            bands.push_back(ops::toUchar(in.in[b] + u * amplitude));
        }
        return bands.size() == 1 ? bands[0] : VImage::bandjoin(bands);
    }, ops::ResultDepth::Keep, ops::BandOrder::Memory);
}

// ---------------------------------------------------------------- pictures and comparison

// Every hue at many saturations and values, greys, the pure colours and random pixels; each row differs.
QImage manyColours(QImage::Format format) {
    constexpr int w = 384, h = 160;
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QColor c;
            if (y < 32)
                c = QColor::fromHsv(x * 360 / w % 360, 255 - y * 8, 255 - (x % 7) * 30);
            else if (y < 40)
                c = QColor(x % 256, x % 256, x % 256);
            else if (y < 48)
                c = QColor((x & 1) * 255, (x & 2) / 2 * 255, (x & 4) / 4 * 255);
            else
                c = QColor::fromRgb(rng.generate() & 0xFFFFFF);
            c.setAlpha((x * 3 + y) & 255);
            img.setPixelColor(x, y, c);
        }
    return img.convertToFormat(format);
}

struct Case {
    const char* name;
    std::function<ImagingPage(const ImagingPage&, const ImageRegion*)> now, before;
};

std::vector<Case> cases() {
    using P = const ImagingPage&;
    using R = const ImageRegion*;
    std::vector<Case> all;
    for (int d : {-300, -90, 1, 45, 60, 120, 180, 359}) {
        all.push_back({"hue", [d](P p, R r) { return ops::hue(p, d, r); },
                       [d](P p, R r) { return oldHue(p, d, r); }});
    }
    for (int c : {-1000, -600, -1, 250, 500, 1000}) {
        all.push_back({"saturation", [c](P p, R r) { return ops::saturation(p, c, r); },
                       [c](P p, R r) { return oldSaturation(p, c, r); }});
    }
    for (auto [lo, hi] : {std::pair{60, 180}, {0, 255}, {100, 100}, {200, 30}, {0, 0}}) {
        all.push_back({"intensity detect", [lo, hi](P p, R r) { return ops::intensityDetect(p, lo, hi, r); },
                       [lo, hi](P p, R r) { return oldIntensityDetect(p, lo, hi, r); }});
    }
    for (auto [kind, angle] : {std::pair{int(ops::HT_DOTS), 4500}, {int(ops::HT_DOTS), 0}, {int(ops::HT_DOTS), -9000},
                               {int(ops::HT_LINES), 3000}, {int(ops::HT_LINES), -1250}, {int(ops::HT_ORDERED), 0},
                               {int(ops::HT_ORDERED), 2000}}) {
        all.push_back({"halftone", [kind, angle](P p, R r) { return ops::halftone(p, kind, angle, r); },
                       [kind, angle](P p, R r) { return oldHalftone(p, kind, angle, r); }});
    }
    for (auto [range, channel, seed] : {std::tuple{100, int(ops::NOISE_ALL), 12345u}, {1000, int(ops::NOISE_RED), 7u},
                                        {37, int(ops::NOISE_GREEN), 0u}, {500, int(ops::NOISE_BLUE), 99u}}) {
        all.push_back({"noise", [=](P p, R r) { return ops::addNoise(p, range, channel, seed, r); },
                       [=](P p, R r) { return oldAddNoise(p, range, channel, seed, r); }});
    }
    return all;
}

// The largest difference of any byte of any pixel (the picture's own format), and how many bytes differ.
struct Difference {
    int largest = 0;
    qint64 bytes = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size() || a.format() != b.format()) {
        d.largest = 256;
        return d;
    }
    const qsizetype rowBytes = (qsizetype(a.width()) * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            if (p[i] == q[i]) continue;
            ++d.bytes;
            // Bit-packed pictures: a changed byte is a changed pixel, as far apart as black and white.
            d.largest = std::max(d.largest, a.depth() == 1 ? 255 : std::abs(p[i] - q[i]));
        }
    }
    return d;
}

struct Picture {
    const char* name;
    ImagingPage page;
};

// Every case on every picture, whole and in the region, within one level of what it gave before; the number
// of bytes that differ.
qint64 expectAsBefore(const std::vector<Case>& cases, const std::vector<Picture>& pictures, const ImageRegion& region) {
    qint64 differ = 0;
    for (const Case& c : cases)
        for (const Picture& p : pictures)
            for (const ImageRegion* r : {static_cast<const ImageRegion*>(nullptr), &region}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << p.name << (r ? ", in a region" : ""));
                const ImagingPage now = c.now(p.page, r);
                const ImagingPage before = c.before(p.page, r);
                EXPECT_EQ(now.bits, before.bits);
                const Difference d = compare(now.image, before.image);
                EXPECT_LE(d.largest, 1) << d.bytes << " bytes differ";
                differ += d.bytes;
            }
    return differ;
}

} // namespace

TEST(ImagingOpsReference, OnePassGivesTheFormerPipelinesResults) {
    const std::vector<Picture> pictures = {
        {"24-bit", {manyColours(QImage::Format_RGB32), 24}},
        {"32-bit", {manyColours(QImage::Format_ARGB32), 32}},
        {"grey", {manyColours(QImage::Format_Grayscale8), 8}},
    };
    expectAsBefore(cases(), pictures, ImageRegion::shape(kv::RGN_ELLIPSE, QRect(37, 11, 250, 131)));
}

// ---------------------------------------------------------------- the four-byte loops

namespace {

// The pipelines the four-byte loops replaced on RGB32 and ARGB32 pictures, as they were.
ImagingPage oldGrayScale(const ImagingPage& page, const ImageRegion* region) {
    return ops::runPipeline(page, region, 0, [](const ops::OpInput& in) {
        return in.rgb().copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .colourspace(VIPS_INTERPRETATION_B_W);
    }, ops::ResultDepth::Grey8, ops::BandOrder::Memory);
}

ImagingPage oldPerLevel(const ImagingPage& page, const ImageRegion* region,
                        const std::function<VImage(const VImage&)>& levels) {
    return ops::runPipeline(page, region, 0, [&](const ops::OpInput& in) { return levels(in.in); },
                            ops::ResultDepth::Keep, ops::BandOrder::Memory);
}

ImagingPage oldBrightness(const ImagingPage& page, int change, const ImageRegion* region) {
    const double offset = 255.0 * change / 1000.0;
    return oldPerLevel(page, region, [offset](const VImage& v) {
        return v.linear(1.0, offset + 0.5, VImage::option()->set("uchar", true));
    });
}

ImagingPage oldPosterize(const ImagingPage& page, int levels, const ImageRegion* region) {
    std::vector<double> table(256);
    const double step = 255.0 / (levels - 1);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = std::round(std::round(i / step) * step);
    return oldPerLevel(page, region, [&](const VImage& v) { return ops::applyTable(v, table); });
}

// The neighbourhood operations keep their pipeline for a region: a rectangle over the whole picture runs it
// over every pixel, as the whole picture ran before.
using Op = std::function<ImagingPage(const ImagingPage&, const ImageRegion*)>;
Op throughPipeline(Op op) {
    return [op](const ImagingPage& page, const ImageRegion* region) {
        if (region) return op(page, region);
        const ImageRegion all = ImageRegion::shape(kv::RGN_RECTANGLE, page.image.rect());
        return op(page, &all);
    };
}

// A photograph as the program meets one: soft gradients, hard-edged shapes and sensor-like noise, written
// as a JPEG and read back through the imaging layer. Odd sizes, so edge blocks and windows are partial.
QImage realPhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.6, QColor(230, 200, 120));
    sky.setColorAt(1, QColor(20, 60, 10));
    p.fillRect(img.rect(), sky);
    QRandomGenerator rng(11);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 30; ++i) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 60 + int(rng.bounded(190)), 30 + int(rng.bounded(225))));
        p.drawEllipse(QPoint(int(rng.bounded(w)), int(rng.bounded(h))), 5 + int(rng.bounded(w / 4)),
                      5 + int(rng.bounded(h / 4)));
    }
    p.end();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(41)) - 20;
            row[x] = qRgb(std::clamp(qRed(row[x]) + n, 0, 255), std::clamp(qGreen(row[x]) - n, 0, 255),
                          std::clamp(qBlue(row[x]) + n / 2, 0, 255));
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    EXPECT_TRUE(img.save(file, "JPEG", 90));
    kv::ImagingBitmap bitmap;
    bitmap.Load(file);
    return bitmap.currentPage().image;
}

// The photo with an alpha byte that runs through every value, fully clear and fully opaque among them.
QImage withAlpha(const QImage& photo) {
    QImage img = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = (row[x] & 0xFFFFFFu) | (quint32((x * 7 + y * 3) & 255) << 24);
    }
    return img;
}

std::vector<Case> loopCases() {
    using P = const ImagingPage&;
    using R = const ImageRegion*;
    std::vector<Case> all;
    all.push_back({"grayscale", [](P p, R r) { return ops::grayScale(p, r); },
                   [](P p, R r) { return oldGrayScale(p, r); }});
    for (int c : {-1000, -333, 1, 200, 777, 1000})
        all.push_back({"brightness", [c](P p, R r) { return ops::brightness(p, c, r); },
                       [c](P p, R r) { return oldBrightness(p, c, r); }});
    for (int l : {2, 4, 7, 64})
        all.push_back({"posterize", [l](P p, R r) { return ops::posterize(p, l, r); },
                       [l](P p, R r) { return oldPosterize(p, l, r); }});
    for (int n : {2, 3, 6, 7, 16, 64}) {
        const Op average = [n](P p, R r) { return ops::average(p, n, r); };
        const Op mosaic = [n](P p, R r) { return ops::mosaic(p, n, r); };
        all.push_back({"average", average, throughPipeline(average)});
        all.push_back({"mosaic", mosaic, throughPipeline(mosaic)});
    }
    for (auto [direction, depth] : {std::pair{45, 300}, {0, 1000}, {200, 37}, {359, 0}, {90, 555}}) {
        const Op emboss = [=](P p, R r) { return ops::emboss(p, direction, depth, r); };
        all.push_back({"emboss", emboss, throughPipeline(emboss)});
    }
    const Op edges = [](P p, R r) { return ops::enhanceEdges(p, r); };
    all.push_back({"enhance edges", edges, throughPipeline(edges)});
    for (const ops::SpatialFilter& f : ops::spatialFilters()) {
        const Op filter = [code = f.code](P p, R r) { return ops::spatialFilter(p, code, r); };
        all.push_back({f.name, filter, throughPipeline(filter)});
    }
    return all;
}

} // namespace

// The whole picture (and the per-level operations in a region too) through the loops, against the
// pipelines on the same photo (GrayScale's and the per-level ones as they were; the neighbourhood ones as
// they still run for a region), every byte of every pixel: at the edges, in partial blocks and windows,
// with alpha, from a palette. Exact but for a mean that lands on a half, which may round the other way.
TEST(ImagingOpsReference, FourByteLoopsGiveThePipelinesResults) {
    const QImage photo = realPhoto(389, 251);
    ASSERT_EQ(photo.format(), QImage::Format_RGB32);
    const std::vector<Picture> pictures = {
        {"photo", {photo, 24}},
        {"photo with alpha", {withAlpha(photo), 32}},
        {"photo in a palette", {photo.convertToFormat(QImage::Format_Indexed8), 8}},
        {"3 x 2 corner", {photo.copy(0, 0, 3, 2), 24}},
        {"1 x 5 strip with alpha", {withAlpha(photo).copy(17, 30, 1, 5), 32}},
    };
    const qint64 offByOne =
        expectAsBefore(loopCases(), pictures, ImageRegion::shape(kv::RGN_ELLIPSE, QRect(-20, 31, 250, 300)));
    // Ties are rare: a byte or two in the whole table (a mean of 36 pixels landing on a half), not a
    // shifted rounding.
    EXPECT_LT(offByOne, 20);
    RecordProperty("bytes one level off", int(offByOne));
}

// The Laplacian with 8 in the middle is the sum of its kernel, clamped: a bright dot on a darker ground
// stays bright and its ring goes dark. libvips' integer convolution gave 0 for the dot.
TEST(ImagingOpsReference, TheLaplacianWithEightInTheMiddleGivesItsSum) {
    struct Picture {
        const char* name;
        QImage::Format format;
        int bits;
    };
    const ImageRegion box = ImageRegion::shape(kv::RGN_RECTANGLE, QRect(2, 2, 12, 8));
    for (const Picture& p : {Picture{"24-bit", QImage::Format_RGB32, 24}, Picture{"32-bit", QImage::Format_ARGB32, 32},
                             Picture{"grey", QImage::Format_Grayscale8, 8}})
        for (const ImageRegion* region : {static_cast<const ImageRegion*>(nullptr), &box})
            for (auto [dot, ground, centre] : {std::tuple{60, 50, 80}, {130, 100, 240}, {255, 0, 255}, {30, 10, 160}}) {
                SCOPED_TRACE(testing::Message() << p.name << (region ? ", in a region" : "") << ", dot " << dot
                                                << " on " << ground);
                QImage img(16, 12, p.format);
                img.fill(QColor(ground, ground, ground));
                img.setPixelColor(7, 5, QColor(dot, dot, dot));
                const QImage out = ops::spatialFilter({img, p.bits}, ops::FLT_LAPLACE_2, region).image;
                EXPECT_EQ(qRed(out.pixel(7, 5)), centre);
                EXPECT_EQ(qGreen(out.pixel(7, 5)), centre);
                // The ring: 8 x ground - (7 x ground + dot) is below 0.
                EXPECT_EQ(qRed(out.pixel(6, 4)), 0);
                // Flat ground far from the dot: 0.
                EXPECT_EQ(qBlue(out.pixel(12, 9)), 0);
            }
}
