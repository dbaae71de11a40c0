// Opening big documents into the document window's text views: a 50 MB text file (UTF-8 and
// Windows-1252) read on a worker and shown in parts in the plain text view, time to the first paint and
// to the whole text, and a 5 MB RTF (formats, a table, two PNG pictures) into the rich text view, with
// peak memory, the RTF beside `unrtf --html` (when installed). Each contender runs in a process of its own
// so that its peak memory is its own.
#include "frame/textfeed.h"
#include "platform/richtext.h"
#include "platform/textfile.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

long peakKb(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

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
    if (mode == "rtf") {
        QTextEdit view;
        view.setReadOnly(true);
        view.resize(1000, 700);
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        kv::richtext::read(in.readAll(), *view.document());
        view.viewport()->installEventFilter(&fp);
        view.show();
        while (!fp.painted)
            QApplication::processEvents();
        std::printf("%s\t%.0f\t%.1f\n", qPrintable(mode), t.nsecsElapsed() / 1e6, peakKb() / 1024.0);
        return 0;
    }
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.resize(1000, 700);
    view.viewport()->installEventFilter(&fp);
    view.show();
    kv::TextFeed feed(view.document());
    bool first = false, whole = false;
    QObject::connect(&feed, &kv::TextFeed::firstPart, [&] {
        first = true;
        fp.painted = false;
    });
    QObject::connect(&feed, &kv::TextFeed::finished, [&] { whole = true; });
    feed.start(file);
    while (!(first && fp.painted))
        QApplication::processEvents();
    const double firstMs = t.nsecsElapsed() / 1e6;
    while (!whole)
        QApplication::processEvents();
    std::printf("%s\t%.0f\t%.1f\t%.0f\n", qPrintable(mode), firstMs, peakKb() / 1024.0,
                t.nsecsElapsed() / 1e6);
    return 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::map<QString, std::vector<double>> ms, mb, wholeMs;
    for (int r = 0; r < runs; ++r) {
        for (const auto& [mode, file] : {std::pair{"text-utf8", "/big-utf8.txt"}, std::pair{"text-1252", "/big-1252.txt"},
                                         std::pair{"rtf", "/big.rtf"}}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), dir.path() + file});
            p.waitForFinished(-1);
            const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split('\t');
            if (f.size() < 3) continue;
            ms[mode].push_back(f[1].toDouble());
            mb[mode].push_back(f[2].toDouble());
            if (f.size() > 3) wholeMs[mode].push_back(f[3].toDouble());
            std::printf("run %d  %-10s first paint %8.0f ms  %7.1f MB%s\n", r + 1, mode, f[1].toDouble(),
                        f[2].toDouble(),
                        f.size() > 3 ? qPrintable(QStringLiteral("  whole text %1 ms").arg(f[3].toDouble()))
                                     : "");
        }
        const QString unrtf = QStandardPaths::findExecutable("unrtf");
        if (unrtf.isEmpty()) continue;
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(unrtf, {"--html", dir.path() + "/big.rtf"});
        p.waitForFinished(-1);
        ms["unrtf"].push_back(t.nsecsElapsed() / 1e6);
        mb["unrtf"].push_back(peakKb(RUSAGE_CHILDREN) / 1024.0);
        std::printf("run %d  unrtf --html %8.0f ms  %7.1f MB\n", r + 1, ms["unrtf"].back(),
                    mb["unrtf"].back());
    }
    auto row = [&](const char* job, const char* who, const QString& key) {
        if (ms[key].empty()) return;
        std::printf("row\t%s\t%s\t%.2f\t%.1f\n", job, who, median(ms[key]), median(mb[key]));
    };
    row("document: 50 MB text, UTF-8 (first paint)", "document window", "text-utf8");
    row("document: 50 MB text, Windows-1252 (first paint)", "document window", "text-1252");
    for (const char* m : {"text-utf8", "text-1252"})
        if (!wholeMs[m].empty())
            std::printf("row\tdocument: 50 MB text, %s (whole text in)\tdocument window\t%.2f\t%.1f\n",
                        qstrcmp(m, "text-utf8") == 0 ? "UTF-8" : "Windows-1252", median(wholeMs[m]),
                        median(mb[m]));
    row("document: 5 MB RTF (first paint)", "document window", "rtf");
    row("document: 5 MB RTF (first paint)", "unrtf --html", "unrtf");
    return 0;
}
