// The picture codecs behind the imaging layer: the file-format table (format number to codec), content
// sniffing, decoding from a device or bytes, encoding to bytes, and the depth conversions. Plain
// functions, no window; the results carry the layer's error numbers.
#pragma once

#include "platform/imaging.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::imaging {

// Which library reads or writes a format.
enum class Codec { None, Qt, Magick, Eps };

// Depths a writer can hold, as a mask.
enum DepthMask : unsigned {
    D1 = 1u << 0,  // 1 bit
    D4 = 1u << 1,  // 16 colours
    D8 = 1u << 2,  // 256 colours
    G8 = 1u << 3,  // 8-bit grey
    D16 = 1u << 4, // 32K colours
    D24 = 1u << 5, // true colour
    D32 = 1u << 6, // true colour with alpha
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

struct Decoded {
    int error = 0;
    std::vector<ImagingPage> pages;
    int format = 0;
    int totalPages = 0;
    int xres = 96;
    int yres = 96;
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

// The encoder quality for a quality factor (0..99, lower is better): 100 - factor, clamped to 1..100.
int qualityForFactor(int qfactor);

// --- Depths ---
// The depth a decoded image stands for, with the image converted to the layer's format for it
// (Mono, Indexed8, Grayscale8/16, RGB555, RGB32, ARGB32). A null image stays null.
ImagingPage normalize(QImage image);
// The page at another depth (1, 4, 8, 16, 24, 32; 0 keeps it). Null image when memory runs out.
ImagingPage convertBits(const ImagingPage& page, int bits);
bool validBits(int bits);
// Bytes of a device-independent bitmap of that size.
qint64 dibSize(int width, int height, int bits);
// The depth a writer gives a page it cannot hold as it is.
int depthForWriter(const ImagingPage& page, unsigned depths);
// Largest picture the layer decodes, in bytes of pixels.
qint64 pixelBudget();

// Sets up the decoders once (reader allocation cap, ImageMagick); safe to call from any thread.
void initCodecs();

// --- Back ends (imaging_magick.cpp, imaging_eps.cpp) ---
void initMagick();
Decoded magickDecode(const QByteArray& bytes, const QByteArray& coder, int page, int count);
Info magickPing(const QByteArray& bytes, const QByteArray& coder, int page);
int magickEncode(const std::vector<ImagingPage>& pages, const QByteArray& coder, int bits, QByteArray& out);

// libvips writes JPEG (10), PNG (75) and TIFF (3) pages of true colour (D24) or grey (G8).
bool vipsWrites(int format, unsigned mask);
int vipsEncode(const ImagingPage& page, int format, int qfactor, QByteArray& out);

Decoded epsDecode(const QByteArray& bytes);
Info epsPing(const QByteArray& bytes);
int epsEncode(const ImagingPage& page, QByteArray& out);

} // namespace kv::imaging
