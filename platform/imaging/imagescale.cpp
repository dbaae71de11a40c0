/*
 * Scales pictures smoothly. Palette formats are first widened to 32-bit colour, premultiplied ARGB
 * when the picture has alpha, so the filter can blend colours. A null picture or an empty size
 * gives a null image, and the same size returns the picture itself.
 */
#include "platform/imaging/imagescale.h"

namespace kv::imaging {

bool isPaletteImage(const QImage& img) {
    switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return true;
    default:
        return false;
    }
}

QImage smoothScaled(const QImage& img, const QSize& size) {
    if (img.isNull() || size.isEmpty()) return {};
    if (size == img.size()) return img;
    if (!isPaletteImage(img)) return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage colour = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    return colour.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace kv::imaging
