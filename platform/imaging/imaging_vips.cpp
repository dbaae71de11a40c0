// The libvips writer of the imaging layer: JPEG, PNG and TIFF of true-colour and grey pictures. Indexed
// and 1-bit pictures stay with the Qt writers, which keep their palettes exact.
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/vipsbridge.h"

namespace kv::imaging {

bool vipsWrites(int format, unsigned mask) {
    const bool formatTaken = format == 10 || format == 75 || format == 3;
    return formatTaken && (mask == D24 || mask == G8) && vipsbridge::start();
}

namespace {

const char* suffixOf(int format) {
    return format == 10 ? ".jpg" : format == 75 ? ".png" : ".tif";
}

vipsbridge::EncodeOptions optionsOf(int qfactor) {
    vipsbridge::EncodeOptions options;
    options.quality = qualityForFactor(qfactor);
    return options;
}

int errorOf(const QString& error) {
    return error == QLatin1String("out of memory") ? IMG_ERR_NO_MEMORY : IMG_ERR_GENERAL;
}

} // namespace

int vipsEncode(const ImagingPage& page, int format, int qfactor, QByteArray& out) {
    QString error;
    if (vipsbridge::encode(page.image, suffixOf(format), optionsOf(qfactor), out, &error)) return IMG_SUCCESS;
    return errorOf(error);
}

int vipsEncode(const ImagingPage& page, int format, int qfactor, QIODevice& out) {
    QString error;
    bool writeFailed = false;
    if (vipsbridge::encode(page.image, suffixOf(format), optionsOf(qfactor), out, &error, &writeFailed))
        return IMG_SUCCESS;
    return writeFailed ? IMG_ERR_WRITE : errorOf(error);
}

} // namespace kv::imaging
