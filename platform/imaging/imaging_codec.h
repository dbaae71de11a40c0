// The picture codecs behind the imaging layer: the file-format table (format number to codec), content
// sniffing, decoding from a device or bytes, encoding to bytes, and the depth conversions. Plain
// functions, no window; the results carry the layer's error numbers.
#pragma once

#include "platform/imaging/imaging.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv::imaging {

// Which library reads or writes a format.
enum class Codec { None, Qt, Magick, Eps, Anim, Own };

// Depths a writer can hold, as a mask.
enum DepthMask : unsigned {
    D1 = 1u << 0,  // 1 bit
    D4 = 1u << 1,  // 16 colours
    D8 = 1u << 2,  // 256 colours
    G8 = 1u << 3,  // 8-bit grey
    D16 = 1u << 4, // 32K colours
    D24 = 1u << 5, // true colour
    D32 = 1u << 6, // true colour with alpha
    C1 = 1u << 7,  // 1 bit with its two colours (D1 alone is black and white)
    G16 = 1u << 8, // 16-bit grey
    D48 = 1u << 9, // true colour of 16 bits a sample
    D64 = 1u << 10, // the same with alpha
};

struct FormatSpec {
    int number = 0;
    const char* name = "";      // shown in the save dialog
    QStringList extensions;     // upper case, the first one is given to a name typed without one
    Codec writer = Codec::None; // None: the format cannot be written here
    const char* coder = "";     // Qt format name or ImageMagick coder of the writer
    unsigned depths = 0;        // what the writer holds
    bool multiPage = false;     // the writer keeps several pages in one file
    bool readable = false;      // files of this format are read here
};

// The format table: every format number of the program, readable and writable here or not.
const std::vector<FormatSpec>& formatTable();
// The entry of a number; nullptr when the number names no format.
const FormatSpec* formatSpec(int number);
bool canWrite(int number);
// Format numbers that can be written, in table order.
std::vector<int> writableFormats();
// The format number a file extension (upper case, no dot) is written in here; 0 when none.
int formatForExtension(const QString& ext);
// Names of the formats that neither read nor write here (for the README and the report).
QStringList unsupportedFormatNames();

// What the first bytes of a file say it is.
struct Sniffed {
    int format = 0; // file-format number (0: a format without a number, read by Qt)
    Codec codec = Codec::None;
    QByteArray coder;       // Qt format name or ImageMagick coder
    bool supported = false; // false: recognised, but nothing here reads it
};
// head: the first bytes (4 KB or more); size: the whole length; suffix: the name's extension, used only
// for formats whose files carry no signature.
Sniffed sniff(const QByteArray& head, qint64 size, const QString& suffix);

// The scale divisor (1, 2, 4 or 8) at which a picture of `full` pixels decodes smallest while still covering
// `cover` in both directions (1: no reduction covers it).
int reductionCovering(QSize full, QSize cover);
// The first sight of a big JPEG: the file decoded straight at 1/scale of its size by the decoder's own
// scaling, which skips most of the work of a full decode. `full` gets the picture's own size. Null for a
// file that is no JPEG (by its bytes) or that fails.
QImage readJpegReduced(const QString& path, int scale, QSize* full = nullptr);
// A JPEG's size from its header (invalid for any other file).
QSize jpegSize(const QString& path);

// A new picture of this size and format; a big one's memory in 2 MB pages where the system gives them, as
// writing a picture once into new memory otherwise spends much of its time in the kernel, faulting the pages
// in 4 KB at a time. Null when memory runs out.
QImage newLargePicture(const QSize& size, QImage::Format format);
// Asks for the 2 MB pages inside a block of memory about to be written for the first time.
void adviseLargePages(void* memory, size_t bytes);

// Dots per inch from a file's dots per metre. A pair with a side under 1 or past 65535 dots per inch
// (zero, or a damaged chunk's 0x7FFFFFFF) states no usable resolution, and is taken as none: 96 x 96 and
// false. Every reader of a stated resolution takes it by this rule.
bool resolutionOf(qint64 dotsPerMeterX, qint64 dotsPerMeterY, int& xres, int& yres);

// A PNG's pHYs densities (x, y) where its unit is the metre, from the chunks before the first IDAT; read
// from the device's start (past the signature).
std::optional<std::pair<quint32, quint32>> pngMetres(QIODevice& device);

// The layer's error for a Qt reader that failed: 20007 once its header was read (the rest is damaged or cut
// short), 20009 before.
int readerError(const QImageReader& reader, bool headerRead);

struct Decoded {
    int error = 0;
    std::vector<ImagingPage> pages;
    int format = 0;
    int totalPages = 0;
    int xres = 96;
    int yres = 96;
    // The first page's depth as its file information gives it (ping); 0 when the decoder does not tell.
    int headerBits = 0;
    // The page (from 1) that failed the decode: unreadable, or over the budget with the pages before it; 0
    // when no one page did (the decoders of this process's Qt readers tell it).
    int failedPage = 0;
};
// Decodes pages [page, page + count) (count ALL_PAGES: to the end) of a seekable device. bits 0 keeps
// each page's depth.
Decoded decode(QIODevice& device, const QString& suffix, int page, int count, int bits);

struct Info {
    int error = 0;
    int format = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    int totalPages = 0;
    int xres = 96;
    int yres = 96;
};
// File information of one page without decoding its pixels.
Info ping(QIODevice& device, const QString& suffix, int page);

// Encodes pages into a file of the given format. Result 0 or the error number.
int encode(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
           QByteArray& out);
// The same saved as the file at path, replaced only once it is complete. The libvips writers stream
// their rows into the file; the others encode into memory first. Result 0 or the error number: the
// encoder's checks first, then the file system's refusal as a runtime-style number (61 disk full, 70
// permission denied, 76 path not found), else IMG_ERR_OPEN when the file cannot be made, IMG_ERR_WRITE
// when it cannot be written.
// tiffCompression (a TIFF compression tag: LZW, Deflate or PackBits; 0 or any other: none) is given to the
// pages of a multi-page TIFF, so a file written again keeps the compression it had.
int encodeToFile(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
                 const QString& path, int tiffCompression = 0);

// The compression of a TIFF's first page (its tag 259), read from the device's start; 0 when the device
// holds no classic TIFF or the tag cannot be read.
int tiffCompression(QIODevice& device);

// Where each page's directory of a TIFF lies: its offset, and the offset of its field naming the next one.
struct TiffDirectory {
    qint64 offset = 0;
    qint64 nextAt = 0;
};
struct TiffChain {
    bool bigEndian = false;
    bool bigTiff = false;
    std::vector<TiffDirectory> pages;
};
// The directories of a TIFF (classic or BigTIFF) in one pass from the first, at most `limit`; the walk stops
// at the chain's end, at a directory that lies past the end of the device or that it passed already.
TiffChain tiffChain(QIODevice& device, int limit);
// The device (a TIFF of that chain) seen as a file of one page, the chain's page `index` (from 0), for a
// reader of its own; the device must outlive the view.
std::unique_ptr<QIODevice> tiffPageView(QIODevice& device, const TiffChain& chain, int index);

// A picture's depth as a file holds it or a writer writes it: bits per pixel, and whether they are grey
// (16 bits are 16-bit grey, or 32K colours).
struct Depth {
    int bits = 0;
    bool grey = false;
    // 16 for 16 bits a sample (48, 64, 16-bit grey), else 8 or fewer.
    int sampleBits() const { return bits == 48 || bits == 64 || (bits == 16 && grey) ? 16 : 8; }
};
// The depth a save of the page in that format writes (bits as encode takes them, 0 keeping the page's
// own); bits 0 when the format cannot be written or memory runs out.
Depth writtenDepth(const ImagingPage& page, int format, int bits);
// The depth of a file's page (from 1), from its file information; bits 0 when it holds no picture read
// here. Raises nothing.
Depth fileDepth(const QString& path, int page);
// Whether writing at `written` over a file of `held` loses samples of more than 8 bits.
bool losesDeepSamples(const Depth& held, const Depth& written);

// The page in the depth a writer's mask bit (DepthMask) stands for.
ImagingPage toWriterDepth(const ImagingPage& page, int mask);
// A page prepared at a mask's depth through Qt's writer of the format.
int qtEncode(const ImagingPage& page, const FormatSpec& spec, int mask, int qfactor, QByteArray& out);

// The encoder quality for a quality factor (0..99, lower is better): 100 - factor, clamped to 1..100.
int qualityForFactor(int qfactor);

// --- Depths ---
// The depth a decoded image stands for, with the image converted to the layer's format for it
// (Mono, Indexed8, Grayscale8/16, RGB555, RGB32, ARGB32, and RGBX64/RGBA64 for 16 bits a sample, 48 and
// 64 bits). A null image stays null.
ImagingPage normalize(QImage image);
// The page at another depth (1, 4, 8, 16, 24, 32, 48, 64; 0 keeps it). Null image when memory runs out.
ImagingPage convertBits(const ImagingPage& page, int bits);
// The choices of a colour reduction: a palette made for the picture or a fixed one (web cube and greys at
// 8 bits, the 16 VGA colours at 4), and the dither (0 none, 1 error diffusion, 2 ordered).
struct BitsChoices {
    bool fixedPalette = false;
    int dither = 1;
};
ImagingPage convertBits(const ImagingPage& page, int bits, const BitsChoices& choices);
// A palette of at most `colours` entries made for the picture by median cut (imaging_palette.cpp).
QList<QRgb> medianCutPalette(const QImage& image, int colours);
// The picture as Indexed8 over the palette (at most 256 entries), dither as in BitsChoices.
QImage mapToPalette(const QImage& image, const QList<QRgb>& palette, int dither);
bool validBits(int bits);
// Bytes of a device-independent bitmap of that size.
qint64 dibSize(int width, int height, int bits);
// The depth a writer gives a page it cannot hold as it is.
int depthForWriter(const ImagingPage& page, unsigned depths);
// Bits per pixel of a writer's mask bit (DepthMask).
int bitsOfMask(int mask);
// A 1-bit picture whose two colours are black and white (or one of them alone).
bool isBlackAndWhite(const QImage& image);
// Largest picture the layer decodes, in bytes of pixels.
qint64 pixelBudget();
// The address space the process may still map under its limit (RLIMIT_AS); -1 under none.
qint64 addressSpaceRoom();

// --- Risky decoders out of process (imaging_helper.cpp) ---
// The helper executable's file name, beside the program.
inline constexpr const char* kDecoderHelperName = "kolvanex-decoder";
struct HelperLimits {
    std::chrono::milliseconds wall{45000}; // the parent kills the helper after this
    int cpuSeconds = 30;                   // RLIMIT_CPU of the helper
    qint64 addressSpace = 0;               // RLIMIT_AS in bytes; 0: from the pixel budget; below 0: none
                                           // (a sanitizer build reserves terabytes of address space)
};
// The helper to start; "" finds it beside the program. Set by tests and tools that are not the program.
void setDecoderHelper(const QString& path);
QString decoderHelper();
void setDecoderLimits(const HelperLimits& limits);
// The helper as a fork of this process instead of a freshly started program: the same limits, protocol
// and error handling without the start-up, for a tool that decodes tens of thousands of files (the fuzz
// driver, whose process holds nothing else). Never set in the program.
void setForkedDecoderHelper(bool forked);
bool forkedDecoderHelper();
HelperLimits decoderLimits();
// Whether the caller runs on the thread of the windows (which must keep its events running while it waits).
bool onWindowThread();
// Whether a sniffed format is decoded in the helper (ImageMagick and Qt plugins outside the core set).
bool runsOutOfProcess(const Sniffed& s);
// Decode and file information through the helper. A crash, a limit or a time-out of the helper gives
// 20009; memory running out inside it 20001. On the window's thread its events run while they wait.
// A helper started before its request is ready, so that its start overlaps the reading of the file. Ended
// when dropped unused. Empty for the forked helper, which starts with its request.
class StartedHelper {
  public:
    StartedHelper() = default;
    StartedHelper(int pid, int fd) : m_pid(pid), m_fd(fd) {}
    StartedHelper(StartedHelper&& o) noexcept : m_pid(std::exchange(o.m_pid, -1)), m_fd(std::exchange(o.m_fd, -1)) {}
    StartedHelper& operator=(StartedHelper&&) = delete;
    StartedHelper(const StartedHelper&) = delete;
    ~StartedHelper();
    // The process and its socket, now the caller's to end.
    bool take(int& pid, int& fd) {
        pid = std::exchange(m_pid, -1);
        fd = std::exchange(m_fd, -1);
        return pid > 0;
    }

  private:
    int m_pid = -1;
    int m_fd = -1;
};
StartedHelper startDecoderHelper();
Decoded helperDecode(const QByteArray& bytes, const QString& suffix, int page, int count, int bits,
                     StartedHelper started = {});
Info helperPing(const QByteArray& bytes, const QString& suffix, int page);
// The helper's side (its whole main): reads one request from fd 0, answers on fd 1. Result: the
// process's exit code.
int serveDecoderRequest(int argc, char** argv);
// Decode and file information in this process, whatever the format (what the helper runs).
Decoded decodeHere(QIODevice& device, const QString& suffix, int page, int count, int bits);
Info pingHere(QIODevice& device, const QString& suffix, int page);

// --- Budget ---
// Bytes a page of that size costs the layer: the decoded pixels plus their conversion to 32 bits when
// the decoder gives fewer (the display and the thumbnails work at 32 bits). Saturates; never overflows.
qint64 pageCharge(qint64 width, qint64 height, int decodedBits);

// The picture format a reader declares: Format_Invalid for none, and for a value no format has (Qt's JPEG
// reader hands back a field it never set when it cannot read the header).
QImage::Format declaredFormat(const QImageReader& reader);
// Bits per pixel of what decoding with the reader holds: its declared format's, 32 when it declares none.
int declaredBits(const QImageReader& reader);
// Declared sizes of every picture inside a file that the decoder will make, read from the headers
// before any decoding: error 0, 20001 when one is over the budget, 20009 when the header is broken or
// declares a side past 31 bits, 20007 when the rows it places lie past the end of the file (SGI). Formats it knows nothing of pass (their decoders are bounded otherwise).
int checkDeclaredSizes(const QByteArray& bytes, const Sniffed& s);
// Whether a BMP's uncompressed rows reach past the end of the file (64-bit arithmetic throughout).
// Covers every header kind (OS/2 1.x and 2.x, Windows 3 and later) and uncompressed or bit-field rows.
bool bmpLooksTruncated(const QByteArray& head, qint64 size);
// A BMP compression nothing here fills every pixel of (embedded JPEG or PNG, OS/2 Huffman or RLE24).
bool bmpRefused(const QByteArray& head);
// RLE4 and RLE8 BMPs are decoded by bmpDecodeRle (whole file in bytes): skipped pixels are colour 0, and a
// stream that ends before the last row is 20007.
bool bmpUsesRle(const QByteArray& head);
// What a BMP is answered from its header and bytes before any pixel memory is taken, the same for a
// decode, the file information and a thumbnail: 0; 20009 for a compression it refuses (bmpRefused); 20007
// when its rows run past the end of the file, or a run-length stream runs short or skips far more of the
// picture than any byte of it fills.
int bmpCheck(QIODevice& device);
int bmpDecodeRle(const QByteArray& bytes, QImage& out);
// The file information of a run-length BMP, from the header bmpDecodeRle decides by (Qt's reader, which
// refuses some pictures this decode opens, is not asked): 0 with the sides and the file's bits per pixel,
// or the error the decode gives before its first pixel.
int bmpRleInfo(const QByteArray& head, qint64 fileSize, int& width, int& height, int& bits);

// Sets up the decoders once (reader allocation cap, ImageMagick); safe to call from any thread.
void initCodecs();
// Only the reader's allocation cap, without the slower set-up of the other decoders.
void initReaderLimit();

// --- Back ends (imaging_magick.cpp, imaging_eps.cpp) ---
void initMagick();
// ImageMagick's resource limits (memory, mapped and disk pixels, pixel area, frames of a list) for a budget
// of `memoryBytes`; set from the picture budget by initMagick.
void setMagickLimits(qint64 memoryBytes);
Decoded magickDecode(const QByteArray& bytes, const QByteArray& coder, int page, int count);
// 20001 when an animated GIF's screen, laid on a canvas and handed out as one frame, is over the budget;
// 0 otherwise (a GIF of one frame is held at the frame's own size).
int checkGifScreen(const QByteArray& bytes);
// Coders whose ping decodes most of the picture: their sizes come from checkDeclaredSizes, and the file
// information of a file just decoded is taken from that decode.
bool magickPingDecodes(const QByteArray& coder);
Info magickPing(const QByteArray& bytes, const QByteArray& coder, int page);
// compression: a TIFF compression tag for the TIFF coder (as encodeToFile); 0 none.
int magickEncode(const std::vector<ImagingPage>& pages, const QByteArray& coder, int compression, QByteArray& out);

// libvips writes JPEG (10), PNG (75) and TIFF (3) pages of true colour (D24) or grey (G8).
bool vipsWrites(int format, unsigned mask);
int vipsEncode(const ImagingPage& page, int format, int qfactor, QByteArray& out);
// The same straight onto a device (a file being saved): IMG_ERR_WRITE when the device refuses the bytes.
int vipsEncode(const ImagingPage& page, int format, int qfactor, QIODevice& out);

// The animation readers of this layer: FLI (61), Windows animated cursor (119), FLC (134). Each frame
// carries its delay; the frames together may cost at most 512 MiB (20001 beyond).
bool isAnimationFormat(int format);
Decoded animDecode(const QByteArray& bytes, int format, int page, int count);
Info animPing(const QByteArray& bytes, int format, int page);

Decoded epsDecode(const QByteArray& bytes);
Info epsPing(const QByteArray& bytes);
int epsEncode(const ImagingPage& page, QByteArray& out);

// The writers of our own (imaging_writers.cpp): IFF ILBM (112), Windows Clipboard (114), Dr. Halo CUT
// (108), WMF (15), EMF (116) and WPG (54), each one page at a depth of the format's mask.
int ownEncode(const ImagingPage& page, int format, QByteArray& out);

} // namespace kv::imaging
