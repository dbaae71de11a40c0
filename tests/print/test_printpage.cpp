// The print page: the layout pass, pictures that cannot be loaded, editing the current picture and the
// tab's commands, taken through the controls as a user takes them.
#include "printtest.h"
#include "fifowatch.h"

#include "platform/dialogs/imagingdialogs.h"
#include "platform/text/help.h"
#include "platform/widgets/toolbars.h"
#include "shell/kolvanex1.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace kv;
using kvtest::PrintTabTest;

namespace {

// One row of the one-picture layout table: a picture made by picture() at this size and depth, and
// the texts the six measure fields must show after the layout pass. The label field is left out
// here because it follows the file path, not the size.
struct LayoutRow {
    const char* name;
    int width, height, bits;
    QStringList fields; // Text1(0), (1), (2), (3), (5), (6)
};

} // namespace

// Whatever the page holds, the title preview stands whole below the frame's caption and every shown
// picture lies wholly below the title; the scroll bar under the page stays clear of the option below it.
TEST_F(PrintTabTest, ThePreviewsPicturesLieBelowTheTitle) {
    // The number of pictures, their pixel size, and whether the two-across box is ticked before
    // the page is laid out.
    struct Case {
        const char* what;
        int count, width, height;
        bool across;
    };
    const Case cases[] = {
        {"one tall picture", 1, 300, 1200, false},
        {"eight in one column", 8, 400, 300, false},
        {"eight squares two across", 8, 1600, 1600, true},
    };
    // All cases share one window, so each case resets the page's arrays and then puts on its own
    // files. The file names carry the count so that no case overwrites another case's pictures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page().CHKPRNTACCROSS->setChecked(c.across);
        QStringList files;
        for (int i = 0; i < c.count; ++i)
            files << picture(QStringLiteral("t%1-%2.png").arg(c.count).arg(i), c.width, c.height);
        page().InitPrintArrays();
        putOnPage(files);
        showPrintTab();
        // Geometries are in the page frame's coordinates. The title must be at least one line of
        // its own font high, and its top must lie at least one caption line below the frame's top
        // edge.
        const QRect title = page().Label4[12]->geometry();
        EXPECT_GE(title.height(), QFontMetrics(page().Label4[12]->font()).height());
        EXPECT_GE(title.top(), QFontMetrics(page().SSFrame1[1]->font()).height()) << "below the caption";
        // Every picture must be visible. Its top must be strictly below the title's bottom, and
        // its bottom must stay within the frame's height.
        for (int i = 0; i < c.count; ++i) {
            const QRect shown = page().Image5[static_cast<size_t>(i)]->geometry();
            ASSERT_TRUE(page().Image5[static_cast<size_t>(i)]->isVisible()) << i;
            EXPECT_GT(shown.top(), title.bottom()) << i;
            EXPECT_LE(shown.bottom(), page().SSFrame1[1]->height()) << i << " inside the page";
        }
        // The bar's bottom edge may touch the checkbox's top edge but may not overlap it.
        EXPECT_LE(page().PRTHScroll1->geometry().bottom(), page().CHKPRNTACCROSS->geometry().top());
    }
}

// The expected numbers match printlayout's table. 800 x 600 fills the width at 1881, so the height
// is 1881 × 0.75 = 1410.75, shown as 1410. 100 x 80 has both sides under 128, so each counts five
// times, giving 500 x 400. 2000 x 500 fits the width at 1881 and a quarter of that in height,
// 470.25, shown as 470.
TEST_F(PrintTabTest, OnePictureLayoutTable) {
    const LayoutRow rows[] = {
        {"true colour", 800, 600, 24, {"1410", "1881", "170", "70", "1669", "70"}},
        {"small palette", 100, 80, 8, {"400", "500", "676", "761", "1165", "761"}},
        {"wide palette keeps its aspect", 2000, 500, 8, {"470", "1881", "641", "70", "1200", "70"}},
    };
    for (const LayoutRow& r : rows) {
        // putOnPage only adds items to the list. Without this reset, each row's picture would be
        // appended after the previous row's picture and would not be entry 0.
        page().InitPrintArrays();
        const QString file = picture(QStringLiteral("%1x%2.png").arg(r.width).arg(r.height), r.width, r.height, r.bits);
        putOnPage({file});
        EXPECT_EQ((QStringList{field(0), field(1), field(2), field(3), field(5), field(6)}), r.fields) << r.name;
        EXPECT_EQ(field(4), file.left(100)) << "the label is the path, in at most 100 characters";
        EXPECT_FALSE(page().Image5[0]->isHidden());
        EXPECT_TRUE(page().Image5[0]->highlighted()) << "the last picture is current";
        EXPECT_EQ(page().List3->currentRow(), 0);
        EXPECT_FALSE(page().SSFrame3->isHidden());
    }
    // Checked once after the loop because every one-picture page gets the same slot. The figures
    // 2337 and 2023 are the slot's 2336.625 height and 2022.75 width, rounded.
    EXPECT_EQ(page().Label4[2]->text(),
              "Available Space/Image: 2337 x 2023 [1 Inch = 221 Units]");
    // Every picture loaded, so no question was asked.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(PrintTabTest, FivePicturesInTwoColumns) {
    QStringList files;
    for (int i = 0; i < 5; ++i) files << picture(QStringLiteral("p%1.png").arg(i), 400, 300);
    page().CHKPRNTACCROSS->setChecked(true); // lays the empty page out: nothing happens
    putOnPage(files);
    EXPECT_EQ(page().PRT_ROWS, 3);
    EXPECT_EQ(page().PRT_COLUMNS, 2);
    EXPECT_EQ(page().PRTCOL2_LEFT, 1011);
    // Pictures fill each row left to right, so entries 1 and 3 go to the right column. Entry 4 is
    // alone on the third row, in the left column.
    for (int i = 0; i < 5; ++i) {
        const bool right = i == 1 || i == 3;
        EXPECT_EQ(page().PRT_COLUMN[static_cast<size_t>(i)], right ? 1 : 0) << i;
        EXPECT_EQ(page().imageRect[static_cast<size_t>(i)].left > 1011, right) << i;
    }
    // Both pictures of the first row share the top at 300. Each later row starts lower, and the
    // two pictures of a row share one top.
    EXPECT_EQ(page().PRT_SLOTTOP[0], 300);
    EXPECT_EQ(page().PRT_SLOTTOP[1], 300);
    EXPECT_GT(page().PRT_SLOTTOP[2], 300);
    EXPECT_EQ(page().PRT_SLOTTOP[2], page().PRT_SLOTTOP[3]);
    EXPECT_GT(page().PRT_SLOTTOP[4], page().PRT_SLOTTOP[2]);
}

// Eight pictures in one column share the one-picture slot height: 2336.625 / 8 = 292.078125.
TEST_F(PrintTabTest, EightPicturesInOneColumn) {
    QStringList files;
    for (int i = 0; i < 8; ++i) files << picture(QStringLiteral("p%1.jpg").arg(i), 300, 200);
    putOnPage(files);
    EXPECT_DOUBLE_EQ(page().slotRect.height, 292.078125);
    // Each expected top is rounded before the next slot height is added, not derived from index ×
    // height. For example, 300 + 292.078125 = 592.078 gives 592, and 592 + 292.078 gives 884.
    int expected = 300;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(page().PRT_SLOTTOP[static_cast<size_t>(i)], expected) << i;
        expected = static_cast<int>(printlayout::near(expected + 292.078125));
    }
    // The last picture put on becomes the current one.
    EXPECT_EQ(page().PRTCUR_INDEX, 7);
    // "Image Top" in whole twips like the other measures, though the label room's share is 9.125.
    EXPECT_EQ(field(2), "9");
    EXPECT_EQ(page().PRT_TOP[7], 9);
}

// First, an empty list: InitPrint returns without touching the text line or showing the frame of
// the current entry.
TEST_F(PrintTabTest, EmptyListChangesNothingAndAFullPageTakesNoMore) {
    page().Label4[2]->setText("before");
    page().InitPrint();
    EXPECT_EQ(page().Label4[2]->text(), "before");
    EXPECT_TRUE(page().SSFrame3->isHidden());

    QStringList files;
    for (int i = 0; i < 8; ++i) files << picture(QStringLiteral("p%1.png").arg(i), 64, 64);
    // Second, a page holding eight pictures. The layout's own dialog events are cleared so that
    // only the events of the Open tool are counted.
    putOnPage(files);
    dialogs->clear(); // the layout's own wait
    const QString extra = picture("extra.png", 64, 64);
    // The scripted dialog picks a ninth file and accepts it.
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<ImagingOpenDialog&>(d).setFileName(extra);
        return static_cast<int>(QDialog::Accepted);
    });
    window->ToolBarComp1_ToolClick("ID_OpenPrint");
    // The open dialog is the only event, so no message was shown, and the list still holds eight
    // pictures.
    ASSERT_EQ(dialogs->events().size(), 1u);
    EXPECT_EQ(dialogs->events()[0].text, "ImagingOpenDialog");
    EXPECT_EQ(page().List3->count(), 8);
}

// The scripted answer records which filter the dialog offered, then picks the file and accepts.
TEST_F(PrintTabTest, OpenToolAddsAPictureAndRemembersTheFolder) {
    const QString file = picture("one.png", 200, 100);
    int filterIndexOffered = 0;
    dialogs->answerModal([&](QDialog& d) {
        auto& open = dynamic_cast<ImagingOpenDialog&>(d);
        filterIndexOffered = open.filterIndex();
        open.setFileName(file);
        return static_cast<int>(QDialog::Accepted);
    });
    window->ToolBarComp1_ToolClick("ID_OpenPrint");
    EXPECT_EQ(filterIndexOffered, 1);
    ASSERT_EQ(page().List3->count(), 1);
    // The frame caption shows the added path with two spaces on each side.
    EXPECT_EQ(page().SSFrame1_0->title(), "  " + file + "  ");
    EXPECT_FALSE(page().Image5[0]->isHidden());
    EXPECT_EQ(G().IMAGEDIALOG_FOLDER, programDir());
    // A cancelled dialog adds nothing.
    window->ToolBarComp1_ToolClick("ID_OpenPrint");
    EXPECT_EQ(page().List3->count(), 1);
}

// The middle picture is a truncated PNG. Labels are preset and LABELEDIT_FLG is set so that the
// layout pass keeps them, which lets the test see them shift when an entry is removed.
TEST_F(PrintTabTest, FailedLoadYesRemovesTheEntry) {
    const QStringList files{picture("a.png", 300, 200), truncatedPicture("b.png"), picture("c.png", 300, 200)};
    for (int i = 0; i < 3; ++i) page().PRT_LABEL[static_cast<size_t>(i)] = QStringLiteral("label %1").arg(i);
    page().LABELEDIT_FLG = true;
    dialogs->answerMessage(dialogs::AnswerYes);
    putOnPage(files);
    // The question names the failed file, and Yes removes it from the list.
    ASSERT_EQ(dialogs->messageTexts(),
              QStringList{"Picture cannot be Printed - " + files[1] + " DO you want to remove Picture from the list? "});
    ASSERT_EQ(page().List3->count(), 2);
    EXPECT_EQ(page().List3->item(1)->text(), files[2]);
    EXPECT_EQ(page().PRT_LABEL[1], "label 2") << "the third picture keeps its own label";
    // The slot height is still computed from three entries, even though only two remain. 2325 ×
    // 1.005 / 3 = 778.875, so the second slot top is near(1078.875) = 1079.
    EXPECT_EQ(page().PRT_SLOTTOP[1], static_cast<int>(printlayout::near(300 + 2325 / 3.0 * 1.005)))
        << "it takes the second slot";
    EXPECT_TRUE(page().PRT_PLACED[1]);
    // Only two entries remain, so the third preview is hidden.
    EXPECT_TRUE(page().Image5[2]->isHidden());
}

// No keeps the failed entry in the list, unplaced and with its preview hidden. The third picture
// still shows.
TEST_F(PrintTabTest, FailedLoadNoKeepsTheEntryHidden) {
    const QStringList files{picture("a.png", 300, 200), truncatedPicture("b.png"), picture("c.png", 300, 200)};
    dialogs->answerMessage(dialogs::AnswerNo);
    putOnPage(files);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    ASSERT_EQ(page().List3->count(), 3);
    EXPECT_TRUE(page().Image5[1]->isHidden());
    EXPECT_FALSE(page().PRT_PLACED[1]);
    EXPECT_FALSE(page().Image5[2]->isHidden());
    EXPECT_EQ(page().PRT_SLOTTOP[2], static_cast<int>(printlayout::near(300 + 2325 / 3.0 * 1.005)))
        << "the third picture takes the slot one place earlier";
}

// The question before an entry leaves the list keeps it at Return or Escape, as No does: only a press of Yes
// removes what the user put on the page.
TEST_F(PrintTabTest, FailedLoadReturnOrEscapeKeepsTheEntry) {
    // Each round empties the list and the recorded messages, so the round's single question and
    // three entries are counted on their own.
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "Escape");
        page().List3->clear();
        const QStringList files{picture("a.png", 300, 200), truncatedPicture("b.png"), picture("c.png", 300, 200)};
        dialogs->clear();
        // Return takes the message box's default button. Escape closes the box without any button.
        if (byReturn)
            dialogs->answerDefault();
        else
            dialogs->answerEscape();
        putOnPage(files);
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        ASSERT_EQ(page().List3->count(), 3);
        EXPECT_EQ(page().List3->item(1)->text(), files[1]);
        EXPECT_TRUE(page().Image5[1]->isHidden());
    }
}

// Selecting an entry that could not be laid out keeps the scroll bars off the page frame's caption.
TEST_F(PrintTabTest, AFailedEntrySelectedLeavesTheCaptionFree) {
    // No keeps the failed entry, which is then selected with a real click so that the
    // current-entry handling runs for an entry that has no placement.
    const QStringList files{picture("a.png", 300, 200), truncatedPicture("b.png"), picture("c.png", 300, 200)};
    dialogs->answerMessage(dialogs::AnswerNo);
    putOnPage(files);
    ASSERT_EQ(page().List3->count(), 3);
    showPrintTab();
    QListWidget* list = page().List3;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(page().PRTCUR_INDEX, 1);
    const QRect frame = page().SSFrame1[1]->geometry();
    QFont bold = page().SSFrame1[1]->font();
    bold.setBold(true);
    // The caption band is the bold frame font's line height plus 4 pixels, measured from the
    // frame's top.
    const QRect caption(frame.left(), frame.top(), frame.width(), QFontMetrics(bold).height() + 4);
    for (QScrollBar* bar : {page().PRTVScroll1, page().PRTHScroll1}) {
        EXPECT_FALSE(bar->geometry().intersects(caption)) << bar->objectName().toStdString();
        EXPECT_GE(bar->geometry().top(), frame.top()) << bar->objectName().toStdString();
    }
    // Nor the frame of the entry's place on the page (inside the page frame).
    EXPECT_FALSE(page().SSFrame3->geometry().translated(frame.topLeft()).intersects(caption));
}

// A WAV header and a zero-byte PNG both fail to load, so two Yes answers are queued, one for each
// question.
TEST_F(PrintTabTest, SoundFileAndDamagedFilesAskTheQuestion) {
    // The length argument is needed because the literal holds NUL bytes. A plain char* constructor
    // would stop at the first zero.
    kvtest::writeFile(path("tune.wav"), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    kvtest::writeFile(path("empty.png"), QByteArray());
    for (int i = 0; i < 2; ++i) dialogs->answerMessage(dialogs::AnswerYes);
    putOnPage({path("tune.wav"), path("empty.png")});
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
    // Both entries are removed, so no picture is current and the current-entry frame stays hidden.
    EXPECT_EQ(page().List3->count(), 0) << "every picture removed: none is current";
    EXPECT_TRUE(page().SSFrame3->isHidden());
}

// A FIFO on the page asks the question at once: it is never opened to wait for a writer.
TEST_F(PrintTabTest, AFifoAsksTheQuestionWithoutWaiting) {
    // FifoWatch creates a FIFO under a picture's name. made() confirms it exists, and waitedOn()
    // reports afterwards whether the layout blocked opening it.
    kvtest::FifoWatch fifo(path("pipe.png"));
    ASSERT_TRUE(fifo.made());
    dialogs->answerMessage(dialogs::AnswerYes);
    putOnPage({path("pipe.png"), picture("a.png", 300, 200)});
    EXPECT_FALSE(fifo.waitedOn()) << "the layout sat in open() until a writer came";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Picture cannot be Printed - " + path("pipe.png") +
                                                   " DO you want to remove Picture from the list? "});
    // Only the real picture remains, now at row 0.
    ASSERT_EQ(page().List3->count(), 1);
    EXPECT_EQ(page().List3->item(0)->text(), path("a.png"));
}

// --- Editing the current picture ---

class PrintEditTest : public PrintTabTest {
  protected:
    // Every editing test starts from one 800 x 600 picture, with the window shown and the preview
    // clicked. That click sets the slot, the image rectangle and the bars read by the tests below.
    void SetUp() override {
        PrintTabTest::SetUp();
        putOnPage({picture("800.png", 800, 600)});
        showPrintTab();
        clickPreview(0);
    }
};

// The image rectangle is the slot's left plus 70 (76.125 + 70 = 146.125) and the slot's top plus
// 170 (470). The bar values 100 and 67 are what sizeBarH and sizeBarV give for these same
// rectangles.
TEST_F(PrintEditTest, ClickMakesThePictureCurrent) {
    const printlayout::Rect slot{76.125, 300, 2022.75, 2336.625};
    EXPECT_EQ(page().slotRect, slot);
    EXPECT_EQ(page().imageRect[0], (printlayout::Rect{146.125, 470, 1881, 1410}));
    EXPECT_EQ(page().PRTHScroll1->value(), 100);
    EXPECT_EQ(page().PRTVScroll1->value(), 67);
    EXPECT_DOUBLE_EQ(page().labelPlace.width, 100.0 * field(4).size()) << "100 twips per character after a click";
}

// In size mode, a vertical value of 80 gives down(0.8 × 2336.625 − 170) = down(1699.3) = 1699 for
// the preview height. The field shows 25 more: 1724.
TEST_F(PrintEditTest, SizeModeBar) {
    page().PRTVScroll1->setValue(80);
    EXPECT_EQ(field(0), "1724");
    EXPECT_DOUBLE_EQ(page().imageRect[0].height, 1699);
}

TEST_F(PrintEditTest, PositionModeBars) {
    // The click lands 8 pixels in, on the radio indicator, which switches the bars to position
    // mode.
    QTest::mouseClick(page().RDIMAGE[1], Qt::LeftButton, {}, QPoint(8, page().RDIMAGE[1]->height() / 2));
    ASSERT_TRUE(page().RDIMAGE[1]->isChecked());
    page().PRTVScroll1->setValue(50);
    EXPECT_EQ(field(2), "1191");
    page().PRTHScroll1->setValue(20);
    EXPECT_EQ(field(3), "419");
}

TEST_F(PrintEditTest, DraggedBarMovesThePicture) {
    QScrollBar* bar = page().PRTVScroll1;
    // Rebuilds the style option of the bar so the style can report where the slider handle is
    // drawn. The drag then starts on the handle itself.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const int before = bar->value();
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(bar, handle.center() + QPoint(0, 12));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle.center() + QPoint(0, 12));
    ASSERT_GT(bar->value(), before);
    const double v = bar->value() / 100.0;
    // Uses the same mapping as in size mode. A value of 0.8 gives 1699 + 25 = 1724.
    EXPECT_EQ(field(0), printlayout::number(printlayout::down(v * 2336.625 - 170) + 25));
}

// With aspect keeping on, typing 940 as the width gives 935 by 700, the same pair adjustAspect
// gives for an 1881 x 1410 base.
TEST_F(PrintEditTest, TypedWidthKeepsTheAspect) {
    ASSERT_TRUE(page().CHKADJSIZE->isChecked()) << "ticked at start-up";
    typeInto(page().Text1[1], "940");
    EXPECT_EQ(field(1), "935");
    EXPECT_EQ(field(0), "700");
    EXPECT_DOUBLE_EQ(page().PRT_WIDTH[0], 935);
    EXPECT_DOUBLE_EQ(page().imageRect[0].height, 700);
    // The same value again changes nothing.
    typeInto(page().Text1[1], "935");
    EXPECT_EQ(field(0), "700");
}

TEST_F(PrintEditTest, LabelHidesPastTwoThousandTwips) {
    const QColor back = kv::toQColor(G().MAINBACK_COLOR);
    // A label top of 1800 paints the label in the main background colour. A top of 1600 paints it
    // in the main text colour again, and the label place follows the field.
    typeInto(page().Text1[5], "1800");
    EXPECT_EQ(style::textColor(page().Label4[10]), back);
    typeInto(page().Text1[5], "1600");
    EXPECT_EQ(style::textColor(page().Label4[10]), kv::toQColor(G().MAINTEXT_COLOR));
    EXPECT_DOUBLE_EQ(page().labelPlace.top, 1600);
    // The label text: 70 twips per character after an edit.
    typeInto(page().Text1[4], "Beach");
    EXPECT_TRUE(page().LABELEDIT_FLG);
    EXPECT_EQ(page().Label4[10]->text(), "Beach");
    // The label is five characters at 70 twips each: 350.
    EXPECT_DOUBLE_EQ(page().labelPlace.width, 350);
    // The page title reaches the preview.
    typeInto(page().Text1[7], "Holiday");
    EXPECT_EQ(page().Label4[12]->text(), "Holiday");
}

TEST_F(PrintEditTest, ClickOnTheCurrentPictureStoresAndLoads) {
    // The fields are edited without an event, so only the click on the current preview stores
    // them. The label is stored with its spaces but shown trimmed.
    page().Text1[0]->setText("1000");
    page().Text1[4]->setText("  Sea  ");
    clickPreview(0);
    EXPECT_DOUBLE_EQ(page().PRT_HEIGHT[0], 1000);
    EXPECT_EQ(page().PRT_LABEL[0], "  Sea  ");
    EXPECT_EQ(field(0), "1000");
    EXPECT_EQ(field(4), "Sea");
    EXPECT_DOUBLE_EQ(page().imageRect[0].height, 1000);
    // A click during a pass is ignored.
    page().PREVIEWCLICKOFF_FLG = true;
    page().Text1[0]->setText("900");
    clickPreview(0);
    page().PREVIEWCLICKOFF_FLG = false;
    EXPECT_DOUBLE_EQ(page().PRT_HEIGHT[0], 1000);
}

TEST_F(PrintTabTest, ListClickSwitchesTheCurrentPicture) {
    putOnPage({picture("a.png", 300, 200), picture("b.png", 200, 300)});
    showPrintTab();
    // The second of two pictures is current after the layout. A label typed for it must be stored
    // when the first row is clicked.
    ASSERT_EQ(page().PRTCUR_INDEX, 1);
    page().Text1[4]->setText("second");
    const QRect first = page().List3->visualItemRect(page().List3->item(0));
    QTest::mouseClick(page().List3->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(page().PRTCUR_INDEX, 0);
    EXPECT_EQ(page().PRT_LABEL[1], "second") << "the picture left was stored";
    EXPECT_TRUE(page().Image5[0]->highlighted());
    EXPECT_FALSE(page().Image5[1]->highlighted());
    EXPECT_EQ(page().SSFrame1_0->title(), "  " + path("a.png") + "  ");
    // A selection made by code under the flag runs nothing.
    G().SUPPRESSEVENTS_FLG = true;
    page().List3->setCurrentRow(1);
    G().SUPPRESSEVENTS_FLG = false;
    EXPECT_EQ(page().PRTCUR_INDEX, 0);
}

// --- Commands ---

TEST_F(PrintTabTest, LabelFontForThePictureMadeCurrent) {
    // Preview 1 is made current, so the chosen font goes to entry 1's label arrays and also
    // becomes the page's label default.
    putOnPage({picture("a.png", 300, 200), picture("b.png", 300, 200), picture("c.png", 300, 200)});
    showPrintTab();
    clickPreview(1);
    QFont chosen(QStringLiteral("DejaVu Sans"), 14);
    chosen.setBold(true);
    dialogs->answerFont({true, chosen, 0});
    QTest::mouseClick(page().PrtTFontBtn[1], Qt::LeftButton);
    EXPECT_EQ(page().PRT_LABELSIZE[1], 14);
    EXPECT_TRUE(page().PRT_LABELBOLD[1]);
    EXPECT_EQ(page().PRT_LABELFONT[1], "DejaVu Sans");
    EXPECT_DOUBLE_EQ(page().PRTLABEL_SIZE, 14);
    EXPECT_TRUE(page().PRTLABEL_BOLD);
    EXPECT_TRUE(page().LABELEDIT_FLG);
    EXPECT_TRUE(page().Text1[4]->font().bold());
    // Cancel changes nothing.
    page().LABELEDIT_FLG = false;
    page().setFocus();
    QTest::mouseClick(page().PrtTFontBtn[1], Qt::LeftButton);
    EXPECT_EQ(dialogs->events().back().kind, "font");
    EXPECT_EQ(page().PRT_LABELSIZE[1], 14);
    EXPECT_FALSE(page().LABELEDIT_FLG);
}

// Button 0 colours the title and sets the label default colour. Labels already placed keep their
// own colours until InitPrint runs.
TEST_F(PrintTabTest, TitleColourBecomesTheLabelDefault) {
    putOnPage({picture("a.png", 300, 200)});
    showPrintTab();
    const VbColor blue = rgbColor(0, 0, 255);
    dialogs->answerColor({true, blue});
    QTest::mouseClick(page().PrtTColrBtn[0], Qt::LeftButton);
    EXPECT_EQ(dialogs->events().back().title, "Select Color");
    EXPECT_EQ(style::textColor(page().Text1[7]), QColor(0, 0, 255));
    EXPECT_EQ(page().PRTLABEL_COLOR, blue);
    EXPECT_NE(page().PRT_LABELCOLOR[0], blue) << "labels keep their colours until a layout";
    // Cancel changes nothing.
    dialogs->answerColor({false, 0});
    QTest::mouseClick(page().PrtTColrBtn[1], Qt::LeftButton);
    EXPECT_EQ(page().PRTLABEL_COLOR, blue);
    EXPECT_NE(page().PRT_LABELCOLOR[0], blue);
    // A layout gives the labels the default.
    page().InitPrint();
    EXPECT_EQ(page().PRT_LABELCOLOR[0], blue);
}

// Labels A to D are preset, and the edit flag makes the layout pass keep them. The last picture,
// D, is current before the second entry is clicked.
TEST_F(PrintTabTest, DeleteTheHighlightedSecondOfFour) {
    QStringList files;
    for (int i = 0; i < 4; ++i) files << picture(QStringLiteral("p%1.png").arg(i), 300, 200);
    putOnPage(files);
    const char* labels[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) page().PRT_LABEL[static_cast<size_t>(i)] = QString::fromLatin1(labels[i]);
    page().LABELEDIT_FLG = true;
    page().InitPrint(); // the labels survive a pass while they are being edited
    EXPECT_EQ(field(4), "D");
    showPrintTab();
    QTest::mouseClick(page().List3->viewport(), Qt::LeftButton, {},
                      page().List3->visualItemRect(page().List3->item(1)).center());
    ASSERT_EQ(page().PRTCUR_INDEX, 1);
    // The spy records every row change during the delete, so the test can see row 0 highlighted at
    // some point, whatever comes after it.
    QSignalSpy rows(page().List3, &QListWidget::currentRowChanged);
    QTest::mouseClick(page().PrtDeleteBtn, Qt::LeftButton);
    ASSERT_EQ(page().List3->count(), 3);
    EXPECT_EQ(page().List3->item(1)->text(), files[2]);
    EXPECT_EQ(page().PRT_LABEL[1], "C");
    EXPECT_EQ(page().PRT_LABEL[2], "D");
    // Entries after the deleted one move up, and the freed last slot is emptied.
    EXPECT_EQ(page().PRT_LABEL[3], "");
    EXPECT_EQ(page().PRT_PATH[3], "");
    ASSERT_FALSE(rows.isEmpty());
    bool firstHighlighted = false;
    for (const auto& r : rows) firstHighlighted = firstHighlighted || r.at(0).toInt() == 0;
    EXPECT_TRUE(firstHighlighted) << "the entry before the deleted one is highlighted";
    EXPECT_TRUE(page().Image5[3]->isHidden());
    EXPECT_EQ(page().PRT_COUNT, 3);
}

// Deleting row 0 leaves no entry before it, so the spy must see row −1.
TEST_F(PrintTabTest, DeleteTheFirstAndDeleteWithNothingHighlighted) {
    putOnPage({picture("a.png", 300, 200), picture("b.png", 300, 200)});
    page().List3->setCurrentRow(0);
    QSignalSpy rows(page().List3, &QListWidget::currentRowChanged);
    page().PrtDeleteBtn_Click();
    ASSERT_EQ(page().List3->count(), 1);
    bool noneHighlighted = false;
    for (const auto& r : rows) noneHighlighted = noneHighlighted || r.at(0).toInt() == -1;
    EXPECT_TRUE(noneHighlighted) << "nothing is highlighted by the delete";
    {
        // Clears the selection without running the list's handler, so the next delete finds
        // nothing highlighted.
        G().SUPPRESSEVENTS_FLG = true;
        page().List3->setCurrentRow(-1);
        G().SUPPRESSEVENTS_FLG = false;
    }
    // The text line is emptied so the test can show that the second delete still lays the page out
    // again.
    page().Label4[2]->clear();
    page().PrtDeleteBtn_Click();
    EXPECT_EQ(page().List3->count(), 1) << "nothing highlighted: nothing deleted";
    EXPECT_FALSE(page().Label4[2]->text().isEmpty()) << "the page is laid out again";
}

TEST_F(PrintTabTest, ClearAndColumnsBox) {
    putOnPage({picture("a.png", 300, 200), picture("b.png", 300, 200), picture("c.png", 300, 200)});
    showPrintTab();
    // The click lands 8 pixels in, on the box's indicator. Three pictures two across take
    // rowsFor(3, true) = 2 rows; unticked, they take three rows.
    QTest::mouseClick(page().CHKPRNTACCROSS, Qt::LeftButton, {}, QPoint(8, page().CHKPRNTACCROSS->height() / 2));
    EXPECT_TRUE(page().PRTACROSS_FLG);
    EXPECT_EQ(page().PRT_COLUMNS, 2);
    EXPECT_EQ(page().PRT_ROWS, 2);
    QTest::mouseClick(page().CHKPRNTACCROSS, Qt::LeftButton, {}, QPoint(8, page().CHKPRNTACCROSS->height() / 2));
    EXPECT_EQ(page().PRT_COLUMNS, 1);
    EXPECT_EQ(page().PRT_ROWS, 3);

    // Clear must also empty the title field and hide every preview and the bar.
    page().Text1[7]->setText("Title");
    QTest::mouseClick(page().PrtClearBtn, Qt::LeftButton);
    EXPECT_EQ(page().List3->count(), 0);
    EXPECT_EQ(field(7), "");
    for (auto* p : page().Image5) EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(page().PRTHScroll1->isHidden());
}

TEST_F(PrintTabTest, SelectionHandOffCallsArePublic) {
    // The selection window's hand-off empties the page and lays it out through the main window.
    putOnPage({picture("a.png", 300, 200)});
    // The window's calls are used here, as the selection window reaches them, rather than the
    // panel's own calls.
    window->InitPrintArrays();
    EXPECT_EQ(page().List3->count(), 0);
    page().List3->addItem(picture("b.png", 300, 200));
    window->InitPrint();
    EXPECT_FALSE(page().Image5[0]->isHidden());
}

TEST_F(PrintTabTest, HelpButtonOpensThePrintTopic) {
    // The help pages are copied from the source tree into the test folder, and HELP_FILE is
    // pointed at the copy's index.
    QDir().mkpath(path("Help"));
    for (const QString& name : QDir(kvtest::sourcePath(QStringLiteral("/data/Help"))).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kvtest::sourcePath(QStringLiteral("/data/Help/")) + name, path("Help/" + name)));
    G().HELP_FILE = path("Help/index.html");
    showPrintTab();
    QTest::mouseClick(page().PrintHelpBtn, Qt::LeftButton);
    help::HelpWindow* hw = help::openWindow();
    ASSERT_NE(hw, nullptr);
    // The print button opens the print topic, and the toolbar's help entry stays enabled while the
    // help window is open.
    EXPECT_EQ(hw->currentPage(), path("Help/print.html"));
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuHelpContents"));
    hw->close();
}
