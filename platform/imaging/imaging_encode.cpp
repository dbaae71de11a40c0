// Encoding pages into files: the depth each writer takes and the writer for each format. Apart from the
// decoders, as the libvips writers need a library the decoder helper should not load.
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/imaging/imaging_keep.h"

#include "platform/files/savefile.h"

#include <algorithm>

namespace kv::imaging {

namespace {

// Pages in the depth the format's writer takes, or the error that stops the save.
struct Prepared {
    int error = 0;
    const FormatSpec* spec = nullptr;
    std::vector<ImagingPage> ready;
    int mask = 0;
};

Prepared prepare(const std::vector<ImagingPage>& pages, int format, int bits, bool multiPage) {
    Prepared p;
    if (pages.empty() || pages.front().image.isNull()) {
        p.error = IMG_ERR_INVALID_BITMAP;
        return p;
    }
    if (bits != 0 && !validBits(bits)) {
        p.error = IMG_ERR_INVALID_BITS;
        return p;
    }
    p.spec = formatSpec(format);
    if (!p.spec || p.spec->writer == Codec::None) {
        p.error = IMG_ERR_INVALID_FORMAT;
        return p;
    }
    const size_t count = multiPage && p.spec->multiPage ? pages.size() : 1;
    p.ready.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ImagingPage page = convertBits(pages[i], bits);
        if (page.image.isNull()) {
            p.error = IMG_ERR_NO_MEMORY;
            return p;
        }
        p.mask = depthForWriter(page, p.spec->depths);
        page = toWriterDepth(page, p.mask);
        if (page.image.isNull()) {
            p.error = IMG_ERR_NO_MEMORY;
            return p;
        }
        // An animation's frame keeps its time through the depth change.
        page.delayMs = pages[i].delayMs;
        p.ready.push_back(std::move(page));
    }
    return p;
}

// Whether the libvips writer takes the prepared pages (one page of JPEG, PNG or TIFF, a TIFF without a
// compression asked for).
bool byVips(const Prepared& p, int format, int tiffCompression) {
    return p.spec->writer == Codec::Qt && !(format == 3 && (p.ready.size() > 1 || tiffCompression != 0)) &&
           vipsWrites(format, static_cast<unsigned>(p.mask));
}

int encodeBy(const Prepared& p, int format, int qfactor, QByteArray& out, int tiffCompression) {
    const std::vector<ImagingPage>& ready = p.ready;
    if (p.spec->writer == Codec::Eps) return epsEncode(ready.front(), out);
    if (p.spec->writer == Codec::Own) return ownEncode(ready.front(), format, out);
    if (p.spec->writer == Codec::Magick) {
        QByteArray coder = p.spec->coder;
        if (format == 1 && ready.size() > 1) coder = "DCX";
        return magickEncode(ready, coder, 0, out);
    }
    if (format == 3 && (ready.size() > 1 || tiffCompression != 0))
        return magickEncode(ready, "TIFF", tiffCompression, out);
    if (byVips(p, format, tiffCompression)) return vipsEncode(ready.front(), format, qfactor, out);
    return qtEncode(ready.front(), *p.spec, p.mask, qfactor, out);
}

// The pages (from 0) of pictures whose files stated no resolution; empty when none is.
std::vector<bool> pagesWithoutResolution(const Prepared& p) {
    std::vector<bool> none;
    for (const ImagingPage& page : p.ready)
        none.push_back(statesNoResolution(page.image));
    if (std::find(none.begin(), none.end(), true) == none.end()) none.clear();
    return none;
}

// The file written says no resolution where its picture's file said none and the format can say so.
int encodePrepared(const Prepared& p, int format, int qfactor, QByteArray& out, int tiffCompression = 0) {
    if (const int err = encodeBy(p, format, qfactor, out, tiffCompression)) return err;
    if (const std::vector<bool> none = pagesWithoutResolution(p); !none.empty()) unsayResolution(out, format, none);
    return IMG_SUCCESS;
}

} // namespace

Depth writtenDepth(const ImagingPage& page, int format, int bits) {
    const FormatSpec* spec = formatSpec(format);
    if (!spec || spec->writer == Codec::None || page.image.isNull() || (bits != 0 && !validBits(bits))) return {};
    const ImagingPage at = convertBits(page, bits);
    if (at.image.isNull()) return {};
    const int mask = depthForWriter(at, spec->depths);
    return {bitsOfMask(mask), mask == G8 || mask == G16};
}

bool losesDeepSamples(const Depth& held, const Depth& written) {
    return written.bits > 0 && held.sampleBits() > 8 && written.sampleBits() <= 8;
}

int encode(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
           QByteArray& out) {
    return encode(pages, format, bits, qfactor, multiPage, out, 0);
}

int encode(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
           QByteArray& out, int tiffCompression) {
    initCodecs();
    out.clear();
    const Prepared p = prepare(pages, format, bits, multiPage);
    if (p.error != 0) return p.error;
    return encodePrepared(p, format, qfactor, out, tiffCompression);
}

int encodeToFile(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
                 const QString& path, int tiffCompression) {
    return encodeToFile(pages, format, bits, qfactor, multiPage, path, tiffCompression, PhotoMetadata());
}

int encodeToFile(const std::vector<ImagingPage>& pages, int format, int bits, int qfactor, bool multiPage,
                 const QString& path, int tiffCompression, const PhotoMetadata& metadata) {
    initCodecs();
    const Prepared p = prepare(pages, format, bits, multiPage);
    if (p.error != 0) return p.error;
    const bool withMetadata = holdsPhotoMetadata(format) && !metadata.isEmpty();
    const bool streamed = byVips(p, format, tiffCompression) && !withMetadata;
    QByteArray bytes;
    if (!streamed) {
        if (const int err = encodePrepared(p, format, qfactor, bytes, tiffCompression)) return err;
        // A photo's data that cannot be laid in fails the save rather than going unsaid.
        if (withMetadata && (bytes = metadata.laidInto(bytes, p.ready.front().image)).isEmpty())
            return IMG_ERR_WRITE;
        if (const std::vector<bool> none = pagesWithoutResolution(p); withMetadata && !none.empty())
            unsayResolution(bytes, format, none);
    }
    files::SaveFile out(path);
    // A full disk or a refusal keeps its own number, so the user learns why.
    const auto failed = [&out](int otherwise) {
        const int n = out.errorNumber();
        return n == ERR_DISK_FULL || n == ERR_PERMISSION_DENIED || n == ERR_PATH_NOT_FOUND ? n : otherwise;
    };
    if (!out.open()) return failed(IMG_ERR_OPEN);
    if (streamed) {
        if (const int err = vipsEncode(p.ready.front(), format, qfactor, out)) {
            out.cancel();
            return failed(err);
        }
    } else if (out.write(bytes) != bytes.size()) {
        out.cancel();
        return failed(IMG_ERR_WRITE);
    }
    return out.commit() ? IMG_SUCCESS : failed(IMG_ERR_WRITE);
}

} // namespace kv::imaging
