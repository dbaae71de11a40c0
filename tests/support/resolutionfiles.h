// Pictures whose files state a resolution or none, in TIFF, PNG, JPEG and BMP, and what a file states, read
// from its bytes (libtiff for a TIFF): the pHYs chunk of a PNG, the JFIF segment of a JPEG, the header of a
// BMP. None of it goes through the program's readers.
#pragma once

#include "pngfiles.h"
#include "tifffiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <optional>
#include <utility>

namespace kvtest {

// A coloured picture of 48 x 32 with a pattern, so a turn or a mirror shows.
inline QImage resolutionPicture() {
    QImage img(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 5) & 255, (y * 7) & 255, (x * y) & 255));
    return img;
}

inline quint32 bytesNumber(const QByteArray& b, qsizetype at, int n, bool bigEndian) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v |= quint32(quint8(b[at + (bigEndian ? n - 1 - i : i)])) << (8 * i);
    return v;
}

// A file of `ext` ("tif", "png", "jpg", "bmp") stating `dpi` (0: no resolution at all: a TIFF without its
// three fields, a PNG without pHYs, a JPEG whose JFIF unit is 0, a BMP of 0 pixels per metre).
// `palette`: a PNG or BMP of 8 bits a pixel over a colour table (written by Qt's own writers again).
inline bool writeResolutionFile(const QString& file, const QString& ext, int dpi, bool palette = false) {
    const QImage picture = resolutionPicture();
    if (ext == QLatin1String("tif")) {
        TiffPagesSaying f;
        f.pictures = {picture};
        f.dpi = float(dpi);
        return writeTiffPagesSaying(file, f);
    }
    QImage img = palette ? picture.convertToFormat(QImage::Format_Indexed8) : picture;
    if (dpi > 0) {
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, ext == QLatin1String("jpg") ? "JPEG" : ext.toUpper().toLatin1().constData(), 95))
        return false;
    if (dpi == 0 && ext == QLatin1String("png")) {
        QByteArray out = bytes.left(8);
        for (qsizetype at = 8; at + 12 <= bytes.size();) {
            const qsizetype length = bytesNumber(bytes, at, 4, true);
            if (bytes.mid(at + 4, 4) != "pHYs") out += bytes.mid(at, 12 + length);
            at += 12 + length;
        }
        bytes = out;
    } else if (dpi == 0 && ext == QLatin1String("jpg")) {
        if (bytes.mid(6, 5) != QByteArray("JFIF\0", 5)) return false;
        bytes[13] = 0;
        bytes.replace(14, 4, QByteArray("\x00\x01\x00\x01", 4));
    } else if (dpi == 0 && ext == QLatin1String("bmp")) {
        bytes.replace(38, 8, QByteArray(8, '\0'));
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The resolution a TIFF (first page), PNG, JPEG or BMP file states, in dots per inch (x, y); nullopt when it
// states none. `how` says what was found ("" for a file of none of these kinds).
inline std::optional<std::pair<int, int>> statedResolution(const QString& file, QString* how = nullptr) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    const auto say = [how](const char* text) {
        if (how) *how = QString::fromLatin1(text);
    };
    if (b.startsWith("II") || b.startsWith("MM")) {
        say("tiff");
        const TiffPageSays s = tiffPageSays(file, 0);
        if (!s.hasXRes && !s.hasYRes && !s.hasUnit) return std::nullopt;
        if (!s.hasXRes || !s.hasYRes) return std::pair{-1, -1}; // a field alone: neither none nor a resolution
        const double perInch = s.unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (s.unit == RESUNIT_NONE) return std::pair{-2, -2};
        return std::pair{int(qRound(s.xres * perInch)), int(qRound(s.yres * perInch))};
    }
    if (b.startsWith("\x89PNG")) {
        say("png");
        for (qsizetype at = 8; at + 12 <= b.size();) {
            const qsizetype length = bytesNumber(b, at, 4, true);
            const QByteArray type = b.mid(at + 4, 4);
            if (type == "IDAT") break;
            if (type == "pHYs" && length >= 9) {
                if (b[at + 16] != 1) return std::pair{-2, -2};
                return std::pair{int(qRound(bytesNumber(b, at + 8, 4, true) * 0.0254)),
                                 int(qRound(bytesNumber(b, at + 12, 4, true) * 0.0254))};
            }
            at += 12 + length;
        }
        return std::nullopt;
    }
    if (b.startsWith("\xFF\xD8")) {
        say("jpeg");
        if (b.mid(2, 2) != "\xFF\xE0" || b.mid(6, 5) != QByteArray("JFIF\0", 5)) return std::nullopt;
        const int unit = quint8(b[13]);
        const int x = int(bytesNumber(b, 14, 2, true)), y = int(bytesNumber(b, 16, 2, true));
        if (unit == 0) return std::nullopt;
        if (unit == 2) return std::pair{int(qRound(x * 2.54)), int(qRound(y * 2.54))};
        return std::pair{x, y};
    }
    if (b.startsWith("BM") && b.size() >= 54) {
        say("bmp");
        const qint32 x = qint32(bytesNumber(b, 38, 4, false)), y = qint32(bytesNumber(b, 42, 4, false));
        if (x <= 0 && y <= 0) return std::nullopt;
        return std::pair{int(qRound(x * 0.0254)), int(qRound(y * 0.0254))};
    }
    return std::nullopt;
}

} // namespace kvtest
