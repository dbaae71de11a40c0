// Opening big documents into the document window's text views, read on a worker and shown in parts: a
// 50 MB text file (UTF-8 and Windows-1252) in the plain text view and a 5 MB RTF (formats, a table, two PNG
// pictures) in the rich text view; time to the first page painted and to the whole text, the longest turn
// of the event loop meanwhile, peak memory, and the RTF beside `unrtf --html` (when installed). Each contender runs in a process of its own
// so that its peak memory is its own.
#include "benchsupport.h"
#include "frame/textfeed.h"
#include "platform/files/textfile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

QByteArray pngHex(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 255));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png.toHex();
}

void writeCorpus(const QString& dir) {
    const QByteArray line = "Kolvane shows documents: caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac 0123456789 abcdefghij\r\n";
    QByteArray utf8;
    while (utf8.size() < 50 * 1024 * 1024)
        utf8 += line;
    QFile f1(dir + "/big-utf8.txt");
    f1.open(QIODevice::WriteOnly);
    f1.write(utf8);
    QByteArray latin = utf8;
    latin.replace("\xc3\xa9", "\xe9").replace("\xc3\xaf", "\xef").replace("\xe2\x82\xac", "\x80");
    QFile f2(dir + "/big-1252.txt");
    f2.open(QIODevice::WriteOnly);
    f2.write(latin);

    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                     "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}\n";
    rtf += "{\\pict\\pngblip\\picwgoal4800\\pichgoal3600 " + pngHex(640, 480) + "}\\par\n";
    rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000 \\intbl one\\cell two\\cell three\\cell\\row\\pard\n";
    int n = 0;
    while (rtf.size() < 5 * 1024 * 1024) {
        rtf += "\\pard\\li360 Paragraph " + QByteArray::number(++n) +
               " with {\\b bold}, {\\i italic}, {\\ul under}, {\\cf1 red}, {\\f1\\fs28 bigger} and caf\\'e9 "
               "\\u8364? text that runs on for a while so that the line wraps.\\par\n";
        if (n == 20000) rtf += "{\\pict\\pngblip " + pngHex(320, 240) + "}\\par\n";
    }
    rtf += "}";
    QFile f3(dir + "/big.rtf");
    f3.open(QIODevice::WriteOnly);
    f3.write(rtf);
}

class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// One contender in this process: the file opened into a text view as the document window does.
int runOne(const QString& mode, const QString& file) {
    QElapsedTimer t;
    t.start();
    FirstPaint fp;
    const bool rich = mode == "rtf";
    QTextEdit richView;
    QPlainTextEdit plainView;
    QAbstractScrollArea& view = rich ? static_cast<QAbstractScrollArea&>(richView) : plainView;
    richView.setReadOnly(true);
    // As the document window shows RTF: lines break between words.
    richView.setWordWrapMode(QTextOption::WordWrap);
    plainView.setReadOnly(true);
    view.resize(1000, 700);
    view.viewport()->installEventFilter(&fp);
    view.show();
    kv::TextFeed feed(rich ? richView.document() : plainView.document());
    bool first = false, whole = false;
    QObject::connect(&feed, &kv::TextFeed::firstPart, [&] {
        first = true;
        fp.painted = false;
    });
    QObject::connect(&feed, &kv::TextFeed::finished, [&] { whole = true; });
    if (rich)
        feed.startRich(file);
    else
        feed.start(file);
    // The longest single turn of the event loop: how long input would wait at worst while the text arrives.
    double longest = 0;
    auto turn = [&] {
        QElapsedTimer one;
        one.start();
        QApplication::processEvents();
        longest = std::max(longest, one.nsecsElapsed() / 1e6);
    };
    while (!(first && fp.painted))
        turn();
    const double firstMs = t.nsecsElapsed() / 1e6;
    while (!whole)
        turn();
    bench::printStage(firstMs, {t.nsecsElapsed() / 1e6, longest});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runOne(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    writeCorpus(dir.path());
    // unrtf writes the RTF's pictures into the folder it runs in: that is the corpus's, not the caller's.
    QDir::setCurrent(dir.path());
    const int runs = bench::runsOption(app.arguments(), 3);
    const QString unrtf = bench::findTool({QStringLiteral("unrtf")});
    // First paint, and for plain text the whole text in, per contender.
    std::map<std::string, bench::Series> first, whole, gap;
    for (int r = 0; r < runs; ++r) {
        for (const auto& [mode, file] : {std::pair{"text-utf8", "/big-utf8.txt"}, std::pair{"text-1252", "/big-1252.txt"},
                                         std::pair{"rtf", "/big.rtf"}}) {
            const bench::Run o = bench::runSelf({QString::fromLatin1(mode), dir.path() + file});
            if (!o.ok) {
                std::fprintf(stderr, "%s failed\n", mode);
                continue;
            }
            first[mode].add(o.ms, o.peakKb);
            whole[mode].add(o.field(2), o.peakKb);
            gap[mode].add(o.field(3), o.peakKb);
            std::printf("run %d  %-10s first paint %8.0f ms  %7.1f MB  whole text %6.0f ms  longest turn %5.1f ms\n",
                        r + 1, mode, o.ms, o.peakKb / 1024.0, o.field(2), o.field(3));
        }
        if (unrtf.isEmpty()) continue;
        const bench::Run o = bench::run({unrtf, QStringLiteral("--html"), dir.path() + "/big.rtf"});
        if (o.ok) first["unrtf"].add(o.ms, o.peakKb);
        std::printf("run %d  unrtf --html %8.0f ms  %7.1f MB%s\n", r + 1, o.ms, o.peakKb / 1024.0, o.ok ? "" : " (failed)");
    }
    auto row = [&](const std::string& job, const char* who, std::map<std::string, bench::Series>& from, const char* key) {
        if (!from[key].empty()) bench::row(job, who, from[key].time(), from[key].peakMb());
    };
    row("document: 50 MB text, UTF-8 (first page painted)", "document window", first, "text-utf8");
    row("document: 50 MB text, Windows-1252 (first page painted)", "document window", first, "text-1252");
    row("document: 50 MB text, UTF-8 (whole text in)", "document window", whole, "text-utf8");
    row("document: 50 MB text, Windows-1252 (whole text in)", "document window", whole, "text-1252");
    row("document: 50 MB text, UTF-8 (longest event-loop turn while loading)", "document window", gap, "text-utf8");
    row("document: 50 MB text, Windows-1252 (longest event-loop turn while loading)", "document window", gap, "text-1252");
    row("document: 5 MB RTF (first page painted)", "document window", first, "rtf");
    row("document: 5 MB RTF (whole text in)", "document window", whole, "rtf");
    row("document: 5 MB RTF (longest event-loop turn while loading)", "document window", gap, "rtf");
    row("document: 5 MB RTF (first page painted)", "unrtf --html (process)", first, "unrtf");
    return 0;
}
