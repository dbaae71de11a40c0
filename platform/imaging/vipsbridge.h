// The one bridge between the program's pictures and libvips: starting the library, reading a QImage's
// pixels as a vips image without copying them, turning a vips result back into a QImage, and encoding a
// picture to bytes in memory or straight into a file being saved. The picture writers, the colour and effect
// commands and the batch conversion all go through here.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

// glib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <vips/vips8>
#pragma pop_macro("signals")

namespace kv::vipsbridge {

// Starts libvips once (any thread). False when it cannot start; callers then keep their Qt path.
bool start();

// Whether the process has the address space a libvips computation needs beside `bytes` of its own result:
// its worker threads' stacks and their buffers. libvips fails softly when a pixel buffer cannot be had,
// but GLib ends the process when one of its small allocations fails, on whichever worker thread; so under
// a limit of address space a computation that would leave too little is refused before it starts. Always
// true under no such limit.
bool hasRoom(qint64 bytes = 0);

// A vips image that reads the picture's own memory: Grayscale8 gives one B_W band, RGB32 three sRGB bands,
// ARGB32 four, RGB888 and RGBX8888/RGBA8888 likewise. Row padding and Qt's byte order are undone lazily,
// so nothing is copied until an operation pulls the pixels. The QImage must stay alive and unchanged for
// as long as any image made from the result is used. Throws vips::VError for other formats.
vips::VImage wrap(const QImage& image);

// The pixels of a vips image (its whole pipeline computed once) as a new QImage: one band gives
// Grayscale8, three RGB32, four ARGB32; other band formats are cast to 8 bits first. A null QImage when
// the result cannot be computed or memory runs out.
QImage toQImage(const vips::VImage& image);

// The picture's bytes as they lie in memory, one unsigned-char band per byte of a pixel (1, 2 or 4 bands),
// without any meaning given to them: what turns and mirrors move pixel for pixel, whatever the depth. Not
// for 1-bit pictures. The same lifetime rule as wrap. Throws vips::VError for other formats.
vips::VImage wrapRaw(const QImage& image);

// A vips image of wrapRaw's kind (bands = bytes per pixel of like's format) computed into a new QImage of
// like's format and colour table. A null QImage when it cannot be computed or memory runs out.
QImage fromRaw(const vips::VImage& image, const QImage& like);

// Computes a vips image straight into a picture's memory, in Qt's byte order: target is Grayscale8,
// RGB32 or ARGB32 of the image's size (already allocated). One band is grey, three R, G, B, four R, G, B
// and alpha; RGB32 gets an opaque fourth byte, grey targets take the luma of colour. No intermediate
// picture is made. bgr: three or four bands already in memory order (B, G, R, A). Throws vips::VError
// when libvips fails.
void writeInto(const vips::VImage& image, QImage& target, bool bgr = false);

// Encoder settings. quality 1..100 (JPEG); compression 0..9 (PNG); tiffCompression a TIFF compression tag
// (LZW, Deflate or PackBits; 0 or any other: none).
struct EncodeOptions {
    int quality = 91;
    int compression = 6;
    int tiffCompression = 0;
};

// Encodes a picture as JPEG (".jpg"), PNG (".png") or TIFF (".tif") straight into out, streaming the
// rows through the encoder. False with out cleared on failure; error then says why.
bool encode(const QImage& image, const char* suffix, const EncodeOptions& options, QByteArray& out,
            QString* error = nullptr);

// The same encoders writing straight into a device opened for writing (a file being saved), the rows
// streamed through: nothing of the file's size is held in memory. TIFF moves the device's position back
// to patch its directory, so the device must seek. False on failure, error then says why; writeFailed
// tells a device that refused the bytes (a full disk) from an encoder's failure.
bool encode(const QImage& image, const char* suffix, const EncodeOptions& options, QIODevice& out,
            QString* error = nullptr, bool* writeFailed = nullptr);

// The same writers and settings for a vips image that is no picture of the program (8-bit sRGB or grey,
// as a loader streams it into the saver): a JPEG gets dotsPerMeterX/Y as its JFIF resolution (0: none
// known, an aspect ratio only).
bool encode(const vips::VImage& image, int dotsPerMeterX, int dotsPerMeterY, const char* suffix,
            const EncodeOptions& options, QIODevice& out, QString* error = nullptr, bool* writeFailed = nullptr);

} // namespace kv::vipsbridge
