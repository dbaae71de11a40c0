// The slide-show tab: the lists and what fills them, the effect dialogs with the multi-pass runs, the
// styles, the quick view on the demo picture and the frame controls.
#include "slideshowtest.h"

#include "browse/select1.h"
#include "media/effectdialogs.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/tabstrip.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace kvtest {

// Each case clears both lists and sets SSLIST_INDEX to 7 before a single AddFile, so a row shows
// what that one call does alone. 7 is neither list's index, so a call that leaves the index alone
// still reads 7, as with no extension or an over-long one. Upper-case extensions are matched: JPG
// goes to the picture list, and WMA and AVI go to the music list.
TEST_F(SlideShowTest, AddFileSortsByExtensionClass) {
    struct Case {
        const char* path;
        // Expected picture-list count, music-list count and SSLIST_INDEX after the call.
        int pictures, music, index;
    } cases[] = {
        {"/p/x.JPG", 1, 0, 0}, {"/p/x.WMA", 0, 1, 1}, {"/p/x.AVI", 0, 1, 1},
        {"/p/x.TXT", 0, 0, 0}, {"/p/noext", 0, 0, 7}, {"/p/a.abcdefghijkl", 0, 0, 7},
    };
    for (const Case& c : cases) {
        tab().List7_0->clear();
        tab().List7_1->clear();
        tab().SSLIST_INDEX = 7;
        window->AddFile(c.path);
        EXPECT_EQ(tab().List7_0->count(), c.pictures) << c.path;
        EXPECT_EQ(tab().List7_1->count(), c.music) << c.path;
        EXPECT_EQ(tab().SSLIST_INDEX, c.index) << c.path;
    }
    // With pictures present, a text file still selects the last picture.
    window->AddFile("/p/a.jpg");
    window->AddFile("/p/b.jpg");
    // Row 0 is made current so the following text-file add has to move the selection to reach row
    // 1, the last picture.
    tab().List7_0->setCurrentRow(0);
    window->AddFile("/p/x.TXT");
    EXPECT_EQ(tab().List7_0->currentRow(), 1);
    EXPECT_EQ(tab().List7_0->toolTip(), "/p/b.jpg");
}

TEST_F(SlideShowTest, DropsFromTheSelectionListGoByExtension) {
    // Drops are sorted differently from AddFile: MP3 and SND reach the music list, JPG reaches the
    // picture list, and AVI and the path with no extension reach neither.
    for (const char* p : {"/m/x.MP3", "/m/x.SND", "/m/x.JPG", "/m/x.AVI", "/m/x"})
        tab().DropSelectionEntry(p);
    EXPECT_EQ(entries(tab().List7_1), (QStringList{"/m/x.MP3", "/m/x.SND"}));
    EXPECT_EQ(entries(tab().List7_0), QStringList{"/m/x.JPG"});
    // A drop from anywhere but the selection list is ignored.
    QMimeData data;
    data.setData(Select1::DRAG_MIME, "/m/y.jpg");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event goes straight to the picture list's viewport with Select1's MIME type. The count
    // staying at the one JPG from above shows the handler also checks where the drop came from.
    QCoreApplication::sendEvent(tab().List7_0->viewport(), &drop);
    EXPECT_EQ(tab().List7_0->count(), 1);
}

// The trace starts from a, b, c. Up on row 0 changes nothing. Down swaps to b, a, c and the
// current row follows to 1. Down again gives b, c, a, and a further Down on the last row does
// nothing. Delete removes row 0 and keeps row 0 current. Deleting row 1 falls back to row 0, and
// deleting the only item leaves row -1.
TEST_F(SlideShowTest, DeleteUpDownAndClearWorkOnTheCurrentList) {
    for (const char* p : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/m/s.mp3"})
        window->AddFile(p);
    // Clicking the picture list makes it current.
    QListWidget* pics = tab().List7_0;
    // The click lands on the centre of the first item's rectangle, so it hits an item and not
    // empty viewport.
    QTest::mouseClick(pics->viewport(), Qt::LeftButton, {}, pics->visualItemRect(pics->item(0)).center());
    EXPECT_EQ(tab().SSLIST_INDEX, 0);
    // Row 0 is set in code so Up starts from a known row, whatever the click selected.
    tab().List7_0->setCurrentRow(0);
    QTest::mouseClick(tab().UpBtn, Qt::LeftButton);
    EXPECT_EQ(entries(pics), (QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
    QTest::mouseClick(tab().DownBtn, Qt::LeftButton);
    EXPECT_EQ(entries(pics), (QStringList{"/p/b.jpg", "/p/a.jpg", "/p/c.jpg"}));
    EXPECT_EQ(pics->currentRow(), 1);
    QTest::mouseClick(tab().DownBtn, Qt::LeftButton);
    QTest::mouseClick(tab().DownBtn, Qt::LeftButton); // already last
    EXPECT_EQ(entries(pics), (QStringList{"/p/b.jpg", "/p/c.jpg", "/p/a.jpg"}));
    pics->setCurrentRow(0);
    QTest::mouseClick(tab().DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(entries(pics), (QStringList{"/p/c.jpg", "/p/a.jpg"}));
    EXPECT_EQ(pics->currentRow(), 0);
    pics->setCurrentRow(1);
    tab().DeleteBtn_Click();
    EXPECT_EQ(pics->currentRow(), 0);
    tab().DeleteBtn_Click();
    EXPECT_EQ(pics->count(), 0);
    EXPECT_EQ(pics->currentRow(), -1);
    tab().DeleteBtn_Click(); // nothing selected: nothing happens
    window->AddFile("/p/d.jpg");
    // Clear empties only the current list, so the song added before survives.
    QTest::mouseClick(tab().ClearBtn, Qt::LeftButton);
    EXPECT_EQ(pics->count(), 0);
    EXPECT_EQ(entries(tab().List7_1), QStringList{"/m/s.mp3"});
}

TEST_F(SlideShowTest, DoubleClickOnAPictureLoadsTheDemoAndOnASongPlaysIt) {
    const QString a = picture("a.png", Qt::green);
    window->AddFile(a);
    window->AddFile(path("song.mp3"));
    window->show();
    // The tab must be on screen, so its list is visible and receives the mouse events; the
    // assertion stops the test otherwise.
    window->TabStrip1->selectTab(3);
    QListWidget* pics = tab().List7_0;
    ASSERT_TRUE(pics->isVisible());
    // A double-click is a click and then the second press.
    const QPoint at = pics->visualItemRect(pics->item(0)).center();
    QTest::mouseClick(pics->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(pics->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tab().SSDEMO_FILE, a);
    EXPECT_EQ(tab().Image4->toolTip(), a);
    ASSERT_TRUE(tab().Image4->hasPicture());
    // Sampling a pixel proves the image was decoded, not only that the path was stored.
    EXPECT_EQ(tab().Image4->picture().pixelColor(3, 3), QColor(Qt::green));
    // A picture that cannot be read keeps the old one, with the message under the program's title.
    tab().LoadDemoPicture(path("missing.png"));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().front().title, "Kolvane 3.6");
    EXPECT_TRUE(dialogs->messageTexts().front().startsWith("Error - "));
    EXPECT_EQ(tab().Image4->picture().pixelColor(3, 3), QColor(Qt::green));
    QStringList played;
    // The player is replaced by a recorder so that opening a music entry can be checked without
    // playing sound.
    tab().displayImage = [&](const QString& p) { played << p; };
    tab().List7_1->setCurrentRow(0);
    tab().OpenSlideListEntry(1);
    EXPECT_EQ(played, QStringList{path("song.mp3")});
}

// Only user input runs the combo handlers. Moving from index 6 with the Down key gives 8 seconds.
// For passes, index 5 gives 7 after the lost-focus handler, matching index 3 giving 5 and index 1
// giving 3 elsewhere in this file.
TEST_F(SlideShowTest, CombosRunTheirHandlersForTheUsersChoice) {
    tab().CMBSSTIME->setCurrentIndex(6);
    EXPECT_EQ(tab().SS_SECONDS, 2) << "a selection in code runs no handler";
    tab().CMBSSTIME->setFocus();
    QTest::keyClick(tab().CMBSSTIME, Qt::Key_Down);
    EXPECT_EQ(tab().SS_SECONDS, 8);
    tab().CMBSSPASS->setCurrentIndex(5);
    tab().CMBSSPASS_LostFocus();
    EXPECT_EQ(tab().SS_PASSES, 7);
}

namespace {

// Answers a paint-effect dialog with an effect and a number of passes; records the passes it offered.
std::function<int(QDialog&)> paintAnswer(int effect, int passes, QList<int>* offered = nullptr) {
    // A dialog of any other type is rejected, so an answer queued for the wrong dialog makes the
    // run fail visibly.
    return [=](QDialog& d) {
        auto* dlg = qobject_cast<PaintEffectDialog*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        // The count is read before setPasses, so it records how many passes the dialog was opened
        // with.
        if (offered) *offered << dlg->passes();
        dlg->setEffect(effect);
        dlg->setPasses(passes);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Both effect dialogs show the demo picture whole in its own proportions, centred in the preview.
TEST_F(SlideShowTest, EffectPreviewsKeepAPortraitPicturesProportions) {
    // The worked numbers: a 60×200 picture in a 240×180 preview scales to height 180 and width
    // 180*60/200 = 54. Centred, it spans about columns 93 to 146, so columns 5 and 234 fall on the
    // black border.
    QImage portrait(60, 200, QImage::Format_RGB32);
    portrait.fill(Qt::red);
    for (bool transitions : {false, true}) {
        SCOPED_TRACE(transitions ? "transition" : "paint effect");
        std::unique_ptr<EffectDialogBase> d;
        if (transitions)
            d = std::make_unique<TransitionDialog>(nullptr, portrait);
        else
            d = std::make_unique<PaintEffectDialog>(nullptr, portrait, false);
        d->preview->resize(240, 180);
        const QImage shown = d->preview->composed();
        EXPECT_EQ(shown.pixelColor(120, 90), QColor(Qt::red)) << "the picture in the middle";
        EXPECT_EQ(shown.pixelColor(5, 90), QColor(Qt::black)) << "the back colour beside it";
        EXPECT_EQ(shown.pixelColor(234, 90), QColor(Qt::black));
        // Scanning inward from each edge along the middle row finds the first and last red
        // columns. Their span is checked against 54, with ±1 allowed for rounding.
        int left = 0;
        while (left < shown.width() && shown.pixelColor(left, 90) != QColor(Qt::red))
            ++left;
        int right = shown.width() - 1;
        while (right > 0 && shown.pixelColor(right, 90) != QColor(Qt::red))
            --right;
        EXPECT_NEAR(right - left + 1, 180 * 60 / 200, 1) << "as wide as its height allows";
    }
}

// With 5 passes, the first dialog is offered 5 and claims passes 1 and 2 for 13005. The second is
// offered the remaining 3 and fills passes 3 to 5 with 13007. SSW_PAINT_EFFECT ends as the last
// effect chosen.
TEST_F(SlideShowTest, MultiPassRunsGiveThePassesTheirEffects) {
    tab().NewShowBtn_Click();
    tab().RDEFFECT[1]->setChecked(true);
    tab().CMBSSPASS->setCurrentIndex(3); // 5 passes
    QList<int> offered;
    dialogs->answerModal(paintAnswer(13005, 2, &offered));
    dialogs->answerModal(paintAnswer(13007, 3, &offered));
    tab().SSPaintBtn_Click();
    EXPECT_EQ(offered, (QList<int>{5, 3}));
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(tab().SS_PASS_EFFECTS[p], 13005) << p;
    for (int p = 3; p <= 5; ++p)
        EXPECT_EQ(tab().SS_PASS_EFFECTS[p], 13007) << p;
    EXPECT_TRUE(tab().SS_MULTIPASS_FLG);
    EXPECT_EQ(tab().CMBSSPASS->currentText(), "5 Passes");
    EXPECT_EQ(tab().SSW_PAINT_EFFECT, 13007);

    struct Case {
        int answer;
        const char* shown;
        int lastGiven;
    } cases[] = {{7, "7 Passes", 7}, {30, "25 Passes", 25}};
    for (const Case& c : cases) {
        tab().CMBSSPASS->setCurrentIndex(3);
        // Each pass effect is reset to 1 so that a 13002 read afterwards can only have been
        // written by this run.
        tab().SS_PASS_EFFECTS.fill(1);
        dialogs->answerModal(paintAnswer(13002, c.answer));
        tab().SSPaintBtn_Click();
        EXPECT_EQ(tab().CMBSSPASS->currentText(), c.shown);
        EXPECT_EQ(tab().SS_PASS_EFFECTS[size_t(c.lastGiven)], 13002);
    }

    // A first cancel keeps the pass effects and the multi-pass flag.
    tab().SS_PASS_EFFECTS.fill(9);
    tab().SS_MULTIPASS_FLG = false;
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    tab().SSPaintBtn_Click();
    EXPECT_EQ(tab().SS_PASS_EFFECTS[1], 9);
    EXPECT_FALSE(tab().SS_MULTIPASS_FLG);
}

TEST_F(SlideShowTest, TransitionStylesPickTheLowAndHighStyles) {
    struct Case {
        int effect, style, low, high, styleAfter;
    } cases[] = {{4000, 1500, 1, 1500, 1500}, {4000, 7, 8, 4000, 7}, {4000, 0, 0, 4000, 0},
                 {4000, -3, -3, 4000, -3}, {1000, 1500, 1, 1500, 0}};
    for (const Case& c : cases) {
        // The high and low styles are reset before each row so a value left by the previous row
        // cannot satisfy the expectations.
        tab().SSW_HIGH_STYLE = 4000;
        tab().SSW_LOW_STYLE = 99;
        dialogs->answerModal([c](QDialog& d) {
            auto* dlg = qobject_cast<TransitionDialog*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->setEffect(c.effect);
            dlg->setStyle(c.style);
            return int(QDialog::Accepted);
        });
        tab().SSTransitionEffectBtn_Click();
        EXPECT_EQ(tab().SSW_LOW_STYLE, c.low) << c.style;
        EXPECT_EQ(tab().SSW_HIGH_STYLE, c.high) << c.style;
        EXPECT_EQ(tab().SSW_TRANS_STYLE, c.styleAfter) << c.style;
    }
}

TEST_F(SlideShowTest, QuickViewPlaysTheTransitionAndThePassesOnTheDemo) {
    window->AddFile(picture("a.png"));
    tab().NewShowBtn_Click();
    window->AddFile(picture("b.png", Qt::blue));
    tab().OpenSlideListEntry(0);
    slidefx::EffectPainter& painter = tab().Image4->painter();
    // The painter is driven on the hand clock in 16 ms steps. The loop is capped at 1000 steps,
    // about 16 simulated seconds, so an effect that never ends cannot hang the run.
    auto finish = [&] {
        for (int i = 0; i < 1000 && painter.running(); ++i) {
            now += 16;
            painter.tick();
        }
    };
    // Transition 1000 with a single effect: no transition, one pass.
    tab().SSW_TRANS_EFFECT = 1000;
    QTest::mouseClick(tab().SSViewBtn, Qt::LeftButton);
    finish();
    EXPECT_EQ(painter.log, QStringList{"pass 0 13001"});
    EXPECT_EQ(tab().Image4->shown(), tab().Image4->composed());

    // Multiple effects: the passes of the box with the pass effects.
    tab().SSW_TRANS_EFFECT = 4000;
    tab().RDEFFECT[1]->setChecked(true);
    tab().CMBSSPASS->setCurrentIndex(1); // 3 passes
    // Element 0 is not used by the 3 passes; passes 0 to 2 take elements 1 to 3, giving 13002,
    // 13003 and 13004 in the log.
    tab().SS_PASS_EFFECTS = {13001, 13002, 13003, 13004};
    tab().SSViewBtn_Click();
    finish();
    EXPECT_EQ(painter.log, (QStringList{"transition 4000", "pass 0 13002", "pass 1 13003", "pass 2 13004"}));

    // A click on the demo stops the effect at the next notification.
    tab().SSViewBtn_Click();
    // The effect is still running right after the click that started it, so the stop click below
    // arrives mid-run.
    EXPECT_TRUE(painter.running());
    QTest::mouseClick(tab().Image4, Qt::LeftButton);
    EXPECT_TRUE(tab().SSSTOPDEMO_FLG);
    finish();
    // The log holds only this run. After the stop, the transition still appears and every pass
    // logs effect 0.
    EXPECT_EQ(painter.log, (QStringList{"transition 4000", "pass 0 0", "pass 1 0", "pass 2 0"}));
    // A double-click toggles the size mode.
    EXPECT_EQ(tab().Image4->PaintSizeMode(), 1);
    QTest::mouseDClick(tab().Image4, Qt::LeftButton);
    EXPECT_EQ(tab().Image4->PaintSizeMode(), 0);
    tab().Image4_DblClick();
    EXPECT_EQ(tab().Image4->PaintSizeMode(), 1);
}

TEST_F(SlideShowTest, QuickViewWaitsForTheFirstActivation) {
    window->FIRSTACTIVATE_FLG = true;
    // The log is cleared first, so any entry would have to come from the click made while first
    // activation is pending.
    tab().Image4->painter().log.clear();
    tab().SSViewBtn_Click();
    EXPECT_TRUE(tab().Image4->painter().log.isEmpty());
    EXPECT_FALSE(tab().Image4->painter().running());
}

TEST_F(SlideShowTest, DemoPictureDialogAndTheFrameControls) {
    const QString a = picture("a.png", Qt::yellow);
    tab().SSDEMO_FILE = "/keep.png";
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(tab().SSOpenPictBtn, Qt::LeftButton);
    // Cancelling the open dialog leaves the earlier demo path in place.
    EXPECT_EQ(tab().SSDEMO_FILE, "/keep.png");
    dialogs->answerModal([a](QDialog& d) {
        auto* dlg = qobject_cast<ImagingOpenDialog*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        EXPECT_EQ(dlg->windowTitle(), "Open Image or Picture File for Effect Demo");
        dlg->setFileName(a);
        return int(QDialog::Accepted);
    });
    tab().SSOpenPictBtn_Click();
    EXPECT_EQ(tab().SSDEMO_FILE, a);
    EXPECT_TRUE(tab().Image4->hasPicture());
    // In add mode the file goes to the list instead.
    dialogs->answerModal([a](QDialog& d) {
        qobject_cast<ImagingOpenDialog*>(&d)->setFileName(a);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(tab().SSOpenFileBtn, Qt::LeftButton);
    EXPECT_EQ(entries(tab().List7_0), QStringList{a});
    // After an add the open mode reads "T".
    EXPECT_EQ(tab().SSOPENPICT_MODE, "T");

    // An accepted colour dialog returning 0x123456 sets the inner shadow colour for box 3. The
    // dialog's title is then checked through the last recorded event.
    dialogs->answerColor({true, 0x123456});
    QTest::mouseDClick(tab().Text2[3], Qt::LeftButton);
    EXPECT_EQ(tab().SS_INNERSHADOW_COLOR, 0x123456);
    EXPECT_EQ(dialogs->events().back().title, "Select Inner Shadow Color for Frame");
    dialogs->answerColor({false, 0});
    tab().Text2_DblClick(4);
    // A cancelled colour choice for box 4 leaves the outer shadow colour reading 16777215, which
    // is 0xFFFFFF.
    EXPECT_EQ(tab().SS_OUTERSHADOW_COLOR, 16777215);
    // Scroll bar 1 sets the outer thickness and also updates label 5 with the same value.
    tab().SSHScroll1[1]->setValue(33);
    EXPECT_EQ(tab().SS_OUTER_THICKNESS, 33);
    EXPECT_EQ(tab().Label3[5]->text(), "33");
    QTest::mouseClick(tab().CHKFRAME, Qt::LeftButton);
    EXPECT_TRUE(tab().SS_OMITFRAME_FLG);
    // The changed show is let go.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    // Because the show was changed, New asks with loseShowText. A Yes answer clears the omit-frame
    // flag and its check box but keeps the thickness.
    tab().NewShowBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{SlideShowPanel::loseShowText()});
    EXPECT_FALSE(tab().SS_OMITFRAME_FLG);
    EXPECT_FALSE(tab().CHKFRAME->isChecked());
    EXPECT_EQ(tab().SS_OUTER_THICKNESS, 33) << "New keeps the thickness";
}

} // namespace kvtest
