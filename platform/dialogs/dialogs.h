// Message boxes, common dialogs and the program's own modal dialogs. Everything goes through one
// responder: the program shows Qt dialogs, a test installs a scripted responder that answers them.
#pragma once

#include "platform/widgets/colors.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QFileDialog;
class QPrinter;
class QWidget;

namespace kv::dialogs {

inline const QString DEFAULT_TITLE = QStringLiteral("Kolvane 3.6");

// Button sets, icons and default button; combine with |.
enum MsgStyle : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
    // Escape and the close button answer No: for a question whose No loses nothing (go on searching?).
    EscapeAnswersNo = 0x10000,
};

// Answer codes of a message box.
enum MsgAnswer : int {
    AnswerOK = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

struct MessageRequest {
    QString title;
    QString text;
    int style = OKOnly;
};

// A file's size and last change as it was read, to tell a change made since (by another program or another
// copy of this one). Unknown (size -1) when the file could not be looked at.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    static FileStamp of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

struct FileRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString filter;      // "name|patterns|name|patterns", patterns joined by ";"
    int filterIndex = 1; // 1-based
    QString initDir;
    QString fileName;
    QString defaultExt;
    bool multiSelect = false;
    bool fileMustExist = false;
    bool overwritePrompt = false;
    bool createPrompt = false; // a save asks before it makes a file that is not there yet
    // A picture's save: the file the picture was opened from. Replacing any other file says so.
    QString ownFile;
    // A file the window read, and its stamp then: replacing it after it changed says so.
    QString readFile;
    FileStamp readStamp;
};

struct FileAnswer {
    bool accepted = false;
    QStringList fileNames; // one unless multiSelect
    int filterIndex = 1;
};

struct ColorRequest {
    QString title;
    VbColor color = 0;
};
struct ColorAnswer {
    bool accepted = false;
    VbColor color = 0;
};

struct FontRequest {
    QString title;
    QFont font;
    VbColor color = 0;
    bool effects = false; // colour, underline and strike-out choices offered
};
struct FontAnswer {
    bool accepted = false;
    QFont font;
    VbColor color = 0;
};

struct PrinterRequest {
    QString title;
    bool setupOnly = true;
};

// Who answers dialogs. The program installs the Qt responder; tests install a scripted one.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual int message(const MessageRequest& r) = 0;
    virtual FileAnswer file(const FileRequest& r) = 0;
    virtual ColorAnswer color(const ColorRequest& r) = 0;
    virtual FontAnswer font(const FontRequest& r) = 0;
    virtual bool printer(const PrinterRequest& r) = 0;
    // A program's own modal dialog; returns its QDialog result code.
    virtual int modal(QDialog& dialog) = 0;
    // Folder picker; "" when cancelled.
    virtual QString folder(const QString& title, const QString& startDir) = 0;
    // A wait the user can end: the dialog shows (after a moment) without holding back input to the other
    // windows, except a wait over a modal dialog, which holds back that dialog alone; events run until it is
    // finished, by the work (accept) or by the user's Cancel (reject). Returns its result code.
    virtual int wait(QDialog& dialog) = 0;
};

// Every request goes here: the responder in force answers it, and the window it was opened from is active
// again afterwards.
Responder& responder();
// The responder in force (the Qt one unless a test set another). Not owned.
Responder& installedResponder();
void setResponder(Responder* r); // nullptr restores the Qt responder

// The parent window for dialogs the Qt responder shows (may be null).
void setDialogParent(QWidget* parent);
QWidget* dialogParent();
// The window a dialog raised now belongs to and stands on: the modal window that is up (a running
// full-screen slide show, say), else the dialog parent, else the active window.
QWidget* ownerWindow();
// Hands the activation back to a program window (after a dialog or a window that covered it went). The
// desktop does it a moment later; boxes raised meanwhile belong to that window, not to whichever window the
// desktop activated first, until it arrives or the user clicks or types in another window.
void returnActivation(QWidget* window);
// While it lives, dialogs stand over `parent` (a question about a picture over the picture's window); the
// parent before comes back after.
class DialogParentScope {
  public:
    explicit DialogParentScope(QWidget* parent);
    ~DialogParentScope();
    DialogParentScope(const DialogParentScope&) = delete;
    DialogParentScope& operator=(const DialogParentScope&) = delete;

  private:
    QPointer<QWidget> m_previous;
};

// The common dialog's filter ("name|patterns|name|patterns", patterns joined by ";") in Qt's form, one
// "name (*.a *.b)" per pair. "*.*" becomes "*", as a Linux name need not hold a dot.
QStringList toQtFilters(const QString& filter);
// The same joined by ";;", as QFileDialog::setNameFilter takes it.
QString toQtFilter(const QString& filter);

// The question a save with createPrompt asks before it makes a new file.
QString createPromptText(const QString& path);
// The question a save with overwritePrompt asks before it replaces a file: it names the whole path, and
// says when the file is another one than the picture's own (ownFile, when given) and when it changed since
// it was read.
QString replacePromptText(const QString& path, const QString& ownFile = {}, bool changedSinceRead = false);

// The Qt responder's file dialog set up for a request, and its answer read back; apart so tests can
// check them without showing the dialog.
void prepareFileDialog(QFileDialog& dialog, const FileRequest& r);
FileAnswer fileDialogAnswer(const QFileDialog& dialog, bool accepted);

// The printer the printer set-up dialog adjusts; printing takes its settings from here.
QPrinter& setupPrinter();

// The folder a new file is proposed in when the user has not placed it yet (a new zip, a print to a PDF
// file): the folder the explorer shows, else the home folder; never the working folder, which is the
// program's own data folder. The main window gives the explorer's folder.
QString newFileFolder();
void setShownFolderSource(std::function<QString()> source);

// A message box; returns the answer code. An empty title gives DEFAULT_TITLE. Escape and the box's close
// button answer Cancel where the box has one, its button where it has only one, and nothing otherwise: a
// Yes/No box stays until a button is pressed. A box the program ends without a button answers Cancel.
int messageBox(const QString& text, int style = OKOnly, const QString& title = DEFAULT_TITLE);
// What a box of that style answers to Return on its default button, and to Escape or its close button (0:
// neither, the box stays until a button is pressed).
int defaultAnswer(int style);
int escapeAnswer(int style);

// Runs one of the program's own modal dialogs through the responder.
int execModal(QDialog& dialog);
// Runs a wait dialog through the responder (Responder::wait). A wait over a modal dialog holds back that
// dialog's input from its first moment, before its box shows.
int execWaiting(QDialog& dialog);
// Marks a wait box made modal to its window so that, once it shows, it holds back that window's input
// itself rather than blocking the window: a close of the window (its title bar's, Alt+F4) then reaches
// the window, which says what it does about the work, where a blocked window would drop it unsaid.
void letWindowCloseThrough(QDialog& wait);

// The common-dialog control: set the fields, call a Show method. With CancelError set a cancel
// throws KvError 32755; otherwise Show returns false on cancel.
class CommonDialog {
  public:
    QString DialogTitle;
    QString Filter;
    int FilterIndex = 1;
    QString InitDir;
    QString FileName;
    QStringList FileNames;
    QString DefaultExt;
    bool MultiSelect = false;
    bool FileMustExist = false;
    bool OverwritePrompt = false;
    bool CreatePrompt = false;
    QString OwnFile; // the picture's own file, for a save (FileRequest::ownFile)
    QString ReadFile; // a file the window read, and its stamp then (FileRequest::readFile)
    FileStamp ReadStamp;
    bool CancelError = false;
    VbColor Color = 0;
    QFont Font;
    bool FontEffects = false;

    bool ShowOpen();
    bool ShowSave();
    bool ShowColor();
    bool ShowFont();
    bool ShowPrinter();

  private:
    bool cancelled();
    bool showFile(FileRequest::Kind kind);
};

} // namespace kv::dialogs
