// Printing the page to a real PDF at 300 dpi, checked with poppler's pdfinfo, pdftoppm, pdftotext and
// pdffonts.
#include "printtest.h"
#include "atthescreen.h"
#include "fulldisk.h"
#include "waituntil.h"

#include "platform/dialogs/dialogs.h"
#include "platform/system/cancel.h"
#include "platform/system/errors.h"
#include "platform/system/printer.h"
#include "platform/widgets/toolbars.h"
#include "print/printfile.h"
#include "print/printpreviews.h"
#include "shell/kolvanex1.h"
#include "browse/explorerpanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace kv;
using kvtest::PrintTabTest;

namespace {

class PrintPdfTest : public PrintTabTest {
  protected:
    void SetUp() override {
        PrintTabTest::SetUp();
        QPrinter& p = dialogs::setupPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf());
        p.setResolution(300);
        p.setPageSize(QPageSize(QPageSize::Letter));
    }
    void TearDown() override {
        QPrinter& p = dialogs::setupPrinter();
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setColorMode(QPrinter::Color);
        PrintTabTest::TearDown();
    }
    QString pdf() { return path("page.pdf"); }

    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The page rendered at 100 dpi.
    QImage render() {
        run("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf(), path("render")});
        return QImage(path("render.png")).convertToFormat(QImage::Format_RGB32);
    }
    template <class Pred> static QRect box(const QImage& img, Pred&& pred) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (pred(img.pixelColor(x, y))) r = r.united(QRect(x, y, 1, 1));
        return r;
    }
    static bool reddish(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

    void print() { QTest::mouseClick(page().PrintPictsBtn, Qt::LeftButton); }
};

} // namespace

TEST_F(PrintPdfTest, OneRedPictureLandsWhereThePreviewHasIt) {
    putOnPage({picture("red.png", 800, 600)});
    showPrintTab();
    typeInto(page().Text1[7], "Holiday Page");
    typeInto(page().Text1[4], "Beach");
    print();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf()));
    EXPECT_FALSE(QFileInfo::exists(pdf() + ".part"));
    EXPECT_EQ(dialogs::setupPrinter().outputFileName(), pdf()) << "the printer keeps the user's file";
    EXPECT_TRUE(run("pdfinfo", {pdf()}).contains("612 x 792 pts (letter)"));
    // One factor for both directions (the width is the tighter one on letter paper), the page centred
    // down the sheet.
    EXPECT_DOUBLE_EQ(page().PRTSCALE_X, 2175.0 / 2550);
    EXPECT_DOUBLE_EQ(page().PRTSCALE_Y, 2175.0 / 2550);
    const QRect red = box(render(), reddish);
    const double down = (3300 - 2625 * 2550.0 / 2175) / 2 / 3; // the centring, at 100 dpi
    const double margin = 2175 * 0.07 / 2 * 2550 / 2175 / 3; // the slot's margin, as on the preview
    EXPECT_NEAR(red.left(), 27 + margin, 2);
    EXPECT_NEAR(red.right(), 762 + margin, 2);
    EXPECT_NEAR(red.top(), 105 + down, 2);
    EXPECT_NEAR(red.bottom(), 656 + down, 2);
    EXPECT_NEAR(red.width() / double(red.height()), 800.0 / 600, 0.01) << "the picture keeps its shape";
    const QString text = run("pdftotext", {pdf(), "-"});
    EXPECT_TRUE(text.contains("Holiday Page"));
    EXPECT_TRUE(text.contains("Beach"));
    // The status stays until the print panel is clicked.
    EXPECT_EQ(page().Label4_11->text(), "Printing Complete");
    EXPECT_FALSE(page().Label4_11->isHidden());
    EXPECT_TRUE(page().Label4_0->isHidden());
    EXPECT_TRUE(page().PrintPictsBtn->isEnabled());
    EXPECT_FALSE(G().SUPPRESSEVENTS_FLG);
    window->Frame1_Click(2);
    EXPECT_TRUE(page().Label4_11->isHidden());
    EXPECT_FALSE(page().Label4_0->isHidden());
}

// Grayscale chosen in the print dialog holds for a PDF too: the red picture and the red label come out grey.
TEST_F(PrintPdfTest, AGreyJobPrintsGrey) {
    dialogs::setupPrinter().setColorMode(QPrinter::GrayScale);
    putOnPage({picture("red.png", 800, 600)});
    showPrintTab();
    typeInto(page().Text1[7], "Holiday Page");
    print();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    const QImage img = render();
    EXPECT_TRUE(box(img, reddish).isEmpty()) << "no colour on a grey page";
    const QRect grey = box(img, [](const QColor& c) {
        return c.red() > 40 && c.red() < 200 && c.red() == c.green() && c.green() == c.blue();
    });
    EXPECT_GT(grey.width(), 600) << "the picture is there, in grey";
    EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("Holiday Page"));
}

TEST_F(PrintPdfTest, A4SheetHasItsOwnSize) {
    dialogs::setupPrinter().setPageSize(QPageSize(QPageSize::A4));
    putOnPage({picture("red.png", 800, 600)});
    page().PrintPictsBtn_Click();
    const QString info = run("pdfinfo", {pdf()});
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    EXPECT_DOUBLE_EQ(page().PRTSCALE_X, 2175.0 / dialogs::setupPrinter().paperRect(QPrinter::DevicePixel).width());
}

// The page preview names the paper the page is printed on: after the printer set-up, and when the print
// tab shows after the paper was changed elsewhere.
TEST_F(PrintPdfTest, ThePreviewNamesThePaperPrintedOn) {
    putOnPage({picture("red.png", 800, 600)});
    struct Case {
        QPageSize::PageSizeId paper;
        QString caption;
        QString inPdf;
    };
    const Case cases[] = {{QPageSize::A4, " Paper A4", "595 x 842 pts (A4)"},
                          {QPageSize::Letter, " Paper 8 1/2 x 11", "612 x 792 pts (letter)"}};
    for (const Case& c : cases) {
        // The user picks the paper in the set-up dialog and presses OK.
        dialogs::setupPrinter().setPageSize(QPageSize(c.paper));
        dialogs->answerPrinter(true);
        window->ToolBarComp1_ToolClick("ID_mnuPrinterSetup");
        EXPECT_EQ(page().SSFrame1[1]->title(), c.caption);
        page().PrintPictsBtn_Click();
        EXPECT_TRUE(run("pdfinfo", {pdf()}).contains(c.inPdf)) << c.caption.toStdString();
    }

    window->show();
    window->TabStrip1->selectTab(1);
    dialogs::setupPrinter().setPageSize(QPageSize(QPageSize::A4));
    window->TabStrip1->selectTab(4);
    EXPECT_EQ(page().SSFrame1[1]->title(), " Paper A4");
    window->hide();
}

// Eight square photos two across, with a title and labels: on A4 and on letter paper every printed
// picture is square within a pixel, and stands where the preview has it, the preview scaled by one
// factor and centred on the sheet.
TEST_F(PrintPdfTest, EightSquarePhotosKeepTheirShapeOnEveryPaper) {
    const QColor colors[] = {{255, 0, 0},   {0, 160, 0},   {0, 0, 255},   {255, 0, 255},
                             {0, 255, 255}, {255, 200, 0}, {128, 0, 0},   {0, 0, 128}};
    QStringList files;
    for (int i = 0; i < 8; ++i) files << picture(QStringLiteral("sq%1.png").arg(i), 1600, 1600, 24, colors[i]);
    page().CHKPRNTACCROSS->setChecked(true);
    putOnPage(files);
    showPrintTab();
    typeInto(page().Text1[7], "Eight Photos");
    for (const auto paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(paper == QPageSize::A4 ? "A4" : "letter");
        QPrinter& printer = dialogs::setupPrinter();
        printer.setPageSize(QPageSize(paper));
        printer.setResolution(150);
        QFile::remove(pdf());
        dialogs->clear();
        print();
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
        run("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf(), path("render")});
        const QImage img = QImage(path("render.png")).convertToFormat(QImage::Format_RGB32);
        const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
        ASSERT_NEAR(img.width(), sheet.width(), 1);
        const double perTwip = std::min(sheet.width() / 2175, sheet.height() / 2625);
        const double offsetX = (sheet.width() - 2175 * perTwip) / 2;
        const double offsetY = (sheet.height() - 2625 * perTwip) / 2;
        QRect found[8];
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                for (int i = 0; i < 8; ++i)
                    if (std::abs(c.red() - colors[i].red()) < 24 && std::abs(c.green() - colors[i].green()) < 24 &&
                        std::abs(c.blue() - colors[i].blue()) < 24)
                        found[i] = found[i].united(QRect(x, y, 1, 1));
            }
        for (int i = 0; i < 8; ++i) {
            const auto k = static_cast<size_t>(i);
            const QRect& r = found[i];
            ASSERT_FALSE(r.isEmpty()) << i;
            EXPECT_LE(std::abs(r.width() - r.height()), 1) << i << ": " << r.width() << " x " << r.height();
            // Where the preview has the picture, in preview twips; the page is printed 200 twips higher
            // than the preview shows it, below the preview's caption.
            const printlayout::Rect shown = page().imageRect[k];
            EXPECT_LE(std::abs(page().Image5[k]->width() - page().Image5[k]->height()), 1) << "the preview shows a square";
            EXPECT_NEAR(r.left(), offsetX + shown.left * perTwip, 1.5) << i;
            EXPECT_NEAR(r.top(), offsetY + (shown.top - 200) * perTwip, 1.5) << i;
            EXPECT_NEAR(r.width(), shown.width * perTwip, 1.5) << i;
            EXPECT_NEAR(r.height(), shown.height * perTwip, 1.5) << i;
        }
        EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("Eight Photos"));
    }
}

// In an enlarged main window the page preview grows with the panel, keeps the page's shape and moves the
// other controls out of its way; a click on a grown picture makes it current, and the printed page is
// still the preview: every picture lands where the grown preview shows it, within a preview pixel.
TEST_F(PrintPdfTest, AGrownPreviewIsWhatIsPrinted) {
    const QColor colors[] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};
    const QStringList files = {picture("wide.png", 1200, 600, 24, colors[0]),
                               picture("tall.png", 500, 900, 24, colors[1]),
                               picture("square.png", 800, 800, 24, colors[2])};
    page().CHKPRNTACCROSS->setChecked(true);
    putOnPage(files);
    showPrintTab();
    const QRect before = page().previewPageArea();
    window->resize(1500, 980);
    QTRY_VERIFY_WITH_TIMEOUT(page().previewZoom() > 2, 5000);

    const QRect pageArea = page().previewPageArea();
    EXPECT_GT(pageArea.width(), 2 * before.width());
    EXPECT_NEAR(pageArea.width() / double(pageArea.height()), 2175.0 / 2625, 1.0 / pageArea.height())
        << "the page keeps its shape";
    const QRect frame = page().SSFrame1[1]->geometry();
    EXPECT_LT(frame.right(), page().List3->geometry().left()) << "the list makes way";
    EXPECT_LE(page().SSFrame1_0->geometry().right(), page().width());
    EXPECT_LE(page().CHKADJSIZE->geometry().right(), page().width());
    EXPECT_LT(frame.bottom(), page().CHKPRNTACCROSS->geometry().top());
    EXPECT_LE(page().SSFrame1[2]->geometry().bottom(), page().height());
    EXPECT_LE(page().PRTHScroll1->geometry().bottom(), page().CHKPRNTACCROSS->geometry().top());
    EXPECT_GE(page().PRTVScroll1->geometry().left(), 0);
    // The title preview stands above every picture.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(page().Image5[static_cast<size_t>(i)]->geometry().top(),
                  page().Label4[12]->geometry().bottom()) << i;

    // A click on the first picture makes it current and puts the scroll bars along its slot.
    clickPreview(0);
    EXPECT_EQ(page().PRTCUR_INDEX, 0);
    EXPECT_TRUE(page().Image5[0]->highlighted());
    EXPECT_NEAR(page().PRTVScroll1->geometry().height(), page().SSFrame3->height() + 20, 1);
    typeInto(page().Text1[7], "Grown Preview");

    QPrinter& printer = dialogs::setupPrinter();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(150);
    print();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    run("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf(), path("render")});
    const QImage img = QImage(path("render.png")).convertToFormat(QImage::Format_RGB32);
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    // Sheet pixels per preview pixel, and the preview page centred on the sheet.
    const double perPixel = std::min(sheet.width() / pageArea.width(), sheet.height() / pageArea.height());
    const double offsetX = (sheet.width() - pageArea.width() * perPixel) / 2;
    const double offsetY = (sheet.height() - pageArea.height() * perPixel) / 2;
    // The page is printed 200 twips higher than the preview shows it.
    const double raised = 200 / 15.0 * page().previewZoom();
    for (int i = 0; i < 3; ++i) {
        const QColor want = colors[i];
        const QRect r = box(img, [&](const QColor& c) {
            return std::abs(c.red() - want.red()) < 24 && std::abs(c.green() - want.green()) < 24 &&
                   std::abs(c.blue() - want.blue()) < 24;
        });
        ASSERT_FALSE(r.isEmpty()) << i;
        const QRect shown = page().Image5[static_cast<size_t>(i)]->geometry().translated(-pageArea.topLeft() +
                                                                                        page().SSFrame1[1]->pos());
        EXPECT_NEAR(r.left(), offsetX + shown.left() * perPixel, perPixel + 1) << i;
        EXPECT_NEAR(r.top(), offsetY + (shown.top() - raised) * perPixel, perPixel + 1) << i;
        EXPECT_NEAR(r.width(), shown.width() * perPixel, perPixel + 1) << i;
        EXPECT_NEAR(r.height(), shown.height() * perPixel, perPixel + 1) << i;
    }
    EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("Grown Preview"));
}

TEST_F(PrintPdfTest, BoldItalicRedLabel) {
    putOnPage({picture("blue.png", 800, 600, 24, Qt::blue)});
    showPrintTab();
    QFont f(QStringLiteral("DejaVu Sans"), 14);
    f.setBold(true);
    f.setItalic(true);
    dialogs->answerFont({true, f, 0});
    QTest::mouseClick(page().PrtTFontBtn[1], Qt::LeftButton);
    dialogs->answerColor({true, 0x000000FF});
    QTest::mouseClick(page().PrtTColrBtn[1], Qt::LeftButton);
    typeInto(page().Text1[4], "Red label");
    print();
    const QRect red = box(render(), reddish);
    ASSERT_FALSE(red.isEmpty()) << "the label is printed in red";
    EXPECT_GT(red.top(), 704) << "below its picture";
    const QString fonts = run("pdffonts", {pdf()});
    EXPECT_TRUE(fonts.contains(QRegularExpression("Bold(Oblique|Italic)"))) << fonts.toStdString();
}

TEST_F(PrintPdfTest, TwoColumnsShiftTheRightPictures) {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    QStringList files;
    for (int i = 0; i < 4; ++i) files << picture(QStringLiteral("p%1.png").arg(i), 400, 300, 24, colors[i]);
    page().CHKPRNTACCROSS->setChecked(true);
    putOnPage(files);
    for (int i = 0; i < 4; ++i) page().PRT_LABEL[static_cast<size_t>(i)].clear();
    page().LABELEDIT_FLG = true;
    page().PrintPictsBtn_Click();
    const QImage img = render();
    for (int i = 0; i < 4; ++i) {
        const QColor want = colors[i];
        const QRect r = box(img, [&](const QColor& c) {
            return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                   std::abs(c.blue() - want.blue()) < 40;
        });
        double left = (page().PRT_LEFT[static_cast<size_t>(i)] + 2175 * 0.07 / 2) / page().PRTSCALE_X;
        if (i % 2 == 1) left += page().PRTCOL2_LEFT / page().PRTSCALE_X;
        EXPECT_NEAR(r.left(), std::floor(left) / 3, 2) << i;
        EXPECT_NEAR(r.width(), std::floor(page().PRT_WIDTH[static_cast<size_t>(i)] / page().PRTSCALE_X) / 3, 2) << i;
    }
}

TEST_F(PrintPdfTest, SkippedPictureIsNotPrinted) {
    dialogs->answerMessage(dialogs::AnswerNo);
    putOnPage({picture("a.png", 300, 200), truncatedPicture("b.png"), picture("c.png", 300, 200)});
    for (int i = 0; i < 3; ++i) page().PRT_LABEL[static_cast<size_t>(i)] = QStringLiteral("label%1").arg(i);
    page().LABELEDIT_FLG = true;
    dialogs->clear();
    page().PrintPictsBtn_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    const QString text = run("pdftotext", {pdf(), "-"});
    EXPECT_TRUE(text.contains("label0"));
    EXPECT_FALSE(text.contains("label1"));
}

TEST_F(PrintPdfTest, EmptyListAndUnwritableOutput) {
    page().PrintPictsBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"No Pictures Selected to Print"});
    EXPECT_FALSE(QFileInfo::exists(pdf()));

    dialogs->clear();
    putOnPage({picture("a.png", 300, 200)});
    // A file stands where the output folder should be (the tests may run as root, for whom no folder is
    // read-only).
    kvtest::writeFile(path("blocked"), "file");
    dialogs::setupPrinter().setOutputFileName(path("blocked/page.pdf"));
    page().PrintPictsBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error when Printing Image - Check Image Size and Aspect Ratio\nError - 76 - Path not found - " +
                          path("blocked/page.pdf")});
    EXPECT_FALSE(QFileInfo::exists(path("blocked/page.pdf")));
    EXPECT_TRUE(page().PrintPictsBtn->isEnabled());
    EXPECT_FALSE(page().Label4_0->isHidden());
    EXPECT_TRUE(page().Label4_11->isHidden());
    EXPECT_FALSE(G().SUPPRESSEVENTS_FLG);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintPdfTest, PictureGoneSincePassAbortsTheJob) {
    const QString file = picture("a.png", 300, 200);
    putOnPage({file});
    QFile::remove(file);
    page().PrintPictsBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error when Printing Image - Check Image Size and Aspect Ratio\nError - 53 - File not found - " +
                          file + " - the Picture is no longer there"});
    EXPECT_FALSE(QFileInfo::exists(pdf())) << "an aborted job keeps no partial file";
    EXPECT_TRUE(QDir(QFileInfo(pdf()).absolutePath()).entryList({"page.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A print to a PDF file on a disk without room: Qt's PDF writer reports no failed write, so the file was cut
// and put in place of the old one, and the print said "Printing Complete". The old PDF stays whole, and the
// box says why, naming the file.
TEST_F(PrintPdfTest, APrintToAPdfOnAFullDiskKeepsTheOldOneAndSaysWhy) {
    // A picture that does not compress: the PDF is far larger than the room left.
    QImage noise(400, 300, QImage::Format_RGB888);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    ASSERT_TRUE(noise.save(path("noise.png")));
    putOnPage({path("noise.png")});
    showPrintTab();
    typeInto(page().Text1[7], "First Page");
    print();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty());
    const QByteArray first = kvtest::readFile(pdf());
    ASSERT_TRUE(run("pdftotext", {pdf(), "-"}).contains("First Page"));

    // Room for part of the new PDF, as little as where Qt's cut file was seen, and none.
    for (const qint64 leave : {qint64(32) << 10, qint64(16) << 10, qint64(0)}) {
        SCOPED_TRACE(leave);
        kvtest::SmallDisk disk(qint64(2) << 20);
        KV_REQUIRE_MOUNTED(disk);
        const QString target = disk.path("page.pdf");
        kvtest::writeFile(target, first);
        ASSERT_TRUE(disk.fill(leave));
        dialogs::setupPrinter().setOutputFileName(target);
        typeInto(page().Text1[7], "Second Page");
        dialogs->clear();
        dialogs->answerMessage(dialogs::AnswerYes);
        print();
        EXPECT_EQ(dialogs->messageTexts(),
                  (QStringList{PrintPanel::replacePrintFileText(target),
                               "Error when Printing Image - Check Image Size and Aspect Ratio\nError - 61 - Disk full - " +
                                   target}));
        EXPECT_EQ(kvtest::readFile(target), first);
        EXPECT_EQ(disk.files(), QStringList{"page.pdf"});
        EXPECT_NE(page().Label4_11->text(), "Printing Complete");
    }
}

// The user's print dialog: it chooses another PDF file.
class ChoosesAnotherFile : public dialogs::ScriptedResponder {
  public:
    explicit ChoosesAnotherFile(QString file) : m_file(std::move(file)) {}
    bool printer(const dialogs::PrinterRequest& r) override {
        ScriptedResponder::printer(r);
        dialogs::setupPrinter().setOutputFileName(m_file);
        return true;
    }

  private:
    QString m_file;
};

// Two prints in a row to one PDF name: the second asks before it replaces the first. Cancel keeps the first
// page and prints nothing, No lets the user print to another file, Yes replaces the page.
TEST_F(PrintPdfTest, ASecondPrintToTheSamePdfAsksBeforeReplacingIt) {
    putOnPage({picture("red.png", 800, 600)});
    showPrintTab();
    typeInto(page().Text1[7], "First Page");
    print();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "nothing there to replace";
    ASSERT_TRUE(run("pdftotext", {pdf(), "-"}).contains("First Page"));

    typeInto(page().Text1[7], "Second Page");
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerCancel);
    print();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::replacePrintFileText(pdf())});
    EXPECT_EQ(dialogs->messages().at(0).style & 7, dialogs::YesNoCancel);
    EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("First Page"));
    EXPECT_TRUE(page().PrintPictsBtn->isEnabled());

    {
        ChoosesAnotherFile user(path("second.pdf"));
        user.answerMessage(dialogs::AnswerNo);
        print();
        ASSERT_EQ(user.events().size(), 3u);
        EXPECT_EQ(user.events()[0].kind, "message");
        EXPECT_EQ(user.events()[1].kind, "printer");
        EXPECT_EQ(user.events()[1].title, "Print Pictures");
        EXPECT_EQ(user.events()[2].kind, "wait") << "the print's own wait";
    }
    EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("First Page")) << "the first page is kept";
    EXPECT_TRUE(run("pdftotext", {path("second.pdf"), "-"}).contains("Second Page"));

    dialogs::setupPrinter().setOutputFileName(pdf());
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    print();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::replacePrintFileText(pdf())});
    EXPECT_TRUE(run("pdftotext", {pdf(), "-"}).contains("Second Page"));
}

// Printer Setup in the File menu, answered in Qt's own dialog: it is titled for what it is, offers the PDF
// file chosen before, and its OK (not "Print") keeps it.
TEST_F(PrintPdfTest, PrinterSetupShowsAndKeepsThePdfFile) {
    dialogs::Responder* scripted = &dialogs::installedResponder();
    dialogs::setResponder(nullptr);
    QString title, fileShown;
    QStringList outputs;
    int chosen = -1;
    bool pressed = false;
    QString okText;
    QTimer::singleShot(0, qApp, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        if (auto* box = d->findChild<QComboBox*>(QStringLiteral("printers"))) {
            for (int i = 0; i < box->count(); ++i)
                outputs << box->itemText(i);
            chosen = box->currentIndex();
        }
        if (auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"))) fileShown = file->text();
        // OK, as the user presses it.
        QPushButton* ok = nullptr;
        for (auto* box : d->findChildren<QDialogButtonBox*>())
            if (!ok) ok = box->button(QDialogButtonBox::Ok);
        pressed = ok != nullptr;
        if (ok) okText = ok->text();
        if (ok) ok->click();
        if (QApplication::activeModalWidget() == d) d->reject();
    });
    window->ToolBarComp1_ToolClick("ID_mnuPrinterSetup");
    dialogs::setResponder(scripted);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_EQ(okText, "OK") << "the set-up prints nothing";
    ASSERT_TRUE(outputs.contains("Print to File (PDF)")) << outputs.join("|").toStdString();
    EXPECT_EQ(outputs.value(chosen), "Print to File (PDF)");
    EXPECT_EQ(fileShown, pdf());
    EXPECT_EQ(dialogs::setupPrinter().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(dialogs::setupPrinter().outputFileName(), pdf());
}

// A PDF file name typed without its folder into Qt's own print dialog, on both roads to it (the Print button
// after No to replacing the last file, and Printer Setup): it is the browsed folder's file, the dialog's own
// replace question names that file, and a file of that name in the home folder is never touched. Before, the
// dialog checked the name in the working folder and printed to the home folder's file, replacing it without
// a question.
TEST_F(PrintPdfTest, AFileNameTypedWithoutItsFolderIsTheBrowsedFolders) {
    const QString shown = path("Holiday");
    ASSERT_TRUE(QDir().mkpath(shown));
    ASSERT_TRUE(window->explorer->setCurrentFolder(shown));
    const QString homeFile = QDir::home().filePath(QStringLiteral("typed.pdf"));
    kvtest::writeFile(homeFile, "the user's own file");
    kvtest::writeFile(shown + "/typed.pdf", "an earlier page");
    putOnPage({picture("a.png", 300, 200)});
    kvtest::writeFile(pdf(), "last page");
    showPrintTab();
    const auto typeName = [](const QString& name) {
        return [name](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return);
        };
    };
    QStringList asked;
    const auto answer = [&asked](QMessageBox::StandardButton button) {
        return [&asked, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            asked << box->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        };
    };
    {
        kvtest::AtTheScreen user({answer(QMessageBox::No), typeName(QStringLiteral("typed.pdf")), answer(QMessageBox::Yes)});
        QTest::mouseClick(page().PrintPictsBtn, Qt::LeftButton);
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join('|').toStdString();
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains(shown + "/typed.pdf")) << asked[1].toStdString();
    EXPECT_EQ(kvtest::readFile(homeFile), "the user's own file");
    EXPECT_EQ(kvtest::readFile(pdf()), "last page");
    EXPECT_TRUE(kvtest::readFile(shown + "/typed.pdf").startsWith("%PDF")) << "printed where the user browsed";
    EXPECT_EQ(page().Label4_11->text(), "Printing Complete");

    {
        kvtest::AtTheScreen user({typeName(QStringLiteral("set.pdf"))});
        window->ToolBarComp1_ToolClick("ID_mnuPrinterSetup");
        EXPECT_TRUE(user.allStepsTaken());
    }
    EXPECT_EQ(dialogs::setupPrinter().outputFileName(), shown + "/set.pdf");
    QFile::remove(homeFile);
}

TEST_F(PrintPdfTest, NoPrinterAtAllAsksForOne) {
    if (!QPrinterInfo::defaultPrinterName().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    QPrinter& p = dialogs::setupPrinter();
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
    putOnPage({picture("a.png", 300, 200)});
    dialogs->clear(); // the layout's own wait
    dialogs->answerPrinter(false);
    page().PrintPictsBtn_Click();
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].kind, "printer");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "a cancel prints nothing and says nothing";
    EXPECT_TRUE(page().PrintPictsBtn->isEnabled());
    EXPECT_FALSE(page().Label4_0->isHidden());
}

// A layout file naming a missing and a damaged picture between two good ones: Yes removes the two bad
// entries for good, the good ones keep their own paths and labels, and the page prints.
TEST_F(PrintPdfTest, RemovedBadEntriesOfALayoutStayRemoved) {
    printfile::Layout layout;
    layout.title = QStringLiteral("Album");
    layout.titleSize = 12;
    layout.titleFont = QStringLiteral("DejaVu Sans");
    const QString files[] = {picture("good-a.png", 400, 300), path("missing.png"), truncatedPicture("broken.png"),
                             picture("good-c.png", 300, 400, 24, Qt::blue)};
    const QString labels[] = {"Good A", "Fake", "Broken", "Good C"};
    for (int i = 0; i < 4; ++i) {
        printfile::Picture p;
        p.left = 100;
        p.top = 100;
        p.width = 600;
        p.height = 450;
        p.labelSize = 10;
        p.labelTop = 600;
        p.path = files[i];
        p.label = labels[i];
        p.labelFont = QStringLiteral("DejaVu Sans");
        layout.pictures.push_back(p);
    }
    QDir().mkpath(page().printFilesFolder());
    printfile::write(page().printFilesFolder() + "/album.PRT", layout);

    dialogs->answerFile(page().printFilesFolder() + "/album.PRT");
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerMessage(dialogs::AnswerYes);
    QTest::mouseClick(page().PrtOpenBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messageTexts().size(), 2) << dialogs->messageTexts().join("|").toStdString();
    ASSERT_EQ(page().List3->count(), 2);
    EXPECT_EQ(page().List3->item(0)->text(), files[0]);
    EXPECT_EQ(page().List3->item(1)->text(), files[3]);
    EXPECT_EQ(page().PRT_PATH[0], files[0]);
    EXPECT_EQ(page().PRT_PATH[1], files[3]);
    EXPECT_EQ(page().PRT_LABEL[0], "Good A");
    EXPECT_EQ(page().PRT_LABEL[1], "Good C");
    EXPECT_EQ(field(4), "Good A");

    dialogs->clear();
    print();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    const QString text = run("pdftotext", {pdf(), "-"});
    EXPECT_TRUE(text.contains("Good A"));
    EXPECT_TRUE(text.contains("Good C"));
    EXPECT_FALSE(text.contains("Fake"));
    EXPECT_FALSE(text.contains("Broken"));
    EXPECT_FALSE(box(render(), [](const QColor& c) { return c.blue() > 180 && c.red() < 90; }).isEmpty())
        << "the last good picture is printed";
}

// Every label of a laid-out page prints in the label font, the last one (the current picture's) too.
TEST_F(PrintPdfTest, TheLastLabelPrintsInTheSameFontAsTheOthers) {
    putOnPage({picture("a.png", 300, 200), picture("b.png", 300, 200), picture("c.png", 300, 200)});
    const QString font = page().PRT_LABELFONT[0];
    const int size = page().PRT_LABELSIZE[0];
    print();
    ASSERT_TRUE(dialogs->messageTexts().isEmpty());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page().PRT_LABELFONT[i], font) << i;
        EXPECT_EQ(page().PRT_LABELSIZE[i], size) << i;
    }
}

namespace {

// Pictures big enough that their decodes outlast the moment the print's wait box takes to come up.
class BigPrintTest : public PrintPdfTest {
  protected:
    QStringList bigPictures() {
        return {picture("big-red.png", 4000, 3000, 24, Qt::red), picture("big-green.png", 4000, 3000, 24, Qt::green),
                picture("big-blue.png", 4000, 3000, 24, Qt::blue)};
    }
    // What the wait box saw while the print ran: its text, and a paint of the tab meanwhile.
    struct Seen {
        bool shown = false;
        QString text;
        bool painted = false;
    };
    void look(QDialog& box, Seen& seen) {
        seen.shown = true;
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("WaitLabel"))) seen.text = label->text();
        int paints = 0;
        QWidget* status = page().Label4_11->isVisible() ? page().Label4_11 : page().Label4_0;
        PaintCounter counter(status, paints);
        status->update();
        seen.painted = kvtest::waitUntil([&] { return paints > 0; }, 5000);
    }
    QStringList pdfFiles() {
        return QDir(QFileInfo(pdf()).absolutePath()).entryList({"*.pdf*", ".*pdf*"}, QDir::Files | QDir::Hidden);
    }
    // The tab as a print leaves it that said nothing and printed nothing.
    void expectTabBack() {
        EXPECT_TRUE(page().PrintPictsBtn->isEnabled());
        EXPECT_FALSE(G().SUPPRESSEVENTS_FLG);
        EXPECT_TRUE(page().Label4_11->isHidden());
        EXPECT_FALSE(page().Label4_0->isHidden());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(page().testAttribute(Qt::WA_SetCursor));
    }

    class PaintCounter : public QObject {
      public:
        PaintCounter(QWidget* w, int& paints) : m_w(w), m_paints(paints) { w->installEventFilter(this); }
        ~PaintCounter() override { m_w->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++m_paints;
            return false;
        }

      private:
        QWidget* m_w;
        int& m_paints;
    };
};

} // namespace

// The print of big pictures decodes them off the window thread under a wait box: the tab paints meanwhile,
// and the box's Cancel (its button or Escape) ends the print with nothing said and no file written; an old
// PDF the user agreed to replace stays as it was. The tab prints again afterwards.
TEST_F(BigPrintTest, TheWaitBoxCancelsThePrintWithNothingWritten) {
    putOnPage(bigPictures());
    showPrintTab();
    const QByteArray old = "%PDF-1.4 the page printed before\n";
    struct Row {
        const char* name;
        bool escape;
        bool oldFile;
    };
    for (const Row& row : {Row{"button", false, false}, Row{"escape", true, false}, Row{"button, old file", false, true},
                           Row{"escape, old file", true, true}}) {
        SCOPED_TRACE(row.name);
        QFile::remove(pdf());
        if (row.oldFile) kvtest::writeFile(pdf(), old);
        dialogs->clear();
        if (row.oldFile) dialogs->answerMessage(dialogs::AnswerYes);
        Seen seen;
        dialogs->answerWait([&](QDialog& box) {
            look(box, seen);
            if (row.escape) QTest::keyClick(&box, Qt::Key_Escape);
            else if (auto* cancel = box.findChild<QPushButton*>(QStringLiteral("CancelBtn")))
                QTest::mouseClick(cancel, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        print();
        EXPECT_TRUE(seen.shown) << "a wait box while the pictures were decoded";
        EXPECT_EQ(seen.text, "Printing Pictures");
        EXPECT_TRUE(seen.painted) << "the window painted during the print";
        EXPECT_EQ(dialogs->messageTexts(),
                  row.oldFile ? QStringList{PrintPanel::replacePrintFileText(pdf())} : QStringList{})
            << "a Cancel shows no error";
        if (row.oldFile) {
            EXPECT_EQ(kvtest::readFile(pdf()), old);
            EXPECT_EQ(pdfFiles(), QStringList{"page.pdf"});
        } else {
            EXPECT_FALSE(QFileInfo::exists(pdf()));
            EXPECT_TRUE(pdfFiles().isEmpty()) << pdfFiles().join("|").toStdString();
        }
        expectTabBack();
    }
    // Usable again: the next print runs to its end.
    QFile::remove(pdf());
    dialogs->clear();
    print();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_TRUE(pdfLooksWhole(pdf()));
    EXPECT_EQ(page().Label4_11->text(), "Printing Complete");
}

// A print of big pictures that is waited for to its end has every picture on the page, and the tab paints
// while it runs.
TEST_F(BigPrintTest, APrintWaitedForHasEveryBigPicture) {
    putOnPage(bigPictures());
    showPrintTab();
    Seen seen;
    dialogs->answerWait([&](QDialog& box) {
        look(box, seen);
        return int(QDialog::Accepted);
    });
    print();
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.painted);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    ASSERT_TRUE(pdfLooksWhole(pdf()));
    const QImage img = render();
    const QRect red = box(img, reddish);
    const QRect green = box(img, [](const QColor& c) { return c.green() > 180 && c.red() < 90 && c.blue() < 90; });
    const QRect blue = box(img, [](const QColor& c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; });
    for (const QRect& r : {red, green, blue}) {
        EXPECT_GT(r.width(), 100);
        EXPECT_NEAR(r.width() / double(r.height()), 4.0 / 3, 0.03) << "each picture keeps its shape";
    }
    EXPECT_LT(red.bottom(), green.top()) << "in the order of the list";
    EXPECT_LT(green.bottom(), blue.top());
    EXPECT_EQ(page().Label4_11->text(), "Printing Complete");
    EXPECT_FALSE(G().SUPPRESSEVENTS_FLG);
}

// Exit while the pictures print: the user is asked whether to cancel the print. Yes cancels it (no PDF) and
// the program closes after it; No lets the print run to its end and the program stays.
TEST_F(BigPrintTest, ExitDuringThePrintAsksWhetherToCancelIt) {
    putOnPage(bigPictures());
    showPrintTab();
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QFile::remove(pdf());
        dialogs->clear();
        dialogs->answerMessage(yes ? dialogs::AnswerYes : dialogs::AnswerNo);
        kvtest::CloseCounter closes(window.get());
        dialogs->answerWait([&](QDialog&) {
            window->ToolBarComp1->click(QStringLiteral("ID_mnuExit"));
            return int(QDialog::Accepted);
        });
        print();
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{"Printing Pictures\nis not finished. Do you want to Cancel it and Exit?"});
        if (yes) {
            EXPECT_FALSE(QFileInfo::exists(pdf()));
            EXPECT_TRUE(kvtest::waitUntil([&] { return closes.count == 2; })) << "the close came after the print";
            expectTabBack();
        } else {
            EXPECT_TRUE(pdfLooksWhole(pdf()));
            QCoreApplication::processEvents();
            EXPECT_EQ(closes.count, 1) << "the program stays";
            EXPECT_EQ(page().Label4_11->text(), "Printing Complete");
        }
    }
}

// Laying out big pictures waits under a box too: the tab paints meanwhile, and Cancel (Escape) leaves the
// pictures not loaded yet off the page with their entries kept, asking nothing; the next pass lays out
// every one. A cancelled pass makes no preview it had not begun and keeps no answer for it.
TEST_F(BigPrintTest, LoadingBigPicturesWaitsUnderABoxWithACancel) {
    showPrintTab();
    const QStringList files = bigPictures();
    {
        cancel::Flag flag;
        flag.request();
        const cancel::Scope scope(&flag);
        for (const printpreviews::Preview& p : printpreviews::load(files)) EXPECT_EQ(p.error, int(ERR_DIALOG_CANCEL));
    }
    Seen seen;
    dialogs->answerWait([&](QDialog& box) {
        look(box, seen);
        QTest::keyClick(&box, Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    putOnPage(files);
    EXPECT_TRUE(seen.shown) << "a wait box while the pictures were loaded";
    EXPECT_EQ(seen.text, "Loading Pictures to Print");
    EXPECT_TRUE(seen.painted) << "the window painted meanwhile";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    ASSERT_EQ(page().List3->count(), 3) << "every entry stays";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(page().PRT_PLACED[i], !page().Image5[i]->isHidden()) << i;
    EXPECT_FALSE(page().testAttribute(Qt::WA_SetCursor));
    dialogs->clear();
    page().InitPrint();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(page().PRT_PLACED[i]) << i;
        EXPECT_FALSE(page().Image5[i]->isHidden()) << i;
    }
    print();
    EXPECT_TRUE(pdfLooksWhole(pdf()));
    EXPECT_EQ(page().Label4_11->text(), "Printing Complete");
}
