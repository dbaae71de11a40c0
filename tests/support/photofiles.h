// Camera photos made and read back here with exiv2: Exif (orientation of either stored type, camera, date
// taken, pixel sizes, resolution, a thumbnail), XMP, a colour profile, a JFIF segment stating no resolution,
// fill bytes before the Exif segment, a PNG's eXIf chunk.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <cstring>

#include <exiv2/exiv2.hpp>

namespace kvtest {

inline constexpr char kPhotoCamera[] = "Kolvane Photo Camera";
inline constexpr char kPhotoTaken[] = "2025:04:03 02:01:00";

// A picture whose top half is red and bottom half blue as stored.
inline QImage redOverBlue(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

// A picture whose left half is red and right half blue as stored: red on top once turned by orientation 6.
inline QImage redBesideBlue(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

// A colour profile of 128 header bytes and no tags, stating its colour space ("RGB ", "CMYK", "GRAY").
inline QByteArray profileOf(const char* space) {
    QByteArray icc(132, '\0');
    qToBigEndian<quint32>(quint32(icc.size()), icc.data());
    std::memcpy(icc.data() + 12, "mntr", 4);
    std::memcpy(icc.data() + 16, space, 4);
    std::memcpy(icc.data() + 20, "XYZ ", 4);
    std::memcpy(icc.data() + 36, "acsp", 4);
    return icc;
}

struct PhotoSpec {
    int orientation = 6;
    bool longOrientation = false; // the tag stored as a LONG
    bool thumbnail = true;        // the camera's, of the stored pixels
    int xmpOrientation = 0;       // Xmp.tiff.Orientation (0: none)
    const char* profile = nullptr;
    bool jfifWithoutUnits = false; // JFIF density "none 1x1", the Exif saying 300 dpi
};

inline QByteArray jpegBytes(const QImage& img, int quality = 92) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", quality);
    return out;
}

// Writes `stored` as a camera JPEG described by `spec`.
inline bool writePhoto(const QString& file, const QImage& stored, const PhotoSpec& spec) {
    QByteArray jpeg = jpegBytes(stored);
    if (spec.jfifWithoutUnits && jpeg.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        jpeg[13] = 0;
        jpeg[14] = 0, jpeg[15] = 1, jpeg[16] = 0, jpeg[17] = 1;
    }
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) return false;
    }
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString(), false);
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = std::string(kPhotoCamera);
    exif["Exif.Photo.DateTimeOriginal"] = std::string(kPhotoTaken);
    if (spec.longOrientation) exif["Exif.Image.Orientation"] = uint32_t(spec.orientation);
    else exif["Exif.Image.Orientation"] = uint16_t(spec.orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    if (spec.thumbnail) {
        const QByteArray small = jpegBytes(stored.scaled(stored.width() / 4, stored.height() / 4), 80);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(small.constData()),
                                                long(small.size()), Exiv2::URational(72, 1),
                                                Exiv2::URational(72, 1), 2);
    }
    if (spec.xmpOrientation) {
        image->xmpData()["Xmp.tiff.Orientation"] = std::to_string(spec.xmpOrientation);
        image->xmpData()["Xmp.exif.PixelXDimension"] = std::to_string(stored.width());
    }
    if (spec.profile) {
        const QByteArray icc = profileOf(spec.profile);
        Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
        image->setIccProfile(buf, false);
    }
    image->writeMetadata();
    return true;
}

// What a file holds, read back by exiv2.
struct PhotoRead {
    bool opened = false;
    int orientation = 0; // 0: none
    QString make;
    QString taken;
    QSize pixelSize;      // Exif.Photo.PixelX/YDimension
    int xmpOrientation = 0;
    QSize xmpPixelSize;   // width only where the XMP states one
    QImage thumbnail;
    QByteArray profileSpace; // "" without a profile
    double xres = 0;
};

inline PhotoRead readPhoto(const QString& file) {
    PhotoRead r;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString(), false);
        image->readMetadata();
        r.opened = true;
        const Exiv2::ExifData& exif = image->exifData();
        const auto value = [&](const char* key) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? std::string() : it->toString();
        };
        const auto number = [&](const char* key) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? 0L : it->toLong();
        };
        r.orientation = int(number("Exif.Image.Orientation"));
        r.make = QString::fromStdString(value("Exif.Image.Make"));
        r.taken = QString::fromStdString(value("Exif.Photo.DateTimeOriginal"));
        r.pixelSize = QSize(int(number("Exif.Photo.PixelXDimension")), int(number("Exif.Photo.PixelYDimension")));
        if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution")); it != exif.end())
            r.xres = it->toFloat();
        const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(exif).copy();
        if (thumb.size_ > 0)
            r.thumbnail = QImage::fromData(QByteArray(reinterpret_cast<const char*>(thumb.pData_), int(thumb.size_)));
        const Exiv2::XmpData& xmp = image->xmpData();
        if (const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")); it != xmp.end())
            r.xmpOrientation = int(it->toLong());
        if (const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.exif.PixelXDimension")); it != xmp.end())
            r.xmpPixelSize = QSize(int(it->toLong()), 0);
        if (image->iccProfileDefined())
            r.profileSpace = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_) + 16, 4);
    } catch (const std::exception&) {
    }
    return r;
}

// A JPEG file's bytes with fill bytes (0xFF) before its Exif segment.
inline QByteArray withFillBeforeExif(const QByteArray& jpeg) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xE1)
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    QByteArray out = jpeg;
    out.insert(at, QByteArray(3, char(0xFF)));
    return out;
}

inline quint32 pngCrc(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// `picture` as a PNG with an eXIf chunk (before its pixels) naming the camera and the orientation.
inline bool writeExifPng(const QString& file, const QImage& picture, int orientation) {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    if (!picture.save(&b, "PNG")) return false;
    // A big-endian TIFF: Make and Orientation.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    const QByteArray make = QByteArray(kPhotoCamera) + '\0';
    auto put16 = [&tiff](quint16 v) { tiff.append(char(v >> 8)).append(char(v & 0xFF)); };
    auto put32 = [&tiff](quint32 v) {
        for (int i = 3; i >= 0; --i)
            tiff.append(char(v >> (8 * i)));
    };
    put16(2);
    put16(0x010F), put16(2), put32(quint32(make.size())), put32(8 + 2 + 2 * 12 + 4);
    put16(0x0112), put16(3), put32(1), put16(quint16(orientation)), put16(0);
    put32(0);
    tiff += make;
    QByteArray chunk;
    chunk.resize(4);
    qToBigEndian<quint32>(quint32(tiff.size()), chunk.data());
    const QByteArray typed = QByteArray("eXIf") + tiff;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(typed), crc.data());
    chunk += crc;
    png.insert(png.indexOf("IDAT") - 4, chunk);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(png) == png.size();
}

} // namespace kvtest
