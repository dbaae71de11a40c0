// Opening big documents into the document window's text view: a 50 MB text file (UTF-8 and
// Windows-1252) and a 5 MB RTF (formats, a table, two PNG pictures), time to the first paint and peak
// memory, the RTF beside `unrtf --html` (when installed). Each contender runs in a process of its own so
// that its peak memory is its own.
#include "platform/richtext.h"
#include "platform/textfile.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdio>
#include <sys/resource.h>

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
    QTextEdit view;
    view.setReadOnly(true);
    view.resize(1000, 700);
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll(); // as the document window reads it
    if (mode == "rtf")
        kv::richtext::read(bytes, *view.document());
    else
        view.setPlainText(kv::textfile::decode(bytes));
    FirstPaint fp;
    view.viewport()->installEventFilter(&fp);
    view.show();
    while (!fp.painted)
        QApplication::processEvents();
    std::printf("%s\t%.0f ms\t%.1f MB\n", qPrintable(mode), t.nsecsElapsed() / 1e6, peakKb() / 1024.0);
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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    for (int r = 0; r < runs; ++r) {
        for (const auto& [mode, file] : {std::pair{"text-utf8", "/big-utf8.txt"}, std::pair{"text-1252", "/big-1252.txt"},
                                         std::pair{"rtf", "/big.rtf"}}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), dir.path() + file});
            p.waitForFinished(-1);
        }
        const QString unrtf = QStandardPaths::findExecutable("unrtf");
        if (unrtf.isEmpty()) continue;
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(unrtf, {"--html", dir.path() + "/big.rtf"});
        p.waitForFinished(-1);
        std::printf("unrtf --html\t%.0f ms\t%.1f MB\n", t.nsecsElapsed() / 1e6, peakKb(RUSAGE_CHILDREN) / 1024.0);
    }
    return 0;
}
