// What a save keeps of the file it replaces, and how a photo is turned as it is shown: the pages of a TIFF the
// user did not touch, a photo's camera data, the orientation a camera wrote.
#pragma once

#include "platform/imaging/imaging.h"
#include "platform/imaging/photometa.h"

#include <QByteArray>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <vector>

namespace kv::imaging {

// Writes a TIFF of several pages again with its page `page` (from 1) replaced by `picture`. Every other page
// is copied as it lies in the file, its directory and its strips or tiles byte for byte, so it keeps its
// bits per sample, samples, compression and resolution, and the work is one pass over the file with one
// page's directory in memory at a time. The replaced page is written with that page's own compression and
// says of itself what the old page said (its kind, resolution, page number and name, its words), nothing of
// that where the old page said nothing; a photo's `metadata` is laid into it. `listedPages`: the pages a
// reader of the file counts; a chain of directories that ends before them fails, as writing it would leave
// pages out. Result 0 or the error
// number (a page that cannot be read: `failedPage` names it, from 1, of `totalPages`; `why` adds what is
// wrong with it, or with the file when no page is named), or -1 when the file holds what a copy cannot carry
// (an old-style JPEG page's tables), for the caller to write every page again instead. Each directory and
// each block of data is written once however often the file names it, and the work is bounded by a small
// multiple of the file's size: a file that names more is refused and kept as it was.
int replaceTiffPage(const QString& path, int page, const ImagingPage& picture, int listedPages, int& failedPage,
                    int& totalPages, QString& why, const PhotoMetadata& metadata = PhotoMetadata());
// The compression of a TIFF's page (from 1; its tag 259), on a device or in the file at path; 0 when it holds
// no TIFF (classic or BigTIFF), no such page, or the tag cannot be read.
int tiffCompression(QIODevice& device, int page);
int tiffFileCompression(const QString& path, int page);

// The size of the reader's picture as it is shown: turned as the file's orientation says.
QSize orientedSize(const QImageReader& reader);
// encode and encodeToFile (imaging_codec.h) with a TIFF's compression given to a single page too, and a
// photo's metadata laid into the JPEG, PNG or TIFF written, made true of it.
int encode(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
           QByteArray& out, int tiffCompression);
int encodeToFile(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
                 const QString& path, int tiffCompression, const PhotoMetadata& metadata);

} // namespace kv::imaging
