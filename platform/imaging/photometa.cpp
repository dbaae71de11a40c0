// A photo's metadata through exiv2: read once, laid into the files written from the picture.
#include "platform/imaging/photometa.h"
#include "platform/imaging/imaging_resolution.h"

#include "platform/files/userfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <mutex>
#include <string>

namespace kv::imaging {

struct PhotoMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    QByteArray icc;
};

namespace {

void startExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Its XMP parser is set up once, before threads share it; its warnings about damaged files are
        // the reader's business, not the terminal's.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

bool photoType(int type) {
    return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::png || type == Exiv2::ImageType::tiff;
}

std::shared_ptr<PhotoMetadata::Data> readFrom(Exiv2::BasicIo::AutoPtr io) {
    startExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get() || !photoType(image->imageType())) return {};
        image->readMetadata();
        auto data = std::make_shared<PhotoMetadata::Data>();
        data->exif = image->exifData();
        data->xmp = image->xmpData();
        data->iptc = image->iptcData();
        if (image->iccProfileDefined())
            data->icc = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_),
                                   int(image->iccProfile()->size_));
        if (data->exif.empty() && data->xmp.empty() && data->iptc.empty() && data->icc.isEmpty()) return {};
        return data;
    } catch (const std::exception&) {
        return {};
    }
}

// The tags that describe how a TIFF stores its own pixels: the file written has its own.
bool storageTag(uint16_t tag) {
    switch (tag) {
    case 0x00FE: case 0x0100: case 0x0101: case 0x0102: case 0x0103: case 0x0106: case 0x010A:
    case 0x0111: case 0x0115: case 0x0116: case 0x0117: case 0x011C: case 0x013D: case 0x0140:
    case 0x0142: case 0x0143: case 0x0144: case 0x0145: case 0x0152: case 0x0153: case 0x015B:
    case 0x0211: case 0x0212: case 0x0213: case 0x014A:
        return true;
    default:
        return false;
    }
}

// The directories of the file's other pictures: a TIFF's other pages (its second one is exiv2's
// "Thumbnail"), sub-images and their thumbnails. They describe pixels of the file they were read from; the
// file written has its own, or none.
bool otherPicture(const std::string& group, bool tiff) {
    const auto numbered = [&](const char* stem) {
        const size_t n = std::char_traits<char>::length(stem);
        return group.size() > n && group.compare(0, n, stem) == 0 &&
               std::all_of(group.begin() + long(n), group.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return (tiff && group == "Thumbnail") || numbered("Image") || numbered("SubImage") || numbered("SubThumb");
}

// The camera's thumbnail made again from the picture: at most 160 x 160, as cameras make them.
QByteArray thumbnailOf(const QImage& picture) {
    const QImage small = picture.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    return writer.write(small) ? out : QByteArray();
}

// The ICC colour space the file written holds: grey for a grey picture, else RGB.
bool profileFits(const QByteArray& icc, bool grey) {
    if (icc.size() < 128) return false;
    return icc.mid(16, 4) == (grey ? QByteArrayLiteral("GRAY") : QByteArrayLiteral("RGB "));
}

bool hadThumbnail(const Exiv2::ExifData& exif) {
    return Exiv2::ExifThumbC(exif).copy().size_ > 0 ||
           exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.Compression")) != exif.end();
}

void setIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) it->setValue(value);
}

void applyTo(Exiv2::Image& out, const PhotoMetadata::Data& d, const WrittenPicture& picture) {
    const bool jpeg = out.imageType() == Exiv2::ImageType::jpeg;
    const bool tiff = out.imageType() == Exiv2::ImageType::tiff;
    const int xdpi = picture.xdpi, ydpi = picture.ydpi;
    Exiv2::ExifData exif = d.exif;
    if (!exif.empty()) {
        const bool had = hadThumbnail(exif);
        // What is read of the photo is its first picture's; the other pictures of the file written (the
        // pages of a TIFF) keep their own directories, laid back below.
        for (auto it = exif.begin(); it != exif.end();) {
            if ((it->groupName() == "Image" && storageTag(it->tag())) || otherPicture(it->groupName(), true))
                it = exif.erase(it);
            else ++it;
        }
        // The pixels written are upright, of the picture's size and resolution.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(picture.size.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(picture.size.height());
        if (xdpi <= 0 || ydpi <= 0) {
            for (const char* key : {"Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit"})
                if (const auto it = exif.findKey(Exiv2::ExifKey(key)); it != exif.end()) exif.erase(it);
        } else {
            exif["Exif.Image.XResolution"] = Exiv2::URational(xdpi, 1);
            exif["Exif.Image.YResolution"] = Exiv2::URational(ydpi, 1);
            exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        }
        // The camera's thumbnail shows the old pixels as the file stored them: it is made again, for a
        // JPEG, from the picture written; elsewhere it goes.
        Exiv2::ExifThumb thumb(exif);
        thumb.erase();
        if (had && jpeg && !picture.thumbnailFrom.isNull()) {
            const QByteArray small = thumbnailOf(picture.thumbnailFrom);
            if (!small.isEmpty())
                thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(small.constData()), long(small.size()),
                                       Exiv2::URational(72, 1), Exiv2::URational(72, 1), 2);
        }
    }
    if (tiff)
        for (const Exiv2::Exifdatum& own : out.exifData())
            if (otherPicture(own.groupName(), true)) exif.add(own);
    Exiv2::XmpData xmp = d.xmp;
    if (!xmp.empty()) {
        setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
        setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(picture.size.width()));
        setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(picture.size.height()));
        setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(picture.size.width()));
        setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(picture.size.height()));
        if (xdpi <= 0 || ydpi <= 0) {
            for (const char* key : {"Xmp.tiff.XResolution", "Xmp.tiff.YResolution", "Xmp.tiff.ResolutionUnit"})
                if (const auto it = xmp.findKey(Exiv2::XmpKey(key)); it != xmp.end()) xmp.erase(it);
        } else {
            setIfPresent(xmp, "Xmp.tiff.XResolution", std::to_string(xdpi) + "/1");
            setIfPresent(xmp, "Xmp.tiff.YResolution", std::to_string(ydpi) + "/1");
            setIfPresent(xmp, "Xmp.tiff.ResolutionUnit", "2");
        }
        // An XMP thumbnail is the old picture too.
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (it->key().rfind("Xmp.xmp.Thumbnails", 0) == 0) it = xmp.erase(it);
            else ++it;
        }
    }
    out.setExifData(exif);
    out.setXmpData(xmp);
    out.setIptcData(d.iptc);
    if (profileFits(d.icc, picture.grey)) {
        Exiv2::DataBuf icc(reinterpret_cast<const Exiv2::byte*>(d.icc.constData()), long(d.icc.size()));
        out.setIccProfile(icc, false);
    }
    out.writeMetadata();
}

} // namespace

PhotoMetadata::PhotoMetadata() = default;
PhotoMetadata::~PhotoMetadata() = default;
PhotoMetadata::PhotoMetadata(const PhotoMetadata&) = default;
PhotoMetadata& PhotoMetadata::operator=(const PhotoMetadata&) = default;

PhotoMetadata PhotoMetadata::read(const QString& path) {
    PhotoMetadata m;
    if (path.isEmpty() || userfile::examine(path) != userfile::Opened::Ok) return m;
    m.d = readFrom(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(QFile::encodeName(path).toStdString())));
    return m;
}

PhotoMetadata PhotoMetadata::read(QIODevice& device) {
    if (const auto* file = qobject_cast<QFile*>(&device); file && !file->fileName().isEmpty())
        return read(file->fileName());
    PhotoMetadata m;
    if (device.isSequential()) return m;
    // A buffer's bytes are read where they lie.
    // A device a reader has read from lies past its start: the metadata is read from the start all the same.
    const auto* buffer = qobject_cast<QBuffer*>(&device);
    QByteArray bytes;
    if (buffer) {
        bytes = buffer->data();
    } else {
        const qint64 at = device.pos();
        if (!device.seek(0)) return m;
        bytes = device.peek(device.size());
        device.seek(at);
    }
    m.d = readFrom(Exiv2::BasicIo::AutoPtr(
        new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()))));
    return m;
}

bool PhotoMetadata::isEmpty() const { return !d; }

int PhotoMetadata::orientation() const {
    if (!d) return 1;
    const auto it = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == d->exif.end() || it->count() < 1) return 1;
    const long o = it->toLong();
    return o >= 1 && o <= 8 ? int(o) : 1;
}

bool PhotoMetadata::exifResolution(int& xdpi, int& ydpi) const {
    if (!d) return false;
    const auto x = d->exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    const auto y = d->exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
    if (x == d->exif.end() || y == d->exif.end()) return false;
    const auto unit = d->exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    // Inches unless it says centimetres; "no unit" states an aspect, no resolution.
    const long u = unit == d->exif.end() ? 2 : unit->toLong();
    if (u != 2 && u != 3) return false;
    const double scale = u == 3 ? 2.54 : 1.0;
    const double fx = x->toFloat() * scale, fy = y->toFloat() * scale;
    if (!(fx >= 1 && fx <= 65535 && fy >= 1 && fy <= 65535)) return false;
    xdpi = qRound(fx);
    ydpi = qRound(fy);
    return true;
}

WrittenPicture WrittenPicture::of(const QImage& picture) {
    WrittenPicture w;
    w.size = picture.size();
    w.xdpi = qBound(1, qRound(picture.dotsPerMeterX() * 0.0254), 65535);
    w.ydpi = qBound(1, qRound(picture.dotsPerMeterY() * 0.0254), 65535);
    // A picture whose file stated no resolution: 0, none (the data laid in states none either).
    if (statesNoResolution(picture)) w.xdpi = w.ydpi = 0;
    w.grey = picture.format() == QImage::Format_Grayscale8 || picture.format() == QImage::Format_Grayscale16;
    w.thumbnailFrom = picture;
    return w;
}

bool PhotoMetadata::hasThumbnail() const { return d && hadThumbnail(d->exif); }

QByteArray PhotoMetadata::laidInto(const QByteArray& encoded, const QImage& picture) const {
    return laidInto(encoded, WrittenPicture::of(picture));
}

QByteArray PhotoMetadata::laidInto(const QByteArray& encoded, const WrittenPicture& picture) const {
    if (!d) return encoded;
    startExiv2();
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get() || !photoType(image->imageType())) return encoded;
        image->readMetadata();
        applyTo(*image, *d, picture);
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return {};
        const Exiv2::DataBuf bytes = io.read(io.size());
        io.close();
        return QByteArray(reinterpret_cast<const char*>(bytes.pData_), int(bytes.size_));
    } catch (const std::exception&) {
        return {};
    }
}

bool PhotoMetadata::layInto(const QString& path, const WrittenPicture& picture) const {
    if (!d) return true;
    startExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(QFile::encodeName(path).toStdString())));
        if (!image.get() || !photoType(image->imageType())) return true;
        image->readMetadata();
        applyTo(*image, *d, picture);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int photoOrientation(QIODevice& device) { return PhotoMetadata::read(device).orientation(); }
int photoOrientation(const QString& path) { return PhotoMetadata::read(path).orientation(); }

QImage turnedAsHeld(const QImage& image, int orientation) {
    if (orientation <= 1 || orientation > 8 || image.isNull()) return image;
    // Mirrored first, then turned a quarter clockwise where the orientation says so.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5 || orientation == 8;
    QImage out = mirror || flip ? image.mirrored(mirror, flip) : image;
    if (orientation >= 5) out = out.transformed(QTransform().rotate(90));
    return out;
}

QSize turnedSize(QSize size, int orientation) { return orientation >= 5 && orientation <= 8 ? size.transposed() : size; }

bool jfifStatesResolution(const QByteArray& head) {
    if (head.size() < 18 || !head.startsWith("\xFF\xD8\xFF\xE0") || head.mid(6, 5) != QByteArray("JFIF\0", 5))
        return false;
    const int units = uchar(head[13]);
    const int x = uchar(head[14]) << 8 | uchar(head[15]), y = uchar(head[16]) << 8 | uchar(head[17]);
    return (units == 1 || units == 2) && x > 0 && y > 0;
}

} // namespace kv::imaging
