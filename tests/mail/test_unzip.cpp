// Unpacking a zip opened in the explorer, and the zip menu's packing of a selection.
#include "mailtest.h"
#include "ziptest.h"
#include "fifowatch.h"
#include "waituntil.h"
#include "mail/emailrules.h"

#include "browse/explorerpanel.h"
#include "browse/select1.h"
#include "platform/files/zip.h"
#include "platform/system/termsignal.h"

#include <QRandomGenerator>
#include <csignal>

#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace kvtest;

namespace {

class Unzip : public MailTabTest {
  protected:
    void TearDown() override {
        kv::ZipArchiver::defaultLimits() = {};
        MailTabTest::TearDown();
    }
    // Every entry below the folder, made or not by the test.
    static QStringList entriesBelow(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }
    // Ten members of a million zeros each, beside a small file.
    static void zeros(const QString& zip) {
        pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                      "    z.writestr('small.txt', b'ok')\n"
                                      "    for i in range(10):\n        z.writestr('z/part%d.bin' % i, bytes(1000000))\n"));
    }
};

// Every refused member is named in the box, readably: a "." member, an empty name said so, a long name
// cut in its middle (the box would otherwise grow past the screen).
TEST_F(Unzip, TheRefusalListNamesEveryRefusedMemberReadably) {
    const QString d = path("d");
    const QString zip = d + QStringLiteral("/Odd.zip");
    QDir().mkpath(d);
    pythonZipMembers(zip, QStringLiteral("[('one.jpg', b'1'), ('.', b'dot'), ('a' * 300, b'long')]"));
    kv::G().CURFILE_PATH = zip;
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->DisplayImage(zip);
    const QString cut = QString(38, QLatin1Char('a')) + QStringLiteral("...") + QString(39, QLatin1Char('a'));
    EXPECT_EQ(dialogs->messageTexts().value(2), "Some Files were not Unzipped - ., " + cut);
    // Python writes no member of an empty name; the list's text is checked for one.
    EXPECT_EQ(kv::mailrules::refusedMembersText({QString(), QStringLiteral("b")}),
              QStringLiteral("Some Files were not Unzipped - (no name), b"));
    EXPECT_EQ(readFile(d + QStringLiteral("/ODD/one.jpg")), QByteArray("1"));
}

TEST_F(Unzip, YesUnpacksBesideTheArchiveOnceAndNoOnlyRefreshes) {
    const QString d = path("d");
    const QString zip = d + QStringLiteral("/Album.zip");
    QDir().mkpath(d);
    pythonZipMembers(zip, QStringLiteral("[('one.jpg', b'1'), ('two/three.txt', b'3'), ('../evil', b'x')]"));
    kv::G().CURFILE_PATH = zip;
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->DisplayImage(zip);
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Do You want to Un Zip File - " + zip + "? ", "Zip File - " + zip + " was Unzipped",
                           "Some Files were not Unzipped - ../evil"}));
    EXPECT_EQ(readFile(d + QStringLiteral("/ALBUM/one.jpg")), QByteArray("1"));
    EXPECT_EQ(readFile(d + QStringLiteral("/ALBUM/two/three.txt")), QByteArray("3"));
    EXPECT_EQ(window->explorer->currentFolder(), d + QStringLiteral("/ALBUM"));
    EXPECT_EQ(window->explorer->CMBFILEFLTR->currentText(), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(kv::G().CURRENT_FOLDER, d);
    // Again: the folder exists, nothing is unpacked.
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->UnzipFile();
    EXPECT_EQ(dialogs->messageTexts().value(1),
              "Error Unzipping File - " + zip + " Folder already Exists");
    // No: nothing happens beyond the refresh.
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    QDir(d + QStringLiteral("/ALBUM")).removeRecursively();
    window->UnzipFile();
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/ALBUM")));
}

TEST_F(Unzip, ADamagedArchiveLeavesNoFolder) {
    const QString zip = path("broken.zip");
    writeFile(zip, "PK\x03\x04 this is not really a zip file");
    kv::G().CURFILE_PATH = zip;
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->UnzipFile();
    const QStringList boxes = dialogs->messageTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Error - "))) << boxes[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("BROKEN")));
}

// A FIFO, or a link to a device, named like a zip is no archive: the unpacking says so in the program's own
// words, at once, and leaves no folder.
TEST_F(Unzip, AFifoOrDeviceIsRefusedInTheProgramsWords) {
    QDir().mkpath(path("d"));
    const QString pipe = path("d/pipe.zip"), zero = path("d/zero.zip");
    const FifoWatch fifo(pipe);
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    for (const QString& zip : {pipe, zero}) {
        dialogs->clear();
        kv::G().CURFILE_PATH = zip;
        dialogs->answerMessage(kv::dialogs::AnswerYes);
        window->UnzipFile();
        EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Do You want to Un Zip File - " + zip + "? ",
                                                        "Error - 75 - file to open is not a regular file"}));
    }
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_FALSE(QFileInfo::exists(path("d/PIPE")));
    EXPECT_FALSE(QFileInfo::exists(path("d/ZERO")));
}

TEST_F(Unzip, ZipMenuPacksTheSelectionIntoATypedZipName) {
    writeFile(path("s/a.txt"), "a");
    writeFile(path("s/b.txt"), "b");
    auto choose = [&] {
        dialogs->answerModal([&](QDialog& d) {
            auto& select = dynamic_cast<kv::Select1&>(d);
            select.List1->addItems({path("s/a.txt"), path("s/b.txt")});
            select.SelectBtn_Click();
            return int(QDialog::Accepted);
        });
    };
    choose();
    dialogs->answerFile(path("out.ZIP"));
    window->ToolBarComp1->click(QStringLiteral("ID_mnuCreateZipFile"));
    QStringList names;
    for (const auto& e : kv::ZipArchiver().list(path("out.ZIP"))) names << e.name;
    EXPECT_EQ(names, (QStringList{"s/a.txt", "s/b.txt"}));
    choose();
    dialogs->answerFile(path("out"));
    window->CreateZipFromSelection();
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

// The zip menu's name dialog starts in the explorer's folder, so a name typed alone lies there, never in the
// program's own folder (the working folder a dialog without a start folder shows).
TEST_F(Unzip, ZipMenuStartsInTheExplorersFolder) {
    writeFile(path("s/a.txt"), "a");
    ASSERT_TRUE(window->explorer->setCurrentFolder(path("s")));
    dialogs->answerModal([&](QDialog& d) {
        auto& select = dynamic_cast<kv::Select1&>(d);
        select.List1->addItems({path("s/a.txt")});
        select.SelectBtn_Click();
        return int(QDialog::Accepted);
    });
    dialogs->cancelFile();
    window->ToolBarComp1->click(QStringLiteral("ID_mnuCreateZipFile"));
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const kv::dialogs::FileRequest& asked = dialogs->fileRequests.front();
    EXPECT_EQ(asked.initDir, path("s"));
    QFileDialog shown;
    kv::dialogs::prepareFileDialog(shown, asked);
    EXPECT_EQ(QDir(shown.directory()).canonicalPath(), QDir(path("s")).canonicalPath());
}

// The zip menu never replaces an archive unasked: No keeps it byte for byte, Yes writes the new one.
TEST_F(Unzip, ZipMenuAsksBeforeReplacingAnArchive) {
    writeFile(path("s/a.txt"), "a");
    writeFile(path("old.txt"), "old");
    const QString keep = path("keep.zip");
    kv::ZipArchiver().create(keep, {path("old.txt")});
    const QByteArray before = readFile(keep);
    for (const int answer : {kv::dialogs::AnswerNo, kv::dialogs::AnswerYes}) {
        dialogs->clear();
        dialogs->answerModal([&](QDialog& d) {
            auto& select = dynamic_cast<kv::Select1&>(d);
            select.List1->addItems({path("s/a.txt")});
            select.SelectBtn_Click();
            return int(QDialog::Accepted);
        });
        dialogs->answerFile(keep);
        dialogs->answerMessage(answer);
        window->ToolBarComp1->click(QStringLiteral("ID_mnuCreateZipFile"));
        const QString asked = "File - " + keep + " already Exists. Do you want to Replace the File?";
        if (answer == kv::dialogs::AnswerNo) {
            EXPECT_EQ(dialogs->messageTexts(), QStringList{asked});
            EXPECT_EQ(readFile(keep), before);
        } else {
            // A zip made is said, as an unpacking is.
            EXPECT_EQ(dialogs->messageTexts(), (QStringList{asked, "Zip File - " + keep + " was Created"}));
        }
    }
    QStringList names;
    for (const auto& e : kv::ZipArchiver().list(keep)) names << e.name;
    EXPECT_EQ(names, QStringList{"s/a.txt"});
}

// A zip none of whose members may be unpacked is not "Unzipped": the box says it was not and names the
// members, and the folder made for them goes again, with the folders its folder members made.
TEST_F(Unzip, AZipOfOnlyRefusedMembersSaysSoAndLeavesNoFolder) {
    const QString d = path("d");
    const QString zip = d + QStringLiteral("/Bad.zip");
    QDir().mkpath(d);
    pythonZipMembers(zip, QStringLiteral("[('sub/', b''), ('../evil', b'x'), ('sub/../../up', b'y')]"));
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->DisplayImage(zip);
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Do You want to Un Zip File - " + zip + "? ",
                           "Zip File - " + zip + " was not Unzipped\nSome Files were not Unzipped - ../evil, sub/../../up"}));
    EXPECT_EQ(entriesBelow(d), QStringList{"Bad.zip"});
}

// The work of a running zip a close meets: the user is asked; Yes stops the zip as its Cancel does (the old
// archive stays byte for byte, no part beside it) and the window closes once it has stopped; No keeps the
// window and lets the zip finish. A close the window's close button sends, as a user's.
class ZipClose : public Unzip {
  protected:
    // A packing that takes a while: a large file that does not compress.
    void bigSelection() {
        keep = path("keep.zip");
        QByteArray noise(48 << 20, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        writeFile(path("s/big.bin"), noise);
        writeFile(path("old.txt"), "old");
        kv::ZipArchiver().create(keep, {path("old.txt")});
        before = readFile(keep);
        dialogs->answerModal([&](QDialog& d) {
            auto& select = dynamic_cast<kv::Select1&>(d);
            select.List1->addItems({path("s/big.bin")});
            select.SelectBtn_Click();
            return int(QDialog::Accepted);
        });
        dialogs->answerFile(keep);
        dialogs->answerMessage(kv::dialogs::AnswerYes); // replace keep.zip
    }
    QStringList besideKeep() const {
        return QDir(path("")).entryList({QStringLiteral("*keep.zip*")}, QDir::Files | QDir::Hidden);
    }
    QString keep;
    QByteArray before;
};

TEST_F(ZipClose, ClosingTheMainWindowDuringAZipAsksAndStopsItOrLetsItFinish) {
    for (const int answer : {kv::dialogs::AnswerYes, kv::dialogs::AnswerNo}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        bigSelection();
        dialogs->answerMessage(answer); // the close's question
        CloseCounter closes(window.get());
        bool asked = false;
        dialogs->answerWait([&](QDialog&) {
            asked = true;
            window->close();
            return int(QDialog::Accepted);
        });
        window->ToolBarComp1->click(QStringLiteral("ID_mnuCreateZipFile"));
        ASSERT_TRUE(asked) << "the zip ended before the close";
        const QString question = "Zipping File - keep.zip\nis not finished. Do you want to Cancel it and Exit?";
        if (answer == kv::dialogs::AnswerYes) {
            EXPECT_EQ(dialogs->messageTexts().value(1), question);
            EXPECT_EQ(dialogs->messageTexts().size(), 2);
            EXPECT_EQ(readFile(keep), before);
            EXPECT_EQ(besideKeep(), QStringList{"keep.zip"});
            // The close comes again once the zip has stopped.
            EXPECT_TRUE(waitUntil([&] { return closes.count == 2; }));
        } else {
            EXPECT_EQ(dialogs->messageTexts().value(1), question);
            EXPECT_EQ(dialogs->messageTexts().value(2), "Zip File - " + keep + " was Created");
            QStringList names;
            for (const auto& e : kv::ZipArchiver().list(keep)) names << e.name;
            EXPECT_EQ(names, QStringList{"s/big.bin"});
            QCoreApplication::processEvents();
            EXPECT_EQ(closes.count, 1);
        }
    }
}

// A logout's SIGTERM during a zip stops it as Cancel does, asking nothing, and the window closes after.
TEST_F(ZipClose, SigtermDuringAZipStopsItAndClosesTheWindow) {
    bigSelection();
    kv::termsignal::install(window.get(), [this] { window->Terminate(); });
    CloseCounter closes(window.get());
    bool raised = false;
    dialogs->answerWait([&](QDialog&) {
        raised = ::raise(SIGTERM) == 0;
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_mnuCreateZipFile"));
    ASSERT_TRUE(raised);
    EXPECT_EQ(dialogs->messageTexts().size(), 1) << "only the replace question";
    EXPECT_EQ(readFile(keep), before);
    EXPECT_EQ(besideKeep(), QStringList{"keep.zip"});
    EXPECT_TRUE(waitUntil([&] { return closes.count == 2; }));
    kv::termsignal::install(nullptr, {});
}

// An archive whose members declare more than the bound is refused before anything is written, on the
// explorer's road and from the command line; neither leaves a folder.
TEST_F(Unzip, ABombIsRefusedAtOnceAndLeavesNothing) {
    kv::ZipArchiver::defaultLimits().maxBytes = 5000000;
    const QString zip = path("bomb.zip");
    zeros(zip);
    const QString refusal = QStringLiteral("Error - 61 - Unzipping would write more than 5000000 bytes");
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->DisplayImage(zip);
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Do You want to Un Zip File - " + zip + "? ", refusal}));
    EXPECT_FALSE(QFileInfo::exists(path("BOMB")));

    // From the command line, named as the user typed it in the program's folder.
    window.reset();
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    launch({QStringLiteral("bomb.zip")});
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{"Do You want to Un Zip File - " + zip + "? ", refusal}));
    EXPECT_FALSE(QFileInfo::exists(path("BOMB")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/UNZIPPED")));
}

// A zip given on the command line is named in the question and unpacked beside itself.
TEST_F(Unzip, ACommandLineZipIsNamedAndUnpackedBesideIt) {
    QDir().mkpath(path("in"));
    const QString zip = path("in/Trip.zip");
    pythonZipMembers(zip, QStringLiteral("[('one.txt', b'1')]"));
    window.reset();
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    launch({QStringLiteral("in/Trip.zip")});
    EXPECT_EQ(dialogs->messageTexts().value(0), "Do You want to Un Zip File - " + zip + "? ");
    EXPECT_EQ(dialogs->messageTexts().value(1), "Zip File - " + zip + " was Unzipped");
    EXPECT_EQ(readFile(path("in/TRIP/one.txt")), QByteArray("1"));
}

// A member in conflict with another, or bearing another's name, is left out and named; the rest comes.
TEST_F(Unzip, ConflictingMembersAreNamedAndTheRestUnpacked) {
    const QString zip = path("mixed.zip");
    pythonZip(zip, QStringLiteral("import warnings\nwarnings.simplefilter('ignore')\n"
                                  "with zipfile.ZipFile(path, 'w') as z:\n"
                                  "    for n, b in [('a', b'file'), ('a/b.txt', b'b'), ('d.txt', b'1'), ('d.txt', b'2'),"
                                  " ('ok.txt', b'ok')]:\n        z.writestr(n, b)\n"));
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->DisplayImage(zip);
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{"Do You want to Un Zip File - " + zip + "? ", "Zip File - " + zip + " was Unzipped",
                           "Some Files were not Unzipped - a/b.txt, d.txt (named twice in the Zip File)"}));
    EXPECT_EQ(entriesBelow(path("MIXED")), (QStringList{"a", "ok.txt"}));
}

// A long unpacking shows how far it is in a wait with Cancel; Cancel ends it and leaves no folder.
TEST_F(Unzip, CancelEndsALongUnpackingAndLeavesNothing) {
    const QString zip = path("many.zip");
    pythonZip(zip, QStringLiteral("with zipfile.ZipFile(path, 'w') as z:\n"
                                  "    for i in range(20000):\n        z.writestr('f%d.txt' % i, b'x')\n"));
    QString shown;
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    dialogs->answerWait([&](QDialog& wait) {
        auto* label = wait.findChild<QLabel*>(QStringLiteral("WaitLabel"));
        auto* cancel = wait.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
        if (!label || !cancel) return int(QDialog::Accepted);
        // Waits for the count to move, then presses Cancel as a user does.
        kvtest::waitUntil(
            [&] {
                return label->text().contains(QStringLiteral(" of 20000 Files")) &&
                       !label->text().contains(QStringLiteral(" - 0 of "));
            },
            60000);
        shown = label->text();
        QTest::mouseClick(cancel, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    window->DisplayImage(zip);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Unzipping File - many.zip - "))) << shown.toStdString();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Do You want to Un Zip File - " + zip + "? "});
    EXPECT_FALSE(QFileInfo::exists(path("MANY")));
}

// The received attachment's road: a bomb leaves no folder and no file.
TEST_F(Unzip, AReceivedBombLeavesNothingInAttachments) {
    kv::ZipArchiver::defaultLimits().maxBytes = 5000000;
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    const QString received = path("Attachments/bomb.zip");
    QDir().mkpath(path("Attachments"));
    zeros(received);
    email->ReceivedAttachmentPath = received;
    email->setZipBox(received);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->OpenRecvZipBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts().value(1), "Error - 61 - Unzipping would write more than 5000000 bytes");
    EXPECT_EQ(entriesBelow(path("Attachments")), QStringList{"bomb.zip"});
}

} // namespace
