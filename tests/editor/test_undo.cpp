// The edit protocol and the undo file stack with real files: step-by-step undo, renumbering after an
// undo, pixel-exact JPEG undo, undo shut off, write failures, the budget, the cap, two windows of one
// file, the clean-up at closing, folders left by an ended process, and names that must stay in "Temp".
#include "editingtest.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace kv;

namespace kvtest {
namespace {

// A window fixture with one helper: it lists the folders under "Temp" that windows keep their undo
// steps in.
class UndoTest : public EditingTest {
  protected:
    // The picture windows' folders; the mail's received attachments live beside them in "Mail".
    QStringList undoFolders() {
        // Only subfolders are listed, so a plain file in "Temp" never counts as an undo folder;
        // "Mail" is dropped because it holds no undo steps.
        QStringList folders = QDir(path("Temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.removeAll(QStringLiteral("Mail"));
        // Where this run notes the folders of its work files, not an undo folder.
        folders.removeAll(QStringLiteral("WorkPlaces"));
        // An empty list means no window has an undo folder on the disk.
        return folders;
    }
};

// Each change pushes one snapshot, so three changes give UNDO_COUNT 3. The first snapshot's name
// joins the file's base, "@1" and the file's extension.
TEST_F(UndoTest, ThreeChangesUndoStepByStepAndAFourthUndoStaysAtTheOldest) {
    ChildFm1* w = openPicture(patterned("steps.png"));
    ASSERT_NE(w, nullptr);
    // copy() takes the pixels as they are now, so later changes to the window's picture cannot
    // reach the one kept here.
    const QImage original = pixels(w).copy();
    change(w, qRgb(255, 0, 0));
    const QImage first = pixels(w).copy();
    change(w, qRgb(0, 255, 0));
    const QImage second = pixels(w).copy();
    change(w, qRgb(0, 0, 255));
    EXPECT_EQ(w->undo.UNDO_COUNT, 3);
    EXPECT_EQ(w->undo.UNDO_NAMES[1], "steps@1.png");
    EXPECT_EQ(w->SAVEUNDO_FLG, 0);

    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), second));
    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), first));
    w->mnuEditUndo_Click();
    // The earlier steps are compared with samePixels; the step back to the opened picture is held
    // to exact equality of the whole image.
    EXPECT_EQ(pixels(w), original) << "the bytes of the picture before the first change";
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    // At UNDO_COUNT 0 there is no snapshot left, so a further Undo changes neither the picture nor
    // the count.
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), original);
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_FALSE(w->MODIFIED_FLG) << "the picture is its file's again";
}

// After an Undo brings the count back to 0, the next change writes number 1 again: the file then
// holds the picture before the second change, not the one before the first.
TEST_F(UndoTest, ChangeUndoChangeRewritesTheFirstSnapshot) {
    ChildFm1* w = openPicture(patterned("again.png"));
    change(w, qRgb(255, 0, 0));
    const QImage afterFirst = pixels(w).copy();
    w->mnuEditUndo_Click();
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    const QImage original = pixels(w).copy();
    change(w, qRgb(0, 0, 255));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    ImagingPage snap;
    // readSnapshot is static and reads the file by its path alone, so it checks what is on the
    // disk, not what the window holds.
    ASSERT_TRUE(UndoFileStack::readSnapshot(w->undo.snapshotPath(1), snap));
    EXPECT_EQ(snap.image, original) << "@1 holds the picture before the second change";
    EXPECT_FALSE(samePixels(snap.image, afterFirst));
}

// A picture read back from a snapshot keeps its pixels, and stays writable, while the stack writes that
// number again and when the folder is removed; a snapshot file cut short or lengthened is refused.
TEST_F(UndoTest, APictureReadBackOutlivesItsSnapshotFileAndADamagedFileIsRefused) {
    // The stack is used here without a window. create takes the program's folder and the picture's
    // path, and the folder is made under it.
    UndoFileStack stack;
    ASSERT_TRUE(QDir().mkpath(path("prog")));
    ASSERT_TRUE(stack.create(path("prog"), path("outlive.png"), false));
    const QImage first = pattern(300, 200);
    // A page is pushed as its image and its bit depth, as ImagingPage's image and bits.
    ASSERT_TRUE(stack.push({first, 24}));
    ImagingPage back;
    ASSERT_TRUE(stack.read(1, back));
    EXPECT_EQ(back.image, first);

    // Setting the count to 0 by hand makes the next push write number 1 again, as a change after a
    // full Undo does.
    stack.UNDO_COUNT = 0;
    QImage second = pattern(300, 200);
    second.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(stack.push({second, 24}));
    // The image read before the file was written again still has its own pixels.
    EXPECT_EQ(back.image, first) << "the snapshot written again is a new file";
    ImagingPage again;
    ASSERT_TRUE(stack.read(1, again));
    EXPECT_EQ(again.image, second);

    const QString file = stack.snapshotPath(1);
    const qint64 size = QFileInfo(file).size();
    // cleanup removes the folder, as the last test checks. The pictures read before it keep their
    // pixels and still take a setPixel.
    stack.cleanup();
    EXPECT_EQ(back.image, first);
    back.image.setPixel(5, 5, qRgb(9, 9, 9));
    EXPECT_EQ(back.image.pixel(5, 5), qRgb(9, 9, 9));
    EXPECT_EQ(again.image, second);

    ASSERT_TRUE(UndoFileStack::writeSnapshot(path("whole.snap"), {first, 24}));
    // The lengths lie around the size of a snapshot of a picture of the same size and depth: one
    // byte short, half, 10 bytes, empty and one byte over. Each must be refused and leave the
    // page's image null.
    for (const qint64 length : {size - 1, size / 2, qint64(10), qint64(0), size + 1}) {
        const QString cut = path(QStringLiteral("cut%1.snap").arg(length));
        ASSERT_TRUE(QFile::copy(path("whole.snap"), cut));
        QFile f(cut);
        // QFile::resize also lengthens, so size + 1 gives a file with one byte too many.
        ASSERT_TRUE(f.resize(length));
        ImagingPage damaged;
        EXPECT_FALSE(UndoFileStack::readSnapshot(cut, damaged)) << length << " bytes";
        EXPECT_TRUE(damaged.image.isNull());
    }
    ImagingPage whole;
    // The untouched copy still reads, so each refusal above comes from the length alone.
    ASSERT_TRUE(UndoFileStack::readSnapshot(path("whole.snap"), whole));
    EXPECT_EQ(whole.image, first);
}

// Undo must give back the exact pixels and the same bit depth that the JPEG had when it was
// opened.
TEST_F(UndoTest, AJpegUndoesPixelExact) {
    ChildFm1* w = openPicture(patterned("photo.jpg", 120, 90));
    ASSERT_NE(w, nullptr);
    const QImage before = pixels(w).copy();
    const int bits = w->Image1->BitmapBits();
    change(w, qRgb(10, 20, 30));
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), before);
    EXPECT_EQ(w->Image1->BitmapBits(), bits);
}

// Threshold dithering to Format_Indexed8 gives a picture over a colour table. The test then
// replaces it with a 24-bit page and expects Undo to bring back the depth, the table and the
// pixels.
TEST_F(UndoTest, AnIndexedPictureKeepsItsPaletteAndDepth) {
    QImage idx = pattern(40, 30).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString file = path("palette.bmp");
    ASSERT_TRUE(idx.save(file));
    ChildFm1* w = openPicture(file);
    const ImagingPage before = w->Image1->bitmap().currentPage();
    w->SAVEUNDO_FLG = -1;
    {
        // The edit lives in its own scope, so it ends before the Undo. The page set inside it is
        // the edit's new picture.
        ImageEdit edit(*w);
        w->Image1->bitmap().setPage({pattern(40, 30), 24});
    }
    w->mnuEditUndo_Click();
    EXPECT_EQ(w->Image1->BitmapBits(), before.bits);
    EXPECT_EQ(pixels(w).colorTable(), before.image.colorTable());
    EXPECT_EQ(pixels(w), before.image);
}

TEST_F(UndoTest, UndoShutOffMakesNoFolderAndTakesNoSnapshot) {
    // The flag is global. Only EXPECTs come before the reset at the end, so the reset is always
    // reached and later tests see undo switched on.
    G().UNDOOFF_FLG = true;
    ChildFm1* w = openPicture(patterned("off.png"));
    EXPECT_TRUE(undoFolders().isEmpty());
    EXPECT_TRUE(w->undo.UNDO_FOLDER.isEmpty());
    const QImage changedFrom = pixels(w).copy();
    change(w, qRgb(255, 0, 0));
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    const QImage changed = pixels(w).copy();
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), changed) << "nothing to undo";
    // The picture did change, so the unchanged picture after Undo shows that Undo did nothing, not
    // that there was nothing to change.
    EXPECT_NE(changed, changedFrom);
    G().UNDOOFF_FLG = false;
}

// A step the window cannot keep (too little room on the undo folder's disk, a write that fails, a picture
// larger than the whole budget) is said after the command, with its cause and the folder; the history ends
// there, so one Undo never takes back several edits. While no step can be kept nothing more is said; once
// steps are kept again, Undo walks back those, one edit at a time, and stops at the first of them.
TEST_F(UndoTest, AStepThatCannotBeKeptIsSaidAndUndoNeverSkipsEdits) {
    // Each case pairs a way to make steps fail with a way to undo that, and gives the cause the
    // message must name. For the disk case, minFreeBytes is max/2 = 4611686018427387903, which is
    // 4398046511103 MB after dividing by 2^20.
    const struct {
        const char* what;
        std::function<void(ChildFm1*)> refuse;
        std::function<void(ChildFm1*)> allow;
        QString cause;
    } cases[] = {
        {"the disk short of room",
         [](ChildFm1*) { UndoFileStack::limits().minFreeBytes = std::numeric_limits<qint64>::max() / 2; },
         [](ChildFm1*) { UndoFileStack::limits() = {}; },
         "Error - 61 - Disk full - less than " +
             QString::number(std::numeric_limits<qint64>::max() / 2 / (qint64(1) << 20)) + " MB would be left free"},
        // Something in the snapshots' places that no file can replace stands for a broken disk.
        {"the writes failing",
         [](ChildFm1* w) {
             // Numbers 1 to 4 cover the snapshot names the changes below reach. Any file of that
             // name is removed first, so the folder can take its place.
             for (int n = 1; n <= 4; ++n) {
                 QFile::remove(w->undo.UNDO_FOLDER + QString("/skip@%1.png").arg(n));
                 // The folder gets a child "x", so it is not empty and no snapshot file can be
                 // written over it.
                 QDir().mkpath(w->undo.UNDO_FOLDER + QString("/skip@%1.png/x").arg(n));
             }
         },
         [](ChildFm1* w) {
             // Removing the folders with their children frees the names, so the snapshots can be
             // written again.
             for (int n = 1; n <= 4; ++n)
                 QDir(w->undo.UNDO_FOLDER + QString("/skip@%1.png").arg(n)).removeRecursively();
         },
         "Error - 75 - Path/File access error"},
        {"a picture larger than the budget", [](ChildFm1*) { UndoFileStack::limits().budgetBytes = 1000; },
         [](ChildFm1*) { UndoFileStack::limits() = {}; }, "Error - 7 - Out of memory"},
    };
    // Each case starts over with default limits and a freshly opened window, so one case's refusal
    // does not carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        UndoFileStack::limits() = {};
        ChildFm1* w = openPicture(patterned("skip.png"));
        ASSERT_NE(w, nullptr);
        const QString said = "No Undo step could be kept for this change - " + c.cause + " - " + w->undo.UNDO_FOLDER +
                             "\nUndo cannot go back past this change, nor past later ones until a step can be "
                             "kept again";
        change(w, qRgb(255, 0, 0));
        change(w, qRgb(0, 255, 0));
        // Queued events run here; with both steps kept, no message may come out of them.
        QCoreApplication::processEvents();
        ASSERT_EQ(w->undo.UNDO_COUNT, 2);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());

        // The message is posted, not shown inside the change: the list stays empty until the
        // events are run.
        c.refuse(w);
        change(w, qRgb(0, 0, 255));
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "not inside the command";
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{said});
        change(w, qRgb(255, 255, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{said}) << "said once while no step is kept";
        // The count falls to 0 and the earlier snapshot files are removed. An Undo can then never
        // jump back past the edits whose steps were lost.
        EXPECT_EQ(w->undo.UNDO_COUNT, 0);
        EXPECT_EQ(QDir(w->undo.UNDO_FOLDER).entryList({"skip@*"}, QDir::Files).size(), 0)
            << "the steps no undo may take are gone from the disk";
        const QImage fourth = pixels(w).copy();
        w->mnuEditUndo_Click();
        EXPECT_EQ(pixels(w), fourth) << "no Undo back over the edits whose steps were not kept";

        // Steps kept after the failure are numbered from 1 again. Two Undos walk back over them,
        // and a third stays at the first one kept.
        c.allow(w);
        change(w, qRgb(0, 255, 255));
        const QImage fifth = pixels(w).copy();
        change(w, qRgb(255, 0, 255));
        w->mnuEditUndo_Click();
        EXPECT_EQ(pixels(w), fifth) << "one edit back";
        w->mnuEditUndo_Click();
        EXPECT_EQ(pixels(w), fourth) << "one edit back";
        w->mnuEditUndo_Click();
        EXPECT_EQ(pixels(w), fourth) << "the first step kept is where Undo stops";
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{said});

        // Once steps are kept again, the next step that cannot be kept is said again.
        c.refuse(w);
        // Steps were kept again after the first failure, so this failure is said a second time and
        // the list holds the message twice.
        change(w, qRgb(10, 20, 30));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->messageTexts(), (QStringList{said, said}));
        c.allow(w);
        w->MODIFIED_FLG = false;
        w->mnuFileClose_Click();
    }
}

// Both a file and a folder named "Temp" are removed first; then "Temp" is made as a file, so no
// undo folder can be made in it.
TEST_F(UndoTest, ATempThatIsNoFolderMeansNoUndoSaidOnceAndNoCrash) {
    QFile::remove(path("Temp"));
    QDir(path("Temp")).removeRecursively();
    writeFile(path("Temp"), "not a folder");
    ChildFm1* w = openPicture(patterned("plain.png"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->undo.UNDO_FOLDER.isEmpty());
    change(w, qRgb(255, 0, 0));
    change(w, qRgb(0, 255, 0));
    // Without a folder no step is kept, however many changes are made, and Undo has nothing to go
    // back to.
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    const QImage changed = pixels(w).copy();
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), changed);
    // Two changes give a single message, posted after the command.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{ChildFm1::undoStepNotKeptText(76, {}, QDir::toNativeSeparators(path("Temp")))});
    EXPECT_TRUE(dialogs->messageTexts().value(0).contains("Error - 76 - Path not found - " + path("Temp")));
}

// One step is reckoned as 100·100·4 + 64 = 40064 bytes, so the budget of 80228 bytes holds two
// snapshots. The third change drops the oldest, number 1.
TEST_F(UndoTest, ASmallBudgetDropsTheOldestAndUndoStopsAtTheOldestKept) {
    ChildFm1* w = openPicture(patterned("budget.png", 100, 100));
    const qint64 one = 100 * 100 * 4 + 64;
    UndoFileStack::limits().budgetBytes = 2 * one + 100;
    const QImage original = pixels(w).copy();
    change(w, qRgb(255, 0, 0));
    const QImage first = pixels(w).copy();
    change(w, qRgb(0, 255, 0));
    change(w, qRgb(0, 0, 255));
    // The count stays at 3 even though a snapshot was dropped: the name of number 1 is emptied and
    // its file deleted, leaving two files.
    EXPECT_EQ(w->undo.UNDO_COUNT, 3) << "no renumbering";
    EXPECT_TRUE(w->undo.UNDO_NAMES[1].isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w->undo.UNDO_FOLDER + "/budget@1.png"));
    EXPECT_EQ(QDir(w->undo.UNDO_FOLDER).entryList({"budget@*"}, QDir::Files).size(), 2);
    // Two Undos read numbers 3 and 2 and reach the picture after the first change. The count is
    // then 1, and number 1 no longer exists.
    w->mnuEditUndo_Click();
    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), first));
    EXPECT_EQ(w->undo.UNDO_COUNT, 1);
    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), first)) << "the oldest snapshot is gone: undo stops";
    EXPECT_FALSE(samePixels(pixels(w), original));
}

// When the budget first drops steps undo could still reach, the window says so once, after the command; a
// window that drops none says nothing, and another window says it for itself.
TEST_F(UndoTest, DroppingTheOldestStepsIsSaidOncePerWindow) {
    const QString said = ChildFm1::undoStepsDroppedText();
    ChildFm1* w = openPicture(patterned("said.png", 100, 100));
    // This is the same budget as above, so two steps fit and the third flip is the first to drop a
    // step.
    UndoFileStack::limits().budgetBytes = 2 * (100 * 100 * 4 + 64) + 100;
    for (int i = 0; i < 2; ++i) {
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "two steps fit";
    frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "not inside the command";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{said});
    EXPECT_TRUE(w->undo.UNDO_NAMES[1].isEmpty());
    for (int i = 0; i < 3; ++i) {
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogs->messageTexts(), QStringList{said}) << "once per window";
    ChildFm1* other = openPicture(patterned("other.png", 100, 100));
    ASSERT_NE(other, w);
    dialogs->clear();
    // These flips must act on the new window: w has already said its drop once, so a message here
    // can only come from the other window.
    for (int i = 0; i < 3; ++i) {
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogs->messageTexts(), QStringList{said});
}

// At the cap the oldest step goes, never the newest: the files move down by one, every change stays one
// Undo away, and the drop is said once per window.
TEST_F(UndoTest, AtTheCapTheOldestStepIsDroppedNotTheNewest) {
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    const QString file = path("tiny.png");
    ASSERT_TRUE(tiny.save(file));
    ChildFm1* w = openPicture(file);
    // For i below 65536 each change gets its own colour; i >> 8 is 0 or 1 for the 304 changes made
    // here.
    const auto colour = [](int i) { return qRgb(i & 255, i >> 8, 7); };
    for (int i = 0; i < 301; ++i)
        change(w, colour(i));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->undo.UNDO_COUNT, 301);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << "301 steps fit";
    // Changes 301 to 303 go past the cap, so the snapshots of the three oldest steps are dropped
    // and the rest move down.
    for (int i = 301; i < 304; ++i)
        change(w, colour(i));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{ChildFm1::undoStepsCountText()});
    EXPECT_EQ(ChildFm1::undoStepsCountText(), "The oldest Undo steps of this Picture are dropped to stay within 301 steps");
    EXPECT_EQ(w->SAVEUNDO_FLG, 0);
    EXPECT_EQ(w->undo.UNDO_COUNT, 301);
    EXPECT_EQ(w->undo.UNDO_NAMES[301], "tiny@301.png");
    EXPECT_EQ(QDir(w->undo.UNDO_FOLDER).entryList({"tiny@*"}, QDir::Files).size(), 301);
    // Change 303 (0-based) is the newest: one Undo shows the picture after change 302.
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w).pixel(0, 0), colour(302));
    // The snapshots kept are those taken before changes 3 to 303, which is 301 in all. After the
    // first Undo, 300 more reach the oldest.
    for (int i = 1; i < 301; ++i)
        w->mnuEditUndo_Click();
    EXPECT_EQ(w->undo.UNDO_COUNT, 0);
    EXPECT_EQ(pixels(w).pixel(0, 0), colour(2)) << "the oldest step kept: the picture before change 3";
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w).pixel(0, 0), colour(2));
}

// A change inside a marked region after another command (a crop, a second paste at a point) is an undo
// step of its own; a crop right after its marking takes no second step of the same picture.
TEST_F(UndoTest, ChangesInsideAMarkingAreStepsOfTheirOwn) {
    ChildFm1* w = openPicture(patterned("region.png"));
    const QImage original = pixels(w).copy();
    // Marking a region takes a step of its own, so the count is 1 before any command.
    w->mnuEditSelectRectangle_Click();
    drag(w, {{20, 20}, {90, 70}});
    ASSERT_TRUE(w->Image1->HasRgn());
    EXPECT_EQ(w->undo.UNDO_COUNT, 1) << "the marking's step";
    frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Invert"));
    QCoreApplication::processEvents();
    const QImage inverted = pixels(w).copy();
    ASSERT_NE(inverted, original);
    // The crop after the invert is its own step, so one Undo gives back the inverted picture and a
    // second gives the opened one.
    w->mnuEditCrop_Click();
    ASSERT_NE(pixels(w).size(), original.size());
    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), inverted)) << "one Undo takes back the crop alone";
    w->mnuEditUndo_Click();
    EXPECT_TRUE(samePixels(pixels(w), original));

    ChildFm1* v = openPicture(patterned("cropnow.png"));
    const QImage before = pixels(v).copy();
    v->mnuEditSelectRectangle_Click();
    drag(v, {{20, 20}, {90, 70}});
    // A crop right after the marking adds no step, so the count stays 1 and one Undo gives the
    // opened picture.
    v->mnuEditCrop_Click();
    EXPECT_EQ(v->undo.UNDO_COUNT, 1) << "the crop's step is the marking's";
    v->mnuEditUndo_Click();
    EXPECT_EQ(pixels(v), before);
}

TEST_F(UndoTest, TwoWindowsOfOneFileKeepTheirSnapshotsApart) {
    const QString file = patterned("twice.png");
    ChildFm1* a = openPicture(file);
    ChildFm1* b = openPicture(file);
    ASSERT_NE(a, b);
    // The two windows show the same file, yet each gets its own folder, so their snapshots of the
    // same number never share a file.
    EXPECT_NE(a->undo.UNDO_FOLDER, b->undo.UNDO_FOLDER);
    change(a, qRgb(255, 0, 0));
    change(b, qRgb(0, 255, 0));
    const QString bFolder = b->undo.UNDO_FOLDER;
    const QString aFolder = a->undo.UNDO_FOLDER;
    a->MODIFIED_FLG = false;
    a->mnuFileClose_Click();
    EXPECT_FALSE(QFileInfo::exists(aFolder));
    EXPECT_TRUE(QFileInfo::exists(bFolder + "/twice@1.png")) << "closing one window leaves the other's files";
    const QImage bBefore = pixels(b).copy();
    b->mnuEditUndo_Click();
    // b's snapshot is still there, so its Undo changes its picture.
    EXPECT_FALSE(samePixels(pixels(b), bBefore));
}

TEST_F(UndoTest, ClosingRemovesTheFolder) {
    ChildFm1* w = openPicture(patterned("gone.png"));
    change(w, qRgb(255, 0, 0));
    w->MODIFIED_FLG = false;
    const QString folder = w->undo.UNDO_FOLDER;
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // The folder gives no read permission to group or others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    w->mnuFileClose_Click();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(undoFolders().isEmpty());
}

TEST_F(UndoTest, AnInternetPictureIsNotUndone) {
    ChildFm1* w = openPicture(patterned("net.png"));
    change(w, qRgb(255, 0, 0));
    const QImage changed = pixels(w).copy();
    // With an http address as its caption the window takes no Undo, even though a step was kept.
    w->setCaption("http://127.0.0.1/net.png");
    w->mnuEditUndo_Click();
    EXPECT_EQ(pixels(w), changed);
}

// Folder names from any path or address stay inside the program's "Temp" folder.
TEST_F(UndoTest, FolderNamesStayInsideTemp) {
    const struct {
        QString path;
        QString base;
        QString ext;
    } cases[] = {
        {"/pics/holiday.jpg", "holiday", "jpg"},
        {"C:\\Pictures\\old.BMP", "old", "BMP"},
        {"/pics/..", "Picture", ""},
        {"..", "Picture", ""},
        {".", "Picture", ""},
        {"", "Picture", ""},
        {"/pics/", "Picture", ""},
        {"/pics/noext", "noext", ""},
        {"http://127.0.0.1/a/b.png?x=../../etc/passwd", "passwd", ""},
        {"http://127.0.0.1/a/b.png?size=large", "b", "png?size=large"},
        {"http://127.0.0.1/dir/", "Picture", ""},
        {QString::fromUtf8("/pics/Grüße aus Köln.tif"), QString::fromUtf8("Grüße aus Köln"), "tif"},
        {"/pics/line\nbreak\t.png", "linebreak", "png"},
        {"/pics/" + QString(251, QChar('x')) + ".png", QString(64, QChar('x')), "png"},
        {"/pics/" + QString(120, QChar(0x00E9)) + ".gif", QString(64, QChar(0x00E9)), "gif"},
    };
    // canonicalPath resolves links and "..", so a folder that climbed out of "Temp" would show
    // another parent below.
    const QString temp = QDir(path("Temp")).canonicalPath();
    for (const auto& c : cases) {
        // The base drops path parts, control characters and query text, is cut to 64 characters,
        // and is "Picture" where the path gives none. For example, "/pics/line\nbreak\t.png" gives
        // "linebreak".
        EXPECT_EQ(UndoFileStack::folderBase(c.path), c.base) << c.path.toStdString();
        EXPECT_EQ(UndoFileStack::snapshotExt(c.path), c.ext) << c.path.toStdString();
        UndoFileStack stack;
        ASSERT_TRUE(stack.create(programDir(), c.path, false)) << c.path.toStdString();
        const QFileInfo folder(stack.UNDO_FOLDER);
        EXPECT_TRUE(folder.isDir());
        EXPECT_EQ(QFileInfo(folder.canonicalFilePath()).path(), temp) << c.path.toStdString();
        EXPECT_TRUE(stack.push({pattern(4, 4), 24})) << c.path.toStdString();
        const QFileInfo snap(stack.snapshotPath(1));
        // The snapshot must also lie directly in the stack's own folder.
        EXPECT_EQ(QFileInfo(snap.canonicalFilePath()).path(), folder.canonicalFilePath());
        stack.cleanup();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath()));
    }
}

TEST_F(UndoTest, FoldersOfAnEndedProcessAreRemovedAtTheNextStart) {
    const QString temp = path("Temp");
    const QString ours = temp + "/mine-AbC123";
    const QString ended = temp + "/gone-XyZ789";
    const QString foreign = temp + "/keepme";
    for (const QString& d : {ours, ended, foreign})
        ASSERT_TRUE(QDir().mkpath(d));
    // /proc/<pid>/stat is read for the start time of this process, which the owner file pairs with
    // its number.
    QFile self(QString("/proc/%1/stat").arg(::getpid()));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray stat = self.readAll();
    // The command name in parentheses may hold spaces, so fields are split after the last ')'.
    // fields[0] is the state, so fields[19] is the start time.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    writeFile(ours + "/owner", QByteArray::number(::getpid()) + ' ' + fields[19] + '\n');
    writeFile(ended + "/owner", QByteArray::number(::getpid()) + " 1\n"); // same number, other process
    writeFile(foreign + "/data", "not ours");
    // Only folders with an owner file are judged. A folder whose number and start time match a
    // running process is kept; one whose start time differs is removed.
    UndoFileStack::removeStale(programDir());
    EXPECT_TRUE(QFileInfo::exists(ours));
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(QFileInfo::exists(foreign)) << "a folder without an owner file is not ours";
}

} // namespace
} // namespace kvtest
