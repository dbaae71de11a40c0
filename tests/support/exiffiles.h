// Camera JPEGs made here: a picture written by Qt with an Exif block laid in after its first segment, the
// block naming a camera, a date taken and how the camera was held (the orientation tag, 1 to 8).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

namespace kvtest {

inline constexpr char kExifCamera[] = "Kolvane Test Camera";
inline constexpr char kExifTaken[] = "2026:06:01 10:20:30";

// The APP1 segment: Exif header, a little-endian TIFF whose first directory holds Make, Orientation and
// DateTime.
inline QByteArray exifSegment(int orientation) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const QByteArray make = QByteArray(kExifCamera) + '\0';
    const QByteArray taken = QByteArray(kExifTaken) + '\0';
    const int entries = 3;
    const quint32 dataAt = 8 + 2 + entries * 12 + 4;
    auto put16 = [&tiff](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&tiff](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char(v >> (8 * i)));
    };
    put16(entries);
    put16(0x010F), put16(2), put32(quint32(make.size())), put32(dataAt);
    put16(0x0112), put16(3), put32(1), put16(quint16(orientation)), put16(0);
    put16(0x0132), put16(2), put32(quint32(taken.size())), put32(dataAt + quint32(make.size()));
    put32(0);
    tiff += make + taken;
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    return segment + body;
}

// The Exif segment of a JPEG's bytes ("" when it has none).
inline QByteArray exifSegmentOf(const QByteArray& jpeg) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (marker == 0xE1 && jpeg.mid(at + 4, 6) == QByteArray("Exif\0\0", 6)) return jpeg.mid(at, 2 + length);
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return {};
}

// The orientation tag of an Exif segment made by exifSegment (0 when there is none).
inline int exifOrientation(const QByteArray& segment) {
    const QByteArray tiff = segment.mid(10);
    if (!tiff.startsWith("II")) return 0;
    const int entries = qFromLittleEndian<quint16>(tiff.constData() + 8);
    for (int i = 0; i < entries; ++i) {
        const char* e = tiff.constData() + 10 + 12 * i;
        if (10 + 12 * (i + 1) > tiff.size()) break;
        if (qFromLittleEndian<quint16>(e) == 0x0112) return qFromLittleEndian<quint16>(e + 8);
    }
    return 0;
}

// Writes `picture` as a JPEG with the Exif segment of `orientation` after its JFIF segment.
inline bool writeExifJpeg(const QString& file, const QImage& picture, int orientation, int quality = 95) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", quality)) return false;
    qsizetype at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0) at += 2 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    jpeg.insert(at, exifSegment(orientation));
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size();
}

} // namespace kvtest
