// Batch rename with running numbers and batch copy: names, logs, questions and what a failure leaves.
#include "batchtest.h"
#include "endedprocess.h"
#include "fifowatch.h"

#include "platform/files/textfile.h"

using namespace kvtest;
using kv::G;
using kv::dialogs::AnswerNo;
using kv::dialogs::AnswerYes;

// Three files from two folders share one running sequence in list order, and each new name takes
// the source extension in upper case; the single queued Yes answers the only question asked, the
// confirmation.
TEST_F(BatchTabTest, RenameGivesRunningNumbersInTheNewFolder) {
    const QString a = folder("a"), b = folder("b"), out = folder("out");
    list({file(a + "/x.jpg", "x"), file(a + "/y.png", "y"), file(b + "/z.jpg", "z")});
    // Clicking and then typing fills the field through real key events, where the later tests set
    // the text directly.
    QTest::mouseClick(tab().Text4_0, Qt::LeftButton);
    QTest::keyClicks(tab().Text4_0, out + "/Coast");
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do you want to Rename Files to " + out + "/Coast"});
    EXPECT_EQ(names(out), (QStringList{"Coast1.JPG", "Coast2.PNG", "Coast3.JPG"}));
    EXPECT_EQ(readFile(out + "/Coast2.PNG"), "y");
    // A rename moves the file, so the source folder is left empty.
    EXPECT_TRUE(names(a).isEmpty());
    const QStringList log = kv::textfile::readLines(path("RenLog.Txt"));
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "Renaming File - " + a + "/x.jpg To " + out + "/Coast1.JPG" + STAMP);
    // Each of the three log lines ends in CR LF, so exactly three such pairs are counted in the
    // raw file.
    EXPECT_EQ(readFile(path("RenLog.Txt")).count("\r\n"), 3);
    EXPECT_EQ(status(), "      3 Files Renamed - 01-02-2031   03:04:05   of    3 Total Files");
    EXPECT_TRUE(tab().Label6[0]->isVisibleTo(&tab()));
    // After a run with no failure the list is cleared; the failed run further down keeps every
    // entry instead.
    EXPECT_TRUE(fileEntries().isEmpty());
}

// Eleven sources p00 to p10 go to one folder under the prefix Day.
TEST_F(BatchTabTest, ElevenFilesGetTheFixedPadding) {
    const QString in = folder("in"), out = folder("out");
    QStringList files;
    for (int i = 0; i < 11; ++i)
        files << file(in + QString("/p%1.jpg").arg(i, 2, 10, QChar('0')));
    list(files);
    tab().Text4_0->setText(out + "/Day");
    dialogs->answerMessage(AnswerYes);
    run();
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QString("Day0%1.JPG").arg(i);
    // Sorting puts Day010 and Day011 between Day01 and Day02, the same order as the sorted folder
    // listing that names() is compared with.
    expected.sort();
    EXPECT_EQ(names(out), expected);
}

TEST_F(BatchTabTest, ABarePrefixRenamesIntoTheCurrentFolder) {
    const QString in = folder("in"), here = folder("here");
    // A prefix with no folder is placed in the global current folder, and the field is rewritten
    // to the full path before the confirmation quotes it.
    G().CURRENT_FOLDER = here;
    list({file(in + "/a.jpg")});
    tab().Text4_0->setText("Coast");
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do you want to Rename Files to " + here + "/Coast"});
    EXPECT_EQ(tab().Text4_0->text(), here + "/Coast");
    EXPECT_EQ(names(here), QStringList{"Coast1.JPG"});
}

// Because T1.JPG already exists, a No leaves a.jpg where it is and hands the number 1 on to b.jpg,
// so the same replace question is asked twice.
TEST_F(BatchTabTest, NoToAReplaceOffersTheNextFileTheSameName) {
    const QString in = folder("in"), out = folder("out");
    file(out + "/T1.JPG", "old");
    list({file(in + "/a.jpg", "a"), file(in + "/b.jpg", "b")});
    tab().Text4_0->setText(out + "/T");
    dialogs->answerMessage(AnswerYes); // confirmation
    dialogs->answerMessage(AnswerNo);  // a.jpg onto T1.JPG
    dialogs->answerMessage(AnswerYes); // b.jpg onto T1.JPG
    run();
    const QStringList texts = dialogs->messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], "File - " + out + "/T1.JPG already Exists in this Destination Location. Do you want to "
                                          "Replace the File?");
    EXPECT_EQ(texts[2], texts[1]);
    // A Yes to a replace leaves only the new T1.JPG, with no set-aside copy of the old file.
    EXPECT_EQ(names(out), QStringList{"T1.JPG"}); // nothing hidden left behind
    EXPECT_EQ(readFile(out + "/T1.JPG"), "b");
    EXPECT_EQ(names(in), QStringList{"a.jpg"});
    EXPECT_EQ(status(), "      1 Files Renamed - 01-02-2031   03:04:05   of    2 Total Files");
    // The refused file is logged as not renamed, with its would-be target named; only b.jpg gets a
    // rename line.
    EXPECT_EQ(logLines(), (QStringList{"File - " + out + "/T1.JPG already Exists in this Destination Location - " +
                                           in + "/a.jpg not Renamed" + STAMP,
                                       "Renaming File - " + in + "/b.jpg To " + out + "/T1.JPG" + STAMP}));
}

TEST_F(BatchTabTest, AFailedRenameUndoesTheRun) {
    const QString in = folder("in"), out = folder("out");
    const QStringList files{file(in + "/a.jpg", "a"), file(in + "/b.jpg", "b"), in + "/missing.jpg",
                            file(in + "/d.jpg", "d")};
    list(files);
    tab().Text4_0->setText(out + "/S");
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(in), (QStringList{"a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_TRUE(names(out).isEmpty());
    const QStringList log = logLines();
    // Five lines: two renames, the error, then two undo lines.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0], "Renaming File - " + in + "/a.jpg To " + out + "/S1.JPG" + STAMP);
    EXPECT_EQ(log[2], QString("Error for Rename -  53 - File not found") + STAMP);
    // Taking the run back is logged as such, not as two more renames.
    EXPECT_EQ(log[3], "Undoing Rename - " + out + "/S2.JPG To " + in + "/b.jpg" + STAMP);
    // The undo goes in reverse order, so S2 is moved back before S1.
    EXPECT_EQ(log[4], "Undoing Rename - " + out + "/S1.JPG To " + in + "/a.jpg" + STAMP);
    // After a failure the status line shows the error line exactly.
    EXPECT_EQ(status(), log[2]);
    // A failed run keeps every entry in order, the missing file included.
    EXPECT_EQ(fileEntries(), files);
    // The log file on disk holds just these five lines.
    EXPECT_EQ(kv::textfile::readLines(path("RenLog.Txt")), log);
}

// P1.JPG is itself listed and would be a.jpg's target. The refusal is the only message, so it
// comes before the confirmation, the queued Yes is never used, and no log line is written.
TEST_F(BatchTabTest, ATargetThatIsAnotherListedFileIsRefusedBeforeTheRun) {
    const QString in = folder("in");
    list({file(in + "/a.jpg", "a"), file(in + "/P1.JPG", "p")});
    tab().Text4_0->setText(in + "/P");
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File - " + in + "/P1.JPG is one of the Files this Run reads - it cannot be Replaced by a "
                                           "Renamed File"});
    EXPECT_EQ(names(in), (QStringList{"P1.JPG", "a.jpg"}));
    EXPECT_EQ(readFile(in + "/P1.JPG"), "p");
    EXPECT_TRUE(logLines().isEmpty());
}

// A No shifts the names after it, here onto a listed file: the run stops there and takes back what it did.
TEST_F(BatchTabTest, ATargetThatBecomesAnotherListedFileStopsTheRun) {
    const QString in = folder("in"), out = folder("out");
    file(out + "/P1.JPG", "old");
    // P1.JPG in out is not listed but P1.PNG is; after the No on a.jpg, b.png moves up to number
    // 1, and its target P1.PNG is a listed file.
    list({file(in + "/a.jpg", "a"), file(in + "/b.png", "b"), file(out + "/P1.PNG", "p")});
    tab().Text4_0->setText(out + "/P");
    dialogs->answerMessage(AnswerYes); // confirmation
    dialogs->answerMessage(AnswerNo);  // a.jpg onto P1.JPG
    run();
    // Only the confirmation and the one replace question are shown.
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(readFile(out + "/P1.JPG"), "old");
    EXPECT_EQ(readFile(out + "/P1.PNG"), "p");
    EXPECT_EQ(names(in), (QStringList{"a.jpg", "b.png"}));
    // The second log line is error 58 and names the listed file that blocked the rename.
    EXPECT_EQ(logLines().value(1), "Error for Rename -  58 - File already exists - " + out + "/P1.PNG" + STAMP);
}

// On the second Yes a.jpg replaces R1.JPG, then gone.jpg fails; the undo moves a.jpg back and
// restores the old R1.JPG.
TEST_F(BatchTabTest, AReplacedFileComesBackWhenTheRunFails) {
    const QString in = folder("in"), out = folder("out");
    file(out + "/R1.JPG", "old");
    list({file(in + "/a.jpg", "a"), in + "/gone.jpg"});
    tab().Text4_0->setText(out + "/R");
    dialogs->answerMessage(AnswerYes);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(out), QStringList{"R1.JPG"});
    EXPECT_EQ(readFile(out + "/R1.JPG"), "old");
    EXPECT_EQ(names(in), QStringList{"a.jpg"});
}

// A folder that has a target's name is never replaced (it would go, with all it holds): a rename or a copy
// onto it says so, naming it, and leaves that file undone; the folder keeps its files and nothing is hidden.
TEST_F(BatchTabTest, AFolderWithTheTargetsNameIsNeverReplaced) {
    // Both modes run in one test with one fixture, so each round clears the dialog answers and the
    // list and uses its own folders.
    for (const int copyMode : {0, 1}) {
        SCOPED_TRACE(copyMode ? "copy" : "rename");
        const QString in = folder(copyMode ? "cin" : "rin"), out = folder(copyMode ? "cout" : "rout");
        const QString taken = out + "/Trip2.JPG";
        // folder() makes a directory called Trip2.JPG, with a file inside, at the place where the
        // second file's target would go.
        file(folder(copyMode ? "cout/Trip2.JPG" : "rout/Trip2.JPG") + "/inside.jpg", "inside");
        dialogs->clear();
        mode(copyMode);
        tab().List8_0->clear();
        if (copyMode)
            list({file(in + "/Trip1.JPG", "1"), file(in + "/Trip2.JPG", "2")});
        else
            list({file(in + "/a.jpg", "1"), file(in + "/b.jpg", "2")});
        // A copy keeps the source names, so Trip2.JPG collides by its own name; a rename with the
        // prefix Trip gives b.jpg the number 2.
        tab().Text4_0->setText(copyMode ? out : out + "/Trip");
        dialogs->answerMessage(AnswerYes); // the run's confirmation
        run();
        const QStringList texts = dialogs->messageTexts();
        // texts[0] is the confirmation, so the folder message comes second.
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[1], kv::DistributePanel::folderInTheWayText(taken));
        EXPECT_TRUE(texts[1].contains(taken));
        EXPECT_EQ(readFile(taken + "/inside.jpg"), "inside");
        // Hidden entries are listed too, so any file set aside during the run would show up here.
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"Trip1.JPG", "Trip2.JPG"}));
        EXPECT_TRUE(QFileInfo(taken).isDir());
        EXPECT_TRUE(logLines().contains(kv::DistributePanel::keptTargetText(
                        taken, copyMode ? in + "/Trip2.JPG" : in + "/b.jpg", copyMode ? "Copied" : "Renamed") +
                    STAMP))
            << logLines().join("|").toStdString();
    }
}

// What a killed rename left where the next rename writes: a file it had set aside for a Yes comes back to
// its name when that is still free, and goes when the new file took it; a running copy's stays.
TEST_F(BatchTabTest, TheNextRenameSettlesWhatAKilledRenameSetAside) {
    const QString in = folder("in"), out = folder("out");
    const qint64 ended = endedPid();
    const QString back = leftoverName(".", "T1.JPG", "replaced", ended);
    const QString done = leftoverName(".", "T2.JPG", "replaced", ended, "0123abce");
    const QString running = leftoverName(".", "T3.JPG", "replaced", ownPid());
    file(out + "/" + back, "the user's T1");
    file(out + "/" + done, "replaced T2");
    file(out + "/T2.JPG", "new T2");
    file(out + "/" + running, "running");
    list({file(in + "/a.jpg", "a")});
    tab().Text4_0->setText(out + "/U");
    dialogs->answerMessage(AnswerYes);
    run();
    // T1.JPG is free, so its set-aside file takes the name back; T2.JPG already holds a newer
    // file, so that leftover is removed; the leftover carrying this process's id keeps its name.
    EXPECT_EQ(names(out), (QStringList{running, "T1.JPG", "T2.JPG", "U1.JPG"}));
    EXPECT_EQ(readFile(out + "/T1.JPG"), "the user's T1");
    EXPECT_EQ(readFile(out + "/T2.JPG"), "new T2");
}

// The target equals the source, so only the confirmation is asked, the content stays, and the file
// still counts as renamed.
TEST_F(BatchTabTest, RenamingAFileToItselfLeavesItAlone) {
    const QString in = folder("in");
    list({file(in + "/K1.JPG", "k")});
    tab().Text4_0->setText(in + "/K");
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(readFile(in + "/K1.JPG"), "k");
    EXPECT_EQ(status(), "      1 Files Renamed - 01-02-2031   03:04:05   of    1 Total Files");
}

// Three runs in one test: with nothing listed, then with a blank prefix, then with a No to the
// confirmation.
TEST_F(BatchTabTest, RenameChecksComeFirst) {
    run();
    // Spaces alone count as no prefix, which gives the second message.
    tab().Text4_0->setText("  ");
    // This path need not exist, because no run gets as far as the file.
    list({"/x/a.jpg"});
    run();
    dialogs->answerMessage(AnswerNo);
    tab().Text4_0->setText("/x/Q");
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"You must Select Files to be Renamed by Dragging Files or Folders from Folder Explorer "
                           "Window or Add Files button on the Batch Rename Window",
                           "You must You must Enter a New Name Prefix and Location to Rename the Files. Use Open "
                           "Button on the Right to Find Location and Enter New Name.",
                           "Do you want to Rename Files to /x/Q"}));
    // None of the three runs writes a log, not even the declined one.
    EXPECT_FALSE(QFileInfo::exists(path("RenLog.Txt")));
}

// --- Copy ---

TEST_F(BatchTabTest, CopyPutsCopiesIntoTheFolder) {
    const QString a = folder("a"), out = folder("out");
    // mode(1) switches to copy; the field then names a folder, and the files keep their own names.
    mode(1);
    list({file(a + "/x.jpg", "x"), file(a + "/y.png", "y")});
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(out), (QStringList{"x.jpg", "y.png"}));
    EXPECT_EQ(readFile(out + "/y.png"), "y");
    // A copy leaves the sources in place.
    EXPECT_EQ(names(a), (QStringList{"x.jpg", "y.png"}));
    EXPECT_EQ(kv::textfile::readLines(path("CopyLog.Txt")),
              (QStringList{"Copying File - " + a + "/x.jpg To " + out + "/x.jpg" + STAMP,
                           "Copying File - " + a + "/y.png To " + out + "/y.png" + STAMP}));
    EXPECT_EQ(status(), "      2 Files Copied - 01-02-2031   03:04:05   of    2 Total Files");
    // Unlike a successful rename, a copy keeps the list entries.
    EXPECT_EQ(fileEntries().size(), 2);
}

TEST_F(BatchTabTest, CopyToAMissingFolderPointsAtTheFolderButton) {
    // The window is shown and made active so that keyboard focus can be checked at the end.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    mode(1);
    list({file(path("a/x.jpg"))});
    tab().Text4_0->setText(path("nowhere"));
    // No answer is queued, because the folder check fails before any confirmation.
    run();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Invalid Folder Path - " + path("nowhere") +
                                                   " - You can create a new Folder using the Open Dialog"});
    EXPECT_TRUE(tab().OpenFolderBtn->hasFocus());
}

TEST_F(BatchTabTest, CopyStopsWhenTheFilesDoNotFit) {
    const QString out = folder("out");
    mode(1);
    tab().Text4_0->setText(out);
    // Free space is stubbed at 2048000 bytes. "fits" leaves 100352 bytes and passes; "big" is 1024
    // bytes larger, leaves 99328 bytes and is refused, so the limit lies between the two.
    kv::batch::setFreeSpaceProbe([](const QString&) { return qint64(2048000); });
    list({file(path("in/fits"), QByteArray(1947648, 'x'))});
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(out), QStringList{"fits"});
    tab().List8_0->clear();
    list({file(path("in/big"), QByteArray(1948672, 'x'))});
    // Answers and texts from the first run are cleared before the second.
    dialogs->clear();
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(dialogs->messageTexts().back(), "Not enough Space on Destination Folder to Copy Files");
    EXPECT_EQ(names(out), QStringList{"fits"});
}

TEST_F(BatchTabTest, AFailedCopyLeavesTheOldTargetAlone) {
    const QString a = folder("a"), out = folder("out");
    file(out + "/x.jpg", "old");
    mode(1);
    // The source is listed but never created while x.jpg already exists in out; the failed copy
    // must leave the old target as it was.
    list({a + "/x.jpg"});
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerYes);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(readFile(out + "/x.jpg"), "old");
    EXPECT_EQ(names(out), QStringList{"x.jpg"});
    EXPECT_EQ(logLines(), QStringList{"Error for File Copy -  53 - File not found - " + a + "/x.jpg" + STAMP});
    // The error line also becomes the status.
    EXPECT_EQ(status(), logLines().front());
}

// A FIFO in the list is refused at once, without waiting for a writer, and copies nothing; the run stops
// there and its line names the file.
TEST_F(BatchTabTest, AFifoIsRefusedWithoutWaiting) {
    const QString a = folder("a"), out = folder("out");
    FifoWatch fifo(a + "/pipe.jpg");
    ASSERT_TRUE(fifo.made());
    mode(1);
    // The pipe sits between two plain files: first.jpg is copied, the pipe is refused with error
    // 75, and last.jpg is never reached.
    list({file(a + "/first.jpg", "1"), a + "/pipe.jpg", file(a + "/last.jpg", "3")});
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerYes);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_FALSE(fifo.waitedOn()) << "the copy sat in open() until a writer came";
    EXPECT_EQ(names(out), QStringList{"first.jpg"});
    EXPECT_EQ(logLines(), (QStringList{"Copying File - " + a + "/first.jpg To " + out + "/first.jpg" + STAMP,
                                       "Error for File Copy -  75 - Path/File access error - " + a + "/pipe.jpg" +
                                           STAMP}));
    EXPECT_EQ(status(), logLines().back());
}

// Copying into the folder the file already sits in copies nothing and counts zero; the second
// message and the only log line give the reason.
TEST_F(BatchTabTest, CopyIntoTheFilesOwnFolderDestroysNothing) {
    const QString a = folder("a");
    mode(1);
    list({file(a + "/x.jpg", "x")});
    tab().Text4_0->setText(a);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(names(a), QStringList{"x.jpg"});
    EXPECT_EQ(readFile(a + "/x.jpg"), "x");
    EXPECT_EQ(status(), "      0 Files Copied - 01-02-2031   03:04:05   of    1 Total Files");
    // The reason is on the screen and in this run's log.
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(dialogs->messageTexts()[1], "1 Files not Copied - they are already in the Destination Location " + a);
    EXPECT_EQ(kv::textfile::readLines(path("CopyLog.Txt")),
              QStringList{"File - " + a + "/x.jpg is already in this Destination Location - not Copied" + STAMP});
}

// The second Yes answers the replace question, so the new content overwrites the old and no other
// file is left beside it.
TEST_F(BatchTabTest, YesToAReplaceCopiesOverTheOldFile) {
    const QString a = folder("a"), out = folder("out");
    file(out + "/x.jpg", "old");
    mode(1);
    list({file(a + "/x.jpg", "new")});
    tab().Text4_0->setText(out);
    dialogs->answerMessage(AnswerYes);
    dialogs->answerMessage(AnswerYes);
    run();
    EXPECT_EQ(readFile(out + "/x.jpg"), "new");
    EXPECT_EQ(names(out), QStringList{"x.jpg"});
}
