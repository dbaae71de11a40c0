// Draw mode and drawing with real mouse events on Image1's viewport: the draw state through the frame's
// tools, the colour and thickness commands, objects, text and shapes drawn into the picture with one
// undo step each, the zoom rules, the caption and the rubber band, and the two drawing dialogs.
#include "editingtest.h"

#include "editing/addshape1.h"
#include "editing/addtext1.h"
#include "editing/newvalue1.h"
#include "platform/files/shownname.h"
#include "platform/text/help.h"
#include "platform/widgets/styledwidgets.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace kvtest {
namespace {

// Pure colours, compared against pixels() results and viewport grabs.
const QColor RED(255, 0, 0);
const QColor BLUE(0, 0, 255);
const QColor WHITE(255, 255, 255);

class DrawingTest : public EditingTest {
  protected:
    // Opens a fresh white picture under a new numbered file name each call, and sizes the window
    // to 500 by 400. The test checks that no left offset is drawn, so viewport points map straight
    // to picture points at full zoom.
    ChildFm1* openWhite(int width = 200, int height = 100) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString file = path(QStringLiteral("white%1.png").arg(++m_count));
        EXPECT_TRUE(img.save(file));
        ChildFm1* w = openPicture(file);
        EXPECT_NE(w, nullptr);
        w->resize(500, 400);
        EXPECT_EQ(w->Image1->DstLeft(), 0);
        return w;
    }
    // Draw mode with red objects of thickness 3.
    static void redObjects(ChildFm1* w, int kind) {
        w->mnuDrawEnable_Click();
        w->DRAW_COLOR = rgbColor(255, 0, 0);
        w->PEN_THICKNESS = 3;
        w->DRAWOBJECT_KIND = kind;
    }
    // Reads one picture pixel, not a screen pixel.
    static QColor px(ChildFm1* w, int x, int y) { return pixels(w).pixelColor(x, y); }
    // Sends a close event, as the dialog's title-bar close button would, instead of pressing a
    // button.
    static void closeBox(QDialog& d) {
        QCloseEvent e;
        QApplication::sendEvent(&d, &e);
    }
    int m_count = 0;
};

// ------------------------------------------------------------------------------------- draw state

TEST_F(DrawingTest, DrawStateThroughTheFrameTools) {
    ChildFm1* w = openWhite();
    // Each row clicks one toolbar tool from a known start. It then checks draw mode, draw kind,
    // object kind and the pressed state of seven tools.
    enum Dialog { NONE, OK, CANCEL, CLOSE };
    const struct Row {
        const char* name;
        const char* tool;
        Dialog dialog;
        bool before; // draw mode before the click
        bool mode;
        const char* kind;
        int objectKind;
        // ID_Draw, ID_mnuEnableDraw, ID_mnuDisableDraw, ID_Font, ID_mnuAddText, ID_Shapes, ID_mnuAddShapes
        const char* states;
        bool noneAfter; // ID_mnuNone pressed afterwards
    } rows[] = {
        {"enable", "ID_mnuEnableDraw", NONE, false, true, "Object", 1, "1100000", false},
        {"disable", "ID_mnuDisableDraw", NONE, true, false, "", 1, "0010000", true},
        {"Draw from off", "ID_Draw", NONE, false, true, "Object", 1, "1100000", false},
        {"Draw from on", "ID_Draw", NONE, true, false, "", 1, "0010000", true},
        {"ellipse", "ID_mnuSetObjectEllipse", NONE, true, true, "Object", 0, "1100000", false},
        {"rectangle", "ID_mnuSetObjectRectangle", NONE, false, false, "", 2, "0010000", true},
        {"line", "ID_mnuSetObjectLine", NONE, true, true, "Object", 1, "1100000", false},
        // The dialogs' OK switches draw mode on through the window, which presses only ID_Draw.
        {"text OK", "ID_Font", OK, false, true, "Text", 1, "1011100", false},
        {"text Cancel", "ID_mnuAddText", CANCEL, true, false, "Text", 1, "0001000", true},
        {"text close box", "ID_Font", CLOSE, true, true, "Text", 1, "1101100", false},
        {"shape OK", "ID_Shapes", OK, false, true, "Shape", 1, "1010011", false},
        {"shape Cancel", "ID_mnuAddShapes", CANCEL, true, false, "Shape", 1, "0000010", true},
        {"shape close box", "ID_mnuAddShapes", CLOSE, false, false, "Shape", 1, "0010011", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The start: draw mode as the row needs it, every draw tool released.
        // The start: draw mode off with its tools released, then switched on from the menu when the row
        // starts in draw mode.
        w->DRAWOBJECT_KIND = 1;
        w->mnuDrawDisable_Click();
        frame().SetToolStateQuietly(QStringLiteral("ID_mnuDisableDraw"), true);
        if (r.before) tools().click(QStringLiteral("ID_mnuEnableDraw"));
        ASSERT_EQ(w->DRAWMODE_FLG, r.before);
        // The object-kind rows start on a different kind so the tool's change can be seen. The
        // line row starts on 2; the ellipse and rectangle rows start on 1.
        if (r.objectKind != 1 || QLatin1String(r.tool) == QLatin1String("ID_mnuSetObjectLine")) {
            // the object-kind rows start on another kind
            w->DRAWOBJECT_KIND = QLatin1String(r.tool) == QLatin1String("ID_mnuSetObjectLine") ? 2 : 1;
        }
        if (r.dialog != NONE) {
            // The queued answer runs when the text or shape dialog opens. It presses OK or Cancel,
            // or closes the box, then hands back the dialog's result. Any other dialog fails the
            // row.
            dialogs->answerModal([&r](QDialog& d) {
                const auto finish = [&](auto* dialog) {
                    if (r.dialog == OK) dialog->OKBtn_Click();
                    if (r.dialog == CANCEL) dialog->CancelBtn_Click();
                    if (r.dialog == CLOSE) closeBox(*dialog);
                    return dialog->result();
                };
                if (auto* t = qobject_cast<AddText1*>(&d)) return finish(t);
                if (auto* s = qobject_cast<AddShape1*>(&d)) return finish(s);
                ADD_FAILURE() << "unexpected dialog";
                return int(QDialog::Rejected);
            });
        }
        tools().click(QLatin1String(r.tool));
        EXPECT_EQ(w->DRAWMODE_FLG, r.mode);
        EXPECT_EQ(w->DRAW_KIND, QLatin1String(r.kind));
        EXPECT_EQ(w->DRAWOBJECT_KIND, r.objectKind);
        const char* stateIds[] = {"ID_Draw",       "ID_mnuEnableDraw", "ID_mnuDisableDraw", "ID_Font",
                                  "ID_mnuAddText", "ID_Shapes",        "ID_mnuAddShapes"};
        // Compares each of the seven tool states with its character in the row's string.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(tools().state(QLatin1String(stateIds[i])), r.states[i] == '1') << stateIds[i];
        if (r.noneAfter) {
            EXPECT_TRUE(tools().state(QStringLiteral("ID_mnuNone")));
        }
        EXPECT_EQ(w->SELECT_KIND, 0);
        // Setting tool states from code raises clicks; every such click must have been dropped
        // once the row finishes.
        EXPECT_FALSE(w->SHUTOFFCLICK_FLG) << "every raised click was dropped";
        // The view's own mouse handling is off exactly while draw mode is on.
        EXPECT_EQ(w->Image1->MouseInteraction(), !r.mode);
    }
    // Switching draw mode on ends a marking kind.
    w->mnuDrawDisable_Click();
    w->mnuEditSelectRectangle_Click();
    ASSERT_EQ(w->SELECT_KIND, 1);
    tools().click(QStringLiteral("ID_mnuEnableDraw"));
    EXPECT_TRUE(w->DRAWMODE_FLG);
    EXPECT_EQ(w->SELECT_KIND, 0);
    EXPECT_EQ(w->Image1->RgnMarkingMode(), RGN_NONE);
    EXPECT_FALSE(w->Image1->MouseInteraction());
}

TEST_F(DrawingTest, ColourAndThicknessDialogs) {
    ChildFm1* w = openWhite();
    w->DRAW_COLOR = rgbColor(0, 255, 0);
    // The queued colour answer stands for OK with red. The answer {false, 0} below stands for
    // Cancel.
    dialogs->answerColor({true, rgbColor(255, 0, 0)});
    tools().click(QStringLiteral("ID_mnuSetObjectColor"));
    ASSERT_FALSE(dialogs->events().empty());
    EXPECT_EQ(dialogs->events().back().kind, "color");
    EXPECT_EQ(dialogs->events().back().title, "Fill Color");
    EXPECT_EQ(w->DRAW_COLOR, rgbColor(255, 0, 0));
    dialogs->answerColor({false, 0});
    tools().click(QStringLiteral("ID_mnuSetObjectColor"));
    EXPECT_EQ(w->DRAW_COLOR, rgbColor(255, 0, 0)) << "Cancel keeps the colour";

    w->PEN_THICKNESS = 4;
    QString title, label;
    int minimum = 0, maximum = 0, start = 0;
    // Queues a reply for the next value dialog. typed and ok are copied, because the reply runs
    // later inside the tool click. It also records the dialog's title, label, range and start
    // value for the checks.
    const auto answer = [&](const QString& typed, bool ok) {
        dialogs->answerModal([&, typed, ok](QDialog& shown) {
            auto* d = qobject_cast<NewValue1*>(&shown);
            if (!d) return int(QDialog::Rejected);
            title = d->windowTitle();
            label = d->NewValueTitle->text();
            minimum = d->NewValueBar->minimum();
            maximum = d->NewValueBar->maximum();
            start = d->NewValueBar->value();
            d->NewValueBox->setText(typed);
            if (ok)
                d->OKBtn_Click();
            else
                d->CancelBtn_Click();
            return d->result();
        });
    };
    answer(QStringLiteral("7"), true);
    tools().click(QStringLiteral("ID_mnuSetObjectThickness"));
    EXPECT_EQ(title, "PEN THICKNESS");
    EXPECT_EQ(label, "Select Pixels:");
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 15);
    // The slider runs from 1 to 15 and opens on the current thickness of 4.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(w->PEN_THICKNESS, 7);
    answer(QStringLiteral("2"), false);
    tools().click(QStringLiteral("ID_mnuSetObjectThickness"));
    // The second opening starts on 7, the value typed before. Cancel with "2" keeps 7.
    EXPECT_EQ(start, 7);
    EXPECT_EQ(w->PEN_THICKNESS, 7);
}

// ------------------------------------------------------------------------------------ the objects

TEST_F(DrawingTest, LineRectangleAndEllipseWithTheMouse) {
    ChildFm1* w = openWhite();
    const QImage blank = pixels(w).copy();
    // A red line of thickness 3 dragged along row 20.
    redObjects(w, 1);
    drag(w, {{20, 20}, {120, 20}});
    EXPECT_EQ(px(w, 70, 20), RED);
    // Thickness 3 centred on row 20 covers rows 19 to 21. Row 26 stays white.
    EXPECT_EQ(px(w, 70, 19), RED);
    EXPECT_EQ(px(w, 70, 21), RED);
    EXPECT_EQ(px(w, 70, 26), WHITE);
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    EXPECT_TRUE(w->MODIFIED_FLG);
    // After the release no drag is pending and no rubber band is shown.
    EXPECT_FALSE(w->DRAWDOWN_FLG);
    EXPECT_EQ(w->Image1->rubberBandShape(), ImageView::RUBBER_NONE);

    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), blank)) << "undo takes the line back";

    // The rectangle, dragged down-right and up-left.
    w->DRAWOBJECT_KIND = 2;
    // The rectangle is drawn in both drag directions. UNDO_COUNT is reset to 0 each time, so the
    // check counts only this drag's step.
    for (const QList<QPoint>& path : {QList<QPoint>{{30, 30}, {90, 70}}, QList<QPoint>{{90, 70}, {30, 30}}}) {
        w->mnuEditUndo_Click();
        w->undo.UNDO_COUNT = 0;
        ASSERT_TRUE(samePixels(pixels(w), blank));
        drag(w, path);
        EXPECT_EQ(px(w, 60, 30), RED);
        // Red on the edges at y 30, x 30 and x 90; white at the centre.
        EXPECT_EQ(px(w, 30, 50), RED);
        EXPECT_EQ(px(w, 90, 50), RED);
        EXPECT_EQ(px(w, 60, 50), WHITE);
        EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    }
    w->mnuEditUndo_Click();
    // Kind 0 draws an ellipse inside the same box. Its top edge at (60,30) is red, while the box
    // corner near (31,31) stays white.
    w->DRAWOBJECT_KIND = 0;
    drag(w, {{30, 30}, {90, 70}});
    EXPECT_EQ(px(w, 60, 30), RED);
    EXPECT_EQ(px(w, 60, 50), WHITE);
    EXPECT_EQ(px(w, 31, 31), WHITE);

    // A click without a move: a dot, no failure.
    w->DRAWOBJECT_KIND = 1;
    // Press and release at one point with no move in between.
    click(w, {150, 80}, Qt::LeftButton);
    EXPECT_EQ(px(w, 150, 80), RED);
    EXPECT_FALSE(w->DRAWDOWN_FLG);
}

// With undo off, the drawing still happens and marks the window modified, but the undo count does
// not grow.
TEST_F(DrawingTest, WithUndoOffTheReleaseDrawsWithoutASnapshot) {
    ChildFm1* w = openWhite();
    G().UNDOOFF_FLG = true;
    redObjects(w, 1);
    const int before = w->undo.UNDO_COUNT;
    drag(w, {{20, 20}, {120, 20}});
    G().UNDOOFF_FLG = false;
    EXPECT_EQ(px(w, 70, 20), RED);
    EXPECT_EQ(w->undo.UNDO_COUNT, before);
    EXPECT_TRUE(w->MODIFIED_FLG);
}

TEST_F(DrawingTest, ThePenFollowsTheZoom) {
    ChildFm1* w = openWhite();
    redObjects(w, 1);
    // At 200% zoom the drag from (20,40) to (160,40) falls on picture row 20, x 10 to 80. Column
    // 50 is sampled across rows 10 to 29.
    w->Image1->setPaintZoomFactor(200);
    drag(w, {{20, 40}, {160, 40}});
    // Half the coordinates, three picture pixels thick.
    int rows = 0;
    for (int y = 10; y < 30; ++y)
        rows += px(w, 50, y) == RED;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(px(w, 50, 20), RED);
    EXPECT_EQ(px(w, 50, 40), WHITE);
    w->mnuEditUndo_Click();

    // At 25% the drag along screen row 10 falls on picture row 40, x 20 to 180. Column 100 is
    // sampled across rows 30 to 54.
    w->Image1->setPaintZoomFactor(25);
    drag(w, {{5, 10}, {45, 10}});
    rows = 0;
    for (int y = 30; y < 55; ++y)
        rows += px(w, 100, y) == RED;
    EXPECT_EQ(rows, 4) << "one screen pixel is four picture pixels";
}

TEST_F(DrawingTest, CaptionAndRubberBand) {
    ChildFm1* first = openWhite();
    // A second window of the same file carries "@n" in its caption.
    ChildFm1* w = openPicture(first->filePath());
    ASSERT_NE(w, first);
    w->resize(500, 400);
    const QString caption = w->windowTitle();
    redObjects(w, 2);
    const QImage before = pixels(w).copy();
    press(w, {2, 3});
    moveTo(w, {4, 7});
    // The caption shows the mouse in twips: (4,7) × 15 = (60,105).
    EXPECT_EQ(w->windowTitle(), "Mouse X = 60, Mouse Y = 105");
    moveTo(w, {60, 50});
    // The band shows inverted on the screen; the picture is unchanged.
    const QImage shown = vp(w)->grab().toImage();
    // The band's top edge runs along row 3. White there is shown black; (30,20) inside the band
    // stays white.
    EXPECT_EQ(shown.pixelColor(30, 3), QColor(Qt::black)) << "white inverted";
    EXPECT_EQ(shown.pixelColor(30, 20), WHITE);
    EXPECT_TRUE(samePixels(pixels(w), before));
    release(w, {60, 50});
    // The release draws the rectangle and puts the file caption back.
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_EQ(vp(w)->grab().toImage().pixelColor(30, 20), WHITE);

    // Kinds "Text" and "Shape": moves change nothing.
    w->DRAW_KIND = QStringLiteral("Text");
    press(w, {10, 10});
    moveTo(w, {40, 40});
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_EQ(w->Image1->rubberBandShape(), ImageView::RUBBER_NONE);
    release(w, {40, 40});

    // Draw mode switched off mid-drag ends the drag.
    w->mnuDrawEnable_Click();
    press(w, {10, 10});
    moveTo(w, {40, 40});
    w->mnuDrawDisable_Click();
    EXPECT_FALSE(w->DRAWDOWN_FLG);
    EXPECT_EQ(w->Image1->rubberBandShape(), ImageView::RUBBER_NONE);
    EXPECT_TRUE(w->Image1->AutoRepaint());
    EXPECT_EQ(w->windowTitle(), caption);
}

// A file named with a line feed and a right-to-left override: its title shows the name escaped, and so does
// the title the mouse position gives back (at the release, when draw mode ends, and again after Save As under
// another such name).
TEST_F(DrawingTest, AnOddNameComesBackEscapedAfterTheMousePosition) {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The name holds a line feed and U+202E, the right-to-left override character.
    const QString file = path(QStringLiteral("sea\nside \u202Egpj.png"));
    ASSERT_TRUE(img.save(file, "PNG"));
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->resize(500, 400);
    const QString shown = shownname::escaped(file);
    EXPECT_EQ(w->windowTitle(), shown);
    // Uses kind 2, rectangles, so the caption again shows mouse positions.
    redObjects(w, 2);
    press(w, {2, 3});
    moveTo(w, {4, 7});
    EXPECT_EQ(w->windowTitle(), "Mouse X = 60, Mouse Y = 105");
    release(w, {60, 50});
    EXPECT_EQ(w->windowTitle(), shown) << "after the release";
    moveTo(w, {5, 5});
    ASSERT_TRUE(w->windowTitle().startsWith("Mouse X = "));
    w->mnuDrawDisable_Click();
    EXPECT_EQ(w->windowTitle(), shown) << "after draw mode";

    const QString target = path(QStringLiteral("new \u202Egnp\n.png"));
    // The queued file answer stands in for the Save As dialog's choice of target.
    dialogs->answerFile(target);
    ASSERT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(w->windowTitle(), shownname::escaped(target));
    redObjects(w, 2);
    moveTo(w, {5, 5});
    ASSERT_TRUE(w->windowTitle().startsWith("Mouse X = "));
    w->mnuDrawDisable_Click();
    EXPECT_EQ(w->windowTitle(), shownname::escaped(target)) << "the new name, escaped";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('\n').toStdString();
}

// ---------------------------------------------------------------------------------- text and shapes

TEST_F(DrawingTest, TextBlockAndItsRectangle) {
    ChildFm1* w = openWhite();
    w->mnuDrawEnable_Click();
    w->DRAW_KIND = QStringLiteral("Text");
    w->DRAW_TEXT.clear();
    // An empty text with the rectangle option still draws the blue rectangle at the click, as one
    // undo step.
    w->TEXTRECTANGLE_FLG = true;
    w->TEXTRECTANGLE_COLOR = rgbColor(0, 0, 255);
    click(w, {30, 40}, Qt::LeftButton);
    for (int y = 38; y < 50; ++y)
        EXPECT_EQ(px(w, 30, y), BLUE) << y;
    EXPECT_EQ(px(w, 30, 34), WHITE);
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    EXPECT_TRUE(w->MODIFIED_FLG);

    // Letters in the text colour, the block where the click was.
    w->mnuEditUndo_Click();
    // Two lines, "HH" and "H", in red at size 20 with style 0, and no rectangle.
    w->DRAW_TEXT = QStringLiteral("HH\r\nH");
    w->TEXT_COLOR = rgbColor(255, 0, 0);
    w->TEXT_STYLE = 0;
    w->TEXT_FONT_SIZE = 20;
    w->TEXTRECTANGLE_FLG = false;
    click(w, {40, 10}, Qt::LeftButton);
    int red = 0, above = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = px(w, x, y);
            if (c.red() > 200 && c.green() < 80) {
                ++red;
                // Counts reddish pixels above row 10 or left of column 40. There must be none, so
                // the block starts at the click (40,10).
                if (y < 10 || x < 40) ++above;
            }
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(above, 0);
}

TEST_F(DrawingTest, EveryClickPlacesAnotherShape) {
    ChildFm1* w = openWhite();
    w->mnuDrawEnable_Click();
    w->DRAW_KIND = QStringLiteral("Shape");
    w->SHAPE = 2000;
    w->SHAPE_COLOR = rgbColor(255, 0, 0);
    w->SHAPEBORDER_COLOR = rgbColor(0, 0, 255);
    w->SHAPE_INRBAND = 0;
    w->SHAPE_OUTBAND = 0;
    // 300 / 15 = 20 and 150 / 15 = 10 pixels, so the box clicked at (50,40) spans x 50 to 69 and y
    // 40 to 49.
    w->SHAPE_WIDTH = 300;  // 20 pixels
    w->SHAPE_HEIGHT = 150; // 10 pixels
    click(w, {50, 40}, Qt::LeftButton);
    // With both bands at 0, the border colour is at the corner and the fill colour inside. (75,45)
    // is outside the box.
    EXPECT_EQ(px(w, 50, 40), BLUE) << "the box's top-left corner";
    EXPECT_EQ(px(w, 49, 39), WHITE);
    EXPECT_EQ(px(w, 60, 45), RED);
    EXPECT_EQ(px(w, 75, 45), WHITE);
    click(w, {120, 60}, Qt::LeftButton);
    EXPECT_EQ(px(w, 130, 65), RED);
    // Each click is its own undo step; one undo removes only the second shape.
    EXPECT_EQ(w->undo.UNDO_COUNT, 2);
    w->mnuEditUndo_Click();
    EXPECT_EQ(px(w, 130, 65), WHITE);
    EXPECT_EQ(px(w, 60, 45), RED);
    // Size 0 draws nothing.
    w->SHAPE_WIDTH = 0;
    const QImage before = pixels(w).copy();
    click(w, {150, 20}, Qt::LeftButton);
    EXPECT_TRUE(samePixels(pixels(w), before));
}

// --------------------------------------------------------------------------------------- the dialogs

TEST_F(DrawingTest, AddShapeDialogSizesColoursAndBands) {
    ChildFm1* w = openWhite();
    w->SHAPE_INDEX = 63; // SQUARE
    w->SHAPE_INRBAND = 0;
    w->SHAPE_OUTBAND = 2;
    QStringList seen;
    // Opens on the window's settings; 99 in both boxes.
    dialogs->answerModal([&](QDialog& d) {
        auto* s = qobject_cast<AddShape1*>(&d);
        seen << s->Text1[0]->text() << s->Text1[1]->text() << s->List1->currentItem()->text();
        seen << QString::number(s->RDINSTYLE[0]->isChecked())
             << QString::number(s->RDOUTSTYLE[2]->isChecked());
        // A band option leaves the preview until the next list change.
        s->List1->setCurrentRow(59); // RECTANGLE
        const QImage preview = s->Image1->bitmap().image().copy();
        s->RDOUTSTYLE[1]->click();
        EXPECT_EQ(s->Image1->bitmap().image(), preview) << "a band option leaves the preview";
        s->List1->setCurrentRow(63);
        // Leaving row 59 and coming back redraws the preview with the band option chosen above.
        s->List1->setCurrentRow(59);
        EXPECT_NE(s->Image1->bitmap().image(), preview) << "raised instead of indented";
        s->List1->setCurrentRow(63);
        s->Text1[0]->setText(QStringLiteral("99"));
        s->Text1[1]->setText(QStringLiteral("99"));
        s->OKBtn_Click();
        return s->result();
    });
    w->mnuDrawShape_Click();
    EXPECT_EQ(seen, QStringList({"100", "100", "Square", "1", "1"}));
    // The expectations follow a factor of 3.5: 99 × 3.5 = 346.5 for the height, and 346 for the
    // whole-number width.
    EXPECT_DOUBLE_EQ(w->SHAPE_HEIGHT, 346.5);
    EXPECT_EQ(w->SHAPE_WIDTH, 346);
    // A factor of 3.5 also fits the later checks: 12 × 3.5 = 42 and 50 × 3.5 = 175.
    EXPECT_EQ(w->SHAPE, 1000);
    EXPECT_EQ(w->SHAPE_OUTBAND, 1);
    EXPECT_TRUE(w->DRAWMODE_FLG);
    EXPECT_EQ(w->DRAW_KIND, "Shape");
    EXPECT_EQ(w->Image1->MousePointer(), POINTER_CROSS);

    // Reopens as typed; "12abc" and "abc"; colours write at once; a band option leaves the preview;
    // Cancel keeps all of it and ends draw mode.
    seen.clear();
    // Two colour answers are queued, in the order the shape and border buttons are pressed.
    dialogs->answerColor({true, rgbColor(0, 200, 0)});
    dialogs->answerColor({true, rgbColor(0, 0, 200)});
    dialogs->answerModal([&](QDialog& d) {
        auto* s = qobject_cast<AddShape1*>(&d);
        seen << s->Text1[0]->text() << s->Text1[1]->text();
        s->Text1[0]->setText(QStringLiteral("abc"));
        // "abc" reads as 0 on leaving the box, and "12abc" reads as 12.
        s->Text1_LostFocus(0);
        s->Text1[1]->setText(QStringLiteral("12abc"));
        s->Text1_LostFocus(1);
        s->ShapeClrBtn_Click();
        s->BorderClrBtn_Click();
        s->RDINSTYLE[1]->click();
        s->CancelBtn_Click();
        return s->result();
    });
    w->mnuDrawShape_Click();
    EXPECT_EQ(seen, QStringList({"99", "99"}));
    EXPECT_DOUBLE_EQ(w->SHAPE_HEIGHT, 0);
    EXPECT_EQ(w->SHAPE_WIDTH, 42);
    EXPECT_EQ(w->SHAPE_COLOR, rgbColor(0, 200, 0));
    EXPECT_EQ(w->SHAPEBORDER_COLOR, rgbColor(0, 0, 200));
    EXPECT_EQ(w->SHAPE_INRBAND, 1);
    // Cancel keeps the sizes, colours and band just changed, but not the shape.
    EXPECT_EQ(w->SHAPE, 1000) << "Cancel drops only the shape";
    EXPECT_FALSE(w->DRAWMODE_FLG);
    EXPECT_EQ(w->DRAW_KIND, "Shape");
    QStringList titles;
    for (const auto& e : dialogs->events())
        if (e.kind == "color") titles << e.title;
    EXPECT_EQ(titles, QStringList({"Select Color for Object", "Select Color for Object Border"}));

    // Enter in a size box runs OK with the typed value.
    dialogs->answerModal([&](QDialog& d) {
        auto* s = qobject_cast<AddShape1*>(&d);
        s->Text1[0]->setText(QStringLiteral("50"));
        // Return in a size box acts as OK: draw mode comes on with 50 × 3.5 = 175.
        QTest::keyClick(s->Text1[0], Qt::Key_Return);
        return s->result();
    });
    w->mnuDrawShape_Click();
    EXPECT_DOUBLE_EQ(w->SHAPE_HEIGHT, 175);
    EXPECT_TRUE(w->DRAWMODE_FLG);
}

TEST_F(DrawingTest, AddTextDialogTextStyleFontAndKeys) {
    ChildFm1* w = openWhite();
    w->DRAW_TEXT = QStringLiteral("one\r\ntwo");
    w->TEXTRECTANGLE_FLG = false;
    w->TEXT_FONT_SIZE = 10.5;
    // Opens on the window's text; Enter in the text is a new line; OK stores the style of the list.
    dialogs->answerFont({false, QFont(), 0});
    dialogs->answerFont({true, QFont(QStringLiteral("DejaVu Serif"), 14), 0});
    QString shown, fontAfterCancel;
    dialogs->answerModal([&](QDialog& d) {
        auto* t = qobject_cast<AddText1*>(&d);
        shown = t->Text1->toPlainText();
        EXPECT_EQ(t->List1->currentRow(), 0);
        EXPECT_FALSE(t->CHKRECTANGLE->isChecked());
        t->FontBtn_Click();
        fontAfterCancel = w->TEXT_FONT;
        t->FontBtn_Click();
        t->Text1->moveCursor(QTextCursor::End);
        QTest::keyClick(t->Text1, Qt::Key_Return);
        QTest::keyClicks(t->Text1, QStringLiteral("three"));
        // A result of 0 means the dialog is still open, so Return in the text box added a line
        // instead of closing.
        EXPECT_EQ(t->result(), 0) << "Enter in the text goes into the text";
        t->List1->setCurrentRow(7); // NORMAL
        t->CHKRECTANGLE->setChecked(true);
        // Return on the checkbox closes the dialog through OK, which stores the style row, the
        // rectangle flag and the text.
        QTest::keyClick(t->CHKRECTANGLE, Qt::Key_Return);
        return t->result();
    });
    w->mnuDrawText_Click();
    // The text is shown with \n line breaks and stored back with \r\n.
    EXPECT_EQ(shown, "one\ntwo");
    EXPECT_EQ(fontAfterCancel, "Ms Sans Serif") << "a cancelled font dialog changes nothing";
    EXPECT_EQ(w->TEXT_FONT, "DejaVu Serif");
    EXPECT_DOUBLE_EQ(w->TEXT_FONT_SIZE, 14);
    EXPECT_EQ(w->DRAW_TEXT, "one\r\ntwo\r\nthree");
    EXPECT_EQ(w->TEXT_STYLE, 0);
    EXPECT_EQ(w->TEXTSTYLE_INDEX, 7);
    EXPECT_TRUE(w->TEXTRECTANGLE_FLG);
    EXPECT_TRUE(w->DRAWMODE_FLG);
    EXPECT_EQ(w->DRAW_KIND, "Text");

    // Colour buttons write at once with their titles; Cancel keeps them and ends draw mode.
    dialogs->clear();
    // Four colour answers with red values 0, 10, 20 and 30. The buttons take them in press order:
    // text, shadow, highlight, rectangle.
    for (int i = 0; i < 4; ++i)
        dialogs->answerColor({true, rgbColor(10 * i, 0, 0)});
    dialogs->answerModal([&](QDialog& d) {
        auto* t = qobject_cast<AddText1*>(&d);
        t->TextClrBtn_Click();
        t->ShadClrBtn_Click();
        t->HiLiteClrBtn_Click();
        t->RectClrBtn_Click();
        t->Text1->setPlainText(QStringLiteral("dropped"));
        t->CancelBtn_Click();
        return t->result();
    });
    w->mnuDrawText_Click();
    EXPECT_EQ(w->TEXT_COLOR, rgbColor(0, 0, 0));
    EXPECT_EQ(w->TEXTSHADOW_COLOR, rgbColor(10, 0, 0));
    EXPECT_EQ(w->TEXTHIGHLIGHT_COLOR, rgbColor(20, 0, 0));
    EXPECT_EQ(w->TEXTRECTANGLE_COLOR, rgbColor(30, 0, 0));
    // Cancel drops the edited text, but the colours already written stay.
    EXPECT_EQ(w->DRAW_TEXT, "one\r\ntwo\r\nthree");
    EXPECT_FALSE(w->DRAWMODE_FLG);
    QStringList titles;
    for (const auto& e : dialogs->events())
        if (e.kind == "color") titles << e.title;
    EXPECT_EQ(titles, QStringList({"Select Color for Text", "Select Color for Text Shadow",
                                   "Select Color for Text HiLite", "Select Color of Rectangle Background"}));
}

TEST_F(DrawingTest, HelpButtonsOpenTheirPages) {
    ChildFm1* w = openWhite();
    // The help file points at the help pages in the source tree.
    G().HELP_FILE = kvtest::sourcePath(QStringLiteral("/data/Help/index.html"));
    QStringList pages;
    // Records the file name of the help window's current page, or an empty string if no window is
    // open.
    const auto page = [&] {
        help::HelpWindow* shown = help::openWindow();
        pages << (shown ? QFileInfo(shown->currentPage()).fileName() : QString());
    };
    dialogs->answerModal([&](QDialog& d) {
        auto* t = qobject_cast<AddText1*>(&d);
        // The text dialog's Help button and F1 in the shape list each open their own page.
        QTest::mouseClick(t->HelpBtn, Qt::LeftButton);
        page();
        t->CancelBtn_Click();
        return t->result();
    });
    w->mnuDrawText_Click();
    dialogs->answerModal([&](QDialog& d) {
        auto* s = qobject_cast<AddShape1*>(&d);
        QTest::keyClick(s->List1, Qt::Key_F1);
        page();
        s->CancelBtn_Click();
        return s->result();
    });
    w->mnuDrawShape_Click();
    EXPECT_EQ(pages, QStringList({"addtext.html", "addshape.html"}));
    // Closes the help window opened for this file.
    help::quit(G().HELP_FILE);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

} // namespace
} // namespace kvtest
