// Message boxes and common dialogs: the scripted responder, the common-dialog control, the filter
// conversion and the Qt responder's real dialogs driven from a timer inside their event loop.
#include "atthescreen.h"
#include "boxtext.h"
#include "shownwhole.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/endmessages.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/system/errors.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/widgets/titleroom.h"
#include "testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace kv::dialogs;

namespace {

// Runs `act` on the modal dialog as soon as its event loop runs; the dialog must be open by then.
void onModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget* w = QApplication::activeModalWidget();
        act(w);
        // A dialog the action left open is closed so the test cannot hang.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d == w) d->reject();
    });
}

// Puts the Qt responder in force for one test, whatever responder the test also owns.
struct QtResponderScope {
    Responder* previous = &responder();
    QtResponderScope() { setResponder(nullptr); }
    ~QtResponderScope() { setResponder(previous); }
};

} // namespace

// --- scripted responder ---------------------------------------------------------------------------

TEST(ScriptedDialogs, UnscriptedMessageGetsTheFirstButton) {
    struct Case {
        int style;
        int answer;
    };
    const Case cases[] = {
        {OKOnly, AnswerOK},
        {OKCancel, AnswerOK},
        {AbortRetryIgnore, AnswerAbort},
        {YesNoCancel, AnswerYes},
        {YesNo, AnswerYes},
        {RetryCancel, AnswerRetry},
        {YesNo | Question | DefaultButton2, AnswerYes},
        {OKCancel | Critical | DefaultButton2, AnswerOK},
        {RetryCancel | Exclamation, AnswerRetry},
    };
    ScriptedResponder dialogs;
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptedResponder::firstButtonAnswer(c.style), c.answer) << c.style;
        EXPECT_EQ(messageBox(QStringLiteral("x"), c.style), c.answer) << c.style;
    }
}

TEST(ScriptedDialogs, RecordsMessagesAndAnswersInOrder) {
    ScriptedResponder dialogs;
    dialogs.answerMessage(AnswerNo);
    dialogs.answerMessage(AnswerCancel);
    EXPECT_EQ(messageBox(QStringLiteral("  Centred text"), YesNoCancel | Question), AnswerNo);
    EXPECT_EQ(messageBox(QStringLiteral("second"), YesNoCancel, QStringLiteral("Own Title")), AnswerCancel);
    EXPECT_EQ(messageBox(QStringLiteral("third"), YesNoCancel), AnswerYes); // queue used up

    const auto msgs = dialogs.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].title, QStringLiteral("Kolvane 3.6"));
    EXPECT_EQ(msgs[0].text, QStringLiteral("  Centred text")); // leading blanks belong to the text
    EXPECT_EQ(msgs[0].style, YesNoCancel | Question);
    EXPECT_EQ(msgs[1].title, QStringLiteral("Own Title"));
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{QStringLiteral("  Centred text"), QStringLiteral("second"),
                                                   QStringLiteral("third")}));
    dialogs.clear();
    EXPECT_TRUE(dialogs.events().empty());
}

TEST(ScriptedDialogs, DefaultTitle) {
    ScriptedResponder dialogs;
    EXPECT_EQ(DEFAULT_TITLE, QStringLiteral("Kolvane 3.6"));
    messageBox(QStringLiteral("a"));
    messageBox(QStringLiteral("b"), OKOnly, QString()); // an empty title falls back too
    ASSERT_EQ(dialogs.events().size(), 2u);
    for (const auto& e : dialogs.events()) {
        EXPECT_EQ(e.kind, QStringLiteral("message"));
        EXPECT_EQ(e.title, DEFAULT_TITLE);
        EXPECT_EQ(e.style, OKOnly);
    }
}

TEST(ScriptedDialogs, UnscriptedRequestsAreCancelled) {
    ScriptedResponder dialogs;
    FileRequest fr;
    fr.filterIndex = 3;
    const FileAnswer f = responder().file(fr);
    EXPECT_FALSE(f.accepted);
    EXPECT_TRUE(f.fileNames.isEmpty());
    EXPECT_FALSE(responder().color({QStringLiteral("c"), 0x123456}).accepted);
    EXPECT_FALSE(responder().font({}).accepted);
    EXPECT_FALSE(responder().printer({}));
    EXPECT_EQ(responder().folder(QStringLiteral("Pick"), QStringLiteral("/tmp")), QString());

    QDialog d;
    d.setWindowTitle(QStringLiteral("Own Dialog"));
    d.setObjectName(QStringLiteral("Select1"));
    EXPECT_EQ(execModal(d), int(QDialog::Rejected));
    EXPECT_FALSE(d.isVisible());

    QStringList kinds;
    for (const auto& e : dialogs.events())
        kinds << e.kind;
    EXPECT_EQ(kinds, (QStringList{"file", "color", "font", "printer", "folder", "modal"}));
    EXPECT_EQ(dialogs.events().back().title, QStringLiteral("Own Dialog"));
    EXPECT_EQ(dialogs.events().back().text, QStringLiteral("Select1"));
    EXPECT_EQ(dialogs.events()[4].text, QStringLiteral("/tmp"));
}

TEST(ScriptedDialogs, ModalHandlerFillsTheDialogWithoutShowingIt) {
    ScriptedResponder dialogs;
    QDialog d;
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("Text1"));
    bool wasVisible = true;
    dialogs.answerModal([&](QDialog& dlg) {
        wasVisible = dlg.isVisible();
        dlg.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("typed"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(execModal(d), int(QDialog::Accepted));
    EXPECT_FALSE(wasVisible);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(execModal(d), int(QDialog::Rejected)); // the handler was used once
}

TEST(ScriptedDialogs, FolderAndPrinterAnswers) {
    ScriptedResponder dialogs;
    dialogs.answerFolder(QStringLiteral("/data/pictures"));
    dialogs.answerPrinter(true);
    EXPECT_EQ(responder().folder(QStringLiteral("Select Folder"), QString()),
              QStringLiteral("/data/pictures"));
    CommonDialog cd;
    EXPECT_TRUE(cd.ShowPrinter());
}

TEST(ScriptedDialogs, NestedRespondersRestoreInOrder) {
    Responder* before = &installedResponder();
    {
        ScriptedResponder outer;
        EXPECT_EQ(&installedResponder(), &outer);
        {
            ScriptedResponder inner;
            EXPECT_EQ(&installedResponder(), &inner);
            messageBox(QStringLiteral("to inner"));
            EXPECT_EQ(inner.messageTexts(), QStringList{QStringLiteral("to inner")});
        }
        EXPECT_EQ(&installedResponder(), &outer);
        messageBox(QStringLiteral("to outer"));
        EXPECT_EQ(outer.messageTexts(), QStringList{QStringLiteral("to outer")});
    }
    EXPECT_EQ(&installedResponder(), before);
    EXPECT_EQ(dynamic_cast<ScriptedResponder*>(&installedResponder()), nullptr); // the Qt responder again
}

// --- common dialog --------------------------------------------------------------------------------

TEST(CommonDialogTest, OpenWritesResultsBackAndPassesTheRequest) {
    ScriptedResponder dialogs;
    dialogs.answerFile(FileAnswer{true, {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}, 2});
    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("Select Files");
    cd.Filter = QStringLiteral("Pictures|*.JPG|All|*.*");
    cd.FilterIndex = 2;
    cd.InitDir = QStringLiteral("/p");
    cd.FileName = QStringLiteral("start.jpg");
    cd.DefaultExt = QStringLiteral("JPG");
    cd.MultiSelect = true;
    cd.FileMustExist = true;
    ASSERT_TRUE(cd.ShowOpen());
    EXPECT_EQ(cd.FileName, QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(cd.FileNames, (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
    EXPECT_EQ(cd.FilterIndex, 2);

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.kind, FileRequest::Open);
    EXPECT_EQ(r.title, QStringLiteral("Select Files"));
    EXPECT_EQ(r.filter, cd.Filter);
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.initDir, QStringLiteral("/p"));
    EXPECT_EQ(r.fileName, QStringLiteral("start.jpg"));
    EXPECT_EQ(r.defaultExt, QStringLiteral("JPG"));
    EXPECT_TRUE(r.multiSelect);
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(dialogs.events()[0].kind, QStringLiteral("file"));
    EXPECT_EQ(dialogs.events()[0].title, QStringLiteral("Select Files"));
}

TEST(CommonDialogTest, SaveColorAndFontWriteBack) {
    ScriptedResponder dialogs;
    dialogs.answerFile(QStringLiteral("/p/out.Zip"));
    QFont chosen(QStringLiteral("DejaVu Sans"), 14);
    chosen.setBold(true);
    dialogs.answerColor({true, 0x00FF00});
    dialogs.answerFont({true, chosen, 0x0000FF});
    dialogs.answerFont({true, chosen, 0x0000FF});

    CommonDialog cd;
    cd.OverwritePrompt = true;
    cd.FilterIndex = 4;
    ASSERT_TRUE(cd.ShowSave());
    EXPECT_EQ(cd.FileName, QStringLiteral("/p/out.Zip"));
    EXPECT_EQ(cd.FilterIndex, 4); // a path alone leaves the filter as it was
    EXPECT_EQ(dialogs.fileRequests.back().kind, FileRequest::Save);
    EXPECT_TRUE(dialogs.fileRequests.back().overwritePrompt);

    cd.DialogTitle = QStringLiteral("Fill Color");
    cd.Color = 0x112233;
    ASSERT_TRUE(cd.ShowColor());
    EXPECT_EQ(cd.Color, 0x00FF00);
    EXPECT_EQ(dialogs.events().back().title, QStringLiteral("Fill Color"));
    EXPECT_EQ(dialogs.events().back().style, 0x112233); // started from the given colour

    ASSERT_TRUE(cd.ShowFont()); // without effects the colour stays
    EXPECT_EQ(cd.Font, chosen);
    EXPECT_EQ(cd.Color, 0x00FF00);
    cd.FontEffects = true;
    ASSERT_TRUE(cd.ShowFont());
    EXPECT_EQ(cd.Color, 0x0000FF);
}

TEST(CommonDialogTest, CancelWithAndWithoutCancelError) {
    struct Case {
        const char* name;
        std::function<bool(CommonDialog&)> show;
    };
    const Case cases[] = {
        {"open", [](CommonDialog& c) { return c.ShowOpen(); }},
        {"save", [](CommonDialog& c) { return c.ShowSave(); }},
        {"color", [](CommonDialog& c) { return c.ShowColor(); }},
        {"font", [](CommonDialog& c) { return c.ShowFont(); }},
        {"printer", [](CommonDialog& c) { return c.ShowPrinter(); }},
    };
    for (const Case& c : cases) {
        for (bool cancelError : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cancelError ? " CancelError" : ""));
            ScriptedResponder dialogs;
            dialogs.cancelFile();
            CommonDialog cd;
            cd.CancelError = cancelError;
            cd.FileName = QStringLiteral("kept.txt");
            cd.FilterIndex = 3;
            cd.Color = 0x445566;
            const QFont before = cd.Font;
            if (cancelError) {
                try {
                    c.show(cd);
                    ADD_FAILURE() << "no error raised";
                } catch (const kv::KvError& e) {
                    EXPECT_EQ(e.number(), 32755);
                    EXPECT_EQ(e.number(), kv::ERR_DIALOG_CANCEL);
                }
            } else {
                EXPECT_FALSE(c.show(cd));
            }
            // A cancel leaves every field as it was.
            EXPECT_EQ(cd.FileName, QStringLiteral("kept.txt"));
            EXPECT_TRUE(cd.FileNames.isEmpty());
            EXPECT_EQ(cd.FilterIndex, 3);
            EXPECT_EQ(cd.Color, 0x445566);
            EXPECT_EQ(cd.Font, before);
            EXPECT_EQ(dialogs.events().size(), 1u);
        }
    }
}

// --- filter conversion ----------------------------------------------------------------------------

TEST(FileFilter, ToQtFilters) {
    struct Case {
        QString in;
        QStringList out;
    };
    const Case cases[] = {
        {"", {}},
        {"Zip File|*.Zip", {"Zip File (*.Zip)"}},
        {"E-Mail Address List | *.MLS", {"E-Mail Address List (*.MLS)"}},
        {"JPeg and Lead Compressed|*.JPG;*.JPE;*.JPEG;*.CMP|Bitmap Files|*.BMP",
         {"JPeg and Lead Compressed (*.JPG *.JPE *.JPEG *.CMP)", "Bitmap Files (*.BMP)"}},
        {"Microsoft Fax |*.AWD", {"Microsoft Fax (*.AWD)"}},
        {"All Files|*.*", {"All Files (*)"}},
        {"Text|*.txt; *.log;", {"Text (*.txt *.log)"}},
        {"Bitmap (*.bmp)|*.bmp", {"Bitmap (*.bmp) (*.bmp)"}},
        {"|*.png", {"*.png (*.png)"}},
        {"*.jpg", {"*.jpg (*.jpg)"}},
        {"Empty|", {"Empty (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toQtFilters(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(toQtFilter(QStringLiteral("A|*.a;*.b|All|*.*")), QStringLiteral("A (*.a *.b);;All (*)"));
}

// --- the Qt responder's dialogs -------------------------------------------------------------------

namespace {

// The names a prepared file dialog lists as selectable in its folder, once `expected` rows are read.
QStringList listedNames(QFileDialog& dialog, const QString& dir, int expected) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return {};
    const QModelIndex root = model->index(dir);
    // The model reads folders on a thread of its own and adds the rows in batches; wait for them, with a
    // bound.
    QElapsedTimer clock;
    clock.start();
    model->fetchMore(root);
    while (model->rowCount(root) < expected && clock.elapsed() < 5000) {
        QEventLoop loop;
        QObject::connect(model, &QFileSystemModel::rowsInserted, &loop, [&](const QModelIndex& parent) {
            if (parent == root) loop.quit();
        });
        QTimer::singleShot(static_cast<int>(5000 - clock.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    QStringList names;
    for (int i = 0; i < model->rowCount(root); ++i) {
        const QModelIndex ix = model->index(i, 0, root);
        if (model->flags(ix) & Qt::ItemIsEnabled) names << model->fileName(ix);
    }
    names.sort();
    return names;
}

} // namespace

TEST(QtFileDialog, PatternsMatchCaseInsensitively) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* n : {"a.jpg", "b.JPG", "c.Jpg", "d.png", "e.jpeg"})
        kvtest::writeFile(tmp.filePath(n), "x");

    QFileDialog dialog;
    FileRequest r;
    r.filter = QStringLiteral("JPeg|*.JPG|PNG|*.png");
    r.initDir = tmp.path();
    prepareFileDialog(dialog, r);
    EXPECT_EQ(listedNames(dialog, tmp.path(), 3),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.JPG"), QStringLiteral("c.Jpg")}));
}

TEST(QtFileDialog, PreparedFromTheRequestAndReadBack) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    kvtest::writeFile(tmp.filePath("MailAddr.MLS"), "x");

    QFileDialog dialog;
    FileRequest r;
    r.kind = FileRequest::Save;
    r.title = QStringLiteral("Select E-Mail Address List to Open");
    r.filter = QStringLiteral("Text|*.txt|E-Mail Address List | *.MLS|All Files|*.*");
    r.filterIndex = 2;
    r.initDir = tmp.path();
    r.fileName = QStringLiteral("MailAddr.MLS");
    r.defaultExt = QStringLiteral(".MLS");
    prepareFileDialog(dialog, r);
    EXPECT_EQ(dialog.windowTitle(), r.title);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("MLS"));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(tmp.path()).canonicalPath());
    EXPECT_EQ(dialog.nameFilters(), toQtFilters(r.filter));

    FileAnswer a = fileDialogAnswer(dialog, true);
    EXPECT_EQ(a.filterIndex, 2);
    ASSERT_TRUE(a.accepted);
    ASSERT_EQ(a.fileNames.size(), 1);
    EXPECT_EQ(QFileInfo(a.fileNames[0]).fileName(), QStringLiteral("MailAddr.MLS"));

    dialog.selectNameFilter(dialog.nameFilters().at(2));
    a = fileDialogAnswer(dialog, false);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.filterIndex, 3);

    // A filter index past the list starts on the first filter; the open modes follow the flags.
    struct Case {
        bool multi, mustExist;
        QFileDialog::FileMode mode;
    };
    for (const Case& c :
         {Case{false, false, QFileDialog::AnyFile}, Case{false, true, QFileDialog::ExistingFile},
          Case{true, false, QFileDialog::ExistingFiles}}) {
        QFileDialog open;
        FileRequest o;
        o.filter = QStringLiteral("A|*.a|B|*.b");
        o.filterIndex = 7;
        o.multiSelect = c.multi;
        o.fileMustExist = c.mustExist;
        o.overwritePrompt = true;
        prepareFileDialog(open, o);
        EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(open.fileMode(), c.mode);
        EXPECT_EQ(fileDialogAnswer(open, false).filterIndex, 1);
    }
}

TEST(QtFileDialog, OpenThroughTheQtResponder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    kvtest::writeFile(tmp.filePath("pic.PNG"), "x");
    QtResponderScope qt;

    QString seenTitle;
    QStringList seenFilters;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        seenTitle = d->windowTitle();
        seenFilters = d->nameFilters();
        d->selectNameFilter(d->nameFilters().at(1));
        d->selectFile(tmp.filePath("pic.PNG"));
        static_cast<QDialog*>(d)->accept();
    });
    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("Open Picture");
    cd.Filter = QStringLiteral("JPeg|*.jpg|PNG|*.png");
    cd.InitDir = tmp.path();
    cd.FileMustExist = true;
    ASSERT_TRUE(cd.ShowOpen());
    EXPECT_EQ(seenTitle, QStringLiteral("Open Picture"));
    EXPECT_EQ(seenFilters, (QStringList{"JPeg (*.jpg)", "PNG (*.png)"}));
    EXPECT_EQ(QFileInfo(cd.FileName).canonicalFilePath(),
              QFileInfo(tmp.filePath("pic.PNG")).canonicalFilePath());
    EXPECT_EQ(cd.FilterIndex, 2);

    onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    cd.CancelError = true;
    EXPECT_THROW(cd.ShowOpen(), kv::KvError);
}

TEST(QtMessageBox, ButtonsIconDefaultAndAnswers) {
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;
        int answer;
    };
    using MB = QMessageBox;
    const Case cases[] = {
        {OKOnly, MB::Ok, MB::NoIcon, MB::Ok, MB::Ok, AnswerOK},
        {OKCancel | Critical, MB::Ok | MB::Cancel, MB::Critical, MB::Ok, MB::Cancel, AnswerCancel},
        {AbortRetryIgnore | Exclamation | DefaultButton3, MB::Abort | MB::Retry | MB::Ignore, MB::Warning,
         MB::Ignore, MB::Retry, AnswerRetry},
        {YesNoCancel | Question | DefaultButton2, MB::Yes | MB::No | MB::Cancel, MB::Question, MB::No, MB::No,
         AnswerNo},
        {YesNo | Information, MB::Yes | MB::No, MB::Information, MB::Yes, MB::Yes, AnswerYes},
        {RetryCancel | DefaultButton2, MB::Retry | MB::Cancel, MB::NoIcon, MB::Cancel, MB::Retry,
         AnswerRetry},
        {AbortRetryIgnore, MB::Abort | MB::Retry | MB::Ignore, MB::NoIcon, MB::Abort, MB::Ignore,
         AnswerIgnore},
        {YesNoCancel, MB::Yes | MB::No | MB::Cancel, MB::NoIcon, MB::Yes, MB::Cancel, AnswerCancel},
    };
    QtResponderScope qt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        MB::StandardButtons buttons;
        MB::Icon icon = MB::NoIcon;
        QString title, text;
        bool defaultOk = false;
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            buttons = box->standardButtons();
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            defaultOk = box->defaultButton() == box->button(c.defaultButton);
            box->button(c.press)->click();
        });
        EXPECT_EQ(messageBox(QStringLiteral("  <b>not bold</b>"), c.style), c.answer);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(icon, c.icon);
        EXPECT_TRUE(defaultOk);
        EXPECT_EQ(title, QStringLiteral("Kolvane 3.6"));
        EXPECT_EQ(text, QStringLiteral("  <b>not bold</b>"));
    }
}

// A path in a message stays whole on its line: the text breaks at the blanks around it, and the box is as
// wide as the path.
TEST(QtMessageBox, APathInAMessageIsNeverBrokenInside) {
    const QString path =
        QStringLiteral("/tmp/Holiday-Pictures/2026/Summer-at-the-Lake/Day-Three/Evening-Sunset-Panorama.jpg");
    QStringList lines;
    int labelWidth = 0, pathWidth = 0;
    kvtest::AtTheScreen user({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        lines = label->text().split(QLatin1Char('\n'));
        labelWidth = label->contentsRect().width();
        pathWidth = QFontMetrics(label->font()).horizontalAdvance(path);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    }});
    EXPECT_EQ(messageBox(QStringLiteral("Error Copying File - ") + path, Critical), AnswerOK);
    EXPECT_TRUE(lines.contains(path)) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(labelWidth, pathWidth);
    EXPECT_TRUE(user.allStepsTaken());
}

// A path without blanks wider than a box can grow shows whole all the same: every character of the message
// is painted, none past the box's edge.
TEST(QtMessageBox, APathWiderThanTheBoxCanGrowShowsWhole) {
    // One folder's name longer than the box is wide: no place the label itself could break the line at.
    QString folder;
    while (folder.size() < 300)
        folder += QStringLiteral("Holiday_Pictures_%1_Summer_at_the_Lake_").arg(folder.size());
    const QString path = QStringLiteral("/srv/archive/") + folder + QStringLiteral("/Evening.jpg");
    const QString message = QStringLiteral("Error Copying File - ") + path;
    QString painted;
    int cutOff = -1, boxWidth = 0, pathWidth = 0;
    kvtest::AtTheScreen user({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        boxWidth = box->width();
        pathWidth = QFontMetrics(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font())
                        .horizontalAdvance(path);
        const kvtest::PaintedText shown(*box);
        painted = shown.text();
        cutOff = shown.cutOff();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    }});
    EXPECT_EQ(messageBox(message, Critical), AnswerOK);
    ASSERT_TRUE(user.allStepsTaken());
    ASSERT_GT(pathWidth, boxWidth) << "the path is wider than the box";
    EXPECT_EQ(cutOff, 0);
    // The label's lines are painted one after another (a blank where a line breaks is not painted); the
    // button's caption comes after them.
    const auto unbroken = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); };
    EXPECT_TRUE(unbroken(painted).contains(unbroken(message))) << painted.toStdString();
}

TEST(QtMessageBox, EscapeGivesCancel) {
    QtResponderScope qt;
    onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(messageBox(QStringLiteral("Close?"), OKCancel), AnswerCancel);
}

// Escape and the box's close button answer Cancel where there is one and the lone button of a one-button
// box; a box of several buttons without Cancel (Yes/No) stays until a button is pressed, as its No may throw
// work away.
TEST(QtMessageBox, EscapeAndTheCloseButtonNeverAnswerYesOrNo) {
    struct Case {
        int style;
        int answer; // 0: the box stays
        QMessageBox::StandardButton then;
        int thenAnswer;
    };
    using MB = QMessageBox;
    const Case cases[] = {
        {YesNo | Question, 0, MB::No, AnswerNo},
        {YesNo | DefaultButton2, 0, MB::Yes, AnswerYes},
        {AbortRetryIgnore, 0, MB::Ignore, AnswerIgnore},
        {YesNoCancel, AnswerCancel, MB::NoButton, 0},
        {OKCancel, AnswerCancel, MB::NoButton, 0},
        {RetryCancel, AnswerCancel, MB::NoButton, 0},
        {OKOnly, AnswerOK, MB::NoButton, 0},
    };
    for (const bool byKey : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.style << (byKey ? " Escape" : " close button"));
            kvtest::AtTheScreen user({[&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
                if (byKey)
                    QTest::keyClick(focus, Qt::Key_Escape);
                else
                    box->close();
                EXPECT_EQ(box->isVisible(), c.answer == 0);
                if (box->isVisible()) QTest::mouseClick(box->button(c.then), Qt::LeftButton);
            }});
            EXPECT_EQ(messageBox(QStringLiteral("Go on?"), c.style), c.answer == 0 ? c.thenAnswer : c.answer);
            EXPECT_TRUE(user.allStepsTaken());
            EXPECT_TRUE(user.unexpected().isEmpty());
        }
    }
}

// Every question before a file of the user's is replaced or deleted is asked one way: Return (on the default
// button), Escape and the box's close button answer No; with a Cancel beside, Escape and close answer Cancel.
// Only a press of Yes replaces. The scripted responder's Return and Escape give what the real box gives.
TEST(QtMessageBox, AReplaceQuestionIsAnsweredNoByReturnEscapeAndClose) {
    enum Act { Return, Escape, Close, PressYes };
    const struct {
        Act act;
        bool withCancel;
        int answer;
    } cases[] = {
        {Return, false, AnswerNo},  {Escape, false, AnswerNo},     {Close, false, AnswerNo},
        {PressYes, false, AnswerYes}, {Return, true, AnswerNo},    {Escape, true, AnswerCancel},
        {Close, true, AnswerCancel},
    };
    const QString text = replaceInDestinationText(QStringLiteral("/home/user/Trip/Trip3.JPG"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.act << (c.withCancel ? " with Cancel" : ""));
        bool noIsDefault = false;
        kvtest::AtTheScreen user({[&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            switch (c.act) {
            case Return: QTest::keyClick(focus, Qt::Key_Return); break;
            case Escape: QTest::keyClick(focus, Qt::Key_Escape); break;
            case Close: box->close(); break;
            case PressYes: QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); break;
            }
        }});
        const int answer =
            c.withCancel ? askToReplaceOrCancel(text) : (askToReplace(text) ? AnswerYes : AnswerNo);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(noIsDefault);
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty());

        if (c.act == Close || c.act == PressYes) continue;
        ScriptedResponder scripted;
        if (c.act == Return) scripted.answerDefault();
        else scripted.answerEscape();
        const int scriptedAnswer =
            c.withCancel ? askToReplaceOrCancel(text) : (askToReplace(text) ? AnswerYes : AnswerNo);
        EXPECT_EQ(scriptedAnswer, c.answer);
        ASSERT_EQ(scripted.messages().size(), 1u);
        EXPECT_EQ(scripted.messages()[0].answer, c.answer);
    }
    // A Yes/No box of another kind stays at Escape: the scripted one records no answer.
    ScriptedResponder scripted;
    scripted.answerEscape();
    EXPECT_NE(messageBox(QStringLiteral("Save changes?"), YesNo), AnswerYes);
    EXPECT_EQ(scripted.messages()[0].answer, 0);
}

TEST(QtMessageBox, AYesNoBoxTheProgramEndsAnswersNeitherYesNorNo) {
    QtResponderScope qt;
    onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(messageBox(QStringLiteral("Save?"), YesNo), AnswerCancel);
}

// Boxes the program ends for a logout (endMessages) answer what starts and changes nothing: Cancel where
// the box has it, else No, else its only button; the box standing ends, and one opened meanwhile never
// waits. The scripted responder gives the same answers.
TEST(QtMessageBox, BoxesEndedForALogoutGiveTheirSafeAnswer) {
    const struct {
        int style;
        int answer;
    } cases[] = {
        {OKOnly, AnswerOK},         {OKCancel, AnswerCancel}, {YesNoCancel, AnswerCancel},
        {YesNo, AnswerNo},          {YesNo | DefaultButton2, AnswerNo}, {RetryCancel, AnswerCancel},
        {AbortRetryIgnore, AnswerCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        {
            QtResponderScope qt;
            bool stood = false;
            QTimer::singleShot(0, qApp, [&] {
                stood = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                endMessages(true);
            });
            EXPECT_EQ(messageBox(QStringLiteral("Go on?"), c.style), c.answer);
            EXPECT_TRUE(stood);
            EXPECT_EQ(messageBox(QStringLiteral("And then?"), c.style), c.answer) << "opened while ended";
            endMessages(false);
        }
        // No one presses a button (0).
        ScriptedResponder scripted;
        scripted.answerMessage(0);
        scripted.answerMessage(0);
        QTimer::singleShot(0, qApp, [] { endMessages(true); });
        EXPECT_EQ(messageBox(QStringLiteral("Go on?"), c.style), c.answer);
        endMessages(false);
        EXPECT_EQ(messageBox(QStringLiteral("Later"), c.style), 0) << "no one answers once the end is over";
        ASSERT_EQ(scripted.messages().size(), 2u);
        EXPECT_EQ(scripted.messages()[0].answer, c.answer);
    }
}

// A save that asks before making a file: No goes back to the dialog, Yes makes it; a file that is there
// gets the replace question instead, and without the flag a new name is taken as it is.
TEST(QtFileDialog, ASaveAsksBeforeMakingANewFile) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    kvtest::writeFile(tmp.filePath("there.png"), "x");
    struct Case {
        const char* what;
        QString name;
        bool createPrompt;
        QStringList prompts; // the start of each box's text, answered No and then Yes
    };
    const QString fresh = tmp.filePath("new.png");
    const Case cases[] = {
        {"a new file, asked", "new.png", true, {createPromptText(fresh), createPromptText(fresh)}},
        {"a new file, not asked", "new.png", false, {}},
        {"a file that is there",
         "there.png",
         true,
         {replacePromptText(tmp.filePath("there.png")), replacePromptText(tmp.filePath("there.png"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList seen;
        std::deque<kvtest::AtTheScreen::Step> steps;
        steps.push_back(kvtest::returnInTheNameBox);
        for (qsizetype i = 0; i < c.prompts.size(); ++i) {
            steps.push_back([&seen, i](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                seen << box->text();
                QTest::mouseClick(box->button(i == 0 ? QMessageBox::No : QMessageBox::Yes), Qt::LeftButton);
            });
            // After No the dialog is still up: Enter again.
            if (i == 0) steps.push_back(kvtest::returnInTheNameBox);
        }
        kvtest::AtTheScreen user(std::move(steps));
        CommonDialog cd;
        cd.DialogTitle = QStringLiteral("Save Picture");
        cd.InitDir = tmp.path();
        cd.FileName = c.name;
        cd.DefaultExt = QStringLiteral("png");
        cd.OverwritePrompt = true;
        cd.CreatePrompt = c.createPrompt;
        ASSERT_TRUE(cd.ShowSave());
        EXPECT_EQ(QFileInfo(cd.FileName).fileName(), c.name);
        EXPECT_EQ(seen.size(), c.prompts.size());
        for (qsizetype i = 0; i < seen.size() && i < c.prompts.size(); ++i)
            EXPECT_TRUE(kvtest::brokenFrom(seen[i], c.prompts[i]));
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
    }
}

// The save dialog's questions name the whole path, and a folder name without blanks wider than the box
// can grow shows whole: the replace question (which says when the file is not the picture's own) and the
// create question. Escape answers No and leaves the dialog up.
TEST(QtFileDialog, ASavesQuestionsShowTheWholePath) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.filePath(QString(40, QLatin1Char('x')) + QStringLiteral("_Holiday_Pictures_") +
                                        QString(180, QLatin1Char('y')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString there = folder + QStringLiteral("/IMG_0001.jpg");
    kvtest::writeFile(there, "x");
    const QString own = tmp.filePath(QStringLiteral("IMG_0001.jpg"));
    kvtest::writeFile(own, "y");
    const struct {
        const char* what;
        QString name;
        QString ownFile;
        QString question;
    } cases[] = {
        {"another file than the picture's", "IMG_0001.jpg", own, replacePromptText(there, own)},
        {"no picture's own file", "IMG_0001.jpg", {}, replacePromptText(there)},
        {"a new file", "IMG_0002.jpg", own, createPromptText(folder + QStringLiteral("/IMG_0002.jpg"))},
    };
    ASSERT_TRUE(replacePromptText(there, own).contains(QStringLiteral("another file than the picture's own")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString painted;
        int cutOff = -1;
        bool upAfterEscape = false;
        kvtest::AtTheScreen user({kvtest::returnInTheNameBox,
                                  [&](QWidget* w) {
                                      auto* box = qobject_cast<QMessageBox*>(w);
                                      ASSERT_NE(box, nullptr);
                                      const kvtest::PaintedText shown(*box);
                                      painted = shown.text();
                                      cutOff = shown.cutOff();
                                      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box,
                                                      Qt::Key_Escape);
                                      upAfterEscape = box->isVisible();
                                  },
                                  kvtest::pressEscape});
        CommonDialog cd;
        cd.InitDir = folder;
        cd.FileName = c.name;
        cd.OverwritePrompt = true;
        cd.CreatePrompt = true;
        cd.OwnFile = c.ownFile;
        EXPECT_FALSE(cd.ShowSave());
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
        EXPECT_FALSE(upAfterEscape);
        EXPECT_EQ(cutOff, 0);
        const auto unbroken = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); };
        EXPECT_TRUE(unbroken(painted).contains(unbroken(c.question))) << painted.toStdString();
        EXPECT_EQ(kvtest::readFile(there), "x");
    }
}

// A save over a file the window read says so when the file changed since (another copy of the program added
// to it): Return on the question answers No and the file keeps what the other copy wrote. Unchanged, the
// question is the plain one.
TEST(QtFileDialog, ASaveOverAFileChangedSinceItWasReadSaysSo) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString list = tmp.filePath(QStringLiteral("MailAddr.MLS"));
    kvtest::writeFile(list, "Ann Lee; ann@example.com\n");
    const FileStamp read = FileStamp::of(list);
    ASSERT_GE(read.size, 0);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        if (changed) kvtest::writeFile(list, "Ann Lee; ann@example.com\nBob Roe; bob@example.com\n");
        const QByteArray before = kvtest::readFile(list);
        QString asked;
        kvtest::AtTheScreen user({kvtest::returnInTheNameBox,
                                  [&](QWidget* w) {
                                      auto* box = qobject_cast<QMessageBox*>(w);
                                      ASSERT_NE(box, nullptr);
                                      asked = box->text();
                                      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box,
                                                      Qt::Key_Return);
                                  },
                                  kvtest::pressEscape});
        CommonDialog cd;
        cd.InitDir = tmp.path();
        cd.FileName = QStringLiteral("MailAddr.MLS");
        cd.OverwritePrompt = true;
        cd.ReadFile = list;
        cd.ReadStamp = read;
        EXPECT_FALSE(cd.ShowSave());
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_TRUE(kvtest::brokenFrom(asked, replacePromptText(list, {}, changed)));
        EXPECT_EQ(asked.contains(QStringLiteral("changed since it was read")), changed);
        EXPECT_EQ(kvtest::readFile(list), before);
    }
}

// A print to a file not named yet is proposed in the folder the explorer shows (else the home folder), where
// a new zip starts, never in the working folder (the program's hidden data folder); a file named before
// stays proposed.
TEST(QtPrintDialog, APrintToANewFileStartsWhereANewZipStarts) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString shown = tmp.filePath(QStringLiteral("Holiday"));
    ASSERT_TRUE(QDir().mkpath(shown));
    const QString named = tmp.filePath(QStringLiteral("chosen.pdf"));
    const QString gone = tmp.filePath(QStringLiteral("gone"));
    const struct {
        const char* what;
        QString explorerFolder;
        QString outputFile;
        QString proposed;
    } cases[] = {
        {"the explorer's folder", shown, {}, shown + QStringLiteral("/print.pdf")},
        {"no such folder", gone, {}, QDir::homePath() + QStringLiteral("/print.pdf")},
        {"a file named before", shown, named, named},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setShownFolderSource([&] { return c.explorerFolder; });
        setupPrinter().setOutputFileName(c.outputFile);
        QString proposed;
        kvtest::AtTheScreen user({[&](QWidget* w) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(name, nullptr);
            proposed = name->text();
            qobject_cast<QDialog*>(w)->reject();
        }});
        EXPECT_FALSE(responder().printer({QStringLiteral("Print Pictures"), false}));
        EXPECT_TRUE(user.allStepsTaken());
        EXPECT_EQ(proposed, c.proposed);
    }
    setShownFolderSource({});
    setupPrinter().setOutputFileName({});
}

// An open that takes a new name (a new archive's): the name typed into the focused box goes in with one
// Return, and no completion list comes up over the file types, even when a folder's name begins with it.
TEST(QtFileDialog, AnOpenForANewNameTakesTheTypedNameWithOneReturn) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("pics.zip-old")));
    kvtest::writeFile(tmp.filePath("other.zip"), "x");
    bool popupSeen = true;
    kvtest::AtTheScreen user({[&](QWidget* w) {
        QWidget* focused = w->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QStringLiteral("fileNameEdit"));
        QTest::keyClicks(focused, QStringLiteral("pics.zip"));
        QApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        popupSeen = popup && popup->isVisible();
        QTest::keyClick(popupSeen ? popup : focused, Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    }});
    CommonDialog cd;
    cd.CancelError = true;
    cd.DialogTitle = QStringLiteral("Select Folder and Enter New File Name");
    cd.Filter = QStringLiteral("Zip File|*.Zip");
    cd.InitDir = tmp.path();
    cd.FileMustExist = false;
    ASSERT_NO_THROW(cd.ShowOpen());
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(cd.FileName, QDir(tmp.path()).filePath(QStringLiteral("pics.zip")));
    EXPECT_TRUE(user.allStepsTaken());
    EXPECT_TRUE(user.unexpected().isEmpty()) << user.unexpected().join(", ").toStdString();
}

TEST(QtColorDialog, StartsOnTheColourAndReturnsTheChoice) {
    QtResponderScope qt;
    QColor start;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        start = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    CommonDialog cd;
    cd.Color = kv::rgbColor(200, 100, 50);
    ASSERT_TRUE(cd.ShowColor());
    EXPECT_EQ(start, QColor(200, 100, 50));
    EXPECT_EQ(cd.Color, kv::rgbColor(10, 20, 30));
}

// A wait over a modal dialog holds back that dialog's input from its first moment, before its box shows:
// keys, a click and the desktop's close typed then are gone, not handled later; a window the wait does not
// block keeps taking input; once the wait ended the dialog takes input again.
TEST(QtWaitDialog, AWaitOverAModalDialogHoldsItsInputFromTheFirstMoment) {
    QtResponderScope qt;
    QDialog dialog;
    dialog.setModal(true);
    auto* line = new QLineEdit(&dialog);
    auto* press = new QPushButton(QStringLiteral("Go"), &dialog);
    press->move(0, 40);
    int pressed = 0;
    QObject::connect(press, &QPushButton::clicked, [&] { ++pressed; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit other; // a window of its own, not under the wait
    other.show();
    line->setFocus();

    QDialog wait(&dialog);
    wait.setWindowModality(Qt::WindowModal);
    bool shownAtTheKeys = true;
    QTimer::singleShot(0, &wait, [&] {
        shownAtTheKeys = wait.isVisible();
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClicks(focused ? focused : line, QStringLiteral("ab"));
        QTest::keyClick(line, Qt::Key_Escape);
        QTest::mouseClick(press, Qt::LeftButton);
        // The desktop's close reaches the dialog through its window.
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog.windowHandle(), &close);
        QTest::keyClicks(&other, QStringLiteral("cd"));
        wait.accept();
    });
    EXPECT_EQ(execWaiting(wait), int(QDialog::Accepted));
    EXPECT_FALSE(shownAtTheKeys) << "the keys came before the box showed";
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(dialog.isVisible()) << "neither Escape nor the close ended the dialog";
    EXPECT_EQ(other.text(), QStringLiteral("cd"));

    QApplication::processEvents();
    QTest::keyClicks(line, QStringLiteral("ef"));
    QTest::mouseClick(press, Qt::LeftButton);
    EXPECT_EQ(line->text(), QStringLiteral("ef"));
    EXPECT_EQ(pressed, 1);
}

// A box the work raises right after its wait belongs to the wait's window, whichever window (or none) the
// desktop activated as the wait box closed, and that window is active again after; a user who went to
// another window during the wait keeps that one.
TEST(WaitReturn, TheBoxAfterAWaitBelongsToTheWaitsWindow) {
    ScriptedResponder scripted;
    QWidget main, work, other;
    main.setObjectName(QStringLiteral("Main"));
    work.setObjectName(QStringLiteral("Work"));
    other.setObjectName(QStringLiteral("Other"));
    for (QWidget* w : {&main, &other, &work})
        w->show();
    setDialogParent(&main);
    const struct ParentBack {
        ~ParentBack() { setDialogParent(nullptr); }
    } parentBack;
    struct Case {
        const char* what;
        std::function<void()> duringTheWait;         // while the box is up
        std::function<void(QDialog&)> asItCloses; // the desktop's activation as the box goes
        QWidget* owner;
        bool lateBoxActivation = false; // the box's activation asked for as it showed comes after it has gone
    };
    const Case cases[] = {
        {"no window active", [] {}, [](QDialog&) { QApplication::setActiveWindow(nullptr); }, &work},
        {"the desktop activates the main window", [] {},
         [&](QDialog&) { QApplication::setActiveWindow(&main); }, &work},
        {"the box's own activation comes after it has gone", [] {}, [](QDialog&) {}, &work, true},
        {"the user goes to another window",
         [&] {
             QTest::mouseClick(&other, Qt::LeftButton);
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         },
         [](QDialog&) {}, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&work));
        scripted.clear();
        scripted.messageParents.clear();
        QDialog wait(&work);
        wait.setObjectName(QStringLiteral("Wait"));
        wait.setWindowModality(Qt::WindowModal);
        scripted.answerWait([&](QDialog& box) {
            // The box takes the keyboard as it appears, as the Qt responder's does.
            box.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            if (!c.lateBoxActivation) QCoreApplication::processEvents();
            c.duringTheWait();
            QObject::connect(&box, &QDialog::finished, &box, [&] { c.asItCloses(box); });
            QTimer::singleShot(0, &box, &QDialog::accept); // the work's end
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(execWaiting(wait), int(QDialog::Accepted));
        messageBox(QStringLiteral("Error Saving File"));
        ASSERT_EQ(scripted.messageParents.size(), 1u);
        EXPECT_EQ(scripted.messageParents[0], c.owner) << scripted.messageOwners().join(", ").toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == c.owner; }, 5000));
    }
}

// A box or a designed dialog narrower than its title widens until the title bar shows it whole.
TEST(TitleRoom, BoxesAndDesignedDialogsShowTheirWholeTitle) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error Loading Picture"), QStringLiteral("20010"));
    kv::makeRoomForTitle(box);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(kvtest::titleCutOff(box), 0) << box.width();
    box.hide();

    // A panel across the dialog, a button centred on it.
    QDialog designed;
    designed.setWindowTitle(QStringLiteral("Create New Media Play List "));
    auto* panel = new QWidget(&designed);
    panel->setGeometry(0, 0, 120, 80);
    auto* button = new QPushButton(QStringLiteral("OK"), panel);
    button->setGeometry(35, 40, 50, 24);
    designed.setFixedSize(120, 80);
    ASSERT_GT(kvtest::titleCutOff(designed), 0) << "the title is wider than the design";
    kv::makeRoomForTitle(designed);
    EXPECT_EQ(kvtest::titleCutOff(designed), 0) << designed.width();
    EXPECT_EQ(designed.minimumWidth(), designed.maximumWidth()) << "a fixed dialog stays fixed";
    EXPECT_EQ(panel->geometry(), QRect(0, 0, designed.width(), 80)) << "the panel goes across";
    EXPECT_NEAR(button->geometry().center().x(), designed.width() / 2, 1) << "the button stays centred";
}

