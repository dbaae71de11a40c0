// The libvips writer of the imaging layer: JPEG, PNG and TIFF of true-colour and grey pictures. Indexed
// and 1-bit pictures stay with the Qt writers, which keep their palettes exact.
#include "platform/imaging_codec.h"
#include "platform/vipsbridge.h"

namespace kv::imaging {

bool vipsWrites(int format, unsigned mask) {
    const bool formatTaken = format == 10 || format == 75 || format == 3;
    return formatTaken && (mask == D24 || mask == G8) && vipsbridge::start();
}

int vipsEncode(const ImagingPage& page, int format, int qfactor, QByteArray& out) {
    const char* suffix = format == 10 ? ".jpg" : format == 75 ? ".png" : ".tif";
    vipsbridge::EncodeOptions options;
    options.quality = qualityForFactor(qfactor);
    QString error;
    if (vipsbridge::encode(page.image, suffix, options, out, &error)) return IMG_SUCCESS;
    return error == QLatin1String("out of memory") ? IMG_ERR_NO_MEMORY : IMG_ERR_GENERAL;
}

} // namespace kv::imaging
