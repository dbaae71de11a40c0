// A picture whose file stated no resolution, and the files written of it saying none. The mark is a text key
// of the QImage: Qt's own operations (copy, scale, turn, convert) carry an image's texts wherever they carry
// its dots per metre, and a QImage cannot hold "none" in those.
#include "platform/imaging/imaging_resolution.h"

#include "platform/imaging/imaging_codec_parts.h"

#include <QBuffer>
#include <QColorSpace>
#include <limits>

namespace kv::imaging {

namespace {

const QString kNoResolution = QStringLiteral("kolvane-no-resolution");

bool resolutionTag(quint64 tag) { return tag == 282 || tag == 283 || tag == 296; }

} // namespace

bool statesNoResolution(const QImage& image) {
    return image.text(kNoResolution) == QLatin1String("1");
}

void markNoResolution(QImage& image, bool none) {
    // A key once set cannot be taken off a QImage: "not marked" is any other value.
    if (none) image.setText(kNoResolution, QStringLiteral("1"));
    else if (image.textKeys().contains(kNoResolution)) image.setText(kNoResolution, QString());
}

void takeResolution(QImage& out, const QImage& like) {
    // Only what differs: setting a picture's metadata copies the pixels it shares with another.
    if (out.dotsPerMeterX() != like.dotsPerMeterX()) out.setDotsPerMeterX(like.dotsPerMeterX());
    if (out.dotsPerMeterY() != like.dotsPerMeterY()) out.setDotsPerMeterY(like.dotsPerMeterY());
    if (statesNoResolution(out) != statesNoResolution(like)) markNoResolution(out, statesNoResolution(like));
}

QImage withoutMark(const QImage& image) {
    if (!image.textKeys().contains(kNoResolution)) return image;
    // The same pixels under a picture without the key (Qt's PNG and JPEG writers write every text of it).
    QImage clean(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    clean.setColorTable(image.colorTable());
    clean.setDotsPerMeterX(image.dotsPerMeterX());
    clean.setDotsPerMeterY(image.dotsPerMeterY());
    clean.setOffset(image.offset());
    clean.setColorSpace(image.colorSpace());
    for (const QString& key : image.textKeys())
        if (key != kNoResolution) clean.setText(key, image.text(key));
    return clean;
}

std::vector<std::pair<qint64, QByteArray>> tiffResolutionPatches(QIODevice& device, const std::vector<bool>& pages) {
    std::vector<std::pair<qint64, QByteArray>> patches;
    const TiffChain chain = tiffChain(device, std::numeric_limits<int>::max());
    size_t index = 0;
    const bool big = chain.bigTiff;
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, offsetBytes = big ? 8 : 4;
    for (const TiffDirectory& dir : chain.pages) {
        const size_t page = index++;
        if (!pages.empty() && (page >= pages.size() || !pages[page])) continue;
        if (!device.seek(dir.offset)) break;
        const QByteArray head = device.read(countBytes);
        if (head.size() != countBytes) break;
        const quint64 count = numberAt(head.constData(), countBytes, chain.bigEndian);
        const qint64 tableBytes = qint64(count) * entryBytes + offsetBytes;
        if (count > 0xFFFF || dir.offset + countBytes + tableBytes > device.size()) break;
        const QByteArray table = device.read(tableBytes);
        if (table.size() != tableBytes) break;
        QByteArray kept;
        quint64 left = 0;
        for (quint64 i = 0; i < count; ++i) {
            const qint64 at = qint64(i) * entryBytes;
            if (resolutionTag(numberAt(table.constData() + at, 2, chain.bigEndian))) continue;
            kept += table.mid(at, entryBytes);
            ++left;
        }
        if (left == count) continue;
        // The table shortened in place, its link to the next page after it, the rest of its old room zeros.
        QByteArray patch(countBytes, '\0');
        putNumber(patch.data(), left, countBytes, chain.bigEndian);
        patch += kept;
        patch += table.right(offsetBytes);
        patch += QByteArray(qsizetype(countBytes + tableBytes - patch.size()), '\0');
        patches.emplace_back(dir.offset, patch);
    }
    return patches;
}

void unsayResolution(QByteArray& bytes, int format) {
    unsayResolution(bytes, format, {});
}

void unsayResolution(QByteArray& bytes, int format, const std::vector<bool>& tiffPages) {
    if (format == 3) {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return;
        const auto patches = tiffResolutionPatches(buffer, tiffPages);
        buffer.close();
        for (const auto& [at, patch] : patches)
            bytes.replace(at, patch.size(), patch);
    } else if (format == 75 && bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        // Every pHYs chunk before the pixels goes.
        qint64 at = 8;
        while (at + 12 <= bytes.size()) {
            const qint64 length = qint64(numberAt(bytes.constData() + at, 4, true));
            const QByteArray type = bytes.mid(at + 4, 4);
            if (type == "IDAT" || length > bytes.size() - at - 12) break;
            if (type == "pHYs") bytes.remove(at, length + 12);
            else at += length + 12;
        }
    } else if (format == 10 && bytes.size() >= 20 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 &&
               uchar(bytes[2]) == 0xFF && uchar(bytes[3]) == 0xE0 && bytes.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        // The JFIF segment's unit "none": its densities are an aspect ratio only, here square pixels.
        bytes[13] = 0;
        putNumber(bytes.data() + 14, 1, 2, true);
        putNumber(bytes.data() + 16, 1, 2, true);
    } else if (format == 6 && bytes.startsWith("BM") && bytes.size() >= 54 &&
               numberAt(bytes.constData() + 14, 4, false) >= 40) {
        // Pixels per metre zero: no resolution stated.
        putNumber(bytes.data() + 38, 0, 4, false);
        putNumber(bytes.data() + 42, 0, 4, false);
    }
}

} // namespace kv::imaging
