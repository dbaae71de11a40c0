// The main window's file commands the way the tool bar runs them: copy, new folder, the trash, the Open
// dialog, convert, the rename and properties dialogs, and the capture command.
#include "frame/frametest.h"
#include "fulldisk.h"
#include "frame/childfm2.h"
#include "editing/newwin1.h"

#include "browse/explorerpanel.h"
#include "browse/filecommands.h"
#include "browse/propert1.h"
#include "browse/rename1.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/view/imageview.h"
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "print/chooseimage.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QUrl>

using namespace kv;

namespace kvtest {
namespace {

class MainCommandsTest : public FrameTest {
  protected:
    void TearDown() override {
        browse::setTrashMover({});
        QLocale::setDefault(QLocale::system());
        FrameTest::TearDown();
    }
    ExplorerPanel& explorer() { return *window->explorer; }
    void showFolder(const QString& dir) {
        ASSERT_TRUE(explorer().setCurrentFolder(dir));
        ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->isLoaded(); })) << dir.toStdString();
    }
    void selectFile(const QString& file) {
        showFolder(QFileInfo(file).absolutePath());
        ASSERT_TRUE(waitUntil([&] { return explorer().PTxShList1->selectItem(file); }));
        ASSERT_EQ(G().CURFILE_PATH, file);
    }
    // Runs the rename dialog: types the name into the new-name box and presses Enter there.
    void rename(const QString& file, const QString& typed) {
        G().CURFILE_PATH = file;
        dialogs->answerModal([&](QDialog& d) {
            auto& r = dynamic_cast<Rename1&>(d);
            EXPECT_EQ(r.Text1[0]->text(), QFileInfo(file).fileName());
            EXPECT_TRUE(r.Text1[0]->isReadOnly());
            r.Text1[1]->setText(typed);
            QTest::keyClick(r.Text1[1], Qt::Key_Return);
            return r.result();
        });
        window->ToolBarComp1_ToolClick("ID_mnuRenameFile");
    }
    // The properties dialog's nine value labels as it loaded them.
    // The properties dialog's values, from the main window's command or the frame's.
    QStringList properties(QStringList* visible = nullptr, bool fromFrame = false) {
        QStringList values;
        dialogs->answerModal([&](QDialog& d) {
            auto& p = dynamic_cast<ProPert1&>(d);
            for (StyledLabel* l : p.Label2) {
                values << l->text();
                if (visible) *visible << (l->isVisibleTo(&p) ? "v" : "-");
            }
            values.prepend(p.Label1[0]->text());
            return int(QDialog::Accepted);
        });
        if (fromFrame)
            frame().ToolBarComp1_ToolClick("ID_mnuFileProperties");
        else
            window->ToolBarComp1_ToolClick("ID_mnuFileProperties");
        return values;
    }
    QString trashFolder() const { return kvtest::scratchRoot() + "/data/Trash"; }
    // The convert's save dialog is answered with a PNG at `target`.
    void answerConvertSaveAs(const QString& target) {
        dialogs->answerModal([target](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.setFormat(75); // PNG
            save.setFileName(target);
            return int(QDialog::Accepted);
        });
    }
};

// ------------------------------------------------------------------------------------------------ copy

TEST_F(MainCommandsTest, CopyAsksForANewNameAndNeverReplaces) {
    const QString source = path("c.jpg");
    writeFile(source, "PICTURE");
    G().CURFILE_PATH = source;
    window->CURFILE_EXT = "JPG";
    window->FILE_TRANSFER_PATH = programDir();

    dialogs->answerFile(path("copy.jpg"));
    window->ToolBarComp1_ToolClick("ID_mnuCopyFile");
    EXPECT_EQ(readFile(path("copy.jpg")), "PICTURE");
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const dialogs::FileRequest& r = dialogs->fileRequests[0];
    EXPECT_EQ(r.kind, dialogs::FileRequest::Save);
    EXPECT_EQ(r.title, "Enter New File Name for - " + source);
    EXPECT_EQ(r.initDir, programDir());
    EXPECT_EQ(r.defaultExt, "JPG");
    EXPECT_FALSE(r.overwritePrompt);
    EXPECT_EQ(r.filter, PictureOpenFilter());
    const QStringList parts = r.filter.split('|');
    ASSERT_EQ(parts.size(), 62);
    EXPECT_EQ(parts[0], "JPeg and Lead Compressed");
    EXPECT_EQ(parts[12], "Microsoft Fax ");
    EXPECT_EQ(parts[60], "Miscellaneous 1-Bit Formats");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // An existing name: the message, the target untouched.
    writeFile(path("other.jpg"), "OTHER");
    dialogs->answerFile(path("other.jpg"));
    window->ToolBarComp1_ToolClick("ID_mnuCopyFile");
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(dialogs->messageTexts()[0].section('\n', 0, 0), "Error Copying File - " + source);
    EXPECT_EQ(readFile(path("other.jpg")), "OTHER");

    // A web address as the current file: the same first line with the address.
    dialogs->clear();
    G().CURFILE_PATH = "http://h/x.jpg";
    dialogs->answerFile(path("web.jpg"));
    window->CopyFileAs();
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_EQ(dialogs->messageTexts()[0].section('\n', 0, 0), "Error Copying File - http://h/x.jpg");
    EXPECT_FALSE(QFileInfo::exists(path("web.jpg")));

    // Cancel: nothing.
    dialogs->clear();
    G().CURFILE_PATH = source;
    dialogs->cancelFile();
    const QStringList before = QDir(programDir()).entryList(QDir::Files);
    window->CopyFileAs();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(QDir(programDir()).entryList(QDir::Files), before);
}

// ------------------------------------------------------------------------------------------ new folder

TEST_F(MainCommandsTest, NewFolderIsMadeSelectedAndNamedInPlace) {
    const QString dir = path("pics");
    QDir().mkpath(dir);
    writeFile(dir + "/a.jpg", "x");
    showFolder(dir);
    window->TabStrip1->selectTab(3);
    const QString cwd = QDir::currentPath();

    window->ToolBarComp1_ToolClick("ID_mnuNewFolder");
    EXPECT_TRUE(QFileInfo(dir + "/New Folder").isDir());
    EXPECT_EQ(window->TabStrip1->selectedIndex(), 1);
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    ShellList* list = explorer().PTxShList1;
    EXPECT_EQ(list->selectedItemPath(), dir + "/New Folder");
    EXPECT_EQ(list->editedItemPath(), dir + "/New Folder");
    QAbstractItemView* view = list->currentView();

    // The user types the name and presses Enter in the editor.
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = view->findChild<QLineEdit*>()) != nullptr; }));
    editor->selectAll();
    QTest::keyClicks(editor, "Holiday 2024");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(dir + "/Holiday 2024").isDir(); }));
    EXPECT_FALSE(QFileInfo::exists(dir + "/New Folder"));

    // A name longer than the system takes is said to be a bad name, naming it; the new folder keeps its name.
    window->CreateNewFolder();
    dialogs->clear();
    ASSERT_TRUE(waitUntil([&] { return (editor = view->findChild<QLineEdit*>()) != nullptr; }));
    editor->selectAll();
    QTest::keyClicks(editor, QString(300, 'n'));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messageTexts().isEmpty(); }));
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error: 52 - Bad file name or number - " + dir + "/" + QString(300, 'n')});
    EXPECT_TRUE(QFileInfo(dir + "/New Folder").isDir());
    QDir(dir + "/New Folder").removeRecursively();

    // Twice in the same folder.
    window->CreateNewFolder();
    dialogs->clear();
    window->CreateNewFolder();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Folder Already Exists in this Folder"});

    // The folder shown was removed meanwhile.
    const QString gone = path("gone");
    QDir().mkpath(gone);
    showFolder(gone);
    QDir(gone).removeRecursively();
    dialogs->clear();
    window->CreateNewFolder();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Please Select a Folder or Disk to Create the New Folder"});
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// ---------------------------------------------------------------------------------------------- trash

TEST_F(MainCommandsTest, DeleteMovesTheFileToTheTrashAfterYes) {
    const QString file = path("del.jpg");
    writeFile(file, "D");
    selectFile(file);

    dialogs->answerMessage(dialogs::AnswerNo);
    window->ToolBarComp1_ToolClick("ID_mnuDeleteFile");
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Are you sure you want to move this File to the Trash - " + file + " ?"});
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(window->ToolBarComp1->enabled("ID_mnuDeleteFile"));

    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    window->ToolBarComp1_ToolClick("ID_mnuDeleteFile");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/files/del.jpg"));
    const QByteArray info = readFile(trashFolder() + "/info/del.jpg.trashinfo");
    EXPECT_TRUE(info.contains("Path=" + QUrl::toPercentEncoding(file, "/"))) << info.toStdString();
    EXPECT_FALSE(window->ToolBarComp1->enabled("ID_mnuDeleteFile"));
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
}

TEST_F(MainCommandsTest, DeleteRefusesFoldersMissingFilesAndReportsATrashFailure) {
    QDir().mkpath(path("x.jpg"));
    dialogs->answerMessage(dialogs::AnswerYes);
    window->DeleteFile(path("x.jpg"));
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith("Error Moving File to the Trash - " + path("x.jpg") + " - "));
    EXPECT_TRUE(QFileInfo(path("x.jpg")).isDir());

    dialogs->clear();
    window->DeleteFile(path("missing.jpg"));
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error Moving File to the Trash - " + path("missing.jpg") + " - File not Found"});

    writeFile(path("k.jpg"), "K");
    browse::setTrashMover([](const QString&, QString* why) {
        *why = "The Trash is full";
        return false;
    });
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    window->DeleteFile(path("k.jpg"));
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(dialogs->messageTexts()[1],
              "Error Moving File to the Trash - " + path("k.jpg") + " - The Trash is full");
    EXPECT_EQ(readFile(path("k.jpg")), "K");
    EXPECT_FALSE(QFileInfo::exists(trashFolder() + "/files/k.jpg"));
}

// Copy File onto a full disk and Delete on a read-only one say the program's number and name the file
// (they said "Failure to write block: Unknown error" naming only the source, and "Invalid cross-device
// link"); nothing is left or lost.
TEST_F(MainCommandsTest, CopyOnAFullDiskAndDeleteOnAReadOnlyOneSayWhy) {
    kvtest::SmallDisk disk(qint64(1) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString source = path("big.jpg");
    QByteArray bytes(600 << 10, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7919 % 251);
    writeFile(source, bytes);
    const QString kept = disk.path("kept.jpg");
    writeFile(kept, "K");
    ASSERT_TRUE(disk.fill(qint64(64) << 10));
    G().CURFILE_PATH = source;
    window->CURFILE_EXT = "JPG";
    const QString target = disk.path("copy.jpg");
    dialogs->answerFile(target);
    window->ToolBarComp1_ToolClick("ID_mnuCopyFile");
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Error Copying File - " + source + "\nError - 61 - Disk full - " + target});
    EXPECT_EQ(disk.files(), QStringList{"kept.jpg"});

    ASSERT_TRUE(disk.makeReadOnly());
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    window->DeleteFile(kept);
    ASSERT_EQ(dialogs->messageTexts().size(), 2);
    EXPECT_EQ(dialogs->messageTexts()[1],
              "Error Moving File to the Trash - " + kept + " - Error - 70 - Permission denied");
    EXPECT_EQ(readFile(kept), "K");
}

// ----------------------------------------------------------------------------------------- open dialog

TEST_F(MainCommandsTest, OpenDialogOpensTheChosenPageAndStartsThereNextTime) {
    const QString tif = path("three.tif");
    {
        std::vector<ImagingPage> pages;
        for (int i = 0; i < 3; ++i) {
            QImage img(20 + i * 10, 10 + i, QImage::Format_RGB32);
            img.fill(QColor(i * 100, 50, 200 - i * 60));
            pages.push_back({img, 24});
        }
        QByteArray bytes;
        ASSERT_EQ(imaging::encode(pages, 3, 0, 9, true, bytes), 0);
        writeFile(tif, bytes);
    }
    G().CURFILE_PATH = "keep.jpg";
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    window->ToolBarComp1_ToolClick("ID_OpenBtn");
    EXPECT_EQ(G().CURFILE_PATH, "keep.jpg");
    EXPECT_EQ(frame().NUM_CHILDWINDOWS, 0);

    QString title;
    dialogs->answerModal([&](QDialog& d) {
        auto& open = dynamic_cast<ImagingOpenDialog&>(d);
        title = open.windowTitle();
        open.setFileName(tif);
        open.setPage(2);
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1_ToolClick("ID_mnuOpenFile");
    EXPECT_EQ(title, "Open Image, Picture, or MultiMedia Files");
    EXPECT_EQ(G().CURFILE_PATH, tif);
    EXPECT_EQ(G().LOAD_PAGE, 2);
    ASSERT_TRUE(waitUntil([&] { return frame().NUM_CHILDWINDOWS == 1; }));
    auto* child = dynamic_cast<ChildFm1*>(frame().ActiveForm());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Image1->bitmap().BitmapWidth(), 30);
    EXPECT_EQ(explorer().CMBFILE->currentText(), tif);

    // The next use starts at the chosen file.
    QString startName;
    dialogs->answerModal([&](QDialog& d) {
        startName = dynamic_cast<ImagingOpenDialog&>(d).fileName();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1_ToolClick("ID_MediaOpen");
    EXPECT_EQ(startName, tif);
    EXPECT_EQ(window->LEADDlg1().InitialDir, programDir());
}

// --------------------------------------------------------------------------------------------- convert

TEST_F(MainCommandsTest, ConvertWaitsOnlyForAPictureWindowThatOpens) {
    const QString bad = path("bad.jpg");
    writeFile(bad, "not a picture at all");
    selectFile(bad);
    window->ToolBarComp1_ToolClick("ID_mnuConvertFiles");
    waitUntil([&] { return !G().OPENNEWWIN_FLG; }, 3000);
    QTest::qWait(0);
    EXPECT_FALSE(window->MAINCONVERT_FLG);

    // A document is no picture: nothing waits.
    writeFile(path("notes.txt"), "text");
    selectFile(path("notes.txt"));
    window->ConvertSelectedFile();
    EXPECT_FALSE(window->MAINCONVERT_FLG);

    // With a window open the command goes to it: its conversion asks for the source.
    open(picture("p.png"));
    dialogs->clear();
    window->ToolBarComp1_ToolClick("ID_mnuConvertFiles");
    ASSERT_FALSE(dialogs->events().empty());
    EXPECT_EQ(dialogs->events()[0].kind, "modal");
    EXPECT_TRUE(dialogs->events()[0].title.startsWith("Convert From...")) << dialogs->events()[0].title.toStdString();
}

// With a picture window open from another folder, Convert Files offers the file chosen in the explorer,
// the one its title names, and its Open converts that file.
TEST_F(MainCommandsTest, ConvertOffersTheChosenFileNotTheWindowsOwn) {
    QDir().mkpath(path("other"));
    QDir().mkpath(path("shots"));
    const QString shown = picture("other/last.png", 64, 48);
    open(shown);
    const QString chosen = picture("shots/b_1.jpg", 40, 30);
    selectFile(chosen);
    QString title;
    QString offered;
    dialogs->answerModal([&](QDialog& d) {
        auto& dlg = dynamic_cast<ImagingOpenDialog&>(d);
        title = dlg.windowTitle();
        offered = dlg.fileName();
        return int(QDialog::Accepted); // Open, on the file offered
    });
    const QString target = path("shots/b_1-converted.png");
    answerConvertSaveAs(target);
    window->ToolBarComp1_ToolClick("ID_mnuConvertFiles");
    EXPECT_EQ(title, "Convert From..." + chosen);
    EXPECT_EQ(offered, chosen) << "the dialog offers the file its title names";
    ASSERT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(QImage(target).size(), QSize(40, 30)) << "the chosen file was converted, not the window's";
}

// With a document window the frame's active one, Convert Files converts the picture chosen in the explorer
// all the same: in a picture window's dialogs when one is open, else as with no window open (the picture
// opens in a window whose activation converts it).
TEST_F(MainCommandsTest, ConvertWithADocumentActiveConvertsTheChosenPicture) {
    QDir().mkpath(path("shots"));
    writeFile(path("notes.txt"), "some notes\r\n");
    for (const bool pictureOpen : {false, true}) {
        SCOPED_TRACE(pictureOpen ? "a picture window open too" : "only the document open");
        if (pictureOpen) open(picture(QStringLiteral("shown.png"), 64, 48));
        ASSERT_NE(qobject_cast<ChildFm2*>(open(path("notes.txt"), true)), nullptr);
        const QString chosen = picture(QStringLiteral("shots/c%1.jpg").arg(int(pictureOpen)), 40, 30);
        selectFile(chosen);
        ASSERT_NE(qobject_cast<ChildFm2*>(frame().ActiveForm()), nullptr) << "the document is the active window";
        QString title;
        dialogs->answerModal([&](QDialog& d) {
            title = d.windowTitle();
            return int(QDialog::Accepted);
        });
        const QString target = path(QStringLiteral("shots/c%1-converted.png").arg(int(pictureOpen)));
        answerConvertSaveAs(target);
        window->ToolBarComp1_ToolClick("ID_mnuConvertFiles");
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(target).isFile(); }, 5000)) << "nothing was converted";
        EXPECT_EQ(title, "Convert From..." + chosen);
        EXPECT_EQ(QImage(target).size(), QSize(40, 30));
        EXPECT_FALSE(window->MAINCONVERT_FLG);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    }
}

// ---------------------------------------------------------------------------------------------- rename

TEST_F(MainCommandsTest, RenameKeepsTheExtensionAndReportsEachRefusal) {
    const QString a = path("a.jpg");
    writeFile(a, "AAA");
    rename(a, "b");
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"File Rename Successful"});
    EXPECT_EQ(readFile(path("b.JPG")), "AAA");
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(G().CURFILE_PATH, a);

    // Onto an existing name.
    writeFile(path("c.jpg"), "CCC");
    dialogs->clear();
    rename(path("c.jpg"), "b");
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"File already exists - Cannot use this new File Name"});
    EXPECT_EQ(readFile(path("b.JPG")), "AAA");
    EXPECT_EQ(readFile(path("c.jpg")), "CCC");

    struct Refusal {
        const char* typed;
        const char* text;
    };
    for (const Refusal r : {Refusal{"   ", "You must Enter a New Name for the File"},
                            Refusal{"x/y", "The New Name cannot be a Folder Path - Please Enter a File Name"},
                            Refusal{"..", "The New Name cannot be a Folder Path - Please Enter a File Name"}}) {
        dialogs->clear();
        rename(path("c.jpg"), r.typed);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{r.text}) << r.typed;
        EXPECT_EQ(readFile(path("c.jpg")), "CCC");
    }

    // The source went away meanwhile.
    dialogs->clear();
    rename(path("vanished.jpg"), "v");
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"File: " + path("vanished.jpg") + " not Found - Use Save as to Recreate File"});

    // No extension, a long one, a name with blanks, commas, quotes and accents.
    writeFile(path("notes"), "N");
    writeFile(path("x.abcdefghijkl"), "L");
    writeFile(path("e.png"), "E");
    QDir().mkpath(path("My.Pics"));
    writeFile(path("My.Pics/photo"), "P");
    rename(path("notes"), "notes2");
    rename(path("x.abcdefghijkl"), "y");
    rename(path("e.png"), QString::fromUtf8("Été, 2024 'x'"));
    rename(path("My.Pics/photo"), "snap");
    EXPECT_EQ(readFile(path("notes2")), "N");
    EXPECT_EQ(readFile(path("y.abcdefghijkl")), "L");
    EXPECT_EQ(readFile(path(QString::fromUtf8("Été, 2024 'x'.PNG"))), "E");
    EXPECT_EQ(readFile(path("My.Pics/snap")), "P");
}

TEST_F(MainCommandsTest, RenameDialogTakesTheFocusIntoTheNewNameOnce) {
    G().CURFILE_PATH = path("f.jpg");
    Rename1 dialog(window.get());
    EXPECT_EQ(dialog.windowTitle(), "Rename Image File");
    EXPECT_EQ(dialog.Label1[2]->text(), path("f.jpg"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.Text1[1]);
    dialog.Text1[0]->setFocus();
    dialog.Form_Activate();
    EXPECT_EQ(QApplication::focusWidget(), dialog.Text1[0]);
}

// ------------------------------------------------------------------------------------------ properties

TEST_F(MainCommandsTest, PropertiesOfAPictureAMediaFileAndOthers) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QImage img(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            img.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    const QString jpg = path("photo.jpg");
    ASSERT_TRUE(img.save(jpg, "JPEG", 90));
    G().CURFILE_PATH = jpg;
    G().PROPSOURCE_MODE.clear();
    const QStringList v = properties();
    ASSERT_EQ(v.size(), 10);
    EXPECT_EQ(v[0], jpg);
    EXPECT_EQ(v[1], "24");
    EXPECT_FALSE(v[2].isEmpty());
    EXPECT_EQ(v[3], "JPEG File Interchange Format");
    EXPECT_EQ(v[4], "480");
    EXPECT_EQ(v[5], "640");
    EXPECT_EQ(v[6], QLocale().toString(double(QFileInfo(jpg).size()), 'f', 2));
    EXPECT_TRUE(v[6].contains(','));
    EXPECT_TRUE(v[7].endsWith(".00"));
    EXPECT_FALSE(v[8].isEmpty());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    // A WAV file: only the disk size.
    writeFile(path("s.wav"), QByteArray(2000000, '\0'));
    G().CURFILE_PATH = path("s.wav");
    QStringList shown;
    const QStringList w = properties(&shown);
    EXPECT_EQ(w[6], "2,000,000.00");
    EXPECT_EQ(shown, (QStringList{"-", "-", "-", "-", "-", "v", "-", "-", "-"}));

    for (const char* name : {"d.pdf", "t.dat", "plain"}) {
        writeFile(path(name), "x");
        G().CURFILE_PATH = path(name);
        dialogs->clear();
        const QStringList o = properties();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Cannot determine File Properties for this type of File"})
            << name;
        EXPECT_EQ(o[0], path(name));
    }

    // A damaged picture: the path and no values.
    writeFile(path("broken.jpg"), "\xff\xd8\xff garbage");
    G().CURFILE_PATH = path("broken.jpg");
    dialogs->clear();
    const QStringList b = properties();
    EXPECT_EQ(b[0], path("broken.jpg"));
    EXPECT_EQ(b.mid(1).join(""), "");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The frame's Properties describe its active window; the main window's describe the file selected there.
TEST_F(MainCommandsTest, PropertiesDescribeTheActiveWindowWhileThereIsOne) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString shown = picture("shown.png", 32, 16);
    open(shown);
    G().CURFILE_PATH = picture("other.png", 8, 8);
    EXPECT_EQ(G().PROPSOURCE_MODE, "C");
    QStringList v = properties(nullptr, true);
    EXPECT_EQ(v[0], shown);
    EXPECT_EQ(v[4], "16");
    EXPECT_EQ(v[5], "32");
    EXPECT_EQ(v[3], "Portable Network Graphics");

    v = properties();
    EXPECT_EQ(v[0], G().CURFILE_PATH) << "from the main window";
    EXPECT_EQ(v[4], "8");

    frame().ActiveForm()->unloadSelf();
    ASSERT_EQ(frame().NUM_CHILDWINDOWS, 0);
    v = properties();
    EXPECT_EQ(v[0], G().CURFILE_PATH);
    EXPECT_EQ(v[4], "8");
}

// --------------------------------------------------------------------------------------------- capture

TEST_F(MainCommandsTest, CaptureShowsTheFrameAndAsksForTheNewPictureOnce) {
    window->TEXTFILE_FLG = true;
    ASSERT_FALSE(G().FRAMEOPEN_FLG);
    window->ToolBarComp1_ToolClick("ID_mnuCapture");
    ASSERT_NE(MDIForm1::instance(), nullptr);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().SCREENCAPTURE_FLG);
    kv::NewWin1* dialog = kv::NewWin1::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(G().NEWWINOPEN_FLG);
    EXPECT_FALSE(window->TEXTFILE_FLG);

    // With the new-picture dialog open: focus only.
    G().FRAMEOPEN_FLG = true;
    frame().SCREENCAPTURE_FLG = false;
    window->mnuFileCapture_Click();
    EXPECT_TRUE(frame().SCREENCAPTURE_FLG);
    EXPECT_EQ(kv::NewWin1::instance(), dialog);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        open += w->objectName() == QLatin1String("NewWin1") ? 1 : 0;
    EXPECT_EQ(open, 1);
    delete dialog;
    EXPECT_FALSE(G().NEWWINOPEN_FLG);
}

} // namespace
} // namespace kvtest
