// The document window: which view a document gets, the failures of opening, activation and the frame's
// status, and the file commands, with real files in the test's program folder.
#include "mail/emailpanel.h"
#include "platform/widgets/tabstrip.h"
#include "frame/frametest.h"
#include "fifowatch.h"
#include "httpserver.h"

#include "browse/openfile.h"
#include "frame/childfm2.h"
#include "frame/frametoolbar.h"
#include "frame/textfeed.h"
#include "platform/text/richtext.h"
#include "platform/files/textfile.h"
#include "platform/widgets/toolbars.h"
#include "platform/system/units.h"
#include "platform/text/webview.h"

#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <QTimer>
#include <QTextBlock>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <unistd.h>

using namespace kv;

namespace kvtest {
namespace {

class DocumentWindowTest : public FrameTest {
  protected:
    // Opens a document and waits for its first activation (it may come after the load's own message box).
    ChildFm2* openDocument(const QString& p) {
        auto* w = qobject_cast<ChildFm2*>(open(p, true));
        if (w) {
            EXPECT_TRUE(waitUntil([&] { return !w->FIRSTSHOW_FLG; }));
        }
        return w;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = path(name);
        writeFile(p, bytes);
        return p;
    }
    static bool maximised(ChildFm2* w) { return w->subWindow()->isMaximized(); }
};

// Holds the document reader's worker after each part it hands on until the test lets it go on.
struct PartGate {
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    PartGate() {
        TextFeed::setPartHook([g = gate] { g->tryAcquire(1, 20000); });
    }
    ~PartGate() {
        open();
        TextFeed::setPartHook(nullptr);
    }
    void open() { gate->release(100000); }
};

const QByteArray RTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}plain {\\b bold} text\\par second}";

TEST_F(DocumentWindowTest, TextDocumentsOpenInTheTextView) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool textSource;
        bool rich;
        qint64 count;
    };
    const Case cases[] = {
        {"memo.RTF", RTF, false, true, 23},
        {"memo.RTF", RTF, true, true, 23}, // rich text even with the source option
        {"notes.txt", "caf\xc3\xa9\r\nline two\r\n", false, false, 16},
        {"setup.INI", "[a]\r\nb=1\r\n", false, false, 10},
        {"run.LOG", "w\xe9 ok", false, false, 5}, // Windows-1252
        {"fake.RTF", "not rich at all", false, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().TEXTSOURCE_FLG = c.textSource;
        const QString p = file(QLatin1String(c.name), c.bytes);
        ChildFm2* w = openDocument(p);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->WEBVIEW_FLG);
        EXPECT_EQ(w->textView(), c.rich ? static_cast<QWidget*>(w->RichText1) : w->Text1);
        EXPECT_TRUE(w->textView()->isVisibleTo(w));
        EXPECT_NE(w->Text1->isVisibleTo(w), w->RichText1->isVisibleTo(w)) << "one text view at a time";
        EXPECT_FALSE(w->WebBrowser1->isVisibleTo(w));
        EXPECT_TRUE(w->Text1->isReadOnly());
        EXPECT_TRUE(w->RichText1->isReadOnly());
        EXPECT_EQ(w->FILE_EXT, QFileInfo(p).suffix().toUpper());
        EXPECT_EQ(frame().statusText(3), byteCountText(c.count));
        EXPECT_EQ(frame().statusText(1), "");
        EXPECT_EQ(w->CURFILE_NAME, p);
        EXPECT_FALSE(maximised(w));
        EXPECT_EQ(w->subWindow()->width(), twipsToPixels(6500));
        EXPECT_EQ(w->subWindow()->height(), twipsToPixels(4000));
        if (c.rich) {
            // A bold run stays bold.
            const QTextBlock first = w->RichText1->document()->begin();
            bool boldSeen = false;
            for (auto it = first.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == "bold") boldSeen = it.fragment().charFormat().fontWeight() == QFont::Bold;
            EXPECT_TRUE(boldSeen);
            EXPECT_EQ(w->RichText1->toPlainText(), "plain bold text\nsecond");
        } else {
            EXPECT_EQ(w->Text1->toPlainText().remove('\r'), kv::textfile::decode(c.bytes).remove('\r'));
        }
        w->mnuFileClose_Click();
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
}

// A paragraph of many formatting runs (bold and plain letters, no blank between them) opens whole; lines
// break between words only, so the layout does not try every break inside the one long word.
TEST_F(DocumentWindowTest, ManyFormattingRunsInOneParagraphOpen) {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 5000; ++i)
        rtf += "a\\b a\\b0 ";
    rtf += "\\par end}";
    ChildFm2* w = openDocument(file("runs.rtf", rtf));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RichText1->wordWrapMode(), QTextOption::WordWrap);
    const QTextBlock first = w->RichText1->document()->firstBlock();
    EXPECT_EQ(first.text().size(), 10000);
    EXPECT_EQ(w->RichText1->document()->lastBlock().text(), QStringLiteral("end"));
    // As the window's view lays it out: the one long word stays on one line.
    w->RichText1->document()->documentLayout()->blockBoundingRect(first);
    ASSERT_NE(first.layout(), nullptr);
    EXPECT_EQ(first.layout()->lineCount(), 1);
    // Bold and plain alternate, as written.
    int bold = 0;
    for (auto it = first.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontWeight() >= QFont::Bold) bold += it.fragment().length();
    EXPECT_EQ(bold, 5000);
}

// An RTF of a few pages that is read at once, and one big enough to arrive in parts, both open at their first
// line; the keys move to the end and back to the start of the text, in plain text too.
TEST_F(DocumentWindowTest, DocumentsOpenAtTheirFirstLineAndCtrlHomeEndMoveThrough) {
    QByteArray small = "{\\rtf1\\ansi ";
    for (int i = 0; i < 400; ++i)
        small += "Line " + QByteArray::number(i) + " {\\b bold} text\\par\n";
    small += "}";
    QByteArray big = "{\\rtf1\\ansi ";
    for (int i = 0; big.size() < 200 * 1024; ++i)
        big += "Line " + QByteArray::number(i) + " {\\b bold} text\\par\n";
    big += "last line}";
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "Line " + QByteArray::number(i) + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"small.rtf", small}, {"big.rtf", big}, {"lines.txt", text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildFm2* w = openDocument(file(QLatin1String(c.name), c.bytes));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !w->textLoading(); }, 60000));
        auto* view = qobject_cast<QAbstractScrollArea*>(w->textView());
        ASSERT_NE(view, nullptr);
        QScrollBar* bar = view->verticalScrollBar();
        const auto cursorBlock = [&] {
            if (auto* rich = qobject_cast<QTextEdit*>(view)) return rich->textCursor().blockNumber();
            return static_cast<QPlainTextEdit*>(view)->textCursor().blockNumber();
        };
        EXPECT_EQ(bar->value(), 0) << "opens at its first line";
        EXPECT_EQ(cursorBlock(), 0);
        EXPECT_GT(bar->maximum(), 0);
        const auto cursorShown = [&] {
            const QRect r = qobject_cast<QTextEdit*>(view) ? qobject_cast<QTextEdit*>(view)->cursorRect()
                                                           : static_cast<QPlainTextEdit*>(view)->cursorRect();
            return view->viewport()->rect().contains(r);
        };
        QTextDocument* doc = qobject_cast<QTextEdit*>(view) ? qobject_cast<QTextEdit*>(view)->document()
                                                            : static_cast<QPlainTextEdit*>(view)->document();
        const int lastBlock = doc->blockCount() - 1;
        // The whole view lies in the window's area below its toolbar: the last line and the bar's end
        // are not cut off by the window's bottom edge.
        const auto viewInside = [&] {
            return view->parentWidget()->rect().contains(view->geometry()) && view->height() > 0;
        };
        EXPECT_TRUE(viewInside());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(cursorBlock(), lastBlock) << "Ctrl+End";
        EXPECT_TRUE(cursorShown());
        w->subWindow()->resize(w->subWindow()->size() + QSize(40, 60));
        QCoreApplication::processEvents();
        EXPECT_TRUE(viewInside()) << "after a resize";
        EXPECT_GT(bar->value(), 0);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(cursorBlock(), 0) << "Ctrl+Home";
        EXPECT_TRUE(cursorShown());
        EXPECT_LT(bar->value(), bar->pageStep());
        w->mnuFileClose_Click();
    }
}

// A big RTF is read on a worker and written in parts: its first page shows while the rest is still being
// read, and the window answers a click meanwhile.
TEST_F(DocumentWindowTest, ABigRtfArrivesInPartsWhileTheWindowAnswers) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\n";
    int paragraphs = 0;
    while (rtf.size() < 1024 * 1024)
        rtf += "\\pard\\li360 Paragraph " + QByteArray::number(++paragraphs) +
               " with {\\b bold}, {\\i italic}, {\\cf1 red} and caf\\'e9 \\u8364? text.\\par\n";
    rtf += "The end.}";
    PartGate gate;
    auto* w = qobject_cast<ChildFm2*>(open(file("big.rtf", rtf), true));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->textLoading()) << "a big RTF is not read on the window's thread";
    EXPECT_EQ(w->textView(), w->RichText1);
    EXPECT_TRUE(w->RichText1->isVisibleTo(w));
    QTextDocument* doc = w->RichText1->document();
    ASSERT_TRUE(waitUntil([&] { return doc->blockCount() > 10; }));
    EXPECT_LT(doc->blockCount(), paragraphs) << "the first page shows before the rest is read";
    EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("Paragraph 1 with bold, italic, red and caf\u00e9 \u20ac text."));

    // A click on the fourth paragraph is answered while the worker still holds the rest.
    QTextCursor fourth(doc->findBlockByNumber(3));
    QTest::mouseClick(w->RichText1->viewport(), Qt::LeftButton, {}, w->RichText1->cursorRect(fourth).center());
    EXPECT_EQ(w->RichText1->textCursor().blockNumber(), 3);
    EXPECT_TRUE(w->textLoading());

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !w->textLoading(); }, 300000));
    EXPECT_EQ(doc->blockCount(), paragraphs + 1);
    EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("The end."));
    EXPECT_EQ(doc->findBlockByNumber(paragraphs - 1).text(),
              QStringLiteral("Paragraph %1 with bold, italic, red and caf\u00e9 \u20ac text.").arg(paragraphs));
    EXPECT_DOUBLE_EQ(doc->findBlockByNumber(paragraphs - 1).blockFormat().leftMargin(), 360 / 15.0);
    EXPECT_FALSE(doc->isUndoAvailable());
    EXPECT_EQ(w->RichText1->textCursor().blockNumber(), 3) << "the reader's place stays";
    EXPECT_EQ(w->RichText1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w->textLength(), richtext::countAsFile(*doc));
    if (frame().ActiveForm() == w) {
        EXPECT_EQ(frame().statusText(3), byteCountText(w->textLength()));
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    w->mnuFileClose_Click();
}

TEST_F(DocumentWindowTest, PagesDocumentsAndAddressesOpenInThePageView) {
    TinyHttpServer server;
    server.respond("/page.htm", okResponse("<html><title>P</title><body>p</body></html>", "text/html"));
    const QByteArray html = "<html><head><title>Local</title></head><body>local</body></html>";
    const QString page = file("a.HTM", html);

    // A document the view cannot show is refused in a window of the design size (opened first: after a
    // maximised window every new one is maximised too, as in any MDI frame).
    const QString doc = file("a.DOC", "binary");
    ChildFm2* d = openDocument(doc);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->WEBVIEW_FLG);
    EXPECT_FALSE(maximised(d));
    EXPECT_EQ(d->subWindow()->width(), twipsToPixels(6500));
    EXPECT_EQ(d->subWindow()->height(), twipsToPixels(4000));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"This Document cannot be Displayed - " + doc});
    dialogs->clear();

    // A local page: offline, maximised, its source in the hidden text view.
    ChildFm2* w = openDocument(page);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->WEBVIEW_FLG);
    EXPECT_TRUE(maximised(w));
    EXPECT_TRUE(w->WebBrowser1->isVisibleTo(w));
    EXPECT_FALSE(w->Text1->isVisibleTo(w));
    EXPECT_EQ(w->Text1->toPlainText(), QString::fromLatin1(html));
    EXPECT_TRUE(w->WebBrowser1->offline());
    EXPECT_TRUE(w->WebBrowser1->silent());
    EXPECT_FALSE(w->ToolBarComp1->enabled("ID_URLHISTORY"));
    EXPECT_EQ(w->TOOLBAR_SPACE, 450);
    EXPECT_EQ(w->WebBrowser1->engineView()->page()->requestedUrl(), QUrl::fromLocalFile(page));
    EXPECT_EQ(frame().statusText(3), byteCountText(html.size()));

    // An address: online, maximised, nothing in the text view.
    const QString address = server.url("/page.htm");
    ChildFm2* a = openDocument(address);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->WEBVIEW_FLG);
    EXPECT_TRUE(maximised(a));
    EXPECT_EQ(a->HLDURL, address);
    EXPECT_TRUE(a->ToolBarComp1->enabled("ID_URLHISTORY"));
    EXPECT_FALSE(a->WebBrowser1->silent());
    EXPECT_EQ(frame().statusText(3), "0  Bytes");

    // With the source option a local page is text, an address stays a page.
    G().TEXTSOURCE_FLG = true;
    ChildFm2* s = openDocument(page);
    EXPECT_FALSE(s->WEBVIEW_FLG);
    EXPECT_TRUE(s->Text1->isVisibleTo(s));
    EXPECT_EQ(s->Text1->toPlainText(), QString::fromLatin1(html));
    ChildFm2* s2 = openDocument(address);
    EXPECT_TRUE(s2->WEBVIEW_FLG);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 5);
}

TEST_F(DocumentWindowTest, AFailedOpeningIsReportedOnceAndTheWindowCloses) {
    const QString folder = path("folder.txt");
    QDir().mkpath(folder);
    const QString huge = path("huge.txt");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MAX_DOCUMENT_BYTES + 1)); // sparse: no real disk use
    }
    struct Case {
        QString path;
        QString message;
    };
    std::vector<Case> cases{
        {path("missing.txt"), "Error - 53 - File not found"},
        {folder, "Document currently in use"},
        {huge, "Error - 7 - Out of memory"},
        {path("gone.htm"), "Error - 53 - File not found"},
    };
    // A FIFO would hold the window until some writer came: it is refused at once.
    FifoWatch fifo(path("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    // Nothing holds a FIFO or a device: the message says what it is.
    cases.push_back({path("pipe.txt"), "Error - 75 - file to open is not a regular file"});
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.txt")));
    cases.push_back({path("zero.txt"), "Error - 75 - file to open is not a regular file"});
    const QString locked = file("locked.txt", "secret");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (kvtest::permissionsRefuse("a text that cannot be read")) cases.push_back({locked, "Error - 70 - Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        dialogs->clear();
        open(c.path, true);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{c.message});
        // The first activation closes it (at once, or when a busy desktop gets round to activating it).
        EXPECT_TRUE(waitUntil([&] {
            return frame().NUM_CHILDWINDOWS == 0 && frame().childWindows().isEmpty() && !frame().CLOSECHILD_FLG;
        }));
        EXPECT_TRUE(frame().childWindows().isEmpty());
        EXPECT_FALSE(frame().CLOSECHILD_FLG);
        EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6");
    }
    EXPECT_FALSE(fifo.waitedOn()) << "the document sat in open() until a writer came";
}

TEST_F(DocumentWindowTest, ABigTextArrivesInPartsWhileTheWindowAnswersClicksAndKeys) {
    QByteArray bytes;
    for (int i = 0; bytes.size() < 12 * 1024 * 1024; ++i)
        bytes += "2026-12-14 22:31:" + QByteArray::number(i).rightJustified(7, '0') +
                 " worker caf\xc3\xa9 finished a step of the long run\r\n";
    const QString p = file("big.log", bytes);
    PartGate gate;
    auto* w = qobject_cast<ChildFm2*>(open(p, true));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->textLoading()) << "a big file is not read on the window's thread";
    EXPECT_EQ(w->textView(), w->Text1);
    // The first lines show before the rest is read; the status gives no length until it is known.
    ASSERT_TRUE(waitUntil([&] { return w->Text1->document()->blockCount() > 10; }));
    EXPECT_LT(w->Text1->document()->characterCount(), bytes.size() / 4) << "shown before the rest is read";
    if (frame().ActiveForm() == w && w->textLoading()) {
        EXPECT_EQ(frame().statusText(3), "");
    }

    // A click on the fourth line and a page key are answered by the event loop while the text arrives.
    bool answered = false, loadingThen = false;
    int clickedLine = -1, scrolledTo = -1, placeThen = -1;
    QTimer::singleShot(0, w, [&] {
        QTextCursor c(w->Text1->document()->findBlockByNumber(3));
        QTest::mouseClick(w->Text1->viewport(), Qt::LeftButton, {}, w->Text1->cursorRect(c).center());
        clickedLine = w->Text1->textCursor().blockNumber();
        QTest::keyClick(w->Text1, Qt::Key_PageDown);
        scrolledTo = w->Text1->verticalScrollBar()->value();
        placeThen = w->Text1->textCursor().blockNumber();
        loadingThen = w->textLoading();
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(loadingThen);
    EXPECT_EQ(clickedLine, 3);
    EXPECT_GT(scrolledTo, 0) << "the page key scrolls";
    gate.open();

    // The whole text arrives, and the status shows its length once it is in.
    ASSERT_TRUE(waitUntil([&] { return !w->textLoading(); }, 300000));
    const QString expected = kv::textfile::decode(bytes);
    EXPECT_EQ(w->textLength(), expected.size());
    EXPECT_TRUE(w->Text1->toPlainText() == QString(expected).remove(QLatin1Char(0x0d))) << "the text is whole";
    // The loading is no step to undo, and editing afterwards is.
    EXPECT_TRUE(w->Text1->document()->isUndoRedoEnabled());
    EXPECT_FALSE(w->Text1->document()->isUndoAvailable());
    // The page key moved the caret a page on, as in any text box; that place stays.
    EXPECT_GT(placeThen, 3);
    EXPECT_EQ(w->Text1->textCursor().blockNumber(), placeThen) << "the reader's place stays";
    EXPECT_EQ(w->Text1->verticalScrollBar()->value(), scrolledTo);
    if (frame().ActiveForm() == w) {
        EXPECT_EQ(frame().statusText(3), byteCountText(expected.size()));
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    w->mnuFileClose_Click();
}

TEST_F(DocumentWindowTest, ABigTextWindowClosedWhileLoadingGoesQuietly) {
    QByteArray bytes(4 * 1024 * 1024, 'x');
    for (qsizetype i = 79; i < bytes.size(); i += 80)
        bytes[i] = '\n';
    auto* w = qobject_cast<ChildFm2*>(open(file("closed.txt", bytes), true));
    ASSERT_NE(w, nullptr);
    QPointer<ChildFm2> alive(w);
    w->mnuFileClose_Click();
    EXPECT_TRUE(waitUntil([&] { return alive.isNull() && frame().childWindows().isEmpty(); }));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
}

// Read and decoded a part at a time, a file reads as it does whole: UTF-8 when all of it is, else
// Windows-1252, also when the first invalid byte comes long after the first part was shown.
TEST(TextParts, DecodedInPartsAsTheWholeFile) {
    QTemporaryDir dir;
    const QByteArray line = "2026-12-14 worker finished a step of the long run\r\n";
    QByteArray ascii;
    while (ascii.size() < 3 * 1024 * 1024)
        ascii += line;
    QByteArray straddling = ascii;
    // Three- and four-byte characters across every 64 KB and 4 MB boundary of the reading.
    for (qsizetype at = 65536 - 2; at < straddling.size(); at += 65536)
        straddling.insert(at, "\xe2\x82\xac\xf0\x9f\x98\x80");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 with characters across the reads", straddling},
        {"a byte-order mark", "\xef\xbb\xbf" + ascii},
        {"UTF-8 at first, one Windows-1252 byte late", "caf\xc3\xa9 " + ascii + "na\xefve\r\n"},
        {"ASCII at first, Windows-1252 late", ascii + "caf\xe9\r\n"},
        {"a byte-order mark, Windows-1252 late", "\xef\xbb\xbf" + ascii + "\x80 euro\r\n"},
        {"cut off inside a character at the end", ascii + "\xe2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = dir.filePath(QStringLiteral("t.txt"));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QTextDocument doc;
        TextFeed feed(&doc);
        qint64 length = -1;
        QObject::connect(&feed, &TextFeed::finished, [&](qint64 n) { length = n; });
        feed.start(p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.running(); }, 60000));
        const QString expected = textfile::decode(c.bytes);
        EXPECT_EQ(length, expected.size());
        // The document ends a line at CR LF, and at a CR alone.
        EXPECT_TRUE(doc.toPlainText() == QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
}

TEST(TextParts, WholeUtf8SequencesOnly) {
    struct Case {
        QByteArray bytes;
        qsizetype whole;
    };
    const Case cases[] = {
        {"abc", 3},         {"ab\xc3", 2},         {"ab\xc3\xa9", 4},         {"a\xe2\x82", 1},
        {"a\xe2\x82\xac", 4}, {"a\xf0\x9f\x98", 1}, {"a\xf0\x9f\x98\x80", 5}, {"", 0},
        {"\x82\x82\x82\x82\x82", 5}, // no lead byte in reach: left to the decoder to refuse
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::wholeUtf8Length(c.bytes), c.whole) << c.bytes.toHex().toStdString();
}

TEST(TextParts, EndAfterALineEndAndNeverSplitCrLf) {
    struct Case {
        const char* what;
        QString text;
        qsizetype from, max, end;
    };
    const Case cases[] = {
        {"all in reach", "ab\ncd", 0, 10, 5},
        {"after the last line end in reach", "ab\ncd\nef", 0, 7, 6},
        {"from the middle", "ab\ncd\nef\ngh", 3, 5, 6},
        {"one long line is cut", "abcdefgh", 0, 3, 3},
        {"a cut before a CR LF's LF moves back", "abcdef\r\ngh", 0, 7, 6},
        {"a long line's CR alone at the start goes with its LF", "\r\nabc", 0, 1, 2},
        {"at least one character", "abc", 1, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::nextTextPartEnd(c.text, c.from, c.max), c.end) << c.what;
}

// The captions whose Windows-menu entries show a tick, in menu order.
QStringList tickedWindowEntries(ToolBarComp& tools) {
    QStringList out;
    for (QAction* a : tools.menu(WINDOWS_MENU)->actions())
        if (a->isCheckable() && a->isChecked()) out << a->text();
    return out;
}

TEST_F(DocumentWindowTest, OnlyTheActiveWindowIsTickedInTheWindowsMenu) {
    const QString a = picture("a.png"), b = picture("b.png");
    const QString d = file("d.txt", "a document");
    FrameChild* wa = open(a);
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{a});
    FrameChild* wb = open(b);
    FrameChild* wd = openDocument(d);
    ASSERT_EQ(frame().ActiveForm(), wd);
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{d}) << "a newly opened window takes the tick";

    // A click on the first window's title bar makes it the active one, and the tick follows it.
    QMdiSubWindow* sub = wa->subWindow();
    frame().mdiArea->setFocus();
    QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 4));
    QTRY_COMPARE(frame().ActiveForm(), wa);
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{a});

    // The second chosen from the Windows menu itself.
    QAction* entry = nullptr;
    for (QAction* act : tools().menu(WINDOWS_MENU)->actions())
        if (act->text() == b) entry = act;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(frame().ActiveForm(), wb);
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{b});
    // Choosing the active window's own entry again leaves its tick.
    entry->trigger();
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{b});

    // The active window closes: the window that takes over carries the one tick.
    wb->unloadSelf();
    ASSERT_NE(frame().ActiveForm(), nullptr);
    EXPECT_EQ(tickedWindowEntries(tools()), QStringList{frame().ActiveForm()->windowTitle()});
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(DocumentWindowTest, ActivationWritesTheFrameAndMarksItsWindowsMenuEntry) {
    const QString a = file("a.txt", "alpha");
    const QString b = file("b.txt", "bravo!");
    ChildFm2* wa = openDocument(a);
    ChildFm2* wb = openDocument(b);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + b);
    EXPECT_EQ(frame().statusText(3), byteCountText(6));
    EXPECT_EQ(G().PROPSOURCE_MODE, "C");
    // The frame's tools for a document.
    EXPECT_TRUE(tools().enabled("ID_Close"));
    EXPECT_FALSE(tools().enabled("ID_Print"));
    EXPECT_FALSE(tools().enabled("ID_Normal"));
    EXPECT_FALSE(window->ToolBarComp1->enabled("ID_mnuConvertFiles"));

    // Back to the first: its caption, its count, its entry in the Windows menu pressed.
    frame().focusChild(wa);
    EXPECT_EQ(frame().ActiveForm(), wa);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + a);
    EXPECT_EQ(frame().statusText(0), statusCaption(a));
    EXPECT_EQ(frame().statusText(3), byteCountText(5));
    EXPECT_TRUE(tools().state(a));
    EXPECT_FALSE(wa->SHUTOFFCLICK_FLG);
    EXPECT_EQ(frame().Label1[0]->toolTip(), a);
    Q_UNUSED(wb);

    // A long caption: broken for a second line (where the blank goes is the caption rule's own table)
    // and the tall panel.
    QTemporaryFile longFile(QDir::tempPath() + "/kvdocument-with-a-rather-long-name-XXXXXX.txt");
    ASSERT_TRUE(longFile.open());
    longFile.write("x");
    longFile.close();
    const QString longPath = longFile.fileName();
    ASSERT_GT(longPath.size(), 40);
    openDocument(longPath);
    EXPECT_EQ(frame().statusText(0), breakLongCaption(longPath));
    EXPECT_EQ(frame().Frame1->height(), twipsToPixels(STATUS_PANEL_TALL_HEIGHT));
    frame().focusChild(wa);
    EXPECT_EQ(frame().Frame1->height(), twipsToPixels(statusPanelHeight(a)));
}

TEST_F(DocumentWindowTest, FileCommandsActOnTheRealPath) {
    const QString p = file("P.txt", "text");
    openDocument(p);
    ChildFm2* second = openDocument(p);
    ASSERT_EQ(second->windowTitle(), p + "@1");
    EXPECT_EQ(second->CURFILE_NAME, p);

    // Send from the frame's tool, as the user clicks it.
    G().CURFILE_PATH.clear();
    tools().click("ID_Send");
    EXPECT_EQ(G().CURFILE_PATH, p);
    EXPECT_EQ(window->WKSENTRECVD, "S");
    // The file goes onto the e-mail tab's attachment list and the send mode is done with.
    EXPECT_EQ(G().SENDFILE_MODE, "P");
    ASSERT_GE(window->email->List5->count(), 1);
    EXPECT_EQ(window->email->List5->item(window->email->List5->count() - 1)->text(), p);
    EXPECT_EQ(window->TabStrip1->selectedKey(), "EMail");

    // Delete: the file goes to the trash through the main window; the window stays.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerNo);
    second->mnuFileDelete_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Are you sure you want to move this File to the Trash - " + p + " ?"});
    EXPECT_FALSE(second->isUnloaded());
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 2);

    // Rename: the rename dialog for the file; the window keeps its caption.
    G().CURFILE_PATH.clear();
    dialogs->clear();
    second->mnuFileRename_Click();
    EXPECT_EQ(G().CURFILE_PATH, p);
    ASSERT_FALSE(dialogs->events().empty());
    EXPECT_EQ(dialogs->events().back().text, "Rename1");
    EXPECT_EQ(second->windowTitle(), p + "@1");

    // Close by the frame's tool; the last close empties the frame and the cascade goes back.
    tools().click("ID_Close");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 1);
    EXPECT_EQ(G().CHILDWIN_LEFT, 200);
    tools().click("ID_Close");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);
    EXPECT_EQ(G().CHILDWIN_LEFT, 0);
    EXPECT_EQ(G().CHILDWIN_TOP, 0);
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame().statusText(i), "");
    EXPECT_FALSE(frame().Frame1->isVisibleTo(&frame()));
    EXPECT_FALSE(tools().enabled("ID_Close"));

    // A document opened after that shows its labels on the panel again.
    openDocument(p);
    EXPECT_TRUE(frame().Frame1->isVisibleTo(&frame()));
    EXPECT_EQ(frame().statusText(3), byteCountText(4));
}

TEST_F(DocumentWindowTest, AnAddressWindowHasNoFileToDeleteOrRename) {
    ChildFm2* w = openDocument(QStringLiteral("http://127.0.0.1:9/none.htm"));
    ASSERT_NE(w, nullptr);
    window->lastSeam.clear();
    w->mnuFileDelete_Click();
    w->mnuFileRename_Click();
    EXPECT_EQ(window->lastSeam, "");
}

TEST(DocumentView, ChoosesTheViewByTheTable) {
    struct Case {
        const char* path;
        bool textSource;
        bool rich, page, address, maximised;
    };
    const Case cases[] = {
        {"/d/a.RTF", true, true, false, false, false},    {"/d/a.txt", false, false, false, false, false},
        {"/d/a.HTM", false, false, true, false, true},    {"/d/a.HTM", true, false, false, false, false},
        {"/d/a.DOC", false, false, true, false, false},   {"/d/a.ASP", false, false, true, false, false},
        {"/d/a.PDF", false, false, true, false, true},    {"http://h/x", false, false, true, true, true},
        {"www.h.org/x", true, false, true, true, true},   {"HTTPS://h/a.RTF", false, true, false, true, false},
    };
    for (const Case& c : cases) {
        const QString p = QLatin1String(c.path);
        const DocumentView v = chooseDocumentView(p, browse::GetFileExt(p), c.textSource);
        EXPECT_EQ(v.rich, c.rich) << c.path;
        EXPECT_EQ(v.page, c.page) << c.path;
        EXPECT_EQ(v.address, c.address) << c.path;
        EXPECT_EQ(v.maximised, c.maximised) << c.path;
    }
}

} // namespace
} // namespace kvtest
