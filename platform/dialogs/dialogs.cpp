// The Qt responder that shows real message boxes and common dialogs, and the common-dialog control.
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/endmessages.h"
#include "platform/dialogs/typedplacerule.h"
#include "platform/dialogs/replacequestion.h"

#include "platform/files/pathinside.h"
#include "platform/system/errors.h"
#include "platform/widgets/titleroom.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace kv::dialogs {

namespace {

// The mark of a wait box whose window's close is let through (letWindowCloseThrough).
constexpr const char* CLOSE_THROUGH = "kvCloseLetThrough";
bool closeLetThrough(const QDialog& wait) {
    return wait.property(CLOSE_THROUGH).toBool();
}

QWidget* parentWindow() {
    return ownerWindow();
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of a style's button set, left to right.
std::vector<ButtonDef> buttonsOf(int style) {
    switch (style & 7) {
    case OKCancel:
        return {{QMessageBox::Ok, AnswerOK}, {QMessageBox::Cancel, AnswerCancel}};
    case AbortRetryIgnore:
        return {{QMessageBox::Abort, AnswerAbort},
                {QMessageBox::Retry, AnswerRetry},
                {QMessageBox::Ignore, AnswerIgnore}};
    case YesNoCancel:
        return {
            {QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}, {QMessageBox::Cancel, AnswerCancel}};
    case YesNo:
        return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
    case RetryCancel:
        return {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
    default:
        return {{QMessageBox::Ok, AnswerOK}};
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A run without blanks (a long path) cut into pieces no wider than room, after a folder separator where one
// falls within the room, else where the room ends.
QStringList cutToRoom(const QString& word, const QFontMetrics& fm, int room) {
    QStringList pieces;
    QString rest = word;
    while (fm.horizontalAdvance(rest) > room) {
        qsizetype fits = 1;
        while (fits < rest.size() && fm.horizontalAdvance(rest.left(fits + 1)) <= room)
            ++fits;
        qsizetype cut = fits;
        for (qsizetype i = fits; i > fits / 2; --i) {
            const QChar c = rest.at(i - 1);
            if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
                cut = i;
                break;
            }
        }
        if (cut > 1 && rest.at(cut - 1).isHighSurrogate()) --cut; // a character stays whole
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    pieces << rest;
    return pieces;
}

// A message broken into lines at its blanks, each line no wider than the widest word or a box's usual
// width, and the label held that wide: the label's own wrap would break a path after one of its "/" or "-".
// A word wider than the box can grow is cut where it must.
void keepWordsWhole(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    box.ensurePolished();
    const QFontMetrics fm(label->font());
    const QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 800;
    // Qt's box grows no wider than this, whatever its label asks for.
    const int boxLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    constexpr int ICON_AND_MARGINS = 100;
    const int usual = qMin(screenWidth / 2, 500) - ICON_AND_MARGINS;
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    int widestLine = 0, widestWord = 0;
    for (const QString& line : lines) {
        widestLine = qMax(widestLine, fm.horizontalAdvance(line));
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = qMax(widestWord, fm.horizontalAdvance(word));
    }
    if (widestLine <= usual) return; // the box takes it on its lines as they are
    const int room = qMin(qMax(usual, widestWord), boxLimit - ICON_AND_MARGINS);
    QStringList out;
    for (const QString& line : lines) {
        QString current;
        for (const QString& blankless : line.split(QLatin1Char(' '))) {
            const QStringList pieces = cutToRoom(blankless, fm, room);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                const QString& word = pieces[i];
                // A cut piece goes on a line of its own; only the last one takes the next words.
                const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (!current.isEmpty() && fm.horizontalAdvance(longer) > room) {
                    out << current;
                    current = word;
                } else {
                    current = longer;
                }
                if (i + 1 < pieces.size()) {
                    out << current;
                    current.clear();
                }
            }
        }
        out << current;
    }
    label->setText(out.join(QLatin1Char('\n')));
    label->setMinimumWidth(room + fm.averageCharWidth());
}

// A box of several buttons without Cancel is answered by one of its buttons only: Escape and the close
// button would otherwise give the No of "Save changes?", and the work would be gone.
class AnswerBox final : public QMessageBox {
  public:
    AnswerBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, NoButton, parent) {}
    bool needsAButton = false;
    bool endedByProgram = false;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (needsAButton && e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (needsAButton) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

bool g_messagesEnded = false;
// The message boxes standing now, the innermost last.
std::vector<QPointer<AnswerBox>>& openBoxes() {
    static std::vector<QPointer<AnswerBox>> boxes;
    return boxes;
}

// A Qt message box answered by the user, its text broken where a path can be read whole.
int showMessageBox(const MessageRequest& r, QWidget* parent) {
    if (g_messagesEnded) return safeAnswer(r.style);
    // A carriage return in a message breaks the line, as it did in the boxes these texts come from.
    QString shown = r.text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    AnswerBox box(iconOf(r.style), r.title, shown, parent);
    box.setTextFormat(Qt::PlainText); // file names may hold "<"
    keepWordsWhole(box);
    makeRoomForTitle(box);
    const auto defs = buttonsOf(r.style);
    std::vector<QPushButton*> buttons;
    QPushButton* escape = nullptr; // what Escape and the close button press
    const int escapes = escapeAnswer(r.style);
    for (const ButtonDef& d : defs) {
        buttons.push_back(box.addButton(d.button));
        if (d.answer == escapes) escape = buttons.back();
        if (d.answer == defaultAnswer(r.style)) box.setDefaultButton(buttons.back());
    }
    if (escape)
        box.setEscapeButton(escape);
    else
        box.needsAButton = true;
    openBoxes().emplace_back(&box);
    box.exec();
    std::erase_if(openBoxes(), [&box](const QPointer<AnswerBox>& b) { return b.isNull() || b == &box; });
    if (box.endedByProgram) return safeAnswer(r.style);
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return defs[i].answer;
    // Ended without a button (by the program, not the user): a lone button is the answer; else
    // nothing was chosen, which no caller takes for a Yes or a No.
    return buttons.size() == 1 ? defs.front().answer : AnswerCancel;
}

// Qt's own file dialog. A save asks before it replaces a file, naming the whole path (a name alone says
// nothing of the folder, and camera names repeat in every folder), and before it makes a new file when the
// request says so. Both questions are boxes that show a long path whole.
class FileDialog final : public QFileDialog {
  public:
    FileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {}
    bool createPrompt = false;
    bool overwritePrompt = false;
    QString ownFile;
    QString readFile;
    FileStamp readStamp;

    void accept() override {
        if (acceptMode() == AcceptSave) {
            const QStringList files = selectedFiles();
            // A folder's name opens the folder, as in the plain dialog.
            if (files.size() == 1 && !QFileInfo(files.front()).isDir()) {
                const QString& file = files.front();
                const bool there = QFileInfo::exists(file);
                const bool changed = !readFile.isEmpty() && pathinside::sameFile(file, readFile) &&
                                     !(FileStamp::of(file) == readStamp);
                if (there && overwritePrompt && !ask(replacePromptText(file, ownFile, changed), Exclamation))
                    return;
                if (!there && createPrompt && !ask(createPromptText(file), Question)) return;
            }
        }
        QFileDialog::accept();
    }

  private:
    bool ask(const QString& text, int icon) {
        return showMessageBox({windowTitle(), text, REPLACE_QUESTION | icon}, this) == AnswerYes;
    }
};

// Whether the keyboard is in a box that takes typed text (a line, a text, a number or an editable list box).
bool typingIntoABox() {
    QWidget* w = QApplication::focusWidget();
    if (!w || !w->isVisible()) return false;
    if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}

// Puts a file name into the print dialog's file box once the dialog has filled it in, as it shows.
class ProposedPrintFile final : public QObject {
  public:
    explicit ProposedPrintFile(QString path) : m_path(std::move(path)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* name = watched->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(m_path);
        return false;
    }

  private:
    QString m_path;
};

// Qt's print dialog checks a PDF file name typed without its folder, and asks about replacing it, in the
// working folder, and then prints to that name in the home folder: neither is where the user browsed, and
// a file of that name in the home folder was replaced without a question. The name is made whole as the
// Print (OK) button goes down, by mouse, key or the Return that presses it, before the dialog's own check,
// so its question names the file printed to.
class WholeFilePrintDialog final : public QPrintDialog {
  public:
    WholeFilePrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
        for (auto* box : findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                connect(ok, &QPushButton::pressed, this, [this] { makeFileNameWhole(); });
    }

    void accept() override {
        makeFileNameWhole();
        QPrintDialog::accept();
    }

  private:
    void makeFileNameWhole() {
        auto* name = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!name || !name->isEnabled()) return;
        const QString whole = wholeTypedPlace(name->text());
        if (whole != name->text()) name->setText(whole);
    }
};

class QtResponder final : public Responder {
  public:
    int message(const MessageRequest& r) override { return showMessageBox(r, parentWindow()); }

    FileAnswer file(const FileRequest& r) override {
        FileDialog dialog(parentWindow(), r.title);
        prepareFileDialog(dialog, r);
        dialog.createPrompt = r.kind == FileRequest::Save && r.createPrompt;
        // The dialog's own replace question names the file alone: this one asks instead.
        dialog.overwritePrompt = r.kind == FileRequest::Save && r.overwritePrompt;
        dialog.ownFile = r.ownFile;
        dialog.readFile = r.readFile;
        dialog.readStamp = r.readStamp;
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const bool ok = dialog.exec() == QDialog::Accepted;
        return fileDialogAnswer(dialog, ok);
    }

    ColorAnswer color(const ColorRequest& r) override {
        QColorDialog dialog(toQColor(r.color), parentWindow());
        if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);
        if (dialog.exec() != QDialog::Accepted) return {false, r.color};
        return {true, fromQColor(dialog.selectedColor())};
    }

    FontAnswer font(const FontRequest& r) override {
        QFontDialog dialog(r.font, parentWindow());
        if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);
        if (dialog.exec() != QDialog::Accepted) return {false, r.font, r.color};
        // Qt's font dialog offers no colour; the colour stays as it was.
        return {true, dialog.selectedFont(), r.color};
    }

    bool printer(const PrinterRequest& r) override {
        // A print to a file not named yet is proposed where a new file goes: the dialog's own proposal lies
        // in the working folder, the program's hidden data folder.
        const bool unnamed = setupPrinter().outputFileName().isEmpty();
        WholeFilePrintDialog dialog(&setupPrinter(), parentWindow());
        ProposedPrintFile proposal(newFileFolder() + QStringLiteral("/print.pdf"));
        if (unnamed) dialog.installEventFilter(&proposal);
        if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);
        // The set-up offers every output a print can go to, the PDF file among them: without it the dialog
        // shows no choice on a machine without printers, and its OK drops the PDF file chosen before.
        if (r.setupOnly) {
            dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
            // The set-up prints nothing: its button keeps the choice.
            for (auto* box : dialog.findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
        }
        return dialog.exec() == QDialog::Accepted;
    }

    int modal(QDialog& dialog) override { return dialog.exec(); }

    int wait(QDialog& dialog) override {
        QEventLoop loop;
        bool over = false;
        QObject::connect(&dialog, &QDialog::finished, &loop, [&] {
            over = true;
            loop.quit();
        });
        // A quick answer shows no dialog at all.
        QTimer show;
        show.setSingleShot(true);
        QObject::connect(&show, &QTimer::timeout, &dialog, [&] {
            if (over) return;
            // A wait never holds back the whole program; a box made modal to its own window (a dialog that
            // waits for an answer before it takes input again) keeps that.
            if (dialog.windowModality() == Qt::ApplicationModal) dialog.setWindowModality(Qt::NonModal);
            const bool blocksItsWindow = dialog.windowModality() == Qt::WindowModal;
            // Its input is held back by the wait itself (execWaiting), its close let through.
            if (blocksItsWindow && closeLetThrough(dialog)) dialog.setWindowModality(Qt::NonModal);
            // Enter typed for another window never presses the wait's Cancel; Escape is its key.
            for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
                b->setAutoDefault(false);
                b->setDefault(false);
            }
            // The box takes the keyboard when it appears, so Escape ends the wait, unless the user is
            // typing into a box: the typing goes on there (not in a window the box blocks).
            const bool typing = !blocksItsWindow && typingIntoABox();
            dialog.setAttribute(Qt::WA_ShowWithoutActivating, typing);
            dialog.show();
            if (!typing) {
                dialog.raise();
                dialog.activateWindow();
            }
        });
        show.start(400);
        if (!over) loop.exec();
        return dialog.result();
    }

    QString folder(const QString& title, const QString& startDir) override {
        return QFileDialog::getExistingDirectory(parentWindow(), title, startDir);
    }
};

QtResponder& qtResponder() {
    static QtResponder r;
    return r;
}

Responder* g_responder = nullptr;
QPointer<QWidget> g_parent;
// A window named for the boxes of one piece of work (a picture's own save question); wins over the active one.
QPointer<QWidget> g_scoped;
// The window the activation was handed back to and has not reached yet: the desktop hands it over a moment
// later, and meanwhile no window or another one (a window it mapped) is active.
QPointer<QWidget> g_returning;

// Ends the wait for the returning activation when it arrives, or when the user clicks or types in another
// window meanwhile.
class ReturningWatch final : public QObject {
  public:
    static void watch(QWidget* w) {
        static ReturningWatch watcher;
        g_returning = w;
        if (w) qApp->installEventFilter(&watcher);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (o == g_returning.data()) done();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (auto* w = qobject_cast<QWidget*>(o); w && g_returning && w->window() != g_returning.data() &&
                                                     !w->window()->isModal())
                done();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void done() {
        g_returning = nullptr;
        qApp->removeEventFilter(this);
    }
};

// The window the activation is on its way back to, unless a modal window is up (it owns its own boxes).
QWidget* returningWindow(QWidget* active) {
    if (!g_returning || !g_returning->isVisible() || active == g_returning.data()) return nullptr;
    if (active && active->isModal()) return nullptr;
    return g_returning.data();
}

QString cleanPattern(QString p) {
    p = p.trimmed();
    // Windows' "*.*" means every file; on Linux it would skip names without a dot.
    if (p == QLatin1String("*.*")) return QStringLiteral("*");
    return p;
}

} // namespace

namespace {

// The window a box over `w` belongs to: a tool window stands for the window it serves.
QWidget* servedWindow(QWidget* w) {
    while (w && !w->isModal() && (w->windowType() == Qt::Tool || w->windowType() == Qt::Popup) &&
           w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}

// The active window, unless it is one already hidden (a wait box just gone): the desktop has not said yet
// where the activation went, and a box owned by a hidden window would stand over nothing.
QWidget* shownActiveWindow() {
    QWidget* w = QApplication::activeWindow();
    return w && w->isVisible() ? w : nullptr;
}

// The program window a box opened from belongs to: the active one (a tool window stands for the window it
// serves; a modal dialog, tool window or not, for itself, as the user works in it), else the window set as
// every box's parent.
QWidget* owningWindow() {
    if (g_scoped) return g_scoped.data();
    QWidget* w = shownActiveWindow();
    // Right after a dialog or a hidden window, the activation may still be on its way back.
    if (QWidget* back = returningWindow(w)) w = back;
    w = servedWindow(w);
    if (w && (!qobject_cast<QDialog*>(w) || w->isModal())) return w;
    return g_parent.data();
}

// A wait's window is active again once its box has gone, whatever window (or none) the desktop handed the
// activation to as the box closed; the boxes its work raises right after belong to it meanwhile. Not when
// the user clicked or typed in another window during the wait: that window keeps the activation.
class WaitReturn final : public QObject {
  public:
    explicit WaitReturn(const QDialog& wait)
        : m_own(wait.parentWidget() ? servedWindow(wait.parentWidget()->window()) : owningWindow()), m_wait(&wait) {
        qApp->installEventFilter(this);
    }
    ~WaitReturn() override {
        qApp->removeEventFilter(this);
        if (!m_elsewhere) returnActivation(m_own);
    }
    WaitReturn(const WaitReturn&) = delete;
    WaitReturn& operator=(const WaitReturn&) = delete;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) && o->isWidgetType()) {
            // A box the program raised meanwhile is answered, not gone to.
            const QWidget* w = static_cast<QWidget*>(o)->window();
            if (w != m_own.data() && w != m_wait.data() && !w->isModal()) m_elsewhere = true;
        }
        return false;
    }

  private:
    QPointer<QWidget> m_own;
    QPointer<const QDialog> m_wait;
    bool m_elsewhere = false;
};

// Every box and dialog goes through here: the window it was opened from is active again once it closes,
// whichever window the desktop handed the activation to meanwhile (a frame's active child stays its
// active child).
class ActivationKeeping : public Responder {
    // Gives the activation back, also when the request throws.
    class Restore {
      public:
        Restore()
            : m_from(shownActiveWindow() || returningWindow(nullptr) ? owningWindow() : nullptr) {}
        ~Restore() {
            if (!m_from || !m_from->isVisible() || QApplication::activeWindow() == m_from) return;
            returnActivation(m_from);
        }
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;

      private:
        QPointer<QWidget> m_from;
    };

  public:
    static Responder& inner() { return g_responder ? *g_responder : qtResponder(); }
    int message(const MessageRequest& r) override {
        Restore keep;
        return inner().message(r);
    }
    FileAnswer file(const FileRequest& r) override {
        Restore keep;
        return inner().file(r);
    }
    ColorAnswer color(const ColorRequest& r) override {
        Restore keep;
        return inner().color(r);
    }
    FontAnswer font(const FontRequest& r) override {
        Restore keep;
        return inner().font(r);
    }
    bool printer(const PrinterRequest& r) override {
        Restore keep;
        return inner().printer(r);
    }
    int modal(QDialog& dialog) override {
        Restore keep;
        return inner().modal(dialog);
    }
    QString folder(const QString& title, const QString& startDir) override {
        Restore keep;
        return inner().folder(title, startDir);
    }
    int wait(QDialog& dialog) override {
        const WaitReturn back(dialog);
        return inner().wait(dialog);
    }
};

} // namespace

Responder& responder() {
    static ActivationKeeping keeping;
    return keeping;
}
Responder& installedResponder() {
    return ActivationKeeping::inner();
}
void setResponder(Responder* r) {
    g_responder = r;
}

void setDialogParent(QWidget* parent) {
    g_parent = parent;
}
QWidget* dialogParent() {
    // A box belongs to the window it was opened from, so closing it takes the user back there.
    return owningWindow();
}
QWidget* ownerWindow() {
    // A box owned by the window under a modal one would open behind it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (QWidget* p = dialogParent()) return p;
    return shownActiveWindow();
}

void returnActivation(QWidget* window) {
    if (!window || !window->isVisible()) return;
    window->raise();
    window->activateWindow();
    if (QApplication::activeWindow() != window) ReturningWatch::watch(window);
}

DialogParentScope::DialogParentScope(QWidget* parent) : m_previous(g_scoped) {
    if (parent) g_scoped = parent;
}

DialogParentScope::~DialogParentScope() {
    g_scoped = m_previous;
}

QStringList toQtFilters(const QString& filter) {
    QStringList out;
    if (filter.trimmed().isEmpty()) return out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        // A name without its pattern list stands for its own patterns.
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : parts[i];
        QStringList patterns;
        for (const QString& p : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString c = cleanPattern(p);
            if (!c.isEmpty() && !patterns.contains(c)) patterns << c;
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        const QString joined = patterns.join(QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? joined : name, joined);
    }
    return out;
}

QString toQtFilter(const QString& filter) {
    return toQtFilters(filter).join(QStringLiteral(";;"));
}

int defaultAnswer(int style) {
    const auto defs = buttonsOf(style);
    const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
    return def < defs.size() ? defs[def].answer : defs.front().answer;
}

int escapeAnswer(int style) {
    const auto defs = buttonsOf(style);
    if (defs.size() == 1) return defs.front().answer;
    for (const ButtonDef& d : defs)
        if (d.answer == AnswerCancel) return AnswerCancel;
    for (const ButtonDef& d : defs)
        if (d.answer == AnswerNo && (style & EscapeAnswersNo) != 0) return AnswerNo;
    return 0;
}

int safeAnswer(int style) {
    if (const int escape = escapeAnswer(style)) return escape;
    for (const ButtonDef& d : buttonsOf(style))
        if (d.answer == AnswerNo) return AnswerNo;
    return AnswerCancel;
}

void endMessages(bool on) {
    g_messagesEnded = on;
    if (!on) return;
    // Innermost first: each one's loop returns to the box under it.
    const std::vector<QPointer<AnswerBox>> standing = openBoxes();
    for (auto it = standing.rbegin(); it != standing.rend(); ++it)
        if (AnswerBox* box = it->data()) {
            box->endedByProgram = true;
            box->done(0);
        }
}

bool messagesEnded() {
    return g_messagesEnded;
}

FileStamp FileStamp::of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QString replacePromptText(const QString& path, const QString& ownFile, bool changedSinceRead) {
    const QString shown = shownname::escaped(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    const QString changed = changedSinceRead
                                ? QStringLiteral("It was changed since it was read here (by another program or "
                                                 "another copy of this one).\n")
                                : QString();
    if (ownFile.isEmpty() || pathinside::sameFile(path, ownFile))
        return QStringLiteral("%1 already exists.\n%2Do you want to replace it?").arg(shown, changed);
    return QStringLiteral("%1 already exists.\nIt is another file than the picture's own - %2\n%3"
                          "Do you want to replace it?")
        .arg(shown, shownname::escaped(QDir::toNativeSeparators(ownFile)), changed);
}

bool askToReplace(const QString& text, int icon, const QString& title) {
    return messageBox(text, REPLACE_QUESTION | icon, title) == AnswerYes;
}

bool refusedAsRunInput(const QString& target, const QStringList& inputs, const QString& what, const QString& title) {
    if (target.isEmpty() || !QFileInfo::exists(target)) return false;
    for (const QString& input : inputs)
        if (!input.isEmpty() && pathinside::sameFile(target, input)) {
            messageBox(runInputText(target, what), Exclamation, title);
            return true;
        }
    return false;
}

int askToReplaceOrCancel(const QString& text, int icon, const QString& title) {
    return messageBox(text, (REPLACE_QUESTION & ~7) | YesNoCancel | icon, title);
}

QString createPromptText(const QString& path) {
    return QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?")
        .arg(shownname::escaped(QDir::toNativeSeparators(path)));
}

void prepareFileDialog(QFileDialog& dialog, const FileRequest& r) {
    // Qt's own dialog: it matches the patterns case-insensitively ("*.JPG" finds "a.jpg"), which
    // native Linux dialogs do not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);

    if (r.kind == FileRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (r.multiSelect)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else
            dialog.setFileMode(r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }

    const QStringList filters = toQtFilters(r.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex - 1 : 0;
        dialog.selectNameFilter(filters[index]);
    }

    QString ext = r.defaultExt.trimmed();
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty()) dialog.setDefaultSuffix(ext);

    QString dir = r.initDir;
    if (dir.isEmpty() && !r.fileName.isEmpty() && QFileInfo(r.fileName).isAbsolute())
        dir = QFileInfo(r.fileName).absolutePath();
    if (!dir.isEmpty()) dialog.setDirectory(dir);
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);

    // An open that takes a new name: the completer's popup would cover the file types and swallow the
    // first Return, so the typed name goes in with one Return.
    if (r.kind == FileRequest::Open && dialog.fileMode() == QFileDialog::AnyFile)
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setCompleter(nullptr);
}

FileAnswer fileDialogAnswer(const QFileDialog& dialog, bool accepted) {
    FileAnswer a;
    const QStringList filters = dialog.nameFilters();
    const QString selected = dialog.selectedNameFilter();
    qsizetype index = filters.indexOf(selected);
    if (index < 0) {
        // With the details hidden Qt may report the name alone.
        static const QRegularExpression details(QStringLiteral("\\s*\\([^()]*\\)$"));
        for (qsizetype i = 0; i < filters.size() && index < 0; ++i)
            if (QString(filters[i]).remove(details) == selected) index = i;
    }
    a.filterIndex = index >= 0 ? static_cast<int>(index) + 1 : 1;
    if (!accepted) return a;
    a.fileNames = dialog.selectedFiles();
    a.accepted = !a.fileNames.isEmpty();
    return a;
}

namespace {
std::function<QString()>& shownFolderSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

void setShownFolderSource(std::function<QString()> source) {
    shownFolderSource() = std::move(source);
}

QString newFileFolder() {
    const std::function<QString()>& source = shownFolderSource();
    const QString shown = source ? source() : QString();
    return !shown.isEmpty() && QFileInfo(shown).isDir() ? shown : QDir::homePath();
}

namespace {
std::function<QString(const QString&)>& typedPlaceRule() {
    static std::function<QString(const QString&)> rule;
    return rule;
}
} // namespace

void setTypedPlaceRule(std::function<QString(const QString&)> rule) {
    typedPlaceRule() = std::move(rule);
}

QString wholeTypedPlace(const QString& typed) {
    if (typed.isEmpty() || typed.startsWith(QLatin1Char('/'))) return typed;
    if (const auto& rule = typedPlaceRule()) return rule(typed);
    return QDir(newFileFolder()).filePath(typed);
}

QPrinter& setupPrinter() {
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        // Gone before the application object, as the print engine needs it.
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

int messageBox(const QString& text, int style, const QString& title) {
    return responder().message({title.isEmpty() ? DEFAULT_TITLE : title, text, style});
}

int execModal(QDialog& dialog) {
    makeRoomForTitle(dialog);
    return responder().modal(dialog);
}


namespace {

// The input of the windows a wait over a modal dialog holds back, from the moment the wait begins: its box
// shows only after a moment, and meanwhile a key or a click in the dialog would start a second wait on the
// same work. Dropped like the input of a window a modal box blocks (not handled later).
class WaitInputHold final : public QObject {
  public:
    explicit WaitInputHold(const QDialog& wait) : m_closeThrough(closeLetThrough(wait)) {
        if (wait.windowModality() != Qt::WindowModal || !wait.parentWidget()) return;
        for (QWidget* w = wait.parentWidget()->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            m_held.push_back(w);
        qApp->installEventFilter(this);
    }
    ~WaitInputHold() override { qApp->removeEventFilter(this); }
    WaitInputHold(const WaitInputHold&) = delete;
    WaitInputHold& operator=(const WaitInputHold&) = delete;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Taken here, so no shortcut fires in its place; the key itself is dropped below.
            if (!held(o)) return false;
            e->accept();
            return true;
        case QEvent::Close:
            if (!e->spontaneous() || !held(o) || m_closeThrough) return false;
            e->ignore();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return held(o);
        default:
            return false;
        }
    }

  private:
    bool held(QObject* o) const {
        QWidget* w = static_cast<QWidget*>(o)->window();
        return std::find(m_held.begin(), m_held.end(), w) != m_held.end();
    }
    std::vector<QPointer<QWidget>> m_held;
    bool m_closeThrough;
};

} // namespace

void letWindowCloseThrough(QDialog& wait) {
    wait.setProperty(CLOSE_THROUGH, true);
}

int execWaiting(QDialog& dialog) {
    const WaitInputHold hold(dialog);
    return responder().wait(dialog);
}

bool CommonDialog::cancelled() {
    if (CancelError) throw KvError(ERR_DIALOG_CANCEL);
    return false;
}

bool CommonDialog::showFile(FileRequest::Kind kind) {
    FileRequest r;
    r.kind = kind;
    r.title = DialogTitle;
    r.filter = Filter;
    r.filterIndex = FilterIndex;
    r.initDir = InitDir;
    r.fileName = FileName;
    r.defaultExt = DefaultExt;
    r.multiSelect = MultiSelect;
    r.fileMustExist = FileMustExist;
    r.overwritePrompt = OverwritePrompt;
    r.readFile = ReadFile;
    r.readStamp = ReadStamp;
    r.createPrompt = CreatePrompt;
    r.ownFile = OwnFile;
    FileAnswer a = responder().file(r);
    if (!a.accepted || a.fileNames.isEmpty()) return cancelled();
    FileNames = a.fileNames;
    FileName = FileNames.first();
    FilterIndex = a.filterIndex;
    return true;
}

bool CommonDialog::ShowOpen() {
    return showFile(FileRequest::Open);
}
bool CommonDialog::ShowSave() {
    return showFile(FileRequest::Save);
}

bool CommonDialog::ShowColor() {
    const ColorAnswer a = responder().color({DialogTitle, Color});
    if (!a.accepted) return cancelled();
    Color = a.color;
    return true;
}

bool CommonDialog::ShowFont() {
    FontRequest r;
    r.title = DialogTitle;
    r.font = Font;
    r.color = Color;
    r.effects = FontEffects;
    const FontAnswer a = responder().font(r);
    if (!a.accepted) return cancelled();
    Font = a.font;
    if (FontEffects) Color = a.color;
    return true;
}

bool CommonDialog::ShowPrinter() {
    if (!responder().printer({DialogTitle, true})) return cancelled();
    return true;
}

} // namespace kv::dialogs
