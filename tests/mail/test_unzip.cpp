// Unpacking a zip opened in the explorer, and the zip menu's packing of a selection.
#include "mailtest.h"
#include "ziptest.h"

#include "browse/explorerpanel.h"
#include "browse/select1.h"
#include "platform/zip.h"

#include <QComboBox>
#include <QTest>

using namespace kvtest;

namespace {

class Unzip : public MailTabTest {};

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

} // namespace
