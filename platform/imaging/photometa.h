// What a photo's file says of it besides its pixels: the Exif (camera, date taken, place, orientation, the
// camera's thumbnail), XMP, IPTC and the colour profile. One reader (exiv2) for every road that shows,
// saves or converts a photo, so the window, the thumbnails and batch convert turn it alike; a file written
// from the picture gets that data made true of what it holds.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QIODevice;

namespace kv::imaging {

// What a file written holds, for the metadata laid into it to tell: its pixel size, resolution, whether it
// is grey, and a picture to make the camera's thumbnail from (a null one: the thumbnail is left out).
struct WrittenPicture {
    QSize size;
    int xdpi = 96;
    int ydpi = 96;
    bool grey = false;
    QImage thumbnailFrom;
    static WrittenPicture of(const QImage& picture);
};

class PhotoMetadata {
  public:
    PhotoMetadata();
    ~PhotoMetadata();
    PhotoMetadata(const PhotoMetadata&);
    PhotoMetadata& operator=(const PhotoMetadata&);

    // Read from a JPEG, PNG or TIFF (any other file, or one that cannot be read, holds none). Only a
    // regular file is opened; a name is never taken for an address.
    static PhotoMetadata read(const QString& path);
    // The same from a device: a file by its name, anything else by its bytes.
    static PhotoMetadata read(QIODevice& device);

    bool isEmpty() const;
    // How the camera was held (Exif orientation 1 to 8, whatever its stored type); 1 when it says none.
    int orientation() const;
    // The resolution the Exif states, in dots per inch; false where it states none usable.
    bool exifResolution(int& xdpi, int& ydpi) const;

    // `encoded` (a whole JPEG, PNG or TIFF file of `picture`) with this data laid in, made true of the
    // picture written: orientation 1 in the Exif and the XMP (the pixels are upright), the picture's pixel
    // sizes and resolution, the camera's thumbnail made again from the picture (JPEG) or left out, and
    // the colour profile only where it is of the colour model written. `encoded` as it is where nothing is
    // kept or its format holds none; empty when exiv2 fails to write it.
    QByteArray laidInto(const QByteArray& encoded, const QImage& picture) const;
    QByteArray laidInto(const QByteArray& encoded, const WrittenPicture& written) const;
    // The same for a file just written (a new file of the caller's, not yet the user's); false on failure.
    bool layInto(const QString& path, const WrittenPicture& written) const;
    // Whether the camera put a thumbnail in (one is made again for a JPEG written).
    bool hasThumbnail() const;

    // exiv2's own lists, kept in the implementation.
    struct Data;

  private:
    std::shared_ptr<const Data> d;
};

// The formats (by number) a photo's metadata is laid into: JPEG, PNG and TIFF.
inline bool holdsPhotoMetadata(int format) { return format == 10 || format == 75 || format == 3; }

// The orientation a photo's file states (1 when none), by the one reader above.
int photoOrientation(QIODevice& device);
int photoOrientation(const QString& path);

// The Qt formats whose pictures are turned by the orientation above: a JPEG or PNG (Qt's own readers miss
// a LONG entry and a PNG's eXIf). A TIFF's pages each keep their own, read by libtiff on every road.
inline bool turnedByMetadata(const QByteArray& coder) { return coder == "jpeg" || coder == "png"; }

// A picture turned as an orientation of 1 to 8 says (as the camera was held), and its size so turned.
QImage turnedAsHeld(const QImage& image, int orientation);
QSize turnedSize(QSize size, int orientation);

// A JPEG's JFIF segment states a resolution (units of inches or centimetres): a file that states none
// there takes its Exif resolution.
bool jfifStatesResolution(const QByteArray& head);

} // namespace kv::imaging
