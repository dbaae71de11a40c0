// Printing the page to a real PDF at 300 dpi, checked with poppler's pdfinfo, pdftoppm, pdftotext and
// pdffonts.
#include "printtest.h"

#include "platform/dialogs.h"
#include "shell/kolvanex1.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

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
    EXPECT_DOUBLE_EQ(page().PRTSCALE_X, 2175.0 / 2550);
    EXPECT_DOUBLE_EQ(page().PRTSCALE_Y, 2625.0 / 3300);
    const QRect red = box(render(), reddish);
    EXPECT_NEAR(red.left(), 27, 2);
    EXPECT_NEAR(red.right(), 762, 2);
    EXPECT_NEAR(red.top(), 113, 2);
    EXPECT_NEAR(red.bottom(), 704, 2);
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

TEST_F(PrintPdfTest, A4SheetHasItsOwnSize) {
    dialogs::setupPrinter().setPageSize(QPageSize(QPageSize::A4));
    putOnPage({picture("red.png", 800, 600)});
    page().PrintPictsBtn_Click();
    const QString info = run("pdfinfo", {pdf()});
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    EXPECT_DOUBLE_EQ(page().PRTSCALE_X, 2175.0 / dialogs::setupPrinter().paperRect(QPrinter::DevicePixel).width());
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
        double left = page().PRT_LEFT[static_cast<size_t>(i)] / page().PRTSCALE_X;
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
              QStringList{"Error when Printing Image - Check Image Size and Aspect Ratio"});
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
              QStringList{"Error when Printing Image - Check Image Size and Aspect Ratio"});
    EXPECT_FALSE(QFileInfo::exists(pdf())) << "an aborted job keeps no partial file";
    EXPECT_FALSE(QFileInfo::exists(pdf() + ".part"));
}

TEST_F(PrintPdfTest, NoPrinterAtAllAsksForOne) {
    if (!QPrinterInfo::defaultPrinterName().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    QPrinter& p = dialogs::setupPrinter();
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
    putOnPage({picture("a.png", 300, 200)});
    dialogs->answerPrinter(false);
    page().PrintPictsBtn_Click();
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].kind, "printer");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "a cancel prints nothing and says nothing";
    EXPECT_TRUE(page().PrintPictsBtn->isEnabled());
    EXPECT_FALSE(page().Label4_0->isHidden());
}
