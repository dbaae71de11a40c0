// Places typed into the batch tab's destination box and targets that are the run's own inputs: a relative
// place starts in the current folder (never in the process's working folder, which is the program's own),
// the questions and the log show the whole place, and no run writes over a file it reads.
#include "batchtest.h"

#include "frame/mdiform1.h"
#include "mail/emailpanel.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/textfile.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

using namespace kvtest;
using kv::G;
using kv::dialogs::AnswerYes;

namespace {

// Hex SHA-256 of the file's bytes; a file that cannot be opened gives an empty array, which never
// equals the hash of a readable file, since even empty content hashes to 64 hex digits.
QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Every file below a folder with its hash.
QMap<QString, QByteArray> hashesBelow(const QString& dir) {
    QMap<QString, QByteArray> out;
    // Lists files, hidden and system ones included, through every subfolder; folders are never
    // entries, so the empty Attachments and PrintFiles folders made in SetUp still leave the map
    // empty.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(f, sha256(f));
    }
    return out;
}

} // namespace

class TypedPlaceTest : public BatchTabTest {
  protected:
    void SetUp() override {
        BatchTabTest::SetUp();
        // The process works in a folder of its own, as the program does in its data folder: anything that
        // lands there came from a place taken relative to it.
        work = std::make_unique<QTemporaryDir>();
        // Folders named as the typed places are made in the working folder, so a run that took a
        // place relative to it would find a folder there and write into it, and the file would
        // show up under work.
        QDir::setCurrent(work->path());
        QDir(work->path()).mkpath("Attachments");
        QDir(work->path()).mkpath("PrintFiles");
        browsed = folder("browsed");
        // A relative place typed into the box should resolve from this folder.
        G().CURRENT_FOLDER = browsed;
    }
    // The program folder is made current again before work.reset() removes the temporary folder,
    // so the process is never left in a deleted folder.
    void TearDown() override {
        // An HTML run's first page opened the frame; it goes before the main window.
        delete kv::MDIForm1::instance();
        QDir::setCurrent(programDir());
        work.reset();
        BatchTabTest::TearDown();
    }
    // Clears the box, then clicks and types through QTest key by key, as a user would, unlike
    // setText.
    void type(const QString& text) {
        tab().Text4_0->clear();
        QTest::mouseClick(tab().Text4_0, Qt::LeftButton);
        QTest::keyClicks(tab().Text4_0, text);
    }
    std::unique_ptr<QTemporaryDir> work;
    QString browsed;
};

// Each row types a relative place and expects it joined to the browsed folder, e.g. the rename row
// gives browsed/Attachments/Trip, renames a.jpg and b.png to Trip1.JPG and Trip2.PNG in
// browsed/Attachments, and logs to RenLog.Txt.
TEST_F(TypedPlaceTest, ARelativeDestinationStartsInTheCurrentFolderNeverInTheWorkingFolder) {
    const struct Row {
        const char* what;
        int mode;
        const char* typed;
        const char* folder;   // where the files go, below the browsed folder
        const char* question; // before the whole place
        const char* log;      // the log file and the line's start
        QStringList made;
    } rows[] = {
        {"rename", 0, "Attachments/Trip", "Attachments", "Do you want to Rename Files to ", "RenLog.Txt",
         {"Trip1.JPG", "Trip2.PNG"}},
        {"copy", 1, "PrintFiles", "PrintFiles", "Do you want to Copy Files to ", "CopyLog.Txt", {"a.jpg", "b.png"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each mode gets its own input folder, so the rows never share source files.
        const QString in = folder(QString("in-%1").arg(r.mode));
        const QString out = browsed + "/" + r.folder;
        QDir().mkpath(out);
        tab().RenClearBtn_Click();
        mode(r.mode);
        list({file(in + "/a.jpg", "a"), file(in + "/b.png", "b")});
        type(r.typed);
        // Drops questions left by the previous row and queues one Yes for the single confirmation
        // expected.
        dialogs->clear();
        dialogs->answerMessage(AnswerYes);
        run();
        const QString whole = browsed + "/" + r.typed;
        EXPECT_EQ(dialogs->messageTexts(), QStringList{r.question + whole});
        EXPECT_EQ(tab().Text4_0->text(), whole) << "the box shows the place the run took";
        EXPECT_EQ(names(out), r.made);
        // Any file of this run that landed relative to the working folder would make the map
        // non-empty.
        EXPECT_TRUE(hashesBelow(work->path()).isEmpty()) << "nothing in the working folder";
        const QStringList log = kv::textfile::readLines(path(r.log));
        // The log is read from the program folder, and the first of its two lines must end with
        // the first made file's full place plus STAMP.
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[0].endsWith(" To " + out + "/" + r.made[0] + STAMP)) << log[0].toStdString();
    }
}

// HOME is pointed at a temporary folder so ~/Trips expands to home.path()/Trips; the old value is
// put back right after the run, before any check.
TEST_F(TypedPlaceTest, ATildeIsTheHomeFolder) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir(home.path()).mkpath("Trips");
    mode(1);
    list({file(folder("in") + "/a.jpg", "a")});
    type("~/Trips");
    dialogs->answerMessage(AnswerYes);
    run();
    qputenv("HOME", oldHome);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do you want to Copy Files to " + home.path() + "/Trips"});
    EXPECT_EQ(names(home.path() + "/Trips"), QStringList{"a.jpg"});
}

// First a conversion to JPEG whose output a.JPG must reach browsed/Converted, then an HTML run
// named by Text4_1 ("Coast") whose page Coast.HTML must reach browsed/Album; after each, the
// working folder must stay empty.
TEST_F(TypedPlaceTest, ConvertAndHtmlPagesTakeARelativePlaceFromTheCurrentFolder) {
    const QString in = folder("in");
    QDir().mkpath(browsed + "/Converted");
    mode(2);
    list({picture(in + "/a.png", "PNG")});
    tab().CMBCNVTYPE->setCurrentIndex(tab().CMBCNVTYPE->findText("JPEG Format(JPG)"));
    type("Converted");
    run();
    EXPECT_EQ(names(browsed + "/Converted"), QStringList{"a.JPG"});
    EXPECT_TRUE(hashesBelow(work->path()).isEmpty());

    QDir().mkpath(browsed + "/Album");
    tab().RenClearBtn_Click();
    mode(3);
    list({picture(in + "/b.png", "PNG")});
    tab().Text4_1->setText("Coast");
    type("Album");
    run();
    EXPECT_TRUE(QFileInfo::exists(browsed + "/Album/Coast.HTML"));
    EXPECT_TRUE(hashesBelow(work->path()).isEmpty());
}

// A page named as one of the listed pictures was asked about as an "HTML File" and Yes put the page in
// the photo's place; with the zip option the zip held the page twice.
TEST_F(TypedPlaceTest, AnHtmlPageNamedAsAListedPictureIsRefusedAndThePictureKept) {
    // The same refusal is checked with the zip option off and on, each in its own folder.
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "with the zip" : "pages alone");
        const QString p = folder(zip ? "pz" : "p");
        const QString photo = picture(p + "/photo.JPG", "JPEG", 64, 48);
        const QString other = picture(p + "/other.png", "PNG", 64, 48);
        const auto before = hashesBelow(p);
        tab().RenClearBtn_Click();
        mode(3);
        list({photo, other});
        tab().HTMLZIP_FLG = zip;
        tab().Text4_1->setText("Coast");
        // The typed destination is the photo's own path, so the page would take the listed
        // picture's place.
        type(photo);
        dialogs->clear();
        // Two Yes answers are queued so that a run which asked more would carry on; only the
        // single refusal text is expected.
        dialogs->answerMessage(AnswerYes); // should anything ask
        dialogs->answerMessage(AnswerYes);
        run();
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{kv::dialogs::runInputText(photo, "an HTML Page")});
        // Equal maps mean no file was changed, added or removed below the folder.
        EXPECT_EQ(hashesBelow(p), before) << "the pictures byte for byte, no thumbnail, no zip";
        EXPECT_EQ(QDir(p).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"other.png", "photo.JPG"}));
        EXPECT_EQ(tab().Text4_0->text(), photo);
    }
}

// A PNG picture saved under the page's name Coast.HTML in the destination; answering No must leave
// its bytes unchanged.
TEST_F(TypedPlaceTest, APictureAtAPageNameIsAskedAboutAsAPicture) {
    const QString p = folder("p"), w = folder("w");
    const QString photo = picture(w + "/Coast.HTML", "PNG", 20, 20);
    const QByteArray before = sha256(photo);
    mode(3);
    list({picture(p + "/a.png", "PNG")});
    tab().Text4_1->setText("Coast");
    type(w);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File - " + photo +
                          " is a Picture, not an HTML Page. Do you want to Replace the Picture with an HTML Page?"});
    EXPECT_EQ(sha256(photo), before);
}

// Each row's first file would land on the second listed file, e.g. copying a/p.jpg into b hits
// b/p.jpg, converting a/q.png to JPEG in b gives b/q.JPG, and renaming with prefix R in a turns
// r.jpg into R1.JPG.
TEST_F(TypedPlaceTest, CopyConvertAndRenameOverAnotherListedFileAreRefusedBeforeAnything) {
    const QString a = folder("a"), b = folder("b");
    const struct Row {
        const char* what;
        int mode;
        QStringList files;
        QString dest;
        QString input; // the listed file the run would replace
        const char* by;
    } rows[] = {
        {"copy", 1, {file(a + "/p.jpg", "a"), file(b + "/p.jpg", "b")}, b, b + "/p.jpg", "a Copy of another File"},
        {"convert", 2, {picture(a + "/q.png", "PNG"), picture(b + "/q.JPG", "JPEG")}, b, b + "/q.JPG",
         "a Converted File"},
        {"rename", 0, {file(a + "/r.jpg", "r"), file(a + "/R1.JPG", "R")}, a + "/R", a + "/R1.JPG",
         "a Renamed File"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Keys are full paths, so merging the two folders' maps loses no entry.
        const auto both = [&] {
            auto m = hashesBelow(a);
            m.insert(hashesBelow(b));
            return m;
        };
        const auto before = both();
        tab().RenClearBtn_Click();
        mode(r.mode);
        list(r.files);
        if (r.mode == 2) tab().CMBCNVTYPE->setCurrentIndex(tab().CMBCNVTYPE->findText("JPEG Format(JPG)"));
        type(r.dest);
        dialogs->clear();
        dialogs->answerMessage(AnswerYes);
        dialogs->answerMessage(AnswerYes);
        run();
        // ASSERT first, so first() is never taken on an empty list.
        ASSERT_FALSE(dialogs->messageTexts().isEmpty());
        EXPECT_EQ(dialogs->messageTexts().first(), kv::dialogs::runInputText(r.input, r.by));
        EXPECT_EQ(dialogs->messageTexts().size(), 1) << "no question after";
        EXPECT_EQ(both(), before);
        // The refused run leaves the file list exactly as given.
        EXPECT_EQ(fileEntries(), r.files);
    }
}

// The zip's path is one of the listed files; CreateZipFile gives an empty result, asks nothing but
// the refusal, and the member keeps its text.
TEST_F(TypedPlaceTest, AZipAmongItsOwnMembersIsRefused) {
    const QString p = folder("p");
    const QString member = file(p + "/keep.zip", "not a zip yet");
    const QString other = file(p + "/b.txt", "b");
    tab().List9->clear();
    tab().List9->addItems({other, member});
    window->email->ZipFilePath = member;
    EXPECT_TRUE(window->CreateZipFile().isEmpty());
    EXPECT_EQ(dialogs->messageTexts(), QStringList{kv::dialogs::runInputText(member, "the Zip File")});
    EXPECT_EQ(readFile(member), "not a zip yet");
}

// A name with a right-to-left override read "abcgnp.jpg" in the question and the list.
TEST_F(TypedPlaceTest, ADirectionMarkInANameIsShownEscaped) {
    // The name holds U+202E, which would reorder the characters that follow it on screen.
    const QString a = folder("a"), out = folder("out");
    const QString name = QString("abc") + QChar(0x202E) + "gpj.png";
    const QString source = file(a + "/" + name, "new");
    file(out + "/" + name, "old");
    mode(1);
    list({source});
    // setText puts a tab in the place; the invalid-folder message shows it as <U+0009>.
    tab().Text4_0->setText(out + "/new\tline");
    run();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Invalid Folder Path - " + out + "/new<U+0009>line" +
                          " - You can create a new Folder using the Open Dialog"});
    dialogs->clear();
    type(out);
    // First answer confirms the copy, the second refuses replacing the same-named file, so out
    // keeps "old" and the log's first line records the refusal with the name escaped.
    dialogs->answerMessage(AnswerYes);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    run();
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(dialogs->messageTexts()[1], "File - " + out +
                                              "/abc<U+202E>gpj.png already Exists in this Destination Location. "
                                              "Do you want to Replace the File?");
    EXPECT_EQ(readFile(out + "/" + name), "old");
    EXPECT_TRUE(logLines()[0].startsWith("File - " + out + "/abc<U+202E>gpj.png already Exists"));
    // The list shows the name escaped and keeps the name itself.
    auto* shown = qobject_cast<QStyledItemDelegate*>(tab().List8_0->itemDelegate());
    ASSERT_NE(shown, nullptr);
    // The delegate's display text is escaped while the item and fileEntries keep the real name.
    EXPECT_EQ(shown->displayText(tab().List8_0->item(0)->text(), QLocale()), a + "/abc<U+202E>gpj.png");
    EXPECT_EQ(fileEntries(), QStringList{source});
}
