// The picture window's File commands with real files: Save As (formats by the chosen name, captions
// found again afterwards, addresses, odd names, failures that keep the old file, another window's file, the
// copy road), Convert (titles, filter entries, cancels, failures, the first-activation run) and the
// commands that hand the window's path to the main window.
#include "browse/explorerpanel.h"
#include "mail/emailpanel.h"
#include "platform/widgets/tabstrip.h"
#include "frame/frametest.h"
#include "httpserver.h"
#include "formatmagic.h"
#include "tifffiles.h"
#include "animfiles.h"
#include "deepfiles.h"
#include "exiffiles.h"
#include "atthescreen.h"
#include "boxtext.h"
#include "fulldisk.h"

#include "frame/frametoolbar.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/shownname.h"
#include "platform/widgets/toolbars.h"
#include "print/printpanel.h"
#include "core/filetypes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QAbstractItemView>
#include <QListWidget>
#include <QTimer>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QMessageBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace kv;

namespace kvtest {
namespace {

bool samePictures(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QByteArray formatOf(const QString& file) {
    QImageReader r(file);
    r.setDecideFormatFromContent(true);
    return r.canRead() ? r.format() : QByteArray();
}

// A picture of noise, which no encoder makes small or quick.
QImage noisePicture(int width, int height, quint32 seed) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    return img;
}

// Watches a picture window while its long work runs: asks for a paint of the picture every 20 ms and counts
// the paints made under the hourglass; given a close, tries it once the work runs and notes whether the
// window stayed.
class LongWorkWatch : public QObject {
  public:
    explicit LongWorkWatch(ChildFm1* window, std::function<void()> close = {}) : m_view(window->Image1->viewport()) {
        m_view->installEventFilter(this);
        QObject::connect(&m_repaint, &QTimer::timeout, m_view, [this, window, close] {
            m_view->update();
            if (close && window->longWorkRunning() && !stayed) {
                close();
                stayed = !window->isUnloaded();
            }
        });
        m_repaint.start(20);
    }
    void stop() { m_repaint.stop(); }
    int paints = 0;
    bool stayed = false;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        const QCursor* cursor = QApplication::overrideCursor();
        if (e->type() == QEvent::Paint && cursor && cursor->shape() == Qt::WaitCursor) ++paints;
        return false;
    }

  private:
    QWidget* m_view;
    QTimer m_repaint;
};

class FileCommandsTest : public FrameTest {
  protected:
    void TearDown() override {
        ChildFm1::injectConvertError(0);
        FrameTest::TearDown();
    }
    ChildFm1* openPicture(const QString& file) { return qobject_cast<ChildFm1*>(open(file)); }
    // Answers Convert File Type's two dialogs: the first page of `source`, written to `target` as `format`
    // (at `bits` when not 0).
    void answerConvert(const QString& source, const QString& target, int format, int bits = 0) {
        dialogs->answerModal([source](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            open.setFileName(source);
            open.setPage(1);
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([target, format, bits](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.setFormat(format);
            save.setFileName(target);
            if (bits) save.setBits(bits);
            return int(QDialog::Accepted);
        });
    }
    // A picture of 64 x 48 that compresses badly, a little different for each `i`.
    static QImage noisyPicture(int i) {
        QImage img(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, qRgb((x * 37 + y * 11 + i * 50) & 255, (x * y + i) & 255, (y * 53) & 255));
        return img;
    }
    // A JPEG photo-like picture.
    QString jpeg(const QString& name, int w = 80, int h = 60) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgb(x * 3, y * 4, (x + y) & 255));
        const QString file = path(name);
        EXPECT_TRUE(img.save(file, "JPEG")) << file.toStdString();
        return file;
    }
    // The save dialog's request of the last Save As.
    const dialogs::FileRequest& lastSaveRequest() {
        EXPECT_FALSE(dialogs->fileRequests.empty());
        return dialogs->fileRequests.back();
    }
    QStringList windowsMenu() { return tools().menuEntries(WINDOWS_MENU); }
};

// ------------------------------------------------------------------------------------------------ Save As

TEST_F(FileCommandsTest, SaveAsWritesTheChosenFormatAndTheWindowIsFoundByItsNewName) {
    const QString original = jpeg("photo.jpg");
    ChildFm1* w = openPicture(original);
    ChildFm1* other = openPicture(picture("other.png"));
    frame().focusChild(w);
    w->MODIFIED_FLG = true;
    QDir().mkpath(path("out"));
    const QString target = path("out/x.TIF");
    dialogs->answerFile(target);

    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    const dialogs::FileRequest& r = lastSaveRequest();
    EXPECT_EQ(r.kind, dialogs::FileRequest::Save);
    EXPECT_EQ(r.title, "Enter New File Name for - " + original);
    EXPECT_EQ(r.filter, "*.JPG|*.JPG");
    EXPECT_EQ(r.defaultExt, "JPG");
    EXPECT_EQ(r.fileName, "photo.jpg");
    EXPECT_EQ(r.initDir, programDir());
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(r.createPrompt);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());

    EXPECT_EQ(formatOf(target), "tiff") << "the chosen extension decides the format";
    EXPECT_EQ(QImage(target).size(), QSize(80, 60));
    EXPECT_EQ(w->CURFILE_NAME, target);
    EXPECT_EQ(w->windowTitle(), target);
    EXPECT_FALSE(w->MODIFIED_FLG);
    EXPECT_EQ(frame().LASTSAVE_FOLDER, path("out"));
    EXPECT_EQ(frame().windowTitle(), "Kolvane 3.6 - " + target);
    EXPECT_EQ(frame().statusText(0), statusCaption(target));
    EXPECT_TRUE(QFileInfo::exists(original)) << "the old file stays";

    // The Windows menu holds the new caption at the old place; next-window and closing find it.
    EXPECT_EQ(listCaptions(), (QStringList{target, path("other.png")}));
    const QStringList menu = windowsMenu();
    EXPECT_FALSE(menu.contains(original));
    EXPECT_LT(menu.indexOf(target), menu.indexOf(path("other.png")));
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), other);
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), w);
    tools().click(target);
    EXPECT_EQ(frame().ActiveForm(), w);
    w->unloadSelf();
    EXPECT_FALSE(windowsMenu().contains(target));
    EXPECT_EQ(listCaptions(), QStringList{path("other.png")});
}

// Save As under a name with a line feed and a right-to-left override: the window's title, the frame's
// caption, status label and tip and the Windows-menu entry show it escaped, while the window is found by the
// name itself; another window saving over that file is asked about it and takes a caption of its own.
TEST_F(FileCommandsTest, SaveAsUnderAnOddNameShowsItEscapedAndTheWindowIsFoundByIt) {
    ChildFm1* w = openPicture(jpeg("photo.jpg"));
    ChildFm1* other = openPicture(picture("other.png"));
    frame().focusChild(w);
    w->MODIFIED_FLG = true;
    const QString target = path(QStringLiteral("sea\nside \u202Egpj.png"));
    const QString shown = shownname::escaped(target);
    // The texts the Windows menu shows.
    const auto menuTexts = [&] {
        QStringList out;
        for (QAction* a : tools().menu(WINDOWS_MENU)->actions())
            out << a->text();
        return out;
    };
    dialogs->answerFile(target);
    ASSERT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(formatOf(target), "png");
    EXPECT_EQ(w->CURFILE_NAME, target);
    EXPECT_EQ(w->windowTitle(), shown);
    EXPECT_EQ(w->subWindow()->windowTitle(), shown);
    EXPECT_EQ(frame().windowTitle(), APP_CAPTION + " - " + shown);
    EXPECT_EQ(frame().statusText(0), statusCaption(shown));
    EXPECT_EQ(frame().Label1[0]->toolTip(), shown);
    EXPECT_TRUE(menuTexts().contains(shown)) << "the Windows menu";
    EXPECT_FALSE(menuTexts().contains(target));
    EXPECT_EQ(listCaptions(), (QStringList{target, path("other.png")}));
    EXPECT_LT(windowsMenu().indexOf(target), windowsMenu().indexOf(path("other.png")));

    // Found by its name: the Windows-menu tool, the next-window command, the main window.
    frame().focusChild(other);
    tools().click(target);
    EXPECT_EQ(frame().ActiveForm(), w);
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), other);
    frame().ShowNextPictureWindow();
    EXPECT_EQ(frame().ActiveForm(), w);
    frame().focusChild(other);
    EXPECT_TRUE(window->FocusWindowByCaption(target));
    EXPECT_EQ(frame().ActiveForm(), w);

    // The other window saves over that file: asked, with the name escaped, then made unique.
    frame().focusChild(other);
    dialogs->answerFile(target);
    dialogs->answerMessage(dialogs::AnswerYes);
    ASSERT_EQ(other->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{shown + " is open in another Window - Replace it?"});
    EXPECT_EQ(other->CURFILE_NAME, target);
    EXPECT_EQ(other->windowTitle(), shownname::escaped(target + "@1"));
    EXPECT_EQ(frame().windowTitle(), APP_CAPTION + " - " + shownname::escaped(target + "@1"));
    EXPECT_TRUE(menuTexts().contains(shownname::escaped(target + "@1")));
    EXPECT_FALSE(menuTexts().contains(target + "@1"));
    EXPECT_EQ(listCaptions(), (QStringList{target, target + "@1"}));
    tools().click(target);
    EXPECT_EQ(frame().ActiveForm(), w);
    tools().click(target + "@1");
    EXPECT_EQ(frame().ActiveForm(), other);
    w->unloadSelf();
    EXPECT_FALSE(windowsMenu().contains(target));
    EXPECT_EQ(listCaptions(), QStringList{target + "@1"});
}

// Every writable format's extension, in upper and lower case, writes that format's bytes (".gif" once
// wrote a BMP under that name, as GIF has no number of its own in the extension table).
TEST_F(FileCommandsTest, SaveAsWritesEveryWritableFormatByTheTypedExtension) {
    ChildFm1* w = openPicture(jpeg("photo.jpg", 40, 30));
    QDir().mkpath(path("out"));
    int written = 0;
    for (const int number : imaging::writableFormats()) {
        for (const QString& ext : imaging::formatSpec(number)->extensions) {
            if (imaging::formatForExtension(ext) != number) continue;
            const QString typed = written % 2 ? ext : ext.toLower();
            const QString target = path(QStringLiteral("out/x%1.%2").arg(number).arg(typed));
            dialogs->answerFile(target);
            EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved) << target.toStdString();
            EXPECT_TRUE(hasFormatMagic(readFile(target), number)) << target.toStdString();
            ++written;
        }
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('\n').toStdString();
    EXPECT_GE(written, static_cast<int>(imaging::writableFormats().size()) - 2); // PBM's text forms share
}

TEST_F(FileCommandsTest, SavingUnderTheNameOfAnotherOpenCaptionGetsAUniqueOne) {
    const QString a = picture("a.png");
    ChildFm1* first = openPicture(a);
    ChildFm1* second = openPicture(picture("b.png"));
    ASSERT_NE(first, second);
    // The second window saves over the first one's file: asked first, then made unique.
    dialogs->answerFile(a);
    dialogs->answerMessage(dialogs::AnswerYes);
    EXPECT_EQ(second->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{a + " is open in another Window - Replace it?"});
    EXPECT_EQ(second->windowTitle(), a + "@1");
    EXPECT_EQ(second->CURFILE_NAME, a);
    EXPECT_EQ(first->Image1->BitmapWidth(), 64) << "the other window keeps its picture";
}

TEST_F(FileCommandsTest, AnotherWindowsFileIsOnlyWrittenAfterYes) {
    const QString a = picture("a.png", 30, 20);
    ChildFm1* first = openPicture(a);
    ChildFm1* second = openPicture(jpeg("b.jpg"));
    const QByteArray before = readFile(a);
    dialogs->answerFile(a);
    dialogs->answerMessage(dialogs::AnswerNo);
    EXPECT_EQ(second->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    EXPECT_EQ(readFile(a), before);
    EXPECT_EQ(second->CURFILE_NAME, path("b.jpg"));
    EXPECT_EQ(first->Image1->BitmapWidth(), 30);
}

// Yes to the save question writes the picture's own file, not a new one in the folder of the last Save As:
// the save dialog opens on the picture's own file and asks before replacing it or making another.
TEST_F(FileCommandsTest, TheSaveQuestionOpensOnThePicturesOwnFile) {
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    const QString own = jpeg("a/photo.jpg");
    ChildFm1* w = openPicture(own);
    frame().LASTSAVE_FOLDER = path("b");
    const struct {
        const char* road;
        std::function<void()> ask;
    } roads[] = {
        {"close", [&] { EXPECT_FALSE(w->unloadSelf()); }},
        {"print", [&] { w->mnuFilePrint_Click(); }},
        {"send", [&] { w->mnuFileSend_Click(); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        w->MODIFIED_FLG = true;
        dialogs->fileRequests.clear();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->cancelFile();
        r.ask();
        ASSERT_EQ(dialogs->fileRequests.size(), 1u);
        const dialogs::FileRequest& q = dialogs->fileRequests.back();
        EXPECT_EQ(q.initDir, path("a"));
        EXPECT_EQ(q.fileName, "photo.jpg");
        EXPECT_TRUE(q.overwritePrompt);
        EXPECT_TRUE(q.createPrompt);
        EXPECT_TRUE(w->MODIFIED_FLG);
    }
    // Save As itself still starts in the folder of the last Save As, and asks before making a file there.
    dialogs->cancelFile();
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    EXPECT_EQ(lastSaveRequest().initDir, path("b"));
    EXPECT_TRUE(lastSaveRequest().createPrompt);
    EXPECT_TRUE(QDir(path("b")).isEmpty());
}

// The replace question answered as the user does: a click on Yes, or Return (No, the default) or Escape.
enum class ReplaceAnswer { Yes, ReturnKey, Escape };
void answerReplaceBox(QMessageBox* box, ReplaceAnswer a) {
    ASSERT_NE(box, nullptr);
    QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
    if (a == ReplaceAnswer::Yes)
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    else
        QTest::keyClick(focus, a == ReplaceAnswer::Escape ? Qt::Key_Escape : Qt::Key_Return);
}

// Camera names repeat in every folder: Save As of b/IMG_0001.jpg opens in the last save folder a/, which
// holds its own IMG_0001.jpg. Return in the real dialog asks a question that names the whole path and says
// it is another file than the picture's; No (Return on the box) and Escape leave both files as they were,
// Yes replaces a/ knowingly. Saving over the picture's own file names its whole path too.
TEST_F(FileCommandsTest, ReplacingASameNamedFileInAnotherFolderIsAskedByItsWholePath) {
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    const QString there = jpeg("a/IMG_0001.jpg", 90, 70);
    const QString own = jpeg("b/IMG_0001.jpg", 80, 60);
    const QByteArray thereBytes = readFile(there), ownBytes = readFile(own);
    using enum ReplaceAnswer;
    const struct {
        const char* what;
        ChildFm1::SaveStart start;
        ReplaceAnswer answer;
        QString replaced; // the file the save wrote, or none
    } rows[] = {
        {"No by Return", ChildFm1::SaveStart::LastSaveFolder, ReturnKey, {}},
        {"Escape", ChildFm1::SaveStart::LastSaveFolder, Escape, {}},
        {"Yes", ChildFm1::SaveStart::LastSaveFolder, Yes, there},
        {"the picture's own file, Yes", ChildFm1::SaveStart::OwnFile, Yes, own},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        writeFile(there, thereBytes);
        writeFile(own, ownBytes);
        ChildFm1* w = openPicture(own);
        ASSERT_NE(w, nullptr);
        frame().LASTSAVE_FOLDER = path("a");
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        ASSERT_TRUE(w->MODIFIED_FLG);
        QString offered, asked;
        bool upAfterAnswer = false;
        std::deque<AtTheScreen::Step> steps{
            [&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                ASSERT_NE(dialog, nullptr);
                offered = dialog->selectedFiles().value(0);
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                QTest::keyClick(name, Qt::Key_Return);
            },
            [&](QWidget* b) {
                auto* box = qobject_cast<QMessageBox*>(b);
                ASSERT_NE(box, nullptr);
                asked = box->text();
                answerReplaceBox(box, r.answer);
                upAfterAnswer = box->isVisible();
            }};
        // Back in the dialog after No: the user leaves it with Escape.
        if (r.answer != Yes)
            steps.push_back([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        ChildFm1::SaveOutcome outcome;
        {
            AtTheScreen user(std::move(steps));
            outcome = w->SavePictureAs(r.start);
            EXPECT_TRUE(user.allStepsTaken());
            EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
        }
        const QString target = r.start == ChildFm1::SaveStart::OwnFile ? own : there;
        EXPECT_EQ(offered, target);
        const QString expected = r.start == ChildFm1::SaveStart::OwnFile
                                     ? target + " already exists. Do you want to replace it?"
                                     : target + " already exists. It is another file than the picture's own - " +
                                           own + " Do you want to replace it?";
        EXPECT_TRUE(brokenFrom(asked, expected));
        EXPECT_FALSE(upAfterAnswer);
        EXPECT_EQ(outcome, r.replaced.isEmpty() ? ChildFm1::SaveOutcome::Cancelled : ChildFm1::SaveOutcome::Saved);
        EXPECT_EQ(readFile(there) == thereBytes, r.replaced != there) << "a/IMG_0001.jpg";
        EXPECT_EQ(readFile(own) == ownBytes, r.replaced != own) << "b/IMG_0001.jpg";
        EXPECT_EQ(w->MODIFIED_FLG, r.replaced.isEmpty());
        w->MODIFIED_FLG = false;
        EXPECT_TRUE(w->unloadSelf());
    }
}

// Two copies of the program on one photo: the other copy saved its changes after this window read the file.
// Replacing it is asked with that said; Return and Escape keep the other copy's picture, and a file the
// window wrote itself is asked about as its own again.
TEST_F(FileCommandsTest, APictureFileChangedSinceTheWindowReadItIsSaidBeforeItIsReplaced) {
    const QString own = jpeg("IMG_0002.jpg", 80, 60);
    const QByteArray read = readFile(own);
    const QString plain = own + " already exists. Do you want to replace it?";
    const QString changed = own + " already exists. It was changed since it was read here (by another program or "
                                  "another copy of this one). Do you want to replace it?";
    using enum ReplaceAnswer;
    const struct {
        const char* what;
        bool otherCopySaved;
        ReplaceAnswer answer;
    } rows[] = {
        {"unchanged, Yes", false, Yes},
        {"changed, No by Return", true, ReturnKey},
        {"changed, Escape", true, Escape},
        {"changed, Yes", true, Yes},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        writeFile(own, read);
        ChildFm1* w = openPicture(own);
        ASSERT_NE(w, nullptr);
        QByteArray onDisk = read;
        if (r.otherCopySaved) {
            // The other copy's save: another picture under the same name.
            QImage other(120, 90, QImage::Format_RGB32);
            other.fill(qRgb(10, 200, 30));
            ASSERT_TRUE(other.save(own, "JPEG"));
            onDisk = readFile(own);
            ASSERT_NE(onDisk, read);
        }
        frame().ToolBarComp1_ToolClick(QStringLiteral("ID_Flip"));
        ASSERT_TRUE(w->MODIFIED_FLG);
        // Saved twice when the first is taken: the second replaces what the window itself wrote.
        for (int save = 1; save <= (r.answer == Yes ? 2 : 1); ++save) {
            SCOPED_TRACE(save);
            QString asked;
            std::deque<AtTheScreen::Step> steps{
                [](QWidget* d) {
                    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    QTest::keyClick(name, Qt::Key_Return);
                },
                [&](QWidget* b) {
                    auto* box = qobject_cast<QMessageBox*>(b);
                    ASSERT_NE(box, nullptr);
                    asked = box->text();
                    answerReplaceBox(box, r.answer);
                }};
            if (r.answer != Yes) steps.push_back([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
            ChildFm1::SaveOutcome outcome;
            {
                AtTheScreen user(std::move(steps));
                outcome = w->SavePictureAs(ChildFm1::SaveStart::OwnFile);
                EXPECT_TRUE(user.allStepsTaken());
                EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
            }
            EXPECT_TRUE(brokenFrom(asked, r.otherCopySaved && save == 1 ? changed : plain));
            EXPECT_EQ(outcome, r.answer == Yes ? ChildFm1::SaveOutcome::Saved : ChildFm1::SaveOutcome::Cancelled);
            // The same picture written again may well be the same bytes: only the first save is told by them.
            if (save == 1) {
                EXPECT_EQ(readFile(own) == onDisk, r.answer != Yes);
            }
        }
        w->MODIFIED_FLG = false;
        EXPECT_TRUE(w->unloadSelf());
    }
}

TEST_F(FileCommandsTest, ANewPictureIsOfferedInTheWorkingFolder) {
    ChildFm1* w = openPicture(picture("blank.png"));
    QDir().mkpath(path("work"));
    G().CURRENT_FOLDER = path("work");
    w->CURFILE_NAME = "New Picture.JPG";
    dialogs->cancelFile();
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    const dialogs::FileRequest& r = lastSaveRequest();
    EXPECT_EQ(r.title, "Enter New File Name for - New Picture.JPG");
    EXPECT_EQ(r.filter, "*.JPG|*.JPG");
    EXPECT_EQ(r.fileName, "New Picture.JPG");
    EXPECT_EQ(r.initDir, path("work"));
    EXPECT_EQ(frame().LASTSAVE_FOLDER, path("work"));

    // The working folder follows the folder chosen in the dialog.
    QDir().mkpath(path("elsewhere"));
    dialogs->answerFile(path("elsewhere/New Picture.JPG"));
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(G().CURRENT_FOLDER, path("elsewhere"));
    EXPECT_EQ(formatOf(path("elsewhere/New Picture.JPG")), "jpeg");
}

// Before any folder was chosen, a new picture is offered in the explorer's folder, never in the program's
// own data folder the process works in.
TEST_F(FileCommandsTest, ANewPictureBeforeAnyChoiceIsOfferedInTheExplorersFolder) {
    ChildFm1* w = openPicture(picture("blank.png"));
    QDir().mkpath(path("shown"));
    ASSERT_TRUE(window->explorer->setCurrentFolder(path("shown")));
    ASSERT_NE(QDir::currentPath(), path("shown"));
    G().CURRENT_FOLDER.clear();
    frame().LASTSAVE_FOLDER.clear();
    w->CURFILE_NAME = "New Picture.JPG";
    dialogs->cancelFile();
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    EXPECT_EQ(lastSaveRequest().initDir, path("shown"));
}

TEST_F(FileCommandsTest, CancelChangesNothing) {
    const QString file = jpeg("keep.jpg");
    ChildFm1* w = openPicture(file);
    w->MODIFIED_FLG = true;
    const QStringList before = QDir(programDir()).entryList(QDir::Files);
    dialogs->cancelFile();
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    EXPECT_EQ(w->CURFILE_NAME, file);
    EXPECT_EQ(w->windowTitle(), file);
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_EQ(QDir(programDir()).entryList(QDir::Files), before);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

TEST_F(FileCommandsTest, QualityOutsideItsRangeSavesAtTenAndTheOptionKeepsItsValue) {
    ChildFm1* w = openPicture(jpeg("q.jpg", 120, 90));
    QByteArray expected;
    ASSERT_EQ(imaging::encode({w->Image1->bitmap().page(0)}, 10, 0, 10, false, expected), 0);
    for (int option : {0, 101}) {
        G().JPEG_QUALITY = option;
        const QString target = path(QStringLiteral("q%1.jpg").arg(option));
        dialogs->answerFile(target);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
        EXPECT_EQ(readFile(target), expected) << option;
        EXPECT_EQ(G().JPEG_QUALITY, option);
    }
}

TEST_F(FileCommandsTest, NamesAreWrittenAsTyped) {
    ChildFm1* w = openPicture(picture("src.png", 20, 10));
    for (const QString& name :
         {QStringLiteral("with blanks.png"), QStringLiteral("hash#1.png"), QStringLiteral("per%20cent.png"),
          QStringLiteral("grüß.png"), QStringLiteral("semi;colon.png"), QStringLiteral("-leading.png")}) {
        const QString target = path(name);
        dialogs->answerFile(target);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved) << name.toStdString();
        EXPECT_EQ(formatOf(target), "png") << name.toStdString();
        EXPECT_EQ(w->CURFILE_NAME, target);
    }
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// A picture shown from a file of several pages, changed and saved over its own file at the close: the file
// keeps every page, the changed one in its place (an animation's frames with their times); No leaves it
// byte for byte.
TEST_F(FileCommandsTest, SavingOverAFileOfSeveralPagesKeepsEveryPage) {
    // Pages of two colours each, top and bottom, so that a flip shows and a palette holds them exactly.
    const auto page = [](int i) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(60 * i, 200 - 50 * i, 90));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                img.setPixel(x, y, qRgb(250, 250 - 70 * i, 30 * i));
        return ImagingPage{img, 24, 100 * (i + 1)};
    };
    const struct {
        const char* what;
        const char* name;
        int format;
        int shown; // from 1
        int answer;
        bool timed;
    } rows[] = {
        {"TIFF, Yes", "pages.tif", 3, 2, dialogs::AnswerYes, false},
        {"GIF, Yes", "frames.gif", 2, 1, dialogs::AnswerYes, true},
        {"DCX, Yes", "pages.dcx", 1, 2, dialogs::AnswerYes, false},
        {"TIFF, No", "kept.tif", 3, 3, dialogs::AnswerNo, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const QString file = path(r.name);
        std::vector<ImagingPage> pages{page(0), page(1), page(2)};
        ASSERT_EQ(imaging::encodeToFile(pages, r.format, 0, 0, true, file), 0);
        const QByteArray before = readFile(file);
        G().LOAD_PAGE = r.shown;
        ChildFm1* w = openPicture(file);
        G().LOAD_PAGE = 1;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(samePictures(w->Image1->bitmap().image(), pages[size_t(r.shown - 1)].image));
        w->mnuImageFlip_Click();
        const QImage flipped = w->Image1->bitmap().image().copy();
        ASSERT_FALSE(samePictures(flipped, pages[size_t(r.shown - 1)].image));
        dialogs->answerMessage(r.answer);
        dialogs->answerFile(file);
        EXPECT_TRUE(w->unloadSelf());
        if (r.answer == dialogs::AnswerNo) {
            EXPECT_EQ(readFile(file), before);
            continue;
        }
        ImagingBitmap back;
        back.Load(file, 0, 1, ALL_PAGES);
        ASSERT_EQ(back.PageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QImage& expected = i == r.shown - 1 ? flipped : pages[size_t(i)].image;
            EXPECT_TRUE(samePictures(back.page(i).image, expected));
            if (r.timed) {
                EXPECT_EQ(back.page(i).delayMs, pages[size_t(i)].delayMs);
            }
        }
    }
}

// Where a directory entry of a TIFF's page (from 0) lies, for a test that spoils it; -1 when there is none.
qint64 tiffEntryAt(const QString& file, int page, quint16 tag) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const imaging::TiffChain chain = imaging::tiffChain(f, page + 1);
    if (int(chain.pages.size()) <= page || chain.bigTiff || chain.bigEndian) return -1;
    const qint64 dir = chain.pages[size_t(page)].offset;
    f.seek(dir);
    const QByteArray count = f.read(2);
    const int entries = uchar(count[0]) | uchar(count[1]) << 8;
    for (int i = 0; i < entries; ++i) {
        f.seek(dir + 2 + 12 * i);
        const QByteArray e = f.read(2);
        if ((uchar(e[0]) | uchar(e[1]) << 8) == tag) return dir + 2 + 12 * i;
    }
    return -1;
}

// The bytes of a page's strips (from 0) as they lie in the file.
QByteArray tiffStripBytes(const QString& file, int page) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes;
    for (const auto& [at, length] : kvtest::tiffStrips(file, page)) {
        f.seek(at);
        bytes += f.read(length);
    }
    return bytes;
}

// A TIFF written by another program, its first page changed and saved over at the close: the other pages
// are copied as they lie in the file, whatever they hold (a page whose strips are spoiled, a page of a
// billion pixels), the changed one written with the file's own compression; a page whose strips cannot be
// reached fails the save with its message and the file stays as it was.
TEST_F(FileCommandsTest, SavingOverATiffKeepsEveryPageOrTheWholeFile) {
    const auto small = [](int i) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(QColor(i % 251, (i * 7) % 253, 90));
        img.setPixel(0, 0, qRgb(255, 255, 0));
        return img;
    };
    const auto noisy = noisyPicture;
    enum class Damage { None, Strips, StripOffset };
    struct Case {
        const char* what;
        std::vector<kvtest::TiffPage> pages;
        int compression;
        Damage damage; // done to page 2 (index 1)
        QString reason; // the save fails and the file is left, with this reason
    };
    const auto pagesOf = [](const std::vector<QImage>& pictures) {
        std::vector<kvtest::TiffPage> pages;
        for (const QImage& p : pictures)
            pages.push_back({p, {}});
        return pages;
    };
    std::vector<QImage> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(small(i));
    const std::vector<QImage> three{noisy(0), noisy(1), noisy(2)};
    Case cases[] = {
        {"2,000 pages, Deflate", pagesOf(many), COMPRESSION_ADOBE_DEFLATE, Damage::None, {}},
        {"3 pages, LZW", pagesOf(three), COMPRESSION_LZW, Damage::None, {}},
        // Kept as it was: the user did not touch it.
        {"3 pages, LZW, page 2's strips spoiled", pagesOf(three), COMPRESSION_LZW, Damage::Strips, {}},
        {"3 pages, LZW, page 2's strip past the end", pagesOf(three), COMPRESSION_LZW, Damage::StripOffset,
         "20007 - Error reading file - Page 2 of 3"},
        // Never decoded: copied as they are, past any budget.
        {"page 2 of 30000 x 30000", {{noisy(0), {}}, {QImage(), QSize(30000, 30000)}}, COMPRESSION_LZW,
         Damage::None, {}},
        {"page 2 of 60000 x 60000", {{noisy(0), {}}, {QImage(), QSize(60000, 60000)}}, COMPRESSION_LZW,
         Damage::None, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        const QString file = path(QStringLiteral("pages-%1.tif").arg(&c - cases));
        ASSERT_TRUE(kvtest::writeTiffPages(file, c.pages, c.compression));
        if (c.damage == Damage::Strips) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            for (const auto& [at, length] : kvtest::tiffStrips(file, 1)) {
                f.seek(at);
                f.write(QByteArray(length, '\xFF'));
            }
        } else if (c.damage == Damage::StripOffset) {
            const qint64 entry = tiffEntryAt(file, 1, 273);
            ASSERT_GT(entry, 0);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(kvtest::tiffStrips(file, 1).size(), 1u);
            f.seek(entry + 8);
            f.write(QByteArray("\xF0\xFF\xFF\x7F", 4));
        }
        // Every page is still listed.
        ASSERT_EQ(QImageReader(file).imageCount(), int(c.pages.size()));
        const QByteArray before = readFile(file);
        const int last = int(c.pages.size()) - 1;
        const QByteArray secondBefore = tiffStripBytes(file, 1), lastBefore = tiffStripBytes(file, last);
        const int lastCompression = kvtest::tiffCompression(file, last);
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        w->mnuImageFlip_Click();
        const QImage flipped = w->Image1->bitmap().image().copy();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        const bool kept = !c.reason.isEmpty();
        if (kept) dialogs->answerMessage(dialogs::AnswerOK);
        EXPECT_EQ(w->unloadSelf(), !kept);
        if (kept) {
            const QStringList failures = dialogs->messageTexts().filter("Error Saving File");
            ASSERT_EQ(failures.size(), 1);
            EXPECT_TRUE(failures[0].startsWith("Error Saving File - " + file + "\n" + c.reason))
                << failures[0].toStdString();
            EXPECT_EQ(readFile(file), before);
            // The window stayed with its change; it is let go.
            w->MODIFIED_FLG = false;
            EXPECT_TRUE(w->unloadSelf());
            continue;
        }
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
        QImageReader reader(file);
        ASSERT_EQ(reader.imageCount(), int(c.pages.size()));
        EXPECT_EQ(kvtest::tiffCompression(file, 0), c.compression);
        EXPECT_TRUE(samePictures(reader.read(), flipped));
        EXPECT_EQ(tiffStripBytes(file, 1), secondBefore);
        EXPECT_EQ(tiffStripBytes(file, last), lastBefore);
        EXPECT_EQ(kvtest::tiffCompression(file, last), lastCompression);
        if (!c.pages[size_t(last)].picture.isNull()) {
            ASSERT_TRUE(reader.jumpToImage(last));
            EXPECT_TRUE(samePictures(reader.read(), c.pages[size_t(last)].picture));
        }
    }
}

// A TIFF of pages of 16 bits a sample, one page changed and saved over: every other page keeps its bits per
// sample, samples, compression, resolution, strips or tiles and every value; the changed page keeps its
// resolution. Grey and colour, either byte order, strips and tiles.
TEST_F(FileCommandsTest, SavingOverATiffKeepsTheUntouchedPagesDepthAndEveryValue) {
    struct Case {
        const char* what;
        kvtest::TiffSampleFile file;
        int shown; // from 1
    };
    Case cases[] = {
        {"16-bit grey, LZW, page 1", {3, 300, 200, 1, 16, COMPRESSION_LZW, false, false, 300}, 1},
        {"16-bit RGB, Deflate, big-endian, page 2", {3, 120, 90, 3, 16, COMPRESSION_ADOBE_DEFLATE, true, false, 200}, 2},
        {"16-bit grey, tiles, uncompressed, page 3", {3, 150, 100, 1, 16, COMPRESSION_NONE, false, true, 150}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        const QString file = path(QStringLiteral("deep-%1.tif").arg(&c - cases));
        ASSERT_TRUE(kvtest::writeTiffSamplePages(file, c.file));
        std::vector<kvtest::TiffPageFacts> before;
        for (int i = 0; i < c.file.pages; ++i) {
            before.push_back(kvtest::tiffPageFacts(file, i));
            ASSERT_EQ(before.back().bits, 16);
            ASSERT_FALSE(before.back().data.isEmpty());
        }
        G().LOAD_PAGE = c.shown;
        ChildFm1* w = openPicture(file);
        G().LOAD_PAGE = 1;
        ASSERT_NE(w, nullptr);
        w->mnuColorInvert_Click();
        const QImage changed = w->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32);
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        // The invert works at 8 bits a sample: writing over a page of 16 bits a sample with 24 bits is asked.
        dialogs->answerMessage(dialogs::AnswerYes);
        EXPECT_TRUE(w->unloadSelf());
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
        EXPECT_EQ(dialogs->messageTexts().filter(" Bitmap Bits; the Picture would be Saved with 24 Bitmap Bits").size(), 1);

        ASSERT_EQ(QImageReader(file).imageCount(), c.file.pages);
        for (int i = 0; i < c.file.pages; ++i) {
            SCOPED_TRACE(i);
            const kvtest::TiffPageFacts after = kvtest::tiffPageFacts(file, i);
            EXPECT_FLOAT_EQ(after.xres, c.file.dpi);
            EXPECT_FLOAT_EQ(after.yres, c.file.dpi);
            if (i == c.shown - 1) {
                QImageReader reader(file);
                ASSERT_TRUE(reader.jumpToImage(i));
                const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
                ASSERT_EQ(written.size(), changed.size());
                // At most one step of eight bits apart: the changed page is written in the depth the
                // window holds it.
                int worst = 0;
                for (int y = 0; y < written.height(); ++y)
                    for (int x = 0; x < written.width(); ++x) {
                        const QRgb a = written.pixel(x, y), b = changed.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                EXPECT_LE(worst, 1);
                continue;
            }
            EXPECT_EQ(after.bits, 16);
            EXPECT_EQ(after.samples, c.file.samples);
            EXPECT_EQ(after.compression, c.file.compression);
            EXPECT_EQ(after.tiled, c.file.tiled);
            EXPECT_TRUE(after.data == before[size_t(i)].data) << "every sample kept";
        }
    }
}

// A page of a scanned TIFF (pages that say they are pages, with or without a resolution), opened, inverted
// and saved over by the Save tool: the page written says of itself what it said before (its kind, page
// number and resolution, none where it had none) in the file's compression; the other pages are kept byte
// for byte, directories and strips alike. A file of one page says the same of itself.
TEST_F(FileCommandsTest, ATiffPageSavedOverSaysOfItselfWhatItSaidBefore) {
    const auto noisy = noisyPicture;
    struct Case {
        const char* what;
        int pages;
        int compression;
        bool pageKind;
        float dpi; // 0: none
        int unit;
        int shown; // from 1
    };
    const Case cases[] = {
        {"pages, no resolution, page 3", 4, COMPRESSION_LZW, true, 0, RESUNIT_INCH, 3},
        {"pages, 200 dpi, page 2", 3, COMPRESSION_ADOBE_DEFLATE, true, 200, RESUNIT_INCH, 2},
        {"pages, 80 per centimetre, page 1", 3, COMPRESSION_NONE, true, 80, RESUNIT_CENTIMETER, 1},
        {"no page kind, 300 dpi, page 3", 3, COMPRESSION_PACKBITS, false, 300, RESUNIT_INCH, 3},
        {"one page, no resolution", 1, COMPRESSION_LZW, false, 0, RESUNIT_INCH, 1},
        {"one page as a page, 150 dpi", 1, COMPRESSION_ADOBE_DEFLATE, true, 150, RESUNIT_INCH, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        const QString file = path(QStringLiteral("scanned-%1.tif").arg(&c - cases));
        kvtest::TiffPagesSaying f;
        for (int i = 0; i < c.pages; ++i)
            f.pictures.push_back(noisy(i));
        f.compression = c.compression;
        f.pageKind = c.pageKind;
        f.dpi = c.dpi;
        f.unit = c.unit;
        ASSERT_TRUE(kvtest::writeTiffPagesSaying(file, f));
        std::vector<kvtest::TiffPageSays> before;
        std::vector<QByteArray> stripsBefore;
        for (int i = 0; i < c.pages; ++i) {
            before.push_back(kvtest::tiffPageSays(file, i));
            ASSERT_TRUE(before.back().read);
            stripsBefore.push_back(tiffStripBytes(file, i));
        }
        G().LOAD_PAGE = c.shown;
        ChildFm1* w = openPicture(file);
        G().LOAD_PAGE = 1;
        ASSERT_NE(w, nullptr);
        w->Image1->setFocus();
        w->mnuColorInvert_Click();
        ASSERT_TRUE(w->MODIFIED_FLG);
        const QImage changed = w->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32);
        dialogs->answerFile(file);
        tools().click(QStringLiteral("ID_Save"));
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
        EXPECT_FALSE(w->MODIFIED_FLG) << "saved";

        ASSERT_EQ(QImageReader(file).imageCount(), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            SCOPED_TRACE(i);
            const kvtest::TiffPageSays was = before[size_t(i)], is = kvtest::tiffPageSays(file, i);
            ASSERT_TRUE(is.read);
            EXPECT_EQ(is.hasKind, was.hasKind);
            EXPECT_EQ(is.kind, was.kind);
            EXPECT_EQ(is.hasPageNumber, was.hasPageNumber);
            EXPECT_EQ(is.pageNumber, was.pageNumber);
            EXPECT_EQ(is.pageCount, was.pageCount);
            EXPECT_EQ(is.hasXRes, c.dpi > 0) << "no resolution is written where the page had none";
            EXPECT_EQ(is.hasYRes, c.dpi > 0);
            EXPECT_EQ(is.hasUnit, was.hasUnit);
            EXPECT_FLOAT_EQ(is.xres, was.xres);
            EXPECT_FLOAT_EQ(is.yres, was.yres);
            EXPECT_EQ(is.unit, was.unit);
            EXPECT_EQ(is.compression, c.compression);
            if (i == c.shown - 1) {
                QImageReader reader(file);
                ASSERT_TRUE(reader.jumpToImage(i));
                EXPECT_TRUE(samePictures(reader.read(), changed));
            } else {
                EXPECT_EQ(tiffStripBytes(file, i), stripsBefore[size_t(i)]) << "kept byte for byte";
            }
        }
        EXPECT_TRUE(w->unloadSelf());
    }
}

// A TIFF of one page, LZW, Deflate, PackBits or uncompressed, opened and changed: saved over by the Save
// tool, saved under a new TIFF name, or converted to a TIFF by Convert File Type, it is written in the
// compression it had (an LZW file does not grow to its raw size).
TEST_F(FileCommandsTest, ATiffSavedOrConvertedKeepsTheCompressionItHad) {
    // Bands of two greys (runs of one byte, as PackBits needs them), which every compression makes small.
    QImage bands(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixel(x, y, (x / 40 + y / 30) % 2 ? qRgb(230, 230, 230) : qRgb(30, 30, 30));
    const qint64 raw = qint64(bands.width()) * bands.height() * 3;
    enum class Road { SaveOver, SaveAsNewName, Convert };
    const std::pair<int, const char*> compressions[] = {{COMPRESSION_LZW, "LZW"},
                                                        {COMPRESSION_ADOBE_DEFLATE, "Deflate"},
                                                        {COMPRESSION_PACKBITS, "PackBits"},
                                                        {COMPRESSION_NONE, "none"}};
    for (const auto& [compression, name] : compressions) {
        for (const Road road : {Road::SaveOver, Road::SaveAsNewName, Road::Convert}) {
            SCOPED_TRACE(std::string(name) + (road == Road::SaveOver        ? ", saved over"
                                              : road == Road::SaveAsNewName ? ", saved as a new name"
                                                                            : ", converted"));
            dialogs->clear();
            const QString file = path(QStringLiteral("bands-%1-%2.tif").arg(compression).arg(int(road)));
            const QString other = path(QStringLiteral("bands-%1-%2-new.tif").arg(compression).arg(int(road)));
            ASSERT_TRUE(kvtest::writeTiffPages(file, std::vector<kvtest::TiffPage>{kvtest::TiffPage{bands, {}}},
                                               compression));
            const qint64 sizeBefore = QFileInfo(file).size();
            ChildFm1* w = openPicture(file);
            ASSERT_NE(w, nullptr);
            w->mnuColorInvert_Click();
            const QImage changed = w->Image1->bitmap().image().copy();
            QString written = file;
            if (road == Road::SaveOver) {
                dialogs->answerFile(file);
                tools().click(QStringLiteral("ID_Save"));
            } else if (road == Road::SaveAsNewName) {
                written = other;
                dialogs->answerFile(other);
                tools().click(QStringLiteral("ID_Save"));
            } else {
                written = other;
                answerConvert(file, other, 3);
                G().CURFILE_PATH = file;
                w->mnuFileConvert_Click();
            }
            EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
            ASSERT_TRUE(QFileInfo(written).isFile());
            EXPECT_EQ(kvtest::tiffCompression(written, 0), compression);
            if (compression != COMPRESSION_NONE) {
                EXPECT_LT(QFileInfo(written).size(), std::max<qint64>(3 * sizeBefore, 8192))
                    << "not several times the file it was";
                EXPECT_LT(QFileInfo(written).size(), raw / 4);
            }
            EXPECT_TRUE(samePictures(QImage(written), road == Road::Convert ? bands : changed));
            w->MODIFIED_FLG = false;
            EXPECT_TRUE(w->unloadSelf());
        }
    }
}

// A picture of 16 bits a sample (PNG and TIFF, RGB and grey), flipped by its key or left as it is, saved
// over by the Save tool: the file keeps 16 bits a sample and every value, with no question, and the status
// says the picture's true depth.
TEST_F(FileCommandsTest, APictureOf16BitsASampleSavedOverKeepsEverySample) {
    constexpr int W = 40, H = 30;
    struct Row {
        const char* what;
        const char* name;
        bool tiff;
        int colourType;
        bool flip;
        const char* status;
    } rows[] = {
        {"PNG RGB, flipped", "rgb.png", false, kvtest::deep::PngRgb, true, "48 Bitmap Bits"},
        {"PNG grey, no change", "grey.png", false, kvtest::deep::PngGrey, false, "16 Bitmap Bits"},
        {"TIFF RGB, no change", "rgb.tif", true, kvtest::deep::PngRgb, false, "48 Bitmap Bits"},
        {"TIFF grey, flipped", "grey.tif", true, kvtest::deep::PngGrey, true, "16 Bitmap Bits"},
    };
    frame().show();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dialogs->clear();
        const QString file = path(QLatin1String(r.name));
        const int samples = kvtest::deep::samplesOf(r.colourType);
        if (r.tiff) {
            kvtest::TiffSampleFile f;
            f.pages = 1;
            f.width = W;
            f.height = H;
            f.samples = samples;
            ASSERT_TRUE(kvtest::writeTiffSamplePages(file, f));
        } else {
            ASSERT_TRUE(kvtest::deep::writeBytes(file, kvtest::deep::png16(W, H, r.colourType)));
        }
        const std::vector<quint16> before = kvtest::deep::fileSamples16(file, false);
        ASSERT_EQ(before.size(), size_t(W) * H * size_t(samples));
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(frame().statusText(2), r.status);
        std::vector<quint16> expected = before;
        if (r.flip) {
            w->Image1->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
            ASSERT_TRUE(w->MODIFIED_FLG) << "Ctrl Q flipped the picture";
            const size_t row = size_t(W) * size_t(samples);
            for (int y = 0; y < H; ++y)
                std::copy(before.begin() + qsizetype(row) * (H - 1 - y), before.begin() + qsizetype(row) * (H - y),
                          expected.begin() + qsizetype(row) * y);
        }
        dialogs->answerFile(file);
        tools().click(QStringLiteral("ID_Save"));
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
        EXPECT_FALSE(w->MODIFIED_FLG) << "saved";
        if (r.tiff) {
            const kvtest::TiffPageFacts facts = kvtest::tiffPageFacts(file, 0);
            EXPECT_EQ(facts.bits, 16);
            EXPECT_EQ(facts.samples, samples);
        } else {
            EXPECT_EQ(kvtest::deep::pngHeader(file).bitDepth, 16);
            EXPECT_EQ(kvtest::deep::pngHeader(file).colourType, r.colourType);
        }
        EXPECT_TRUE(kvtest::deep::fileSamples16(file, false) == expected) << "every value kept";
        EXPECT_EQ(frame().statusText(2), r.status);
        EXPECT_TRUE(w->unloadSelf());
    }
    frame().hide();
}

// A change that works at 8 bits a sample (an invert) makes a picture of 16 bits a sample one of 24 bits:
// writing it over its file is asked first, by the file's whole path and both depths. Return (the default)
// and Escape answer No and keep the file; Yes writes it; a new file is written without a question. Convert
// File Type asks the same before it writes over such a file with fewer bits.
TEST_F(FileCommandsTest, WritingFewerBitsOverAFileOf16BitsASampleIsAskedFirst) {
    kvtest::TiffSampleFile f;
    f.pages = 1;
    f.width = 40;
    f.height = 30;
    f.samples = 3;
    const QString file = path("deep.tif");
    ASSERT_TRUE(kvtest::writeTiffSamplePages(file, f));
    const QByteArray before = readFile(file);
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->mnuColorInvert_Click();
    EXPECT_EQ(frame().statusText(2), "24 Bitmap Bits") << "the invert works at 8 bits a sample";
    const QString question = "File - " + file +
                             " has 48 Bitmap Bits; the Picture would be Saved with 24 Bitmap Bits. Do you want to "
                             "Replace the File?";
    for (const bool escape : {false, true}) {
        dialogs->clear();
        dialogs->answerFile(file);
        if (escape)
            dialogs->answerEscape();
        else
            dialogs->answerDefault();
        EXPECT_EQ(w->SavePictureAs(ChildFm1::SaveStart::OwnFile), ChildFm1::SaveOutcome::Cancelled);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{question});
        EXPECT_EQ(readFile(file), before) << "the file is kept";
        EXPECT_TRUE(w->MODIFIED_FLG);
    }
    // A new file holds no samples to lose.
    dialogs->clear();
    const QString fresh = path("fresh.tif");
    dialogs->answerFile(fresh);
    EXPECT_EQ(w->SavePictureAs(ChildFm1::SaveStart::OwnFile), ChildFm1::SaveOutcome::Saved);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(kvtest::tiffPageFacts(fresh, 0).bits, 8);
    // Yes over the file of 48 bits.
    dialogs->clear();
    w->mnuColorInvert_Click();
    dialogs->answerFile(file);
    dialogs->answerMessage(dialogs::AnswerYes);
    EXPECT_EQ(w->SavePictureAs(ChildFm1::SaveStart::OwnFile), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{question});
    EXPECT_EQ(kvtest::tiffPageFacts(file, 0).bits, 8);

    // Convert File Type: a PNG of 48 bits converted onto it at 24 bits is asked; No writes nothing.
    const QString deepPng = path("deep.png");
    ASSERT_TRUE(kvtest::deep::writeBytes(deepPng, kvtest::deep::png16(40, 30, kvtest::deep::PngRgb)));
    const QByteArray pngBefore = readFile(deepPng);
    const std::vector<quint16> samplesBefore = kvtest::deep::fileSamples16(deepPng, false);
    for (const int bits : {24, 48}) {
        SCOPED_TRACE(bits);
        dialogs->clear();
        w->LEADDlg1.SaveFormat = 75;
        w->LEADDlg1.SaveBits = bits;
        answerConvert(deepPng, deepPng, 75, bits);
        dialogs->answerDefault();
        w->ConvertPictureFile(deepPng);
        const QStringList asked = dialogs->messageTexts();
        if (bits == 24) {
            EXPECT_EQ(asked, QStringList{"File - " + deepPng +
                                         " has 48 Bitmap Bits; the Picture would be Saved with 24 Bitmap Bits. Do "
                                         "you want to Replace the File?"});
            EXPECT_EQ(readFile(deepPng), pngBefore);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join("; ").toStdString();
            EXPECT_EQ(kvtest::deep::pngHeader(deepPng).bitDepth, 16) << "48 bits keep every sample";
            EXPECT_TRUE(kvtest::deep::fileSamples16(deepPng, false) == samplesBefore) << "every value kept";
        }
    }
    w->MODIFIED_FLG = false;
}

// A camera's JPEG, held turned (Exif orientation 6) or upright, shows as it was held, and saved over after a
// change keeps its Exif block (camera, date taken) with the orientation made true of the pixels written.
TEST_F(FileCommandsTest, APhotoShowsAsTheCameraWasHeldAndKeepsItsExifWhenSavedOver) {
    // Top half red, bottom half blue as the file stores it.
    QImage stored(120, 80, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    struct Case {
        const char* what;
        int orientation;
        QSize shown;
        QPoint red, blue; // where the halves show
    } cases[] = {
        {"turned right (6)", 6, {80, 120}, {70, 60}, {10, 60}},
        {"upright (1)", 1, {120, 80}, {60, 10}, {60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        const QString file = path(QStringLiteral("camera-%1.jpg").arg(c.orientation));
        ASSERT_TRUE(kvtest::writeExifJpeg(file, stored, c.orientation));
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        const QImage shown = w->Image1->bitmap().image();
        ASSERT_EQ(shown.size(), c.shown);
        EXPECT_GT(qRed(shown.pixel(c.red)), 200);
        EXPECT_GT(qBlue(shown.pixel(c.blue)), 200);
        w->mnuImageFlip_Click();
        const QImage flipped = w->Image1->bitmap().image().copy();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        EXPECT_TRUE(w->unloadSelf());
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);

        const QByteArray exif = kvtest::exifSegmentOf(readFile(file));
        ASSERT_FALSE(exif.isEmpty()) << "the Exif block is kept";
        EXPECT_TRUE(exif.contains(kvtest::kExifCamera));
        EXPECT_TRUE(exif.contains(kvtest::kExifTaken));
        EXPECT_EQ(kvtest::exifOrientation(exif), 1) << "the pixels written are upright";
        // Every viewer, honouring the orientation or not, sees what the window showed.
        for (const bool turn : {true, false}) {
            QImageReader reader(file);
            reader.setAutoTransform(turn);
            const QImage back = reader.read();
            ASSERT_EQ(back.size(), flipped.size());
            EXPECT_GT(qRed(back.pixel(c.red.x(), flipped.height() - 1 - c.red.y())), 200);
        }
    }
}

// A TIFF of ten thousand pages, its first page changed and saved over at the close: every page is kept in
// its place with the file's compression, and the window goes on painting, with the hourglass, while the
// file is written again. How long that takes and the memory it holds, here and for 100,000 pages, is
// kv_bench_manypages' (bench/manypages_bench.cpp).
TEST_F(FileCommandsTest, SavingOverATiffOfTenThousandPagesKeepsThemAllWhileTheWindowPaints) {
    constexpr int kPages = 10000;
    std::vector<kvtest::TiffPage> pages;
    std::vector<QRgb> colours;
    for (int i = 0; i < kPages; ++i) {
        QImage img(1, 1, QImage::Format_RGB32);
        colours.push_back(qRgb(i % 256, (i / 256) % 256, 90));
        img.setPixel(0, 0, colours.back());
        pages.push_back({img, {}});
    }
    const QString file = path("many.tif");
    ASSERT_TRUE(kvtest::writeTiffPages(file, pages, COMPRESSION_LZW));
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->mnuColorInvert_Click();
    ASSERT_EQ(w->Image1->bitmap().image().pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 165));

    // Paints of the picture asked for all along, counted while the hourglass is up.
    LongWorkWatch watch(w);
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(file);
    EXPECT_TRUE(w->unloadSelf());
    watch.stop();
    EXPECT_GT(watch.paints, 0);
    EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);

    colours[0] = qRgb(255, 255, 165);
    EXPECT_TRUE(kvtest::tiffFirstPixels(file) == colours);
    EXPECT_EQ(kvtest::tiffCompression(file, 0), COMPRESSION_LZW);
    EXPECT_EQ(kvtest::tiffCompression(file, kPages - 1), COMPRESSION_LZW);
}

// The address space the process has mapped, in bytes.
qint64 mappedBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// A limit of address space for the length of a scope: what is mapped now and `room` more.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(qint64 room) {
        getrlimit(RLIMIT_AS, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = rlim_t(mappedBytes() + room);
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }

  private:
    rlimit m_before{};
};

// TIFFs whose second page names its data again and again (hand-made, classic and BigTIFF), their first page
// changed and saved over at the close: each block and directory is written once, so the file written holds
// about what the old one held; a page whose strips overlap (more data named than the file holds) is refused
// with its message and the file kept byte for byte. A page of thousands of entries each naming the whole
// file is saved within a limit of address space far below what those values add up to.
TEST_F(FileCommandsTest, SavingOverATiffThatNamesItsDataOverAndOverWritesWhatItHolds) {
    using kvtest::TiffFanout;
    const QString refused = "20009 - Invalid file format - Page 2 of 2 names more data than the file holds";
    struct Case {
        const char* what;
        TiffFanout kind;
        bool big;
        int n;
        qint64 block;
        QString reason;       // the save is refused with it, the file kept
        qint64 addressRoom;   // a limit of address space past what is mapped, or 0
    } cases[] = {
        {"1,000 strips naming one block", TiffFanout::SameStrip, false, 1000, 50000, {}, 0},
        {"1,000 strips naming one block, BigTIFF", TiffFanout::SameStrip, true, 1000, 50000, {}, 0},
        {"1,000 overlapping strips", TiffFanout::OverlappingStrips, false, 1000, 50000, refused, 0},
        {"1,000 overlapping strips, BigTIFF", TiffFanout::OverlappingStrips, true, 1000, 50000, refused, 0},
        {"a sub-directory named 100 times, naming itself", TiffFanout::SubDirectories, false, 100, 1000, {}, 0},
        {"a sub-directory named 100 times, naming itself, BigTIFF", TiffFanout::SubDirectories, true, 100, 1000,
         {}, 0},
        {"600 entries naming the whole file", TiffFanout::WholeFileEntries, false, 600, 1 << 20, {},
         qint64(384) << 20},
        {"600 entries naming the whole file, BigTIFF", TiffFanout::WholeFileEntries, true, 600, 1 << 20, {},
         qint64(384) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        const QString file = path(QStringLiteral("fanout-%1.tif").arg(&c - cases));
        const QByteArray before = kvtest::hostileTiff(c.kind, c.big, c.n, c.block);
        kvtest::writeFile(file, before);
        ASSERT_EQ(QImageReader(file).imageCount(), 2);
        // (libtiff reads every value of a page's entries: only the pages of strips are read through it.)
        const bool strips = c.kind == TiffFanout::SameStrip;
        const auto stripsBefore = strips ? kvtest::tiffStrips(file, 1) : decltype(kvtest::tiffStrips(file, 1)){};
        ASSERT_TRUE(!strips || !stripsBefore.empty());
        const QByteArray blockBefore = strips ? before.mid(stripsBefore.front().first, c.block) : QByteArray();
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        w->mnuImageFlip_Click();
        const QImage flipped = w->Image1->bitmap().image().copy();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        const bool kept = !c.reason.isEmpty();
        if (kept) dialogs->answerMessage(dialogs::AnswerOK);
        {
            std::optional<AddressSpaceLimit> limit;
            if (c.addressRoom > 0) limit.emplace(c.addressRoom);
            EXPECT_EQ(w->unloadSelf(), !kept);
        }
        if (kept) {
            const QStringList failures = dialogs->messageTexts().filter("Error Saving File");
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0], "Error Saving File - " + file + "\n" + c.reason);
            EXPECT_EQ(readFile(file), before);
            w->MODIFIED_FLG = false;
            EXPECT_TRUE(w->unloadSelf());
            continue;
        }
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
        const qint64 written = QFileInfo(file).size();
        EXPECT_LE(written, 2 * before.size()) << written << " bytes written for " << before.size();
        QImageReader reader(file);
        ASSERT_EQ(reader.imageCount(), 2);
        EXPECT_TRUE(samePictures(reader.read(), flipped));
        if (strips) {
            const auto after = kvtest::tiffStrips(file, 1);
            ASSERT_EQ(after.size(), size_t(c.n));
            for (const auto& strip : after)
                EXPECT_EQ(strip, after.front());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            f.seek(after.front().first);
            EXPECT_EQ(f.read(c.block), blockBefore);
        }
    }
}

// An animation of 100,000 frames of one pixel (2.3 MB), its first frame changed and saved over at the close
// under limits of address space far below what ImageMagick takes for so many frames (about 60 KB each): the
// save ends with the out-of-memory box and the file is kept byte for byte; the program goes on, and another
// window's picture is saved afterwards.
TEST_F(FileCommandsTest, SavingOverAnAnimationOfAHundredThousandFramesUnderAMemoryLimitSaysOutOfMemory) {
    const QString file = path("frames.gif");
    const QByteArray before = kvtest::anim::gifOfFrames(100000);
    kvtest::writeFile(file, before);
    const QString other = jpeg("other.jpg");
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->mnuColorInvert_Click();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(file);
    dialogs->answerMessage(dialogs::AnswerOK);
    {
        // The frames are read in the decoder helper and written here: both run short.
        const imaging::HelperLimits saved = imaging::decoderLimits();
        imaging::HelperLimits limits = saved;
        limits.addressSpace = qint64(1) << 30;
        imaging::setDecoderLimits(limits);
        const AddressSpaceLimit limit(qint64(768) << 20);
        EXPECT_FALSE(w->unloadSelf());
        imaging::setDecoderLimits(saved);
    }
    const QStringList failures = dialogs->messageTexts().filter("Error Saving File");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Error Saving File - " + file + "\n20001 - ")) << failures[0].toStdString();
    EXPECT_EQ(readFile(file), before);
    w->MODIFIED_FLG = false;
    EXPECT_TRUE(w->unloadSelf());

    dialogs->clear();
    ChildFm1* next = openPicture(other);
    ASSERT_NE(next, nullptr);
    next->mnuImageFlip_Click();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(other);
    EXPECT_TRUE(next->unloadSelf());
    EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
}

// A page written with JPEG keeps it when replaced; a page libtiff does not read (so Qt's reader counts one
// page fewer) is still a page of the file and is kept.
TEST_F(FileCommandsTest, SavingOverATiffKeepsEachPagesCompressionAndEveryPageOfTheFile) {
    {
        const QString file = path("jpeg pages.tif");
        ASSERT_TRUE(kvtest::writeTiffPages(file, {{noisePicture(300, 200, 1), {}}, {noisePicture(300, 200, 2), {}}},
                                           COMPRESSION_JPEG));
        ASSERT_EQ(kvtest::tiffCompression(file, 0), COMPRESSION_JPEG);
        const qint64 size = QFileInfo(file).size();
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        w->mnuImageFlip_Click();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        EXPECT_TRUE(w->unloadSelf());
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
        EXPECT_EQ(kvtest::tiffCompression(file, 0), COMPRESSION_JPEG);
        EXPECT_EQ(kvtest::tiffCompression(file, 1), COMPRESSION_JPEG);
        EXPECT_LT(QFileInfo(file).size(), 2 * size);
    }
    {
        // Page 2 lacks its height: libtiff (and so Qt's reader) stops before it.
        const QString file = path("page without height.tif");
        kvtest::writeFile(file, kvtest::hostileTiff(kvtest::TiffFanout::SameStrip, false, 1, 256));
        const qint64 entry = tiffEntryAt(file, 1, 257);
        ASSERT_GT(entry, 0);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(entry);
            f.write(QByteArray("\xE8\xFD", 2));
        }
        ASSERT_EQ(QImageReader(file).imageCount(), 1) << "Qt's reader reads the second page now";
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        w->mnuImageFlip_Click();
        dialogs->clear();
        dialogs->answerMessage(dialogs::AnswerYes);
        dialogs->answerFile(file);
        EXPECT_TRUE(w->unloadSelf());
        EXPECT_EQ(dialogs->messageTexts().filter("Error").size(), 0);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(imaging::tiffChain(f, 10).pages.size(), 2u);
    }
}

// A TIFF whose second page's reduced picture does not fit the disk: the save stops at the write that found
// no room, says so and keeps the file.
TEST_F(FileCommandsTest, SavingOverATiffOnAFullDiskStopsAtTheFirstWriteThatFails) {
    SmallDisk disk(qint64(4) << 20);
    KV_REQUIRE_MOUNTED(disk);
    const QString file = disk.path("reduced.tif");
    const QByteArray before = kvtest::hostileTiff(kvtest::TiffFanout::BigSubDirectory, false, 1, qint64(3) << 20 >> 1);
    kvtest::writeFile(file, before);
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    w->mnuImageFlip_Click();
    ASSERT_TRUE(disk.fill(before.size() / 2));
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(file);
    dialogs->answerMessage(dialogs::AnswerOK);
    EXPECT_FALSE(w->unloadSelf());
    EXPECT_EQ(dialogs->messageTexts().filter("Error Saving File"),
              QStringList{"Error Saving File - " + file + "\n61 - Disk full"});
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(disk.files(), QStringList{"reduced.tif"});
    w->MODIFIED_FLG = false;
    EXPECT_TRUE(w->unloadSelf());
}

// A picture of twelve megapixels saved as PNG (seconds on one core): the window goes on painting, with the
// hourglass, while the file is written, and a close meanwhile waits; the file holds every pixel.
TEST_F(FileCommandsTest, SavingABigPictureLeavesTheWindowPainting) {
    const QImage img = noisePicture(4000, 3000, 12345);
    const QString source = path("noise.bmp");
    ASSERT_TRUE(img.save(source));
    ChildFm1* w = openPicture(source);
    ASSERT_NE(w, nullptr);
    LongWorkWatch watch(w, [this] { tools().click("ID_Close"); });
    const QString target = path("noise.png");
    dialogs->answerFile(target);
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    watch.stop();
    EXPECT_GT(watch.paints, 0);
    EXPECT_TRUE(watch.stayed) << "the window stays while its picture is written";
    EXPECT_FALSE(w->longWorkRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(QImage(target).convertToFormat(QImage::Format_RGB32), img);
}

TEST_F(FileCommandsTest, ATargetThatCannotBeWrittenKeepsTheOldFile) {
    ChildFm1* w = openPicture(jpeg("src.jpg"));
    w->MODIFIED_FLG = true;
    const QString regular = picture("plain.png");
    const QString existing = path("old.CMP");
    writeFile(existing, "old bytes");
    struct Case {
        const char* what;
        QString target;
        QString reason;
    } cases[] = {
        {"a path below a regular file", regular + "/x.png", "76 - Path not found"},
        {"a format nothing here writes", existing, "20009 - Invalid file format"},
    };
    for (const Case& c : cases) {
        dialogs->clear();
        dialogs->answerFile(c.target);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Failed) << c.what;
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Saving File - " + c.target + "\n" + c.reason})
            << c.what;
        EXPECT_EQ(w->CURFILE_NAME, path("src.jpg")) << c.what;
        EXPECT_TRUE(w->MODIFIED_FLG) << c.what;
    }
    EXPECT_EQ(readFile(existing), "old bytes");
    EXPECT_EQ(frame().LASTSAVE_FOLDER, programDir()) << "set before saving, also when it fails";
    if (kvtest::permissionsRefuse("a save into a read-only folder")) {
        QDir().mkpath(path("ro"));
        writeFile(path("ro/there.png"), "kept");
        QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        dialogs->answerFile(path("ro/there.png"));
        dialogs->answerMessage(dialogs::AnswerOK);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Failed);
        EXPECT_EQ(readFile(path("ro/there.png")), "kept");
        QFile::setPermissions(path("ro"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// A picture saved over on a disk without the room for it, or on a read-only one: the message says why and
// the file keeps every byte it had (it was once left empty or cut, with no message).
TEST_F(FileCommandsTest, SavingOverOnAFullOrReadOnlyDiskSaysWhyAndKeepsTheFile) {
    QImage photo(900, 700, QImage::Format_RGB32);
    QRandomGenerator noise(3);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, noise.generate() | 0xFF000000u);
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(qRgb(10, 200, 30));
    struct Case {
        const char* what;
        QImage picture;
        const char* name;
        bool readOnly;
        double room; // of the file's size, left free before the save
        const char* reason;
    } cases[] = {
        {"a small PNG, no room", small, "flip.png", false, 0, "61 - Disk full"},
        {"a photo, less room than it takes", photo, "photo.jpg", false, 0.2, "61 - Disk full"},
        {"a small PNG, read-only", small, "flip.png", true, 0, "70 - Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(qint64(8) << 20);
        KV_REQUIRE_MOUNTED(disk);
        const QString file = disk.path(QLatin1String(c.name));
        ASSERT_TRUE(c.picture.save(file, nullptr, 95));
        const QByteArray before = readFile(file);
        ChildFm1* w = openPicture(file);
        ASSERT_NE(w, nullptr);
        w->mnuImageFlip_Click();
        ASSERT_TRUE(w->MODIFIED_FLG);
        if (c.readOnly)
            ASSERT_TRUE(disk.makeReadOnly());
        else
            ASSERT_TRUE(disk.fill(qint64(before.size() * c.room)));
        dialogs->clear();
        dialogs->answerFile(file);
        dialogs->answerMessage(dialogs::AnswerOK);
        EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Failed);
        EXPECT_EQ(dialogs->messageTexts().last(), "Error Saving File - " + file + "\n" + c.reason);
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(disk.files(), QStringList{QLatin1String(c.name)});
        EXPECT_TRUE(w->MODIFIED_FLG) << "the change is still the window's to save";
        w->MODIFIED_FLG = false;
        EXPECT_TRUE(w->unloadSelf());
    }
}

TEST_F(FileCommandsTest, APictureFromAnAddressOffersItsFileNameAndKeepsTheAddressOnCancel) {
    TinyHttpServer server;
    server.respond("/p/a.jpg?x=1", okResponse(pngBytes()));
    const QString address = server.url("/p/a.jpg") + "?x=1";
    G().URLLOAD_FLG = true;
    ChildFm1* w = qobject_cast<ChildFm1*>(open(address));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !w->URLPENDING_FLG; }));
    w->Form_Activate();
    ASSERT_EQ(w->CURFILE_NAME, address);
    QDir().mkpath(path("here"));
    G().CURRENT_FOLDER = path("here");

    dialogs->cancelFile();
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Cancelled);
    EXPECT_EQ(lastSaveRequest().fileName, "a.jpg");
    EXPECT_EQ(lastSaveRequest().initDir, path("here"));
    EXPECT_EQ(lastSaveRequest().filter, "*.JPG|*.JPG");
    EXPECT_EQ(w->CURFILE_NAME, address);

    // Delete and rename have no file to work on.
    window->lastSeam.clear();
    w->mnuFileDelete_Click();
    w->mnuFileRename_Click();
    EXPECT_TRUE(window->lastSeam.isEmpty());

    dialogs->answerFile(path("here/a.jpg"));
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(w->CURFILE_NAME, path("here/a.jpg"));
    EXPECT_EQ(formatOf(path("here/a.jpg")), "jpeg");
}

TEST_F(FileCommandsTest, AnAddressWithoutAFileNameOffersPicture) {
    ChildFm1* w = openPicture(picture("x.png"));
    for (const char* address :
         {"http://127.0.0.1:9/", "http://127.0.0.1:9/dir/..", "https://127.0.0.1:9/a%2Fb"}) {
        w->CURFILE_NAME = QString::fromLatin1(address);
        dialogs->cancelFile();
        w->SavePictureAs();
        const QString offered = lastSaveRequest().fileName;
        EXPECT_FALSE(offered.contains('/')) << address;
        EXPECT_FALSE(offered.isEmpty()) << address;
    }
    w->CURFILE_NAME = "http://127.0.0.1:9/";
    dialogs->cancelFile();
    w->SavePictureAs();
    EXPECT_EQ(lastSaveRequest().fileName, "Picture.JPG");
}

TEST_F(FileCommandsTest, TheCopyRoadNeverReplacesAFile) {
    ChildFm1* w = openPicture(picture("shown.png"));
    // A window whose file is of a sound class takes the copy road.
    const QString sound = path("tune.WAV");
    writeFile(sound, "RIFF sound bytes");
    w->CURFILE_NAME = sound;

    dialogs->answerFile(sound);
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Failed);
    EXPECT_FALSE(lastSaveRequest().overwritePrompt) << "no replace question on the copy road";
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Cannot Replace Same File if not a Picture - " + sound});

    const QString existing = path("there.WAV");
    writeFile(existing, "someone else's");
    dialogs->clear();
    dialogs->answerFile(existing);
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Failed);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"Error Copying File - " + existing +
                                                   "\nA File with this Name already exists - " + existing});
    EXPECT_EQ(readFile(existing), "someone else's");

    dialogs->clear();
    const QString fresh = path("copy.WAV");
    dialogs->answerFile(fresh);
    EXPECT_EQ(w->SavePictureAs(), ChildFm1::SaveOutcome::Saved);
    EXPECT_EQ(readFile(fresh), "RIFF sound bytes");
    EXPECT_EQ(w->CURFILE_NAME, sound) << "a copy changes nothing of the window";
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // No temporary file is left beside the copies.
    EXPECT_TRUE(QDir(programDir()).entryList({".kolvane-copy-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// ------------------------------------------------------------------------------------------------ Convert

struct ConvertScript {
    QString source;
    int page = 1;
    QString target;
    int format = 3;
    QString openTitle, saveTitle;
    int openIndex = 0;
    QString saveDir;
    int frameLeftDuringDialogs = -1;
};

class ConvertTest : public FileCommandsTest {
  protected:
    // Answers the two dialogs of one conversion; an empty source or target cancels that dialog.
    void script(ConvertScript& s) {
        dialogs->answerModal([this, &s](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            s.openTitle = open.windowTitle();
            s.openIndex = open.filterIndex();
            s.frameLeftDuringDialogs = frame().x();
            if (s.source.isEmpty()) return int(QDialog::Rejected);
            open.setFileName(s.source);
            open.setPage(s.page);
            return int(QDialog::Accepted);
        });
        if (s.source.isEmpty()) return; // the open dialog's cancel ends the command
        dialogs->answerModal([&s](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            s.saveTitle = save.windowTitle();
            s.saveDir = save.browser()->directory().absolutePath();
            if (s.target.isEmpty()) return int(QDialog::Rejected);
            save.setFormat(s.format);
            save.setFileName(s.target);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ConvertTest, BmpToTiffWithBothTitlesAndTheWindowUntouched) {
    const QString shown = jpeg("shown.jpg");
    ChildFm1* w = openPicture(shown);
    w->MODIFIED_FLG = true;
    const qint64 handle = w->Image1->Bitmap();
    const QString bmp = picture("src.bmp", 40, 30);
    frame().move(300, 40);
    ConvertScript s;
    s.source = bmp;
    QDir().mkpath(path("conv"));
    s.target = path("conv/out.tif");
    script(s);
    G().CURFILE_PATH = shown;
    w->mnuFileConvert_Click();

    EXPECT_EQ(s.openTitle, "Convert From..." + shown);
    EXPECT_EQ(s.saveTitle, "Save File");
    EXPECT_EQ(s.openIndex, 1) << "the JPEG entry for a .jpg file";
    EXPECT_LE(s.frameLeftDuringDialogs, 1) << "the frame stands at the left while the dialogs are open";
    EXPECT_EQ(frame().x(), 300);
    EXPECT_EQ(formatOf(s.target), "tiff");
    EXPECT_EQ(QImage(s.target).size(), QSize(40, 30));
    EXPECT_EQ(G().LASTCONVERT_FOLDER, path("conv"));
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(w->Image1->Bitmap(), handle);
    EXPECT_EQ(w->CURFILE_NAME, shown);
    EXPECT_TRUE(w->MODIFIED_FLG);
    EXPECT_FALSE(w->Image3->bitmap().hasBitmap()) << "the work area gives its memory back";

    // The next conversion's save dialog starts in the last conversion's folder.
    ConvertScript again; // the save dialog cancelled
    again.source = bmp;
    script(again);
    w->mnuFileConvert_Click();
    EXPECT_EQ(QDir(again.saveDir), QDir(path("conv")));
}

TEST_F(ConvertTest, TheFilterEntryFollowsTheExtension) {
    EXPECT_EQ(GetFilterIndex("*.TIF"), 2);
    EXPECT_EQ(GetFilterIndex("*.XYZ"), 1);
    for (const auto& [name, index] : {std::pair{"a.TIF", 2}, std::pair{"a.xyz", 1}, std::pair{"a.png", 15}}) {
        ChildFm1* w = openPicture(picture("plain.png"));
        ConvertScript s;
        script(s);
        w->ConvertPictureFile(path(name));
        EXPECT_EQ(s.openIndex, index) << name;
    }
}

// The save dialog's replace question over a photo that is there: the whole path, a word that it is another
// file than the one converted, No the default, and Escape a No. Typed into the dialog and answered as a user
// does: Return on the typed path, then Return (or Escape) on the box; the photo stays byte for byte, and the
// dialog stays up for another name (then cancelled). Yes replaces it.
TEST_F(ConvertTest, ReturnReturnOverAnExistingPhotoKeepsIt) {
    const QString photo = jpeg("photo.jpg", 160, 120);
    const QByteArray before = readFile(photo);
    const QString source = picture("small.png", 80, 60);
    ChildFm1* w = openPicture(source);
    const struct {
        const char* what;
        std::function<void()> answer;
        int answered;
        bool replaced;
    } cases[] = {
        {"Return", [&] { dialogs->answerDefault(); }, kv::dialogs::AnswerNo, false},
        {"Escape", [&] { dialogs->answerEscape(); }, kv::dialogs::AnswerNo, false},
        {"Yes", [&] { dialogs->answerMessage(kv::dialogs::AnswerYes); }, kv::dialogs::AnswerYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        bool stillUp = false;
        dialogs->answerModal([&](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            open.setFileName(source);
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([&](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.show();
            auto* name = save.browser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(name, nullptr);
            if (!name) return int(QDialog::Rejected);
            name->setFocus();
            name->selectAll();
            // The whole path in the name box (the box's name completer would take typed keys offscreen).
            name->setText(photo);
            c.answer();
            QTest::keyClick(save.focusWidget() ? save.focusWidget() : name, Qt::Key_Return);
            stillUp = save.result() != QDialog::Accepted && save.browser()->isVisible();
            // Kept: the user leaves the dialog with Cancel.
            return save.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        G().CURFILE_PATH = source;
        w->mnuFileConvert_Click();
        const auto asked = dialogs->messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, kv::dialogs::replacePromptText(photo, source));
        EXPECT_TRUE(asked[0].text.contains(photo));
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("another file than the picture's own - ") + source));
        EXPECT_EQ(asked[0].answer, c.answered);
        if (c.replaced) {
            EXPECT_EQ(QImage(photo).size(), QSize(80, 60));
        } else {
            EXPECT_TRUE(stillUp) << "No leaves the dialog up for another name";
            EXPECT_EQ(readFile(photo), before);
        }
    }
}

// The file converted typed as the target, the same path or another name of the same file (a link): refused
// before anything is written, whatever a replace question would have been answered; the dialog stays up for
// another name. A TIFF of four pages converted from its first would otherwise keep that page alone.
TEST_F(ConvertTest, TheFileConvertedIsNeverItsOwnTarget) {
    const QString photo = jpeg("photo.jpg", 160, 120);
    const QString pages = path("pages.tif");
    std::vector<TiffPage> four;
    for (QRgb c : {qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 220), qRgb(240, 240, 0)}) {
        QImage img(50, 40, QImage::Format_RGB32);
        img.fill(c);
        four.push_back({img, {}});
    }
    ASSERT_TRUE(writeTiffPages(pages, four, COMPRESSION_LZW));
    ASSERT_TRUE(QFile::link(pages, path("link.tif")));
    ChildFm1* w = openPicture(picture("shown.png", 30, 20));
    const struct {
        const char* what;
        QString source;
        QString typed;
        int format;
    } rows[] = {
        {"a photo over itself", photo, photo, 10},
        {"a TIFF of four pages over itself", pages, pages, 3},
        {"a TIFF through a link to it", pages, path("link.tif"), 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const QByteArray before = readFile(r.source);
        dialogs->clear();
        bool stillUp = false;
        dialogs->answerModal([&](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            open.setFileName(r.source);
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([&](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.show();
            save.setFormat(r.format);
            auto* name = save.browser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(name, nullptr);
            if (!name) return int(QDialog::Rejected);
            name->setFocus();
            name->selectAll();
            name->setText(r.typed);
            // A replace question, were one asked, is answered Yes.
            dialogs->answerMessage(kv::dialogs::AnswerYes);
            QTest::keyClick(name, Qt::Key_Return);
            stillUp = save.result() != QDialog::Accepted && save.browser()->isVisible();
            return save.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        G().CURFILE_PATH = r.source;
        w->mnuFileConvert_Click();
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{kv::dialogs::runInputText(r.source, QStringLiteral("a Converted File"))});
        EXPECT_TRUE(stillUp) << "the dialog stays for another name";
        EXPECT_TRUE(readFile(r.source) == before) << "the file converted is as it was";
    }
    EXPECT_EQ(QImageReader(pages).imageCount(), 4);
}

TEST_F(ConvertTest, BothDialogsCancelledWriteNothing) {
    ChildFm1* w = openPicture(picture("p.png"));
    frame().move(250, 30);
    const QStringList before = QDir(programDir()).entryList(QDir::Files);
    ConvertScript first; // the open dialog cancelled
    script(first);
    w->mnuFileConvert_Click();
    ConvertScript second; // the save dialog cancelled
    second.source = path("p.png");
    script(second);
    w->mnuFileConvert_Click();
    EXPECT_EQ(second.saveTitle, "Save File");
    EXPECT_EQ(QDir(programDir()).entryList(QDir::Files), before);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(frame().x(), 250);
}

TEST_F(ConvertTest, ATargetWithoutExtensionGetsTheChosenFormats) {
    ChildFm1* w = openPicture(jpeg("p.jpg"));
    ConvertScript s;
    s.source = path("p.jpg");
    s.target = path("noext");
    s.format = 75;
    script(s);
    w->mnuFileConvert_Click();
    EXPECT_EQ(formatOf(path("noext.PNG")), "png");
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
}

// The save dialog of a conversion keeps the last conversion's format, and shows its type with it. A name typed
// with the extension of another format is written in that format (as Save As does): "conv54.png" typed
// while the kept format is JPEG is a PNG file. A type chosen from the list with the arrow keys and a name
// typed without an extension: the name gets that type's extension and is written in its format.
TEST_F(ConvertTest, TheTypedExtensionOrTheChosenTypeDecidesTheFormat) {
    ChildFm1* w = openPicture(picture("src.png", 40, 30));
    ConvertScript first;
    first.source = path("src.png");
    first.target = path("first.jpg");
    first.format = 10;
    script(first);
    w->mnuFileConvert_Click();
    ASSERT_EQ(formatOf(path("first.jpg")), "jpeg");

    struct Typed {
        const char* what;
        QString name;     // typed into the name box
        int typeSteps;    // Down keys on the file type list before
        QString written;  // the file the conversion writes
        QByteArray format;
        int openFormat;   // the format the dialog opens with: the last conversion's
        const char* openType;
    };
    const Typed rows[] = {
        {"a typed .png over the kept JPEG", path("conv54.png"), 0, path("conv54.png"), "png", 10, "*.JPG"},
        {"the BMP type chosen, a name without extension", path("conv55"), 2, path("conv55.BMP"), "bmp", 75,
         "*.PNG"},
    };
    for (const Typed& r : rows) {
        SCOPED_TRACE(r.what);
        int formatAtOpen = 0;
        QString typeAtOpen;
        dialogs->answerModal([&](QDialog& d) {
            dynamic_cast<ImagingOpenDialog&>(d).setFileName(path("src.png"));
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([&](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.show();
            formatAtOpen = save.format();
            typeAtOpen = save.browser()->selectedNameFilter();
            auto* types = save.browser()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = save.browser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(types, nullptr);
            EXPECT_NE(name, nullptr);
            if (!types || !name) return int(QDialog::Rejected);
            // From the first type, as a user picks one.
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < r.typeSteps; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            name->selectAll();
            name->setText(r.name);
            QTest::keyClick(name, Qt::Key_Return);
            return save.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        G().CURFILE_PATH = path("src.png");
        w->mnuFileConvert_Click();
        EXPECT_EQ(formatAtOpen, r.openFormat) << "the last conversion's format";
        EXPECT_TRUE(typeAtOpen.contains(r.openType)) << typeAtOpen.toStdString() << ": its type shown with it";
        EXPECT_EQ(formatOf(r.written), r.format);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    }
}

// A big picture's conversion (seconds on one core) leaves the window painting under the hourglass; closing the
// window meanwhile is refused, and the converted file has every pixel.
TEST_F(ConvertTest, ABigPictureIsConvertedWhileTheWindowPaints) {
    const QImage img = noisePicture(4000, 3000, 777);
    const QString source = path("noise.bmp");
    ASSERT_TRUE(img.save(source));
    ChildFm1* w = openPicture(picture("shown.png"));
    ASSERT_NE(w, nullptr);
    LongWorkWatch watch(w, [this] { tools().click("ID_Close"); });
    ConvertScript s;
    s.source = source;
    s.target = path("noise.png");
    s.format = 75;
    script(s);
    w->mnuFileConvert_Click();
    watch.stop();
    EXPECT_GT(watch.paints, 0);
    EXPECT_TRUE(watch.stayed) << "the window stays while the file is converted";
    EXPECT_FALSE(w->longWorkRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(QImage(path("noise.png")).convertToFormat(QImage::Format_RGB32), img);
    EXPECT_FALSE(w->Image3->bitmap().hasBitmap());
}

TEST_F(ConvertTest, FailuresNameTheWindowsFile) {
    const QString shown = picture("shown.png");
    ChildFm1* w = openPicture(shown);
    writeFile(path("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
    // A PNG header that claims 100000 x 100000 pixels.
    QByteArray huge = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000186A0000186A00802000000");
    huge += QByteArray(4, '\0');
    writeFile(path("huge.png"), huge);
    struct Case {
        const char* what;
        QString source;
        QString target;
    } cases[] = {
        {"damaged", path("damaged.jpg"), path("o1.tif")},
        {"missing", path("missing.bmp"), path("o2.tif")},
        {"huge", path("huge.png"), path("o3.tif")},
        {"target folder missing", shown, path("no/such/folder/o4.tif")},
    };
    for (const Case& c : cases) {
        dialogs->clear();
        ConvertScript s;
        s.source = c.source;
        s.target = c.target;
        script(s);
        w->mnuFileConvert_Click();
        EXPECT_EQ(dialogs->messageTexts(),
                  QStringList{"Error Occurred for File - " + shown + " during Conversion"})
            << c.what;
        EXPECT_FALSE(QFileInfo::exists(c.target)) << c.what;
    }
}

TEST_F(ConvertTest, LzwFailureHasItsOwnMessage) {
    ChildFm1* w = openPicture(picture("p.png"));
    ChildFm1::injectConvertError(IMG_ERR_LZW);
    ConvertScript s;
    s.source = path("p.png");
    s.target = path("o.tif");
    script(s);
    w->mnuFileConvert_Click();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"GIF/TIFF - LZW Format not Supported"});
}

TEST_F(ConvertTest, ThePageChosenIsConvertedWithTheRest) {
    // A three-page TIFF written through the layer.
    ImagingBitmap pages;
    pages.CreateBitmap(10, 10, 24);
    ImagingBitmap second;
    second.CreateBitmap(20, 20, 24);
    ImagingBitmap third;
    third.CreateBitmap(30, 30, 24);
    const QString multi = path("multi.tif");
    {
        std::vector<ImagingPage> all{pages.page(0), second.page(0), third.page(0)};
        QByteArray bytes;
        ASSERT_EQ(imaging::encode(all, 3, 0, 0, true, bytes), 0);
        writeFile(multi, bytes);
    }
    ChildFm1* w = openPicture(picture("p.png"));
    ConvertScript s;
    s.source = multi;
    s.page = 3;
    s.target = path("page3.png");
    s.format = 75;
    script(s);
    w->mnuFileConvert_Click();
    EXPECT_EQ(G().LOAD_PAGE, 3);
    EXPECT_EQ(QImage(path("page3.png")).size(), QSize(30, 30));
}

TEST_F(ConvertTest, TheMainWindowsConvertRunsAtTheFirstActivation) {
    const QString file = picture("first.png", 12, 8);
    window->MAINCONVERT_FLG = true;
    ConvertScript s;
    s.source = file;
    s.target = path("first.tif");
    script(s);
    ChildFm1* w = openPicture(file);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(window->MAINCONVERT_FLG);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(path("first.tif")); }, 5000));
    EXPECT_EQ(formatOf(path("first.tif")), "tiff");
}

// ------------------------------------------------------------------------- print, send, rename, delete

TEST_F(FileCommandsTest, PrintAndSendAskOnlyWhenChangedAndHandOnTheRealPath) {
    const QString file = picture("P.png");
    ChildFm1* first = openPicture(file);
    ChildFm1* w = openPicture(file); // captioned "<path>@1"
    ASSERT_NE(first, w);
    ASSERT_EQ(w->windowTitle(), file + "@1");

    w->mnuFilePrint_Click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    EXPECT_EQ(window->print->PRTPICT_PATH, file) << "the real path, not the caption";

    w->MODIFIED_FLG = true;
    dialogs->answerMessage(dialogs::AnswerNo);
    window->lastSeam.clear();
    window->WKSENTRECVD = QStringLiteral("S"); // as the frame's send tool sets it
    w->mnuFileSend_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Do You want to Save Changes to the Picture - " + file + "@1?"});
    EXPECT_EQ(G().CURFILE_PATH, file);
    // The file goes onto the e-mail tab's attachment list and the send mode is done with.
    EXPECT_EQ(G().SENDFILE_MODE, "P");
    ASSERT_GE(window->email->List5->count(), 1);
    EXPECT_EQ(window->email->List5->item(window->email->List5->count() - 1)->text(), file);
    EXPECT_EQ(window->TabStrip1->selectedKey(), "EMail");

    // Yes saves first; the send goes on under the new path.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerYes);
    dialogs->answerFile(path("saved.png"));
    w->mnuFileSend_Click();
    EXPECT_EQ(G().CURFILE_PATH, path("saved.png"));
    EXPECT_FALSE(w->MODIFIED_FLG);
}

TEST_F(FileCommandsTest, RenameAndDeleteHandOnTheRealPathAndTheWindowStays) {
    const QString file = picture("R.png");
    openPicture(file);
    ChildFm1* w = openPicture(file);
    ASSERT_EQ(w->windowTitle(), file + "@1");
    dialogs->clear();
    w->mnuFileRename_Click();
    EXPECT_EQ(G().CURFILE_PATH, file);
    ASSERT_FALSE(dialogs->events().empty());
    EXPECT_EQ(dialogs->events().back().kind, "modal");
    EXPECT_EQ(dialogs->events().back().text, "Rename1");
    // The main window asks before the file goes to the trash; No keeps it.
    dialogs->clear();
    dialogs->answerMessage(dialogs::AnswerNo);
    w->mnuFileDelete_Click();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{"Are you sure you want to move this File to the Trash - " + file + " ?"});
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(w->isUnloaded());
    EXPECT_EQ(w->CURFILE_NAME, file);
}

TEST_F(FileCommandsTest, TheFramesToolsReachTheCommands) {
    ChildFm1* w = openPicture(jpeg("t.jpg"));
    dialogs->answerFile(path("t.png"));
    tools().click("ID_Save");
    EXPECT_EQ(formatOf(path("t.png")), "png");
    EXPECT_EQ(w->CURFILE_NAME, path("t.png"));
    tools().click("ID_mnuPrint");
    EXPECT_EQ(window->print->PRTPICT_PATH, path("t.png"));
}

} // namespace
} // namespace kvtest
