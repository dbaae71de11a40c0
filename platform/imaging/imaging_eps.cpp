// Encapsulated PostScript: written by our own small encoder (an image operator over compressed data) and
// read by rendering the page with Ghostscript in its safe mode. The file's bytes go to Ghostscript through
// a pipe; no name, path or option of the user's ever reaches it.
#include "platform/imaging/imaging_codec.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <QCoreApplication>
#include <csignal>
#include <sys/resource.h>

namespace kv::imaging {

namespace {

constexpr int kEpsDpi = 72;

quint32 le32(const QByteArray& b, qsizetype i) {
    if (b.size() < i + 4) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + i);
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

// The PostScript part of a file (a DOS EPS file wraps it with a binary header and previews).
QByteArray postScriptPart(const QByteArray& bytes) {
    if (!bytes.startsWith("\xC5\xD0\xD3\xC6")) return bytes;
    const qint64 offset = le32(bytes, 4);
    const qint64 length = le32(bytes, 8);
    if (offset <= 0 || length <= 0 || offset + length > bytes.size()) return {};
    return bytes.mid(offset, length);
}

// Width and height in points from the bounding box comment; empty when there is none.
QSize boundingBox(const QByteArray& ps) {
    static const QRegularExpression re(QStringLiteral(
        R"(%%BoundingBox:[ \t]*(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+))"));
    auto find = [&](const QByteArray& part) -> QSize {
        const QRegularExpressionMatch m = re.match(QString::fromLatin1(part));
        if (!m.hasMatch()) return {};
        const double llx = m.captured(1).toDouble(), lly = m.captured(2).toDouble();
        const double urx = m.captured(3).toDouble(), ury = m.captured(4).toDouble();
        const double w = std::ceil(urx - llx), h = std::ceil(ury - lly);
        if (!(w >= 1 && h >= 1 && w <= 65535 && h <= 65535)) return {};
        return {static_cast<int>(w), static_cast<int>(h)};
    };
    const QSize head = find(ps.left(64 * 1024));
    if (head.isValid()) return head;
    return find(ps.right(64 * 1024)); // "(atend)": the box follows the page
}

QByteArray ascii85(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size() * 5 / 4 + in.size() / 60 + 16);
    int column = 0;
    auto put = [&](char c) {
        out += c;
        if (++column == 75) {
            out += '\n';
            column = 0;
        }
    };
    const auto* p = reinterpret_cast<const unsigned char*>(in.constData());
    const qsizetype n = in.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint32 v = quint32(p[i]) << 24 | quint32(p[i + 1]) << 16 | quint32(p[i + 2]) << 8 | p[i + 3];
        if (v == 0) {
            put('z');
            continue;
        }
        char c[5];
        for (int k = 4; k >= 0; --k) {
            c[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        for (char ch : c)
            put(ch);
    }
    if (i < n) {
        const qsizetype rest = n - i;
        quint32 v = 0;
        for (int k = 0; k < 4; ++k)
            v = v << 8 | (k < rest ? p[i + k] : 0u);
        char c[5];
        for (int k = 4; k >= 0; --k) {
            c[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        for (qsizetype k = 0; k <= rest; ++k)
            put(c[k]);
    }
    out += "~>\n";
    return out;
}

// The length of the first whole PNG stream at the start of the bytes (through its IEND chunk); 0 while
// it is not whole yet.
qsizetype firstPngLength(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1A\n")) return 0;
    qsizetype pos = 8;
    while (pos + 12 <= b.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + pos);
        const qint64 length = qint64(p[0]) << 24 | qint64(p[1]) << 16 | qint64(p[2]) << 8 | p[3];
        if (length > b.size()) return 0;
        const qsizetype end = pos + 12 + qsizetype(length);
        if (end > b.size()) return 0;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return end;
        pos = end;
    }
    return 0;
}

} // namespace

int epsEncode(const ImagingPage& page, QByteArray& out) {
    const QImage& img = page.image;
    const int w = img.width(), h = img.height();
    QByteArray raw;
    QByteArray space;
    int bpc = 8;
    QByteArray decodeArray;
    if (img.format() == QImage::Format_Mono) {
        // One bit per sample, 1 white: light palette entries become 1.
        const bool zeroLight = qGray(img.color(0)) >= 128;
        const bool oneLight = img.colorCount() > 1 && qGray(img.color(1)) >= 128;
        const qsizetype rowBytes = (w + 7) / 8;
        raw.resize(rowBytes * h);
        for (int y = 0; y < h; ++y) {
            const uchar* s = img.constScanLine(y);
            uchar* d = reinterpret_cast<uchar*>(raw.data()) + rowBytes * y;
            for (qsizetype b = 0; b < rowBytes; ++b) {
                const uchar v = s[b];
                d[b] = zeroLight ? (oneLight ? 0xFF : static_cast<uchar>(~v)) : (oneLight ? v : 0);
            }
        }
        space = "/DeviceGray";
        bpc = 1;
        decodeArray = "[0 1]";
    } else if (img.format() == QImage::Format_Grayscale8) {
        raw.resize(qsizetype(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(raw.data() + qsizetype(w) * y, img.constScanLine(y), size_t(w));
        space = "/DeviceGray";
        decodeArray = "[0 1]";
    } else {
        const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
        if (rgb.isNull()) return IMG_ERR_NO_MEMORY;
        raw.resize(qsizetype(w) * h * 3);
        for (int y = 0; y < h; ++y)
            std::memcpy(raw.data() + qsizetype(w) * 3 * y, rgb.constScanLine(y), size_t(w) * 3);
        space = "/DeviceRGB";
        decodeArray = "[0 1 0 1 0 1]";
    }
    // qCompress gives a zlib stream behind a 4-byte length: FlateDecode takes the stream.
    const QByteArray packed = qCompress(raw, 6).mid(4);
    raw.clear();
    const QByteArray W = QByteArray::number(w), H = QByteArray::number(h);
    out = "%!PS-Adobe-3.0 EPSF-3.0\n"
          "%%Creator: Kolvanex\n"
          "%%BoundingBox: 0 0 " +
          W + ' ' + H +
          "\n"
          "%%LanguageLevel: 3\n"
          "%%Pages: 1\n"
          "%%EndComments\n"
          "%%Page: 1 1\n"
          "save\n" +
          W + ' ' + H + " scale\n" + space +
          " setcolorspace\n"
          "<< /ImageType 1 /Width " +
          W + " /Height " + H + " /BitsPerComponent " + QByteArray::number(bpc) + " /Decode " + decodeArray +
          " /ImageMatrix [" + W + " 0 0 -" + H + " 0 " + H +
          "]\n"
          "/DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
    out += ascii85(packed);
    out += "restore\nshowpage\n%%Trailer\n%%EOF\n";
    return IMG_SUCCESS;
}

Info epsPing(const QByteArray& bytes) {
    Info info;
    info.format = 16;
    const QSize box = boundingBox(postScriptPart(bytes));
    if (!box.isValid()) {
        info.error = IMG_ERR_INVALID_FORMAT;
        return info;
    }
    info.width = box.width();
    info.height = box.height();
    info.bits = 24;
    info.totalPages = 1;
    info.xres = info.yres = kEpsDpi;
    return info;
}

Decoded epsDecode(const QByteArray& bytes) {
    Decoded d;
    d.format = 16;
    const QByteArray ps = postScriptPart(bytes);
    const QSize box = boundingBox(ps);
    if (!box.isValid()) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    // The budget is charged at the box before Ghostscript starts; the page size and resolution are fixed
    // to the box, so a file asking for a bigger page (setpagedevice) cannot make a bigger picture.
    if (pageCharge(box.width(), box.height(), 24) > pixelBudget()) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    // Safe mode lets Ghostscript read and write its temporary folder: that folder is a private, empty one
    // of this decode, removed afterwards, so nothing outside it can be created, read or deleted.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        d.error = IMG_ERR_READ;
        return d;
    }
    QProcess p;
    p.setProgram(gs);
    // Safe mode, the page cropped to the bounding box, only the first page, PostScript's own output kept
    // off the picture stream.
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-dNOPROMPT"), QStringLiteral("-dEPSCrop"),
                    QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dFIXEDRESOLUTION"),
                    QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(box.width()),
                    QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(box.height()), QStringLiteral("-dFirstPage=1"),
                    QStringLiteral("-dLastPage=1"), QStringLiteral("-r%1").arg(kEpsDpi),
                    QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-sstdout=%stderr"),
                    QStringLiteral("-sOutputFile=-"), QStringLiteral("-_")});
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    for (const char* name : {"TMPDIR", "TEMP", "TMP", "HOME"})
        env.insert(QLatin1String(name), scratch.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(scratch.path());
    // Ghostscript gets the decoder helper's limits: CPU time and address space.
    const HelperLimits limits = decoderLimits();
    const rlim_t cpu = rlim_t(limits.cpuSeconds);
    const rlim_t as = rlim_t(limits.addressSpace > 0 ? limits.addressSpace
                                                     : pixelBudget() + pixelBudget() / 2 + (qint64(1) << 30));
    p.setChildProcessModifier([cpu, as] {
        const rlimit c{cpu, cpu + 1};
        const rlimit a{as, as};
        ::setrlimit(RLIMIT_CPU, &c);
        ::setrlimit(RLIMIT_AS, &a);
    });
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(10000)) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    p.write(ps);
    p.closeWriteChannel();
    QByteArray png;
    // One page of the box's size as PNG: its rows, their filter bytes and stored-block overhead at worst.
    const qint64 rows = (qint64(box.width()) * 3 + 1) * box.height();
    const qint64 cap = rows + rows / 64 + (qint64(1) << 16);
    QDeadlineTimer deadline(std::min<qint64>(30000, limits.wall.count()));
    // On the window's thread the events go on while Ghostscript renders.
    const bool pump = onWindowThread();
    auto stop = [&](int error) {
        p.kill();
        p.waitForFinished(5000);
        d.error = error;
        return d;
    };
    // Ghostscript names memory running out on its error stream ("Error: /VMerror"); the rest of that stream
    // (and what the file prints) is only scanned for it, never kept.
    QByteArray errTail;
    bool outOfMemory = false;
    auto scanErrors = [&] {
        errTail += p.readAllStandardError();
        if (errTail.contains("/VMerror")) outOfMemory = true;
        if (errTail.size() > 16) errTail = errTail.right(16);
    };
    while (p.state() != QProcess::NotRunning) {
        if (pump) {
            p.waitForFinished(10);
            QCoreApplication::processEvents();
        } else {
            p.waitForFinished(200);
        }
        png += p.readAllStandardOutput();
        scanErrors();
        if (png.size() > cap) return stop(IMG_ERR_NO_MEMORY);
        // The first page is whole: what the file does after it (more pages, an endless loop) is not waited for.
        if (const qsizetype whole = firstPngLength(png)) {
            p.kill();
            p.waitForFinished(5000);
            png.truncate(whole);
            break;
        }
        // A page that takes longer than its limit is told as one too big to make, as the decoder helper's is.
        if (deadline.hasExpired()) return stop(IMG_ERR_NO_MEMORY);
    }
    const bool firstPageWhole = firstPngLength(png) > 0;
    if (!firstPageWhole) {
        png += p.readAllStandardOutput();
        scanErrors();
    }
    if (png.size() > cap) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    if (!firstPageWhole && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || png.isEmpty())) {
        // Ended by its CPU or file limit, or by the kernel for memory (a kill not sent here), or out of its
        // address space: the memory error. Anything else is a file it cannot render.
        const bool limited = p.exitStatus() == QProcess::CrashExit &&
                             (p.exitCode() == SIGXCPU || p.exitCode() == SIGXFSZ || p.exitCode() == SIGKILL);
        d.error = limited || outOfMemory ? IMG_ERR_NO_MEMORY : IMG_ERR_INVALID_FORMAT;
        return d;
    }
    QBuffer buf(&png);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "png");
    r.setAutoDetectImageFormat(false);
    const QSize rendered = r.size();
    if (!rendered.isValid() || rendered.width() > box.width() + 1 || rendered.height() > box.height() + 1) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    QImage img;
    if (!r.read(&img)) {
        d.error = IMG_ERR_INVALID_FORMAT;
        return d;
    }
    img.setDotsPerMeterX(qRound(kEpsDpi / 0.0254));
    img.setDotsPerMeterY(qRound(kEpsDpi / 0.0254));
    ImagingPage page = normalize(std::move(img));
    if (page.image.isNull()) {
        d.error = IMG_ERR_NO_MEMORY;
        return d;
    }
    d.pages.push_back(std::move(page));
    d.totalPages = 1;
    d.xres = d.yres = kEpsDpi;
    return d;
}

} // namespace kv::imaging
