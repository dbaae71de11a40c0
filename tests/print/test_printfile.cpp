// Print layout files: the text written, reading it back, refused files and names, and the Save and Open
// buttons of the print tab.
#include "printlayouts.h"
#include "printtest.h"

#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "print/printfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kv;
using kvtest::PrintTabTest;
using kvtest::sampleLayout;

TEST(PrintFile, LinesAndRoundTrip) {
    const printfile::Layout l = sampleLayout();
    const QStringList lines = printfile::toLines(l);
    ASSERT_EQ(lines.size(), 7 + 2 * 6);
    EXPECT_EQ(lines[0], " 1 ");
    EXPECT_EQ(lines[1], " 12 ");
    EXPECT_EQ(lines[2], " 255 ");
    EXPECT_EQ(lines[5], "True");
    EXPECT_EQ(lines[6], "False");
    EXPECT_EQ(lines[7], " 70.5  170  1881  1410  9  255 -3  1669 ");
    EXPECT_EQ(printfile::fromLines(lines), l) << "commas and non-ASCII text come back whole";
    EXPECT_EQ(printfile::toLines({}).value(0), "-1 ");
    EXPECT_TRUE(printfile::fromLines(printfile::toLines({})).pictures.empty());
}

TEST(PrintFile, TitleSizeComesBackWhole) {
    const struct {
        double written;
        double read;
    } sizes[] = {{8.25, 8}, {10.5, 10}, {11.5, 12}, {12, 12}};
    for (const auto& s : sizes) {
        printfile::Layout l;
        l.titleSize = s.written;
        EXPECT_EQ(printfile::fromLines(printfile::toLines(l)).titleSize, s.read) << s.written;
    }
}

TEST(PrintFile, DamagedFilesAreRefused) {
    QStringList good = printfile::toLines(sampleLayout());
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"count above 7", QStringList(good).replaceInStrings(QRegularExpression("^ 1 $"), " 12 ")},
        {"count below -1", QStringList(good).replaceInStrings(QRegularExpression("^ 1 $"), "-2 ")},
        {"count not whole", QStringList(good).replaceInStrings(QRegularExpression("^ 1 $"), " 0.5 ")},
        {"ends early", good.mid(0, good.size() - 1)},
        {"no number", QStringList(good).replaceInStrings(QRegularExpression("^ 12 $"), "big")},
        {"short picture line", QStringList(good).replaceInStrings(QRegularExpression("^ 70.5 .*"), " 1 2 3")},
        {"empty", {}},
    };
    for (const auto& c : cases) EXPECT_THROW(printfile::fromLines(c.lines), KvError) << c.name;
    // Numbers past 64 bits in a whole-number field: the overflow error, never an undefined conversion.
    for (const char* huge : {" 65000000000000000000 ", "-65000000000000000000 ", " 6.5E+19 ", " 1E+300 "}) {
        QStringList lines = good;
        lines[1] = QLatin1String(huge);
        try {
            printfile::fromLines(lines);
            ADD_FAILURE() << huge;
        } catch (const KvError& e) {
            EXPECT_EQ(e.number(), 6) << huge;
        }
    }
}

TEST(PrintFile, NamesStayInTheFolder) {
    const QString folder = QStringLiteral("/data/PrintFiles");
    EXPECT_EQ(printfile::pathInFolder(folder, "/elsewhere/page.PRT"), folder + "/page.PRT");
    EXPECT_EQ(printfile::pathInFolder(folder, "page.PRT"), folder + "/page.PRT");
    for (const char* bad : {"", "  ", ".", "..", "/tmp/..", "/elsewhere/"})
        EXPECT_THROW(printfile::pathInFolder(folder, QString::fromLatin1(bad)), KvError) << bad;
}

// --- The buttons ---

class PrintFileButtonsTest : public PrintTabTest {
  protected:
    QString folder() { return path("PrintFiles"); }
    QString saved(const QString& name) { return folder() + "/" + name; }

    // The page of the file example: a title and one 800 x 600 picture with a 9-point black label.
    void makeSummerPage() {
        putOnPage({picture("800.png", 800, 600)});
        showPrintTab();
        QFont title(QStringLiteral("DejaVu Sans"), 12);
        title.setBold(true);
        page().Text1[7]->setFont(title);
        style::setTextColor(page().Text1[7], 255);
        typeInto(page().Text1[7], "Summer, 2024");
        QFont label(QStringLiteral("DejaVu Sans"), 9);
        dialogs->answerFont({true, label, 0});
        QTest::mouseClick(page().PrtTFontBtn[1], Qt::LeftButton);
        dialogs->answerColor({true, 0});
        QTest::mouseClick(page().PrtTColrBtn[1], Qt::LeftButton);
    }
    void save(const QString& chosen) {
        dialogs->answerFile(chosen);
        QTest::mouseClick(page().PrintSaveBtn, Qt::LeftButton);
    }
    void open(const QString& chosen) {
        dialogs->answerFile(chosen);
        QTest::mouseClick(page().PrtOpenBtn, Qt::LeftButton);
    }
};

TEST_F(PrintFileButtonsTest, SaveWritesTheExampleFile) {
    makeSummerPage();
    save(saved("summer.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "success stays silent";
    const QByteArray bytes = kvtest::readFile(saved("summer.PRT"));
    const QByteArray head = " 0 \r\n 12 \r\n 255 \r\nSummer, 2024\r\nDejaVu Sans\r\nTrue\r\nFalse\r\n"
                            " 70  170  1881  1410  9  0  70  1669 \r\n";
    ASSERT_TRUE(bytes.startsWith(head)) << bytes.toStdString();
    // The path, and the label: the path in at most 100 characters.
    const QByteArray rest = (path("800.png") + "\r\n" + path("800.png").left(100) + "\r\nDejaVu Sans\r\nFalse\r\nFalse\r\n").toUtf8();
    EXPECT_EQ(bytes.mid(head.size()), rest);
    const auto& request = dialogs->fileRequests.back();
    EXPECT_EQ(request.kind, dialogs::FileRequest::Save);
    EXPECT_EQ(request.defaultExt, "PRT");
    EXPECT_FALSE(request.overwritePrompt) << "the program asks about the file it really writes";
    EXPECT_EQ(QDir(request.initDir), QDir(folder()));
    EXPECT_EQ(request.title, "Save Print File in " + folder()) << "the title names the folder written into";
}

TEST_F(PrintFileButtonsTest, OpenBringsThePageBack) {
    makeSummerPage();
    page().Text1[4]->setText("Beach, evening");
    save(saved("summer.PRT"));
    const auto widthBefore = page().PRT_WIDTH;
    const auto labelTopBefore = page().PRT_LABELTOP;
    QTest::mouseClick(page().PrtClearBtn, Qt::LeftButton);
    ASSERT_EQ(page().List3->count(), 0);

    open(saved("summer.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    ASSERT_EQ(page().List3->count(), 1);
    EXPECT_EQ(page().List3->item(0)->text(), path("800.png"));
    EXPECT_EQ(page().PRT_LABEL[0], "Beach, evening");
    EXPECT_EQ(page().PRT_WIDTH, widthBefore);
    EXPECT_EQ(page().PRT_LABELTOP, labelTopBefore);
    EXPECT_EQ(page().PRT_LABELSIZE[0], 9);
    EXPECT_EQ(field(7), "Summer, 2024");
    EXPECT_EQ(page().Label4[12]->text(), "Summer, 2024");
    EXPECT_TRUE(page().Text1[7]->font().bold());
    EXPECT_EQ(page().Text1[7]->font().family(), "DejaVu Sans");
    EXPECT_EQ(style::textColor(page().Text1[7]), QColor(255, 0, 0));
    EXPECT_EQ(field(4), "Beach, evening");
    EXPECT_EQ(page().PRTCUR_INDEX, 0);
    EXPECT_EQ(page().List3->currentRow(), 0);
    EXPECT_EQ(page().PRTFILE_NAME, "summer.PRT");
}

// A page file may hold fractions of twips; the fields show whole twips, as the layout writes them.
TEST_F(PrintFileButtonsTest, FractionsInTheFileShowAsWholeNumbers) {
    makeSummerPage();
    save(saved("summer.PRT"));
    QByteArray bytes = kvtest::readFile(saved("summer.PRT"));
    const QByteArray whole = " 70  170  1881  1410  9  0  70  1669 ";
    ASSERT_TRUE(bytes.contains(whole));
    bytes.replace(whole, " 70.25  170.5  1881.75  1410.125  9  0  70.5  1669 ");
    kvtest::writeFile(saved("summer.PRT"), bytes);
    QTest::mouseClick(page().PrtClearBtn, Qt::LeftButton);

    open(saved("summer.PRT"));
    ASSERT_EQ(page().List3->count(), 1);
    EXPECT_EQ(field(0), "1410");
    EXPECT_EQ(field(1), "1881");
    EXPECT_EQ(field(2), "170");
    EXPECT_EQ(field(3), "70");
    EXPECT_EQ(field(5), "1669");
    EXPECT_EQ(field(6), "70");
}

TEST_F(PrintFileButtonsTest, TitleSizesComeBackWhole) {
    putOnPage({picture("a.png", 300, 200)});
    for (const auto& [written, read] : {std::pair{10.5, 10.0}, std::pair{11.5, 12.0}}) {
        QFont f = page().Text1[7]->font();
        f.setPointSizeF(written);
        page().Text1[7]->setFont(f);
        save(saved("size.PRT"));
        open(saved("size.PRT"));
        EXPECT_EQ(page().Text1[7]->font().pointSizeF(), read) << written;
    }
}

TEST_F(PrintFileButtonsTest, EmptyPage) {
    save(saved("empty.PRT"));
    EXPECT_TRUE(kvtest::readFile(saved("empty.PRT")).startsWith("-1 \r\n"));
    putOnPage({picture("a.png", 300, 200)});
    // The picture put on the page is let go.
    dialogs->answerMessage(dialogs::AnswerYes);
    open(saved("empty.PRT"));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::losePageText()});
    EXPECT_EQ(page().List3->count(), 0);
    EXPECT_TRUE(page().Image5[0]->isHidden());
}

TEST_F(PrintFileButtonsTest, NamesFromElsewhereLandInPrintFiles) {
    putOnPage({picture("a.png", 300, 200)});
    QDir().mkpath(path("elsewhere"));
    save(path("elsewhere/mine.PRT"));
    EXPECT_TRUE(QFileInfo::exists(saved("mine.PRT")));
    EXPECT_FALSE(QFileInfo::exists(path("elsewhere/mine.PRT")));
    EXPECT_EQ(page().PRTFILE_NAME, "mine.PRT");

    save(path("elsewhere/.."));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: 52 - ")) << dialogs->messageTexts()[0].toStdString();
    EXPECT_EQ(page().PRTFILE_NAME, "mine.PRT");
}

// A name chosen in another folder is written into PrintFiles: a layout of that name there is the file
// replaced, so that is the one asked about; No keeps it byte for byte, and the other folder stays untouched.
TEST_F(PrintFileButtonsTest, SavingElsewhereAsksBeforeReplacingThePrintFilesLayout) {
    putOnPage({picture("a.png", 300, 200)});
    const QByteArray earlier = " -1 \r\nearlier layout\r\n";
    kvtest::writeFile(saved("mine.PRT"), earlier);
    QDir().mkpath(path("elsewhere"));
    const QString question =
        "File - " + saved("mine.PRT") + " already Exists. Do you want to Replace the File?";
    for (const int answer : {dialogs::AnswerNo, dialogs::AnswerYes}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        dialogs->answerMessage(answer);
        save(path("elsewhere/mine.PRT"));
        EXPECT_EQ(dialogs->messageTexts(), QStringList{question});
        EXPECT_FALSE(QFileInfo::exists(path("elsewhere/mine.PRT")));
        if (answer == dialogs::AnswerNo) {
            EXPECT_EQ(kvtest::readFile(saved("mine.PRT")), earlier);
        } else {
            EXPECT_TRUE(kvtest::readFile(saved("mine.PRT")).startsWith(" 0 \r\n"));
            EXPECT_EQ(page().PRTFILE_NAME, "mine.PRT");
        }
    }
    // A name not yet in PrintFiles is written without a question, whatever stands in the other folder.
    kvtest::writeFile(path("elsewhere/new.PRT"), "theirs");
    dialogs->clear();
    save(path("elsewhere/new.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(saved("new.PRT")));
    EXPECT_EQ(kvtest::readFile(path("elsewhere/new.PRT")), "theirs");
}

TEST_F(PrintFileButtonsTest, SaveMakesAMissingFolderAgain) {
    putOnPage({picture("a.png", 300, 200)});
    QDir(folder()).removeRecursively();
    save("again.PRT");
    EXPECT_TRUE(QFileInfo::exists(saved("again.PRT")));
}

TEST_F(PrintFileButtonsTest, RefusedFilesLeaveThePageAsItWas) {
    putOnPage({picture("a.png", 300, 200), picture("b.png", 300, 200)});
    page().Text1[7]->setText("Kept");
    const auto keep = [&] {
        EXPECT_EQ(page().List3->count(), 2);
        EXPECT_EQ(field(7), "Kept");
        EXPECT_FALSE(page().Image5[1]->isHidden());
    };
    save(saved("kept.PRT"));
    const QByteArray keptBytes = kvtest::readFile(saved("kept.PRT"));
    // A count of 12 in line 1; a title of 40 KB (no list line is that long).
    kvtest::writeFile(saved("twelve.PRT"), " 12 \r\n 12 \r\n 0 \r\nT\r\nDejaVu Sans\r\nFalse\r\nFalse\r\n");
    kvtest::writeFile(saved("long.PRT"), " 0 \r\n 12 \r\n 0 \r\n" + QByteArray(40 << 10, 'T') + "\r\nDejaVu Sans\r\nFalse\r\nFalse\r\n");
    for (const char* name : {"twelve.PRT", "long.PRT"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = kvtest::readFile(saved(name));
        dialogs->clear();
        open(saved(name));
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: ")) << dialogs->messageTexts()[0].toStdString();
        EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(saved(name)));
        keep();
        // The refused file is never the page's: Save offers the file the page had.
        EXPECT_EQ(page().PRTFILE_NAME, "kept.PRT");
        dialogs->cancelFile();
        QTest::mouseClick(page().PrintSaveBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs->fileRequests.back().fileName, "kept.PRT");
        EXPECT_EQ(kvtest::readFile(saved(name)), bytes);
    }
    EXPECT_EQ(kvtest::readFile(saved("kept.PRT")), keptBytes);
    dialogs->clear();
    // Cancel on Open.
    dialogs->clear();
    dialogs->cancelFile();
    QTest::mouseClick(page().PrtOpenBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    keep();
    // A folder that cannot be written: a file stands where it should be (the tests may run as root, for whom
    // no folder is read-only).
    QDir(folder()).removeRecursively();
    kvtest::writeFile(folder(), "not a folder");
    save(saved("x.PRT"));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error: ")) << dialogs->messageTexts()[0].toStdString();
    keep();
}

// A picture whose name holds a line break: its path and label would read back as two lines each and put
// the rest of the layout out of place, so the file could not be opened again. Save says so naming the
// picture and keeps the old file.
TEST_F(PrintFileButtonsTest, APictureWhoseNameHoldsALineBreakIsNeverSavedAsTwoLines) {
    putOnPage({picture("a.png", 300, 200)});
    save(saved("page.PRT"));
    const QByteArray before = kvtest::readFile(saved("page.PRT"));
    ASSERT_FALSE(before.isEmpty());
    putOnPage({picture("two\nlines.png", 300, 200)});
    ASSERT_EQ(page().List3->count(), 2);
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    save(saved("page.PRT"));
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());
    const QString said = dialogs->messageTexts().back();
    EXPECT_TRUE(said.startsWith("Error: 52 - ")) << said.toStdString();
    EXPECT_TRUE(said.contains("two<U+000A>lines.png")) << said.toStdString();
    EXPECT_TRUE(said.endsWith(saved("page.PRT"))) << said.toStdString();
    EXPECT_EQ(kvtest::readFile(saved("page.PRT")), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.PRT"});
}

// A name typed in the save dialog that is a picture of the layout (one kept in the print-files folder): the
// layout is never written over it. The refusal names the picture and the dialog comes back; a Cancel there
// leaves every file as it was.
TEST_F(PrintFileButtonsTest, ALayoutIsNeverSavedOverAPictureItLists) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString listed = picture("PrintFiles/listed.png", 300, 200);
    const QByteArray before = kvtest::readFile(listed);
    putOnPage({listed});
    dialogs->answerFile(listed);
    dialogs->cancelFile();
    QTest::mouseClick(page().PrintSaveBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{dialogs::runInputText(listed, QStringLiteral("the Print File"))});
    EXPECT_EQ(dialogs->fileRequests.size(), 2u) << "the dialog comes back for another name";
    EXPECT_EQ(kvtest::readFile(listed), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"listed.png"});

    dialogs->clear();
    dialogs->answerFile(listed);
    dialogs->answerFile(saved("page.PRT"));
    QTest::mouseClick(page().PrintSaveBtn, Qt::LeftButton);
    EXPECT_EQ(kvtest::readFile(listed), before);
    EXPECT_TRUE(kvtest::readFile(saved("page.PRT")).contains("listed.png"));
}

// A page changed since it was opened or saved is asked about before Open replaces it, whatever the user
// changed of what the file stores. No and Escape keep the page and its file (Save still offers it); Yes
// opens the other file.
TEST_F(PrintFileButtonsTest, OpenAsksBeforeAChangedPageIsLost) {
    const QString a = picture("a.png", 300, 200), b = picture("b.png", 200, 300), c = picture("c.png", 320, 240);
    putOnPage({c});
    save(saved("other.PRT"));
    QTest::mouseClick(page().PrtClearBtn, Qt::LeftButton);
    putOnPage({a, b});
    showPrintTab();
    save(saved("mine.PRT"));
    ASSERT_FALSE(page().pageChanged()) << "a page just saved holds no change";
    const auto paths = [this] {
        QStringList out;
        for (int i = 0; i < page().List3->count(); ++i) out << page().List3->item(i)->text();
        return out;
    };
    enum Change { Title, Width, LabelFont, Deleted, Bar, Across };
    constexpr int ESCAPE = -1;
    struct Case {
        Change change;
        int answer;
        const char* what;
    } cases[] = {
        {Title, dialogs::AnswerNo, "a title typed, No"},
        {Width, ESCAPE, "a width typed, Escape"},
        {LabelFont, dialogs::AnswerNo, "a label font chosen, No"},
        {Deleted, ESCAPE, "a picture deleted, Escape"},
        {Bar, dialogs::AnswerNo, "a scroll bar moved, No"},
        {Across, dialogs::AnswerYes, "two across, Yes"},
        {Title, dialogs::AnswerYes, "a title typed, Yes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from the page as opened.
        if (page().pageChanged()) dialogs->answerMessage(dialogs::AnswerYes);
        open(saved("mine.PRT"));
        ASSERT_EQ(paths(), (QStringList{a, b}));
        ASSERT_FALSE(page().pageChanged()) << "what opening fills in is no change";
        dialogs->clear();
        switch (k.change) {
        case Title: typeInto(page().Text1[7], "Holiday"); break;
        case Width: typeInto(page().Text1[1], "900"); break;
        case LabelFont:
            dialogs->answerFont({true, QFont(QStringLiteral("DejaVu Sans"), 14), 0});
            QTest::mouseClick(page().PrtTFontBtn[1], Qt::LeftButton);
            break;
        case Deleted: QTest::mouseClick(page().PrtDeleteBtn, Qt::LeftButton); break;
        case Bar: QTest::keyClick(page().PRTHScroll1, Qt::Key_Left); break;
        case Across: QTest::mouseClick(page().CHKPRNTACCROSS, Qt::LeftButton); break;
        }
        ASSERT_TRUE(page().pageChanged());
        const QStringList before = paths();
        const QString title = field(7), width = field(1);
        dialogs->clear();
        if (k.answer == ESCAPE)
            dialogs->answerEscape();
        else
            dialogs->answerMessage(k.answer);
        open(saved("other.PRT"));
        EXPECT_EQ(dialogs->messageTexts(), QStringList{PrintPanel::losePageText()});
        if (k.answer != dialogs::AnswerYes) {
            EXPECT_EQ(paths(), before);
            EXPECT_EQ(field(7), title);
            EXPECT_EQ(field(1), width);
            EXPECT_TRUE(page().pageChanged()) << "still asked about later";
            EXPECT_EQ(page().PRTFILE_NAME, "mine.PRT") << "Save offers the page's own file";
        } else {
            EXPECT_EQ(paths(), QStringList{c});
            EXPECT_FALSE(page().pageChanged());
            EXPECT_EQ(page().PRTFILE_NAME, "other.PRT");
        }
    }
}

// Choosing pictures on the page changes nothing the file stores: Open asks nothing. Neither after Clear, the
// tab's own emptying, nor after a Save; a cancelled Open keeps a changed page without asking.
TEST_F(PrintFileButtonsTest, AnUnchangedOrSavedPageIsReplacedWithoutAQuestion) {
    const QString a = picture("a.png", 300, 200), b = picture("b.png", 200, 300);
    putOnPage({a, b});
    showPrintTab();
    save(saved("mine.PRT"));
    open(saved("mine.PRT"));
    clickPreview(1);
    clickPreview(0);
    page().List3->setCurrentRow(1);
    open(saved("mine.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    typeInto(page().Text1[7], "Holiday");
    dialogs->cancelFile();
    QTest::mouseClick(page().PrtOpenBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(field(7), "Holiday");
    dialogs->answerMessage(dialogs::AnswerYes); // the file is replaced
    save(saved("mine.PRT"));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    dialogs->clear();
    open(saved("mine.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(field(7), "Holiday");

    typeInto(page().Text1[7], "Winter");
    QTest::mouseClick(page().PrtClearBtn, Qt::LeftButton);
    open(saved("mine.PRT"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(page().List3->count(), 2);
}
