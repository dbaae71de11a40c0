// Pictures whose files stated no resolution: the mark they carry, and the files written of them saying none.
#pragma once

#include "platform/imaging/imaging_codec.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <utility>
#include <vector>

namespace kv::imaging {

// A picture whose file stated no resolution carries a mark (a text key, which Qt's operations copy wherever
// they copy the dots per metre); the writers then write none where the format can say so: a TIFF leaves out
// its resolution fields, a PNG its pHYs chunk, a JPEG's JFIF says unit 0 (square pixels), a BMP 0 pixels per
// metre. The dots per metre of a marked picture are the default of a new one.
bool statesNoResolution(const QImage& image);
void markNoResolution(QImage& image, bool none);
// out takes like's resolution: its dots per metre, and the mark of none.
void takeResolution(QImage& out, const QImage& like);
// The picture as a writer of Qt's is given it: the same pixels without the mark (Qt's PNG and JPEG writers
// write every text of a picture into the file).
QImage withoutMark(const QImage& image);
// A file of that format (3, 10, 75, 6) just encoded made to state no resolution, as above; other formats and
// bytes that are not of the format are left as they are.
void unsayResolution(QByteArray& bytes, int format);
// The same with a TIFF's pages (from 0) that are to state none; every page when it is empty.
void unsayResolution(QByteArray& bytes, int format, const std::vector<bool>& tiffPages);
// The same for a TIFF on a device: the directories to write back where they lie (each shortened in place by
// its resolution fields), of the pages (from 0) `pages` names, every page when it is empty.
std::vector<std::pair<qint64, QByteArray>> tiffResolutionPatches(QIODevice& device,
                                                                 const std::vector<bool>& pages = {});

// Whether page `index` (from 0) of a TIFF's chain states a resolution: both densities, in inches or
// centimetres (a unit "none" gives an aspect ratio only).
bool tiffStatesResolution(QIODevice& device, const TiffChain& chain, int index);

} // namespace kv::imaging
