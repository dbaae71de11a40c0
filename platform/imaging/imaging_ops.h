// The picture processing layer: one plain function per operation, no window. Each takes a page and an
// optional region and gives the new page; the caller replaces its bitmap only with a complete result.
// Pixels go through libvips (platform/imaging/vipsbridge.h) without copies: the source is wrapped in place and the
// result is computed straight into the new picture's memory.
//
// Shared rules of every operation:
// - Region: only pixels inside the region (and the picture) change. The work covers the region's box plus
//   the margin the operation reads around a pixel; the result is blended back through the mask, so the
//   bytes outside stay identical. Statistics (means, histograms, ranges) come from the pixels inside.
// - Depth: grey (8-bit), 24-bit and 32-bit pictures keep their depth; 1-, 4-, 8-bit palette and 16-bit
//   pictures are processed and kept at 24 bits. The alpha byte of a 32-bit picture keeps its value.
// - Failures raise KvError 20000 (20001 when memory runs out) from "Kolvanex Imaging"; a page without
//   pixels raises 20002.
#pragma once

#include "platform/widgets/colors.h"
#include "platform/imaging/imageregion.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/vipsbridge.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

namespace kv::ops {

// ===== Shared machinery =====

// What a pipeline works on: the colour bands of the processed area (one band for grey, three R, G, B),
// 8 bits each, and the region's mask over the same area.
struct OpInput {
    // The colour bands: R, G, B, or B, G, R when bgr is set (only for pipelines run in memory order).
    vips::VImage in;
    bool bgr = false;
    vips::VImage mask;      // 255 inside, 0 outside; null when the whole picture is processed
    qint64 inside = 0;      // pixels inside the region (all of the area without one)
    QRect area;             // the area's place in the picture
    bool grey() const { return in.bands() == 1; }
    // The place in `in` of colour band 0 red, 1 green, 2 blue.
    int bandOf(int rgbIndex) const { return bgr ? 2 - rgbIndex : rgbIndex; }
    // The colour bands as R, G, B.
    vips::VImage rgb() const;
    // R, G, B bands joined in the input's own order.
    vips::VImage inOrder(const std::vector<vips::VImage>& rgbBands) const;
    bool masked() const { return !mask.is_null(); }
};
// Builds the result of the area from its input: the same size, one or three bands (other formats are
// clamped to 0..255 and cast).
using Pipeline = std::function<vips::VImage(const OpInput&)>;

// The page an operation works on under the depth rules: grey, RGB32 and ARGB32 pages as they are, palette,
// 1-bit and 16-bit pages as 24-bit RGB32. Raises 20002 for a page without pixels, 20001 out of memory.
ImagingPage workingPage(const ImagingPage& page);
// Whether the page holds its colours in a table (1-, 4- or 8-bit palette).
bool hasPalette(const ImagingPage& page);

// The part of the picture an operation changes: the region's box inside the picture, the whole picture
// without a region; empty when the region lies outside.
QRect changedBox(const QSize& picture, const ImageRegion* region);

// The depth of a result when the whole picture changes (with a region it keeps the working depth).
enum class ResultDepth { Keep, Grey8, Mono };
// The order of the colour bands a pipeline takes: always R, G, B, or the picture's memory order (B, G, R
// for 32-bit pictures), which saves shuffling every pixel's bytes twice. A Memory pipeline must place
// colours through OpInput::bandOf, rgb() and inOrder().
enum class BandOrder { Rgb, Memory };

// A whole page (no region) whose working page is RGB32 or ARGB32 through one of the four-byte loops
// (platform/imaging/imaging_loops.h), given the working page's picture; nothing for grey pages or with a region.
std::optional<ImagingPage> wholeByLoop(const ImagingPage& page, const ImageRegion* region,
                                       const std::function<QImage(const QImage&)>& loop);
// An operation that maps each level of each colour band on its own, the same on every band: levels builds
// it as a pipeline step. RGB32 and ARGB32 pages, whole or in a region, take one table of the 256 levels
// built by that step over their own pixels; other pages run the step as a pipeline. The bytes are the same.
ImagingPage perLevel(const ImagingPage& page, const ImageRegion* region,
                     const std::function<vips::VImage(const vips::VImage&)>& levels);

// Runs a pipeline over a page inside an optional region. margin: how far around a pixel the pipeline
// reads (its kernel's half size), so the box it sees carries that much context where the picture has it.
ImagingPage runPipeline(const ImagingPage& page, const ImageRegion* region, int margin, const Pipeline& fn,
                        ResultDepth depth = ResultDepth::Keep, BandOrder order = BandOrder::Rgb);

// Statistics of the pixels inside the input's region (all of it without one), per band of `band`.
double insideAverage(const OpInput& input, const vips::VImage& band);
double insideMin(const OpInput& input, const vips::VImage& band);
double insideMax(const OpInput& input, const vips::VImage& band);
// The 256-bin histogram (as doubles) of an 8-bit one-band image, counting only pixels inside.
std::vector<double> insideHistogram(const OpInput& input, const vips::VImage& band);

// The luma of the input (one band, 0..255 as float): the band itself for grey pictures.
vips::VImage luma(const vips::VImage& in, bool bgr = false);
// Applies a 256-entry table (values clamped to 0..255) to every band of an 8-bit image.
vips::VImage applyTable(const vips::VImage& in, const std::vector<double>& table);
// One 256-entry table per band.
vips::VImage applyTables(const vips::VImage& in, const std::vector<std::vector<double>>& tables);
// Clamps to 0..255 and casts to 8 bits (rounding to the nearest).
vips::VImage toUchar(const vips::VImage& in);

// A pixel loop of our own as one step of a libvips pipeline: row(in, out, n, x, y) maps n pixels of the
// 8-bit input (its bands side by side), the first at (x, y), to n pixels of outBands bytes each. It runs on
// libvips' threads strip by strip, so nothing of the picture's size is made in between; row must be safe
// to call from any thread.
using PixelRow = std::function<void(const uchar* in, uchar* out, int n, int x, int y)>;
vips::VImage pixelLoop(const vips::VImage& in, int outBands, PixelRow row);

// A new picture of this size and format with like's resolution; raises 20001 when memory runs out.
QImage newPicture(const QSize& size, QImage::Format format, const QImage& like);

// Runs f, turning libvips failures into KvError 20000 and memory failures into 20001; KvError passes.
void guarded(const std::function<void()>& f);
// The KvError of the layer for a number.
[[noreturn]] void fail(int number);

// How a caller runs the computing part of an operation on a bitmap (a window runs it off its thread and
// waits); the bitmap itself is only read meanwhile and changed afterwards, on the calling thread.
using ComputeRunner = std::function<void(const std::function<void()>&)>;

// Applies an operation to a bitmap: the active page is replaced by the result only once it is complete.
// Raises 20002 without a bitmap. `run`, when given, runs the operation itself.
void applyToBitmap(ImagingBitmap& bitmap, const std::function<ImagingPage(const ImagingPage&)>& op,
                   const ComputeRunner& run = {});

// ===== Colour operations =====

// Inverts every colour; palette pictures invert their colour table (and keep their depth) when the whole
// picture changes.
ImagingPage invert(const ImagingPage& page, const ImageRegion* region = nullptr);
// change -1000..1000 tenths of a percent (clamped); 0 leaves the picture as it was.
ImagingPage brightness(const ImagingPage& page, int change, const ImageRegion* region = nullptr);
// About mid-grey.
ImagingPage contrast(const ImagingPage& page, int change, const ImageRegion* region = nullptr);

// Hue turned by degrees -360..360; saturation changed by -1000..1000 tenths of a percent.
ImagingPage hue(const ImagingPage& page, int degrees, const ImageRegion* region = nullptr);
ImagingPage saturation(const ImagingPage& page, int change, const ImageRegion* region = nullptr);
// Contrast about the mean intensity of the pixels inside (-1000..1000).
ImagingPage histogramContrast(const ImagingPage& page, int change, const ImageRegion* region = nullptr);
// Pixels whose intensity lies in low..high (inclusive, 0..255) become white, the others black.
ImagingPage intensityDetect(const ImagingPage& page, int low, int high, const ImageRegion* region = nullptr);
// Gamma of each band x100, 1..500 (0 counts as 100); grey pictures take the mean of the three.
ImagingPage gammaCorrect(const ImagingPage& page, int red, int green, int blue, const ImageRegion* region = nullptr);
// Grey at 8 bits (a region of a colour picture turns grey in place).
ImagingPage grayScale(const ImagingPage& page, const ImageRegion* region = nullptr);
// Intensities stretched so the darkest inside becomes 0 and the brightest 255.
ImagingPage stretchIntensity(const ImagingPage& page, const ImageRegion* region = nullptr);
// Equalises the histogram of the intensity; the same table maps every band, so hues stay.
ImagingPage histogramEqualize(const ImagingPage& page, const ImageRegion* region = nullptr);

// Halftone kinds.
enum HalftoneKind : int { HT_DOTS = 0, HT_LINES = 1, HT_ORDERED = 2 };
// A black and white screen (1 bit) of the intensity: dots, lines or an ordered 8x8 pattern, turned by
// angle hundredths of a degree (-9000..9000).
ImagingPage halftone(const ImagingPage& page, int kind, int angle, const ImageRegion* region = nullptr);

// Colour resolution choices.
enum PaletteChoice : int { PAL_OPTIMIZED = 0, PAL_FIXED = 1 };
enum DitherChoice : int { DITHER_NONE = 0, DITHER_DIFFUSION = 1, DITHER_ORDERED = 2 };
// The picture at bits 1, 4, 8, 16 or 24 through the layer's depth conversion with these choices.
ImagingPage colorResolution(const ImagingPage& page, int bits, int palette, int dither,
                            const ImageRegion* region = nullptr);

// The number of distinct colours (one pass).
qint64 countColors(const QImage& image);

// Fills with a colour 0x00BBGGRR (inside the region, or the whole picture).
ImagingPage fill(const ImagingPage& page, quint32 colour, const ImageRegion* region = nullptr);

// ===== Effects =====

// Mean of an n x n neighbourhood, n 2..64.
ImagingPage average(const ImagingPage& page, int n, const ImageRegion* region = nullptr);
// Median of an n x n neighbourhood, n 2..64.
ImagingPage median(const ImagingPage& page, int n, const ImageRegion* region = nullptr);
// Blocks of n x n pixels (2..64) take their mean; blocks at the right and bottom edges average only their
// own pixels. Blocks start at the changed box's corner.
ImagingPage mosaic(const ImagingPage& page, int n, const ImageRegion* region = nullptr);
// levels 2..64 per band.
ImagingPage posterize(const ImagingPage& page, int levels, const ImageRegion* region = nullptr);
// -1000..1000: positive sharpens, negative softens.
ImagingPage sharpen(const ImagingPage& page, int change, const ImageRegion* region = nullptr);
// Relief lit from direction 0..359 degrees, depth 0..1000, about mid-grey.
ImagingPage emboss(const ImagingPage& page, int direction, int depth, const ImageRegion* region = nullptr);
// Noise channels.
enum NoiseChannel : int { NOISE_ALL = 0, NOISE_RED = 1, NOISE_GREEN = 2, NOISE_BLUE = 3 };
// Uniform noise of up to range tenths of a percent (0..1000) of full scale, added to one band or all.
// The noise is a function of (seed, x, y, band) alone, so the bytes do not depend on libvips' threads.
ImagingPage addNoise(const ImagingPage& page, int range, int channel, quint32 seed,
                     const ImageRegion* region = nullptr);
// The picture plus its Laplacian.
ImagingPage enhanceEdges(const ImagingPage& page, const ImageRegion* region = nullptr);

// ===== Spatial filters =====

enum FilterFamily : int { FAM_GRADIENT, FAM_LAPLACIAN, FAM_SOBEL, FAM_PREWITT, FAM_SHIFT, FAM_LINE };
enum SpatialFilterCode : int {
    FLT_GRADIENT_N = 0,
    FLT_GRADIENT_NE,
    FLT_GRADIENT_E,
    FLT_GRADIENT_SE,
    FLT_GRADIENT_S,
    FLT_GRADIENT_SW,
    FLT_GRADIENT_W,
    FLT_GRADIENT_NW,
    FLT_LAPLACE_1,
    FLT_LAPLACE_2,
    FLT_LAPLACE_3,
    FLT_SOBEL_HORZ,
    FLT_SOBEL_VERT,
    FLT_PREWITT_HORZ,
    FLT_PREWITT_VERT,
    FLT_SHIFTDIFF_DIAG,
    FLT_SHIFTDIFF_HORZ,
    FLT_SHIFTDIFF_VERT,
    FLT_LINESEG_HORZ,
    FLT_LINESEG_VERT,
    FLT_LINESEG_LTOR,
    FLT_LINESEG_RTOL,
    FLT_COUNT
};
struct SpatialFilter {
    int code;
    FilterFamily family;
    const char* name; // shown in the filter dialog
    int kernel[9];    // rows top to bottom
};
// Every filter, in code order.
const std::vector<SpatialFilter>& spatialFilters();
// The filters of one family, in code order.
std::vector<SpatialFilter> filtersOf(FilterFamily family);
// Runs a filter's 3x3 kernel on every band, the result clamped to 0..255. Unknown codes raise 20013.
ImagingPage spatialFilter(const ImagingPage& page, int code, const ImageRegion* region = nullptr);

// ===== Geometry =====
// (Transforms: rotation, shear, size and the like, declared below this line.)

// Geometry
// Flip, reverse, turns, rotation, shear, resize and underlay (imaging_ops_geometry.cpp). Their region form
// is the picture window's floating copy, so they take whole pages. Flip, reverse, the quarter turns and the
// plain resize keep any depth pixel for pixel; rotation by other angles, shear and the resampled resize
// follow workingPage's depth rules. Failures as above; 20013 for a value an operation does not take.

enum class GeometryKind { Flip, Reverse, Rotate, Shear, Resize };

// One geometric operation and its values. Angles are hundredths of a degree, positive clockwise on the screen.
struct GeometryOp {
    GeometryKind kind = GeometryKind::Flip;
    qint32 angle = 0;        // rotate: any 32-bit angle, taken modulo 36000; shear: 16-bit, |angle| < 9000
    bool yes = true;         // rotate: grow to hold the turned picture; shear: horizontal (rows slide sideways)
    VbColor fill = 0xFFFFFF; // rotate, shear: colour of what the picture no longer covers
    int width = 0;           // resize: exactly this size
    int height = 0;
    bool resample = false; // resize: lanczos3 (else nearest neighbour)

    static GeometryOp flip() { return {GeometryKind::Flip}; }
    static GeometryOp reverse() { return {GeometryKind::Reverse}; }
    static GeometryOp rotate(qint32 angle, bool resize, VbColor fill) {
        return {GeometryKind::Rotate, angle, resize, fill};
    }
    static GeometryOp shear(qint16 angle, bool horizontal, VbColor fill) {
        return {GeometryKind::Shear, angle, horizontal, fill};
    }
    static GeometryOp resize(int width, int height, bool resample) {
        return {GeometryKind::Resize, 0, true, 0, width, height, resample};
    }
};

// Whether a picture of this size and depth fits the layer's picture budget (the limit loading uses).
bool fitsBudget(const QSize& size, int bits);
// Tests lower the budget the geometric operations check (0 restores the layer's own).
void setGeometryBudget(qint64 bytes);

// The size an operation gives a picture of this size (raises 20013 for a value the operation refuses).
QSize geometrySize(const QSize& size, const GeometryOp& op);
// The page transformed; the source is left as it was. A result past the layer's picture budget raises
// 20001 before anything is made.
ImagingPage transformPage(const ImagingPage& page, const GeometryOp& op);
// An 8-bit mask (Alpha8 or Grayscale8, 255 inside) moved the same way as the pixels, by nearest neighbour;
// what the moved mask does not cover is 0. Its size is geometrySize's.
QImage transformMask(const QImage& mask, const GeometryOp& op);
// The bitmap's active page replaced by its transformed copy; unchanged when the operation fails. `run`, when
// given, runs the transform itself (applyToBitmap).
void transformBitmap(ImagingBitmap& bitmap, const GeometryOp& op, const ComputeRunner& run = {});

// Underlay modes.
enum UnderlayModes : int { UNDERLAY_TILE = 0, UNDERLAY_STRETCH = 1 };
// Each colour of the page multiplied by the underlay's under it, round(c x u / 255): the underlay repeated
// from the top-left corner (tile) or stretched to the page's size. A grey page under a grey underlay stays
// grey; everything else becomes 24-bit (32-bit pictures keep their alpha).
ImagingPage underlayPage(const ImagingPage& page, const ImagingPage& underlay, int mode);
// The same inside a marked region (none: the whole page): only the region's pixels change, at the page's
// own depth.
ImagingPage underlayPage(const ImagingPage& page, const ImagingPage& underlay, int mode, const ImageRegion* region);

} // namespace kv::ops
