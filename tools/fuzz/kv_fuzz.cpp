// Fuzz driver for the readers of outside files: the picture layer's Load, file information and thumbnail,
// the settings files and the text-file reader. It writes its own seeds (a small valid file of every picture
// format the layer reads, the settings files from the program's own writers), mutates them, and runs each
// input in a forked child under a CPU, memory and wall-clock limit (a child takes 50 inputs in turn; what
// goes wrong is pinned to the input it was on). Crashes, hangs and memory blow-ups are
// counted per target and each finding is saved as a file. Built only with -DKV_BUILD_FUZZ=ON.
#include "browse/thumbnails.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_keep.h"
#include "platform/mail/mail.h"
#include "platform/files/textfile.h"
#include "platform/files/zip.h"
#include "core/globals.h"
#include "core/settingsfiles.h"
// The readers of animations, BMP variants and the program's documents.
#include "media/mediapanel.h"
#include "media/slideshowfile.h"
#include "platform/text/richtext.h"
#include "print/printfile.h"
#include "tests/support/animfiles.h"
#include "tests/support/pngfiles.h"
#include "tests/support/printlayouts.h"
#include "tests/support/tifffiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <csignal>
#include <map>
#include <random>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

struct Seed {
    QString name; // with the suffix the reader is given
    QByteArray bytes;
};

struct Options {
    QStringList targets = {"load", "info", "thumbnail", "settings", "textfile"};
    qint64 helperInputs = 2000; // the helper target starts a process per risky input: fewer of them
    qint64 inputs = 50000;
    int jobs = 2;
    quint64 seed = 1;
    int wallMs = 15000;
    int cpuSeconds = 10;
    qint64 memoryMb = 3072;  // address space of a child
    qint64 blowUpMb = 1024;  // resident memory that counts as a blow-up
    QString out = QStringLiteral("fuzz-findings");
};

// ------------------------------------------------------------------------------------------ seeds

QImage sampleImage() {
    QImage img(24, 16, QImage::Format_ARGB32);
    img.fill(qRgba(250, 250, 240, 255));
    QPainter p(&img);
    p.fillRect(3, 2, 8, 9, QColor(200, 30, 40));
    p.fillRect(12, 6, 9, 7, QColor(20, 90, 200, 160));
    p.drawLine(0, 15, 23, 0);
    return img;
}

std::vector<Seed> pictureSeeds() {
    std::vector<Seed> seeds;
    ImagingBitmap bmp;
    bmp.setImage(sampleImage());
    QTemporaryDir dir;
    // Every format the layer writes, at each depth its writer holds.
    for (const imaging::FormatSpec& spec : imaging::formatTable()) {
        if (spec.writer == imaging::Codec::None) continue;
        const QString ext = spec.extensions.first().toLower();
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            const unsigned mask = bits == 1    ? imaging::D1
                                  : bits == 4  ? imaging::D4
                                  : bits == 8  ? (imaging::D8 | imaging::G8)
                                  : bits == 16 ? imaging::D16
                                  : bits == 24 ? imaging::D24
                                               : imaging::D32;
            if (!(spec.depths & mask)) continue;
            const QString file = dir.filePath(QStringLiteral("f%1-%2.%3").arg(spec.number).arg(bits).arg(ext));
            if (bmp.Save(file, spec.number, bits, 25, false) != 0) continue;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) seeds.push_back({QFileInfo(file).fileName(), f.readAll()});
        }
    }
    // Formats read here that the layer does not write.
    const QImage img = sampleImage();
    for (const char* fmt : {"webp", "wbmp", "icns", "tga"}) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter w(&buf, fmt);
        if (w.write(img)) seeds.push_back({QStringLiteral("seed.") + QLatin1String(fmt), bytes});
    }
    seeds.push_back({QStringLiteral("seed.mng"), kvtest::png::mngOf(img)});
    seeds.push_back({QStringLiteral("seed.svg"),
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\">"
                     "<rect x=\"2\" y=\"2\" width=\"10\" height=\"8\" fill=\"red\"/>"
                     "<text x=\"1\" y=\"15\" font-size=\"6\">Kv</text></svg>\n"});
    return seeds;
}

QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

std::vector<Seed> settingsSeeds() {
    ColorScheme colors;
    settings::setDefaultColors(colors);
    ProgramOptions options;
    settings::setDefaultOptions(options, QStringLiteral("/home/user/Kolvanex36"));
    return {{QStringLiteral("Options.INI"), crlf(settings::optionsFileLines(options))},
            {QStringLiteral("Colors.INI"), crlf(settings::colorsFileLines(colors))},
            {QStringLiteral("FoldFile.INI"), crlf({"/home/user/Pictures", "/home/user/Mail 2024", "/tmp"})}};
}

// ------------------------------------------------------------- animations, BMP variants, documents

// Targets of the program's own readers: "anim" (ANI, FLI, FLC), "bmp" (every BMP header kind and
// compression), "rtf", "slideshow", "printlayout", "playlist" and "tiffpages" (the copier of a TIFF's
// untouched pages). The picture ones call the decoder in the child itself (decodeHere), not through the
// helper, so a fault in the reader shows as the child's crash.
const QStringList kReaderTargets = {"anim", "bmp", "rtf", "slideshow", "printlayout", "playlist", "tiffpages"};

bool isReaderTarget(const QString& t) {
    return kReaderTargets.contains(t);
}

QByteArray le16(int v) {
    QByteArray b;
    kvtest::anim::put16(b, v);
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b;
    kvtest::anim::put32(b, v);
    return b;
}

// A 16 x 8 BMP in the header kind and compression given, its rows whole.
QByteArray handBmp(int dib, int bpp, int compression) {
    const int w = 16, h = 8;
    QByteArray header;
    QByteArray table, pixels;
    if (dib == 12) {
        header = le32(12) + le16(w) + le16(h) + le16(1) + le16(bpp);
        for (int i = 0; i < (1 << bpp); ++i)
            table += QByteArray(1, char(i * 9)) + char(255 - i) + char(i * 31);
    } else {
        if (bpp <= 8)
            for (int i = 0; i < (1 << bpp); ++i)
                table += QByteArray(1, char(i * 9)) + char(255 - i) + char(i * 31) + char(0);
        if (compression == 3) table = bpp == 16 ? le32(0xF800) + le32(0x07E0) + le32(0x001F)
                                                : le32(0xFF0000) + le32(0xFF00) + le32(0xFF);
        if (compression == 1 || compression == 2) {
            // Runs, a literal, an end of line per row, a delta and the end of the picture.
            for (int y = 0; y < h; ++y) {
                if (y == 5) {
                    pixels += QByteArray("\x00\x02\x03\x01", 4);
                    continue;
                }
                pixels += QByteArray(1, char(6)) + char(compression == 2 ? 0x12 : 3);
                pixels += QByteArray("\x00\x04", 2) + QByteArray(compression == 2 ? 2 : 4, char(0x45));
                pixels += QByteArray(1, char(6)) + char(compression == 2 ? 0x34 : 7);
                pixels += QByteArray("\x00\x00", 2);
            }
            pixels += QByteArray("\x00\x01", 2);
        } else {
            const int row = (w * bpp + 31) / 32 * 4;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < row; ++x)
                    pixels += char((x * 7 + y * 13) & 0xFF);
        }
        header = le32(quint32(dib)) + le32(w) + le32(h) + le16(1) + le16(bpp) + le32(quint32(compression)) +
                 le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
        header += QByteArray(dib - 40, '\0');
    }
    if (dib == 12) {
        const int row = (w * bpp + 31) / 32 * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < row; ++x)
                pixels += char((x * 5 + y * 3) & 0xFF);
    }
    const quint32 offset = quint32(14 + header.size() + table.size());
    return "BM" + le32(offset + quint32(pixels.size())) + le32(0) + le32(offset) + header + table + pixels;
}

std::vector<Seed> readerSeeds(const QString& target, const std::vector<Seed>& pictures) {
    using namespace kvtest::anim;
    std::vector<Seed> seeds;
    if (target == QLatin1String("anim")) {
        // The program reads these formats but does not write them: files made as its tests make them.
        const QList<QImage> frames{colourFrame(qRgb(255, 0, 0), 16), colourFrame(qRgb(0, 255, 0), 16)};
        seeds.push_back({QStringLiteral("seed.ani"), aniBytes(frames)});
        seeds.push_back({QStringLiteral("seq.ani"), aniBytes(frames, {6, 12, 3}, {0, 1, 0})});
        seeds.push_back({QStringLiteral("seed.flc"), flicBytes(sampleFlic(false, 3))});
        seeds.push_back({QStringLiteral("seed.fli"), flicBytes(sampleFlic(true, 3))});
    } else if (target == QLatin1String("bmp")) {
        // The layer's own BMPs at every depth it writes, and the header kinds and compressions it reads.
        for (const Seed& s : pictures)
            if (s.name.endsWith(QLatin1String(".bmp"))) seeds.push_back(s);
        const struct {
            int dib, bpp, compression;
        } kinds[] = {{12, 8, 0}, {12, 4, 0}, {40, 8, 1}, {40, 4, 2}, {40, 16, 3},
                     {40, 32, 3}, {56, 32, 3}, {108, 24, 0}, {124, 32, 3}, {64, 8, 0}};
        for (const auto& k : kinds)
            seeds.push_back({QStringLiteral("k%1-%2-%3.bmp").arg(k.dib).arg(k.bpp).arg(k.compression),
                             handBmp(k.dib, k.bpp, k.compression)});
    } else if (target == QLatin1String("rtf")) {
        // Nothing in the program writes RTF: a document with what the reader takes.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        sampleImage().save(&buf, "PNG");
        seeds.push_back({QStringLiteral("seed.rtf"),
                         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                         "\\pard\\qc\\li720\\fi-360 \\b bold\\b0 \\i it\\i0 \\ul u\\ul0 \\strike s\\strike0 "
                         "\\fs40 big\\fs24 \\cf1 red\\cf0 \\highlight2 hi\\highlight0 \\'e9\\u8364?\\tab t\\line l\\par "
                         "\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row "
                         "{\\*\\shppict{\\pict\\pngblip\\picwgoal360\\pichgoal240 " +
                             png.toHex() + "}}{\\*\\unknown skipped}\\par}"});
    } else if (target == QLatin1String("slideshow")) {
        seeds.push_back({QStringLiteral("seed.sls"),
                         slideshowfile::fileBytes(SlideShowSettings{},
                                                  {QStringLiteral("/home/user/Pictures/a.jpg"),
                                                   QStringLiteral("/home/user/Pictures/b b.png")},
                                                  {QStringLiteral("/home/user/Music/c.mp3")})});
    } else if (target == QLatin1String("printlayout")) {
        seeds.push_back({QStringLiteral("seed.kvp"), crlf(printfile::toLines(kvtest::sampleLayout()))});
    } else if (target == QLatin1String("tiffpages")) {
        // TIFFs of several pages: the layer's own (through ImageMagick, LZW and none), and hand-made ones of
        // each kind of structure the copier follows (strips named again, sub-directories, private entries
        // with long values, a reduced picture), classic and BigTIFF, each with a little of it.
        const QImage img = sampleImage();
        for (const int compression : {1, 5}) {
            std::vector<ImagingPage> pages;
            for (int i = 0; i < 3; ++i) {
                QImage page = img;
                if (i == 1) page.invertPixels();
                pages.push_back({page, 24});
            }
            QByteArray bytes;
            if (imaging::encode(pages, 3, 0, 0, true, bytes, compression) == 0)
                seeds.push_back({QStringLiteral("layer-%1.tif").arg(compression), bytes});
        }
        using kvtest::TiffFanout;
        for (const bool big : {false, true})
            for (const auto& [kind, name] : {std::pair{TiffFanout::SameStrip, "strips"},
                                              std::pair{TiffFanout::SubDirectories, "subdirs"},
                                              std::pair{TiffFanout::WholeFileEntries, "entries"},
                                              std::pair{TiffFanout::BigSubDirectory, "reduced"}})
                seeds.push_back({QStringLiteral("%1%2.tif").arg(QLatin1String(name), QLatin1String(big ? "-big" : "")),
                                 kvtest::hostileTiff(kind, big, 3, 64)});
    } else if (target == QLatin1String("playlist")) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("seed.PLST"));
        textfile::writeLines(file, {QStringLiteral("/home/user/Music/b.mp3"), QStringLiteral("/home/user/Music/a.wav"),
                                    QStringLiteral("/home/user/Video/c d.avi")});
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) seeds.push_back({QStringLiteral("seed.PLST"), f.readAll()});
    }
    return seeds;
}

// ------------------------------------------------------------------------------------------ zip and mail seeds

// Archives from the zip layer's own writer: pictures and text, deflated and stored, in subfolders.
std::vector<Seed> zipSeeds(const std::vector<Seed>& pictures) {
    std::vector<Seed> seeds;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub/deeper"));
    QStringList files;
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        files << dir.filePath(name);
    };
    put(QStringLiteral("notes.txt"), QByteArray("Kolvane zip seed\r\n").repeated(40));
    put(QStringLiteral("sub/Options.INI"), crlf({"[Options]", "Start=1"}));
    for (const Seed& s : pictures)
        if (s.name.endsWith(QLatin1String(".png")) || s.name.endsWith(QLatin1String(".bmp"))) {
            put(QStringLiteral("sub/deeper/") + s.name, s.bytes);
            if (files.size() >= 5) break;
        }
    const struct {
        const char* name;
        QStringList members;
    } sets[] = {{"all.zip", files}, {"one.zip", files.mid(0, 1)}, {"pictures.zip", files.mid(2)}};
    for (const auto& set : sets) {
        const QString zip = dir.filePath(QLatin1String(set.name));
        try {
            ZipArchiver z;
            z.workers = 1;
            z.create(zip, set.members);
        } catch (const KvError&) {
            continue;
        }
        QFile f(zip);
        if (f.open(QIODevice::ReadOnly)) seeds.push_back({QLatin1String(set.name), f.readAll()});
    }
    return seeds;
}

void runReaderTarget(const QString& target, const QString& file) {
    if (target == QLatin1String("anim") || target == QLatin1String("bmp")) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QString suffix = QFileInfo(file).suffix();
        (void)imaging::decodeHere(f, suffix, 1, ALL_PAGES, 0);
        f.seek(0);
        (void)imaging::decodeHere(f, suffix, 1, 1, 24);
        f.seek(0);
        (void)imaging::pingHere(f, suffix, 1);
        if (target == QLatin1String("bmp")) (void)browse::makeThumbnail(file, QSize(105, 105), 24);
    } else if (target == QLatin1String("rtf")) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return;
        QTextDocument doc;
        richtext::read(f.readAll(), doc);
        (void)richtext::countAsFile(doc);
    } else if (target == QLatin1String("slideshow")) {
        try {
            (void)slideshowfile::read(file);
        } catch (const KvError&) {
        }
    } else if (target == QLatin1String("printlayout")) {
        try {
            (void)printfile::read(file);
        } catch (const KvError&) {
        }
    } else if (target == QLatin1String("tiffpages")) {
        // The save over a TIFF after an edit of page 1, as the picture window does it: every other page
        // copied as it lies. What it writes is bounded twice: the file-size limit of the process (a write
        // past it fails), and a file written longer than a small multiple of the one it replaces is a
        // finding (an abort, saved as a crash).
        static const bool limited = [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{rlim_t(64) << 20, rlim_t(64) << 20};
            return setrlimit(RLIMIT_FSIZE, &size) == 0;
        }();
        (void)limited;
        const qint64 before = QFileInfo(file).size();
        ImagingPage picture{sampleImage().convertToFormat(QImage::Format_RGB32), 24};
        ImagingBitmap b;
        try {
            b.Load(file, 0, 1, 1);
            if (b.hasBitmap()) picture = b.currentPage();
        } catch (const KvError&) {
        }
        picture.image.invertPixels();
        int failedPage = 0, pages = 0;
        QString why;
        const int result = imaging::replaceTiffPage(file, 1, picture, 0, failedPage, pages, why);
        const qint64 after = QFileInfo(file).size();
        if (result == 0 && after > 3 * before + (qint64(2) << 20)) {
            fprintf(stderr, "tiffpages: %lld bytes written over %lld\n", static_cast<long long>(after),
                    static_cast<long long>(before));
            abort();
        }
    } else if (target == QLatin1String("playlist")) {
        // The media panel's own reading of a list file.
        try {
            (void)media::playListEntries(file);
        } catch (const KvError&) {
        }
    }
}

// Messages from the send half's own writer: plain, with attachments, an answer with thread headers.
std::vector<Seed> mailSeeds(const std::vector<Seed>& zips, const std::vector<Seed>& pictures) {
    std::vector<Seed> seeds;
    QTemporaryDir dir;
    QStringList files;
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        files << dir.filePath(name);
    };
    if (!zips.empty()) put(QStringLiteral("photos.zip"), zips.front().bytes);
    for (const Seed& s : pictures)
        if (s.name.endsWith(QLatin1String(".png"))) {
            put(QStringLiteral("lake.png"), s.bytes);
            break;
        }
    put(QStringLiteral("notes.txt"), "one\r\ntwo\r\n");
    mail::OutgoingMessage plain;
    plain.from = QStringLiteral("\"Dana Reyes\" <dana@example.test>");
    plain.to = QStringLiteral("bo@example.test");
    plain.subject = QStringLiteral("Pictures of the lake");
    plain.text = QStringLiteral("Hello,\r\nthe pictures.\r\n");
    mail::OutgoingMessage attached = plain;
    attached.attachments = files;
    mail::OutgoingMessage answer = plain;
    answer.subject = QStringLiteral("Re: Größe und Farbe");
    answer.text = QStringLiteral("\r\n\r\n> Line one\r\n> Zeile zwei äöü\r\n");
    answer.inReplyTo = QStringLiteral("<msg1@example.test>");
    answer.references = QStringLiteral("<msg0@example.test> <msg1@example.test>");
    answer.attachments = files.mid(files.size() - 1);
    int n = 0;
    for (const mail::OutgoingMessage* m : {&plain, &attached, &answer}) {
        try {
            seeds.push_back({QStringLiteral("mail%1.eml").arg(++n), mail::messageText(*m)});
        } catch (const KvError&) {
        }
    }
    return seeds;
}

// ------------------------------------------------------------------------------------------ mutations

QByteArray mutate(QByteArray b, std::mt19937_64& rng) {
    auto pick = [&](qint64 n) { return n <= 0 ? qint64(0) : qint64(rng() % quint64(n)); };
    const int rounds = 1 + int(pick(3));
    for (int r = 0; r < rounds; ++r) {
        if (b.isEmpty()) b = QByteArray(1, char(pick(256)));
        switch (pick(6)) {
        case 0: { // bit flips
            const int flips = 1 + int(pick(8));
            for (int i = 0; i < flips; ++i) {
                const qint64 at = pick(b.size());
                b[at] = char(b[at] ^ (1 << pick(8)));
            }
            break;
        }
        case 1: { // a run of one byte or of random bytes
            const qint64 at = pick(b.size());
            const qint64 len = std::min<qint64>(1 + pick(32), b.size() - at);
            const bool same = pick(2) == 0;
            const char v = char(pick(256));
            for (qint64 i = 0; i < len; ++i)
                b[at + i] = same ? v : char(pick(256));
            break;
        }
        case 2: // truncation
            b.truncate(pick(b.size()));
            break;
        case 3: { // a length or size field set huge (headers live near the start)
            const qint64 at = pick(std::min<qint64>(b.size(), 512));
            static const quint32 huge[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00FFFFFFu, 0xFFFFu, 0x10000u};
            const quint32 v = huge[pick(6)];
            const int width = pick(2) ? 4 : 2;
            for (int i = 0; i < width && at + i < b.size(); ++i)
                b[at + i] = char(pick(2) ? (v >> (8 * (width - 1 - i))) : (v >> (8 * i)));
            break;
        }
        case 4: { // a chunk doubled
            const qint64 at = pick(b.size());
            const qint64 len = std::min<qint64>(1 + pick(256), b.size() - at);
            b.insert(at + len, b.mid(at, len));
            break;
        }
        default: { // random bytes inserted or removed
            const qint64 at = pick(b.size());
            if (pick(2)) b.remove(at, std::min<qint64>(1 + pick(16), b.size() - at));
            else b.insert(at, QByteArray(int(1 + pick(16)), char(pick(256))));
            break;
        }
        }
    }
    return b;
}

// ------------------------------------------------------------------------------------------ targets

// The zip and received-mail targets; true when the target is one of them.
bool runArchiveOrMailTarget(const QString& target, const QString& file) {
    if (target == QLatin1String("zip")) {
        // Listing and unpacking into a fresh folder beside the input, removed afterwards.
        const QString out = file + QStringLiteral(".out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ZipArchiver z;
        z.limits.maxBytes = qint64(256) << 20;
        try {
            (void)z.list(file);
            (void)z.extract(file, out);
        } catch (const KvError&) {
        }
        QDir(out).removeRecursively();
        return true;
    }
    if (target == QLatin1String("mail")) {
        // A received message read whole and its attachments saved, as the inbox does when it shows one.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return true;
        const QByteArray raw = f.readAll();
        mail::ReceivedMessage m;
        QList<std::pair<QString, QByteArray>> found;
        mail::readReceivedMessage(raw, m, [&](const QString& name, const QByteArray& bytes) {
            found.append({name, bytes});
        });
        const QString out = file + QStringLiteral(".mail");
        QDir(out).removeRecursively();
        (void)mail::saveReceivedAttachments(out, found);
        (void)mail::htmlToText(QString::fromUtf8(raw.left(1 << 20)));
        QDir(out).removeRecursively();
        return true;
    }
    return false;
}

void runTarget(const QString& target, const QString& file) {
    if (runArchiveOrMailTarget(target, file)) return;
    if (isReaderTarget(target)) {
        runReaderTarget(target, file);
    } else if (target == QLatin1String("helper")) {
        // Load, with every risky format going through the decoder helper program itself.
        imaging::setForkedDecoderHelper(false);
        ImagingBitmap b;
        try {
            b.Load(file);
        } catch (const KvError&) {
        }
    } else if (target == QLatin1String("load")) {
        ImagingBitmap b;
        try {
            b.Load(file);
        } catch (const KvError&) {
        }
    } else if (target == QLatin1String("info")) {
        ImagingBitmap b;
        try {
            b.GetFileInfo(file);
        } catch (const KvError&) {
        }
    } else if (target == QLatin1String("thumbnail")) {
        (void)browse::makeThumbnail(file, QSize(105, 105), 24);
    } else if (target == QLatin1String("settings")) {
        ColorScheme c;
        ProgramOptions o;
        (void)settings::readOptionsFile(file, o);
        (void)settings::readColorsFile(file, c);
        (void)settings::readFolderListFile(file);
    } else if (target == QLatin1String("textfile")) {
        try {
            textfile::ItemReader r(textfile::readLines(file));
            for (int i = 0; i < 100000 && !r.atEnd(); ++i)
                (void)r.readValue();
        } catch (const KvError&) {
        }
    }
}

// ------------------------------------------------------------------------------------------ the run

struct Counts {
    qint64 inputs = 0, crashes = 0, hangs = 0, blowUps = 0;
    qint64 peakKb = 0;
    qint64 ms = 0;
};

// What a child tells its parent through shared memory: the input it is on and how it left it.
struct Progress {
    volatile int current = -1;
    volatile int blownUp = -1;
};

struct Input {
    QByteArray bytes;
    QString suffix;
};

void saveFinding(const Options& o, const QString& target, const char* kind, qint64 n, const Input& in) {
    const QString dir = o.out + QLatin1Char('/') + target;
    QDir().mkpath(dir);
    QFile f(QStringLiteral("%1/%2-%3.%4").arg(dir, QLatin1String(kind)).arg(n).arg(in.suffix));
    if (f.open(QIODevice::WriteOnly)) f.write(in.bytes);
}

struct Batch {
    std::vector<Input> inputs;
    QStringList files;
    Progress* progress = nullptr;
    int slot = 0;
};

// A forked child runs the batch's inputs one after another, each under its own wall-clock alarm; the
// address space and CPU limits hold for the child. A crash, hang or blow-up is pinned to the input the
// child was on, and the rest of the batch goes to a fresh child.
[[noreturn]] void runBatch(const Options& o, const QString& target, Batch& b) {
    const rlimit as{rlim_t(o.memoryMb) << 20, rlim_t(o.memoryMb) << 20};
    const rlimit core{0, 0};
    // 0: no address-space limit (a sanitizer build reserves terabytes of shadow memory).
    if (o.memoryMb > 0) setrlimit(RLIMIT_AS, &as);
    setrlimit(RLIMIT_CORE, &core);
    for (int i = 0; i < int(b.files.size()); ++i) {
        b.progress->current = i;
        // CPU time per input: the limit counts from what the child has used so far.
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        const rlim_t used = rlim_t(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec);
        const rlimit cpu{used + rlim_t(o.cpuSeconds), used + rlim_t(o.cpuSeconds) + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        alarm(unsigned((o.wallMs + 999) / 1000));
        runTarget(target, b.files[i]);
        alarm(0);
        getrusage(RUSAGE_SELF, &ru);
        if (ru.ru_maxrss > o.blowUpMb * 1024) {
            b.progress->blownUp = i;
            _exit(3);
        }
    }
    b.progress->current = int(b.files.size());
    _exit(0);
}

Counts fuzzTarget(const Options& o, const QString& target, const std::vector<Seed>& seeds, const QString& work) {
    Counts c;
    std::mt19937_64 rng(o.seed * 1000003u + quint64(qHash(target)));
    constexpr int kBatch = 50;
    auto* shared = static_cast<Progress*>(
        mmap(nullptr, sizeof(Progress) * size_t(o.jobs), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) qFatal("mmap failed");
    std::map<pid_t, Batch> running;
    std::vector<int> freeSlots;
    for (int i = 0; i < o.jobs; ++i)
        freeSlots.push_back(i);
    std::vector<Input> pending; // inputs of a batch cut short, run again in a fresh child
    QElapsedTimer total;
    total.start();
    qint64 made = 0, findings = 0, reported = 0;
    auto start = [&](int slot) {
        Batch b;
        b.slot = slot;
        while (int(b.inputs.size()) < kBatch && (!pending.empty() || made < o.inputs)) {
            if (!pending.empty()) {
                b.inputs.push_back(std::move(pending.back()));
                pending.pop_back();
            } else {
                const Seed& seed = seeds[rng() % seeds.size()];
                b.inputs.push_back({mutate(seed.bytes, rng), QFileInfo(seed.name).suffix()});
                ++made;
            }
        }
        for (int i = 0; i < int(b.inputs.size()); ++i) {
            const QString file = QStringLiteral("%1/s%2-%3.%4").arg(work).arg(slot).arg(i).arg(b.inputs[i].suffix);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(file));
            f.write(b.inputs[i].bytes);
            b.files << file;
        }
        b.progress = &shared[slot];
        b.progress->current = -1;
        b.progress->blownUp = -1;
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) runBatch(o, target, b);
        if (pid < 0) qFatal("fork failed");
        running.emplace(pid, std::move(b));
    };
    for (;;) {
        while (!freeSlots.empty() && (!pending.empty() || made < o.inputs)) {
            const int slot = freeSlots.back();
            freeSlots.pop_back();
            start(slot);
        }
        if (running.empty()) break;
        int status = 0;
        rusage ru{};
        const pid_t pid = wait4(-1, &status, 0, &ru);
        if (pid <= 0) continue;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Batch& b = it->second;
        c.peakKb = std::max<qint64>(c.peakKb, ru.ru_maxrss);
        const int n = int(b.inputs.size());
        const int at = std::clamp(int(b.progress->current), 0, n);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            c.inputs += n;
        } else {
            // Inputs before the one it was on are done; that one is the finding; the rest run again.
            c.inputs += at + (at < n ? 1 : 0);
            if (at < n) {
                const bool hang = WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM);
                const bool blown = WIFEXITED(status) && WEXITSTATUS(status) == 3 && b.progress->blownUp == at;
                if (blown) ++c.blowUps;
                else if (hang) ++c.hangs;
                else ++c.crashes;
                saveFinding(o, target, blown ? "memory" : hang ? "hang" : "crash", ++findings, b.inputs[size_t(at)]);
                for (int k = at + 1; k < n; ++k)
                    pending.push_back(std::move(b.inputs[size_t(k)]));
            }
        }
        freeSlots.push_back(b.slot);
        running.erase(it);
        if (c.inputs - reported >= 5000) {
            reported = c.inputs;
            fprintf(stderr, "%s: %lld inputs, %lld s\n", qPrintable(target), static_cast<long long>(c.inputs),
                    static_cast<long long>(total.elapsed() / 1000));
        }
    }
    munmap(shared, sizeof(Progress) * size_t(o.jobs));
    c.ms = total.elapsed();
    return c;
}

} // namespace

int main(int argc, char** argv) {
    // One thread per decoder: the children are forked from this process.
    qputenv("OMP_NUM_THREADS", "1");
    qputenv("MAGICK_THREAD_LIMIT", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = QApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--replay-target")) {
        // Findings of the zip and mail targets, run again in this process one after another.
        for (int i = 3; i < args.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!runArchiveOrMailTarget(args[2], args[i])) return 2;
            printf("%-40s %7lld ms\n", qPrintable(QFileInfo(args[i]).fileName()), static_cast<long long>(timer.elapsed()));
            fflush(stdout);
        }
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--replay")) {
        // Findings through the program's own road: Load, file information and thumbnail, risky decoders in
        // the helper program (limits as in the run: 10 s wall clock, 8 s CPU); the result and time of each.
        imaging::setDecoderHelper(QStringLiteral(KV_PROGRAM_DIR "/") + QLatin1String(imaging::kDecoderHelperName));
        imaging::setDecoderLimits({std::chrono::milliseconds(10000), 8, 0});
        imaging::initCodecs();
        for (int i = 2; i < args.size(); ++i) {
            for (const char* t : {"load", "info", "thumbnail"}) {
                QElapsedTimer timer;
                timer.start();
                int error = 0;
                if (QLatin1String(t) == QLatin1String("thumbnail")) {
                    error = browse::makeThumbnail(args[i], QSize(105, 105), 24).status;
                } else {
                    ImagingBitmap b;
                    try {
                        if (QLatin1String(t) == QLatin1String("load")) b.Load(args[i]);
                        else b.GetFileInfo(args[i]);
                    } catch (const KvError& e) {
                        error = e.number();
                    }
                }
                printf("%-40s %-9s %5d %7lld ms\n", qPrintable(QFileInfo(args[i]).fileName()), t, error,
                       static_cast<long long>(timer.elapsed()));
                fflush(stdout);
            }
        }
        return 0;
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--targets")) o.targets = v.split(QLatin1Char(',')), ++i;
        else if (a == QLatin1String("--inputs")) o.inputs = v.toLongLong(), ++i;
        else if (a == QLatin1String("--helper-inputs")) o.helperInputs = v.toLongLong(), ++i;
        else if (a == QLatin1String("--jobs")) o.jobs = std::max(1, v.toInt()), ++i;
        else if (a == QLatin1String("--seed")) o.seed = v.toULongLong(), ++i;
        else if (a == QLatin1String("--out")) o.out = v, ++i;
        else if (a == QLatin1String("--wall-ms")) o.wallMs = v.toInt(), ++i;
        else if (a == QLatin1String("--memory-mb")) o.memoryMb = v.toLongLong(), ++i;
        else {
            fprintf(stderr,
                    "usage: kv_fuzz [--targets load,info,thumbnail,settings,textfile,helper,\n"
                    "                          anim,bmp,rtf,slideshow,printlayout,playlist,tiffpages,zip,mail]\n"
                    "               [--inputs N]\n"
                    "               [--helper-inputs N] [--jobs N]\n"
                    "               [--seed N] [--out DIR] [--wall-ms MS] [--memory-mb MB]\n");
            return 2;
        }
    }
    imaging::setDecoderHelper(QStringLiteral(KV_PROGRAM_DIR "/") + QLatin1String(imaging::kDecoderHelperName));
    // The helper's limits, shortened so that a hang inside it shows within the child's wall clock. No
    // address-space limit for the helper either where the children have none: a sanitizer build's helper
    // could map nothing under the pixel budget's limit and would wait out its wall clock at every input.
    imaging::setDecoderLimits({std::chrono::milliseconds(o.wallMs * 2 / 3), std::max(1, o.cpuSeconds - 2),
                               o.memoryMb > 0 ? 0 : -1});
    imaging::initCodecs();
    // The risky decoders run in a fork of the child with the helper's limits and protocol, so a run of
    // 50,000 inputs does not start the helper program 50,000 times. The "helper" target starts it.
    imaging::setForkedDecoderHelper(true);

    const std::vector<Seed> pictures = pictureSeeds();
    const std::vector<Seed> texts = settingsSeeds();
    const std::vector<Seed> zips = zipSeeds(pictures);
    const std::vector<Seed> mails = mailSeeds(zips, pictures);
    // Seeds whose valid file alone takes half a second or more (Ghostscript's start for EPS, ImageMagick's
    // fax pages and Photo CD's base image) go only to the helper target, which runs fewer inputs.
    std::vector<Seed> quick;
    for (const Seed& s : pictures) {
        const QString ext = QFileInfo(s.name).suffix();
        if (ext != QLatin1String("eps") && ext != QLatin1String("fax") && ext != QLatin1String("g3") &&
            ext != QLatin1String("pcd"))
            quick.push_back(s);
    }
    QTemporaryDir work;
    // Every decoder once here, on the valid seeds: the children inherit the coders already loaded instead
    // of loading them again each. The readers', zip and mail targets call no decoder of another library but Qt's.
    const bool noDecoders = std::all_of(o.targets.begin(), o.targets.end(), [](const QString& t) {
        return isReaderTarget(t) || t == QLatin1String("zip") || t == QLatin1String("mail");
    });
    for (const Seed& s : noDecoders ? std::vector<Seed>{} : pictures) {
        const QString file = work.filePath(QStringLiteral("warm.") + QFileInfo(s.name).suffix());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) continue;
        f.write(s.bytes);
        f.close();
        QElapsedTimer t;
        t.start();
        runTarget(QStringLiteral("load"), file);
        runTarget(QStringLiteral("thumbnail"), file);
        if (qEnvironmentVariableIsSet("KV_FUZZ_SEED_TIMES"))
            fprintf(stderr, "%-16s %6lld bytes %5lld ms\n", qPrintable(s.name), static_cast<long long>(s.bytes.size()),
                    static_cast<long long>(t.elapsed()));
    }
    QDir().mkpath(o.out);
    QDir seedDir(o.out + QStringLiteral("/seeds"));
    seedDir.mkpath(QStringLiteral("."));
    for (const auto* list : {&pictures, &texts, &zips, &mails})
        for (const Seed& s : *list) {
            QFile f(seedDir.filePath(s.name));
            if (f.open(QIODevice::WriteOnly)) f.write(s.bytes);
        }
    printf("seeds: %zu picture files (%zu outside the helper target), %zu settings files, %zu zips, %zu messages "
           "(in %s)\n",
           pictures.size(), quick.size(), texts.size(), zips.size(), mails.size(), qPrintable(seedDir.path()));
    printf("%-10s %9s %8s %6s %9s %12s %9s\n", "target", "inputs", "crashes", "hangs", "blow-ups", "peak RSS",
           "time");
    bool clean = true;
    for (const QString& t : o.targets) {
        const bool text = t == QLatin1String("settings") || t == QLatin1String("textfile");
        Options to = o;
        if (t == QLatin1String("helper")) to.inputs = o.helperInputs;
        const bool helper = t == QLatin1String("helper");
        const std::vector<Seed> own = isReaderTarget(t) ? readerSeeds(t, pictures) : std::vector<Seed>{};
        for (const Seed& s : own) {
            QFile f(seedDir.filePath(s.name));
            if (f.open(QIODevice::WriteOnly)) f.write(s.bytes);
        }
        const std::vector<Seed>& seeds = isReaderTarget(t)           ? own
                                         : t == QLatin1String("zip")  ? zips
                                         : t == QLatin1String("mail") ? mails
                                         : text                       ? texts
                                         : helper                     ? pictures
                                                                      : quick;
        const Counts c = fuzzTarget(to, t, seeds, work.path());
        printf("%-10s %9lld %8lld %6lld %9lld %9lld MB %7llds\n", qPrintable(t), static_cast<long long>(c.inputs),
               static_cast<long long>(c.crashes), static_cast<long long>(c.hangs), static_cast<long long>(c.blowUps),
               static_cast<long long>(c.peakKb / 1024), static_cast<long long>(c.ms / 1000));
        fflush(stdout);
        clean = clean && c.crashes == 0 && c.hangs == 0 && c.blowUps == 0;
    }
    return clean ? 0 : 1;
}
