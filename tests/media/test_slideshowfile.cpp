// The slide-show file: the writer's exact bytes, the reader's rules, and the tab's New, Save and Open.
#include "slideshowtest.h"

#include "media/slideshowfile.h"
#include "platform/system/errors.h"
#include "platform/files/textfile.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/dialogs/replacequestion.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace kvtest {

namespace {

const QByteArray NEW_SHOW = " 1  13001  5  10  10  1000  5  10  10  4000  2  1  4000  256  0  0  0  2  1 \r\n"
                            " 65280  0  65280  255  16711680  255  16711680  255  65280  16711680  2  16777215 \r\n";

} // namespace

TEST(SlideShowFile, EmptyListsGiveTwoLinesAndNegativesKeepTheirSign) {
    SlideShowSettings s;
    s.SS_EXTRA_VALUE = -5;
    const QByteArray bytes = slideshowfile::fileBytes(s, {}, {});
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_TRUE(bytes.contains(" 4000 -5  0 ")) << bytes.constData();
    const SlideShowFileContents back = slideshowfile::parse(QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts));
    EXPECT_EQ(back.settings.SS_EXTRA_VALUE, -5);
    EXPECT_EQ(back.settings, s);
    EXPECT_TRUE(back.paths.isEmpty());
}

TEST(SlideShowFile, PathsComeBackWholeAndFlagsAreOnOnlyAtOne) {
    SlideShowSettings s;
    QStringList lines = slideshowfile::settingsLines(s);
    lines[0].replace(" 0  0  0  2  1 ", " 2  1  2  2  1 ");
    lines << "/p/x, y.jpg" << "/p/a b.mp3" << "";
    const SlideShowFileContents c = slideshowfile::parse(lines);
    EXPECT_FALSE(c.settings.SS_PAINT_FLG);
    EXPECT_TRUE(c.settings.SS_MULTIPASS_FLG);
    EXPECT_FALSE(c.settings.SS_OMITFRAME_FLG);
    EXPECT_EQ(c.paths, (QStringList{"/p/x, y.jpg", "/p/a b.mp3", ""}));
}

TEST(SlideShowFile, ShortOrGarbledFilesFail) {
    const QStringList two = slideshowfile::settingsLines({});
    struct Case {
        QStringList lines;
        int error;
    } cases[] = {
        {{two[0]}, ERR_INPUT_PAST_END},
        {{two[0], two[1].section(' ', 0, 20)}, ERR_INPUT_PAST_END},
        {{two[0], " 1  x  3"}, ERR_TYPE_MISMATCH},
        {{" 1  70000" + two[0].mid(8), two[1]}, 6},
    };
    for (const Case& c : cases) {
        try {
            slideshowfile::parse(c.lines);
            ADD_FAILURE() << c.lines.join('|').toStdString();
        } catch (const KvError& e) {
            EXPECT_EQ(e.number(), c.error) << c.lines.join('|').toStdString();
        }
    }
}

TEST_F(SlideShowTest, NewThenSaveGivesTheNewShowFile) {
    const QString file = path("new.sls");
    QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
    dialogs->answerFile(file);
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    EXPECT_EQ(readFile(file), NEW_SHOW);
    ASSERT_EQ(dialogs->messageTexts(), QStringList{"Saving Slide Show - " + file + "  Successful"});
    EXPECT_EQ(dialogs->messages().front().title, "Kolvane 3.6");
    EXPECT_EQ(window->windowTitle(), "Slide Show File - new.sls");
    ASSERT_FALSE(dialogs->fileRequests.empty());
    EXPECT_EQ(dialogs->fileRequests.back().title, "Save Slide Show File");
    EXPECT_TRUE(dialogs->fileRequests.back().overwritePrompt);
}

TEST_F(SlideShowTest, TheChosenSettingsAndListsAreWrittenExactly) {
    tab().NewShowBtn_Click();
    tab().CMBSSTIME->setCurrentIndex(4);
    tab().SSHScroll1[0]->setValue(10);
    tab().SSHScroll1[1]->setValue(0);
    QTest::mouseClick(tab().CHKFRAME, Qt::LeftButton);
    window->AddFile("/p/x, y.jpg");
    window->AddFile("/p/song.wma");
    const QString file = path("show.sls");
    dialogs->answerFile(file);
    tab().SSSaveBtn_Click();
    EXPECT_EQ(readFile(file),
              " 1  13001  5  10  10  1000  5  10  10  4000  5  1  4000  256  0  0  1  10  0 \r\n"
              " 65280  0  65280  255  16711680  255  16711680  255  65280  16711680  2  16777215 \r\n"
              "/p/x, y.jpg\r\n/p/song.wma\r\n");
}

TEST_F(SlideShowTest, AFailedSaveSaysSoAndClaimsNoSuccess) {
    // The show file exists, but its folder's place is taken by a plain file: no new file can go there.
    // (A read-only folder is no obstacle to the root user the tests may run as.)
    const QString file = path("show.sls");
    writeFile(file, "old");
    writeFile(path("show.sls.dir"), "x");
    const QString blocked = path("show.sls.dir") + "/show.sls";
    dialogs->answerFile(blocked);
    tab().SSSaveBtn_Click();
    EXPECT_EQ(readFile(file), "old");
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts().front().startsWith("Error: ")) << dialogs->messageTexts().front().toStdString();
    EXPECT_TRUE(dialogs->messageTexts().front().endsWith(" - " + blocked));
}

// A show file the tab refuses never becomes its file: the caption stays, Save offers the file the tab had,
// and taking that never touches the refused one.
TEST_F(SlideShowTest, ARefusedShowIsNeverTheTabsFile) {
    const QString kept = path("kept.sls");
    window->AddFile(picture("a.png"));
    dialogs->answerFile(kept);
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    ASSERT_EQ(window->windowTitle(), "Slide Show File - kept.sls");
    QStringList lines = slideshowfile::settingsLines({});
    const QString longLine = path("long.sls");
    textfile::writeLines(longLine, lines << QString(40 << 10, QLatin1Char('p')));
    const QByteArray longBytes = readFile(longLine);
    const QString shortFile = path("short.sls");
    writeFile(shortFile, " 1 \r\n");
    for (const QString& refused : {longLine, shortFile}) {
        SCOPED_TRACE(refused.toStdString());
        const QByteArray bytes = readFile(refused);
        dialogs->clear();
        dialogs->answerFile(refused);
        QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(" - " + refused)) << dialogs->messageTexts()[0].toStdString();
        EXPECT_EQ(window->windowTitle(), "Slide Show File - kept.sls");
        EXPECT_EQ(tab().CURSLIDESHOW_FILE, kept);
        dialogs->answerFile(kept);
        QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs->fileRequests.back().fileName, kept);
        EXPECT_EQ(readFile(refused), bytes);
    }
    EXPECT_TRUE(readFile(longLine) == longBytes);
}

TEST_F(SlideShowTest, OpenReadsTheShowAndCancelOrABadFileChangeNothing) {
    const QString a = picture("a.png"), b = picture("b.png", Qt::blue);
    window->AddFile(a);
    tab().SSHScroll1[0]->setValue(7);
    // A cancel changes nothing, not even the settings.
    dialogs->cancelFile();
    QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
    EXPECT_EQ(entries(tab().List7_0), QStringList{a});
    EXPECT_EQ(tab().SS_INNER_THICKNESS, 7);

    // A file that ends after 30 numbers: the message, and the tab as it was.
    QStringList lines = slideshowfile::settingsLines({});
    lines[1] = lines[1].section(' ', 0, 21);
    const QString shortFile = path("short.sls");
    textfile::writeLines(shortFile, lines);
    dialogs->answerFile(shortFile);
    tab().SSOpenBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error: 62 - Input past end of file - " + shortFile});
    EXPECT_EQ(entries(tab().List7_0), QStringList{a});

    // Seconds 45, passes 40, a zero paint effect and a zero transition colour.
    SlideShowSettings s;
    s.SS_SECONDS = 45;
    s.SS_PASSES = 40;
    s.SS_PAINT_EFFECT = 0;
    s.SS_PAINT_COLOR = 1234;
    s.SS_TRANS_COLOR = 0;
    s.SS_INNER_THICKNESS = 12;
    s.SS_OMITFRAME_FLG = true;
    const QString good = path("good.sls");
    slideshowfile::write(good, s, {b, a}, {"/m/song.mp3"});
    // The show changed above is let go.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(good);
    tab().SSOpenBtn_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{SlideShowPanel::loseShowText()});
    EXPECT_EQ(entries(tab().List7_0), (QStringList{b, a}));
    EXPECT_EQ(entries(tab().List7_1), QStringList{"/m/song.mp3"});
    EXPECT_EQ(tab().CMBSSTIME->currentText(), "30 Seconds");
    EXPECT_EQ(tab().CMBSSPASS->currentText(), "25 Passes");
    EXPECT_EQ(tab().SS_PAINT_EFFECT, 13001);
    EXPECT_EQ(tab().SSW_PAINT_EFFECT, 13001);
    EXPECT_EQ(tab().SSW_TRANS_COLOR, 1234);
    EXPECT_EQ(tab().SSW_HIGH_STYLE, 4000);
    EXPECT_EQ(tab().SSHScroll1[0]->value(), 12);
    EXPECT_TRUE(tab().CHKFRAME->isChecked());
    EXPECT_EQ(tab().SSDEMO_FILE, b);
    EXPECT_TRUE(tab().Image4->hasPicture());
    EXPECT_FALSE(tab().SSSTOPDEMO_FLG);
}

// A picture whose name holds a line break, added with the add-a-file button: the show file would read it
// back as two entries. Save says so naming the entry, claims no success and keeps the old file.
TEST_F(SlideShowTest, APictureWhoseNameHoldsALineBreakIsNeverSavedAsTwo) {
    const QString file = path("show.sls");
    window->AddFile(picture("a.png"));
    dialogs->answerFile(file);
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    const QByteArray saved = readFile(file);
    ASSERT_TRUE(saved.endsWith("a.png\r\n"));
    const QString odd = picture("two\nlines.png");
    dialogs->answerModal([odd](QDialog& d) {
        qobject_cast<ImagingOpenDialog*>(&d)->setFileName(odd);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(tab().SSOpenFileBtn, Qt::LeftButton);
    ASSERT_EQ(entries(tab().List7_0), (QStringList{path("a.png"), odd}));
    dialogs->clear();
    dialogs->answerFile(file);
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    const QString said = dialogs->messageTexts()[0];
    EXPECT_TRUE(said.startsWith("Error: 52 - ")) << said.toStdString();
    EXPECT_TRUE(said.contains("two<U+000A>lines.png")) << said.toStdString();
    EXPECT_EQ(readFile(file), saved);
    EXPECT_EQ(entries(tab().List7_0), (QStringList{path("a.png"), odd}));
}

// A show saved under the name of a picture or a song it lists: refused before anything is written, naming
// the file, and the dialog comes back; a Cancel there leaves the picture whole and says no success.
TEST_F(SlideShowTest, AShowIsNeverSavedOverAPictureItLists) {
    const QString listed = picture("listed.png");
    const QString song = path("song.wav");
    writeFile(song, QByteArray("RIFF....WAVE"));
    window->AddFile(listed);
    window->AddFile(song);
    ASSERT_EQ(entries(tab().List7_1), QStringList{song});
    const QByteArray before = readFile(listed);
    for (const QString& target : {listed, song}) {
        const QByteArray bytes = readFile(target);
        dialogs->clear();
        dialogs->fileRequests.clear();
        dialogs->answerFile(target);
        dialogs->cancelFile();
        QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{dialogs::runInputText(target, QStringLiteral("the Slide Show File"))});
        EXPECT_EQ(dialogs->fileRequests.size(), 2u) << "the dialog comes back for another name";
        EXPECT_EQ(readFile(target), bytes);
    }
    const QString file = path("show.sls");
    dialogs->clear();
    dialogs->answerFile(listed);
    dialogs->answerFile(file);
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    EXPECT_EQ(readFile(listed), before);
    EXPECT_EQ(dialogs->messageTexts().back(), "Saving Slide Show - " + file + "  Successful");
    EXPECT_TRUE(readFile(file).endsWith(song.toUtf8() + "\r\n"));
}

// A show changed since it was opened, saved or made new is asked about before New or Open throws it away.
// No and Escape keep the lists, the stored settings and the show's file (Open has had its file dialog);
// Yes goes on as before.
TEST_F(SlideShowTest, NewAndOpenAskBeforeAChangedShowIsLost) {
    const QString a = picture("a.png"), b = picture("b.png", Qt::blue), c = picture("c.png", Qt::green);
    const QString mine = path("mine.sls"), other = path("other.sls");
    SlideShowSettings minesSettings;
    minesSettings.SS_SECONDS = 3;
    slideshowfile::write(mine, minesSettings, {a, b}, {});
    slideshowfile::write(other, SlideShowSettings{}, {c}, {});
    enum Road { New, Open };
    enum Change { Added, Seconds, Thickness, Moved };
    constexpr int ESCAPE = -1;
    struct Case {
        Road road;
        Change change;
        int answer;
        const char* what;
    } cases[] = {
        {New, Added, dialogs::AnswerNo, "New, a picture added, No"},
        {New, Seconds, ESCAPE, "New, the seconds chosen, Escape"},
        {New, Moved, dialogs::AnswerYes, "New, a picture moved up, Yes"},
        {Open, Thickness, dialogs::AnswerNo, "Open, the frame made thicker, No"},
        {Open, Moved, ESCAPE, "Open, a picture moved up, Escape"},
        {Open, Added, dialogs::AnswerYes, "Open, a picture added, Yes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from the show as opened.
        if (tab().showChanged()) dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(mine);
        QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
        ASSERT_EQ(entries(tab().List7_0), (QStringList{a, b}));
        ASSERT_FALSE(tab().showChanged()) << "a show just opened holds no change";
        dialogs->clear();
        dialogs->fileRequests.clear();

        switch (k.change) {
        case Added: window->AddFile(c); break;
        case Seconds: QTest::keyClick(tab().CMBSSTIME, Qt::Key_Down); break;
        case Thickness: QTest::keyClick(tab().SSHScroll1[0], Qt::Key_Right); break;
        case Moved:
            tab().List7_0->setCurrentRow(1);
            QTest::mouseClick(tab().UpBtn, Qt::LeftButton);
            break;
        }
        ASSERT_TRUE(tab().showChanged());
        const QStringList pictures = entries(tab().List7_0);
        const SlideShowSettings settings = tab().storedShow();

        if (k.answer == ESCAPE)
            dialogs->answerEscape();
        else
            dialogs->answerMessage(k.answer);
        if (k.road == New) {
            QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
        } else {
            dialogs->answerFile(other);
            QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
            EXPECT_EQ(dialogs->fileRequests.size(), 1u);
        }
        EXPECT_EQ(dialogs->messageTexts(), QStringList{SlideShowPanel::loseShowText()});
        if (k.answer != dialogs::AnswerYes) {
            EXPECT_EQ(entries(tab().List7_0), pictures);
            EXPECT_TRUE(tab().storedShow() == settings);
            EXPECT_TRUE(tab().showChanged()) << "still asked about later";
            EXPECT_EQ(tab().CURSLIDESHOW_FILE, mine);
            EXPECT_EQ(window->windowTitle(), "Slide Show File - mine.sls");
        } else {
            EXPECT_EQ(entries(tab().List7_0), k.road == New ? QStringList{} : QStringList{c});
            EXPECT_FALSE(tab().showChanged());
            EXPECT_EQ(tab().CURSLIDESHOW_FILE, k.road == New ? mine : other);
        }
    }
}

// Nothing is asked of a show just made new or opened, nor after a Save; a failed Save leaves it asked about,
// a cancelled Open keeps a changed show without asking, and Clear, the user's own emptying, asks nothing.
TEST_F(SlideShowTest, AnUnchangedOrSavedShowIsLostWithoutAQuestion) {
    const QString a = picture("a.png"), b = picture("b.png", Qt::blue);
    const QString mine = path("mine.sls");
    slideshowfile::write(mine, SlideShowSettings{}, {a}, {"/m/song.mp3"});
    QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
    dialogs->answerFile(mine);
    QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
    EXPECT_FALSE(tab().showChanged()) << "what opening fills in is no change";
    QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // Saved: nothing to ask.
    window->AddFile(b);
    QTest::keyClick(tab().CMBSSTIME, Qt::Key_Down);
    dialogs->answerFile(path("saved.sls"));
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Saving Slide Show - " + path("saved.sls") + "  Successful"});
    EXPECT_TRUE(tab().List7_0->count() == 0);

    // A Save that fails keeps the question.
    window->AddFile(b);
    writeFile(path("taken"), "x");
    dialogs->clear();
    dialogs->answerFile(path("taken") + "/show.sls");
    QTest::mouseClick(tab().SSSaveBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(tab().showChanged());

    // A cancelled Open asks nothing and keeps the show.
    dialogs->clear();
    dialogs->cancelFile();
    QTest::mouseClick(tab().SSOpenBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(entries(tab().List7_0), QStringList{b});

    // Clear asks nothing; the emptied list is a change the next New asks about.
    QTest::mouseClick(tab().ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(tab().showChanged());
    dialogs->answerMessage(dialogs::AnswerNo);
    QTest::mouseClick(tab().NewShowBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{SlideShowPanel::loseShowText()});
}

} // namespace kvtest
