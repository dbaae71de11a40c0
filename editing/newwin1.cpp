// The new-picture dialog: its controls, the checks of OK and the opening of the blank picture's window.
#include "editing/newwin1.h"

#include "editing/newvalue1.h"
#include "editing/newwin2.h"
#include "editor/childfm1.h"
#include "frame/mdiform1.h"
#include "core/modalhelp.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kv {

namespace {

QPointer<NewWin1>& loaded() {
    static QPointer<NewWin1> dialog;
    return dialog;
}

ImagingPage& blankPicture() {
    static ImagingPage page;
    return page;
}

// The dialog's client area in twips.
constexpr int CLIENT_W = 6000;
constexpr int CLIENT_H = 3060;

} // namespace

int newPictureDimension(const QString& text) {
    const QString t = text.trimmed();
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return 0;
    bool ok = false;
    const int value = t.toInt(&ok);
    return ok && value >= 1 && value <= 32767 ? value : 0;
}

NewWin1* NewWin1::instance() {
    return loaded();
}

void NewWin1::showDialog() {
    if (NewWin1* open = loaded()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new NewWin1(MDIForm1::instance());
    loaded() = dialog;
    dialog->Form_Load();
    dialog->show();
    centreOnScreen(dialog);
    dialog->raise();
    dialog->activateWindow();
}

void NewWin1::unloadDialog() {
    if (NewWin1* open = loaded()) open->close();
}

ImagingPage NewWin1::takeBlankPicture() {
    return std::exchange(blankPicture(), ImagingPage{});
}

NewWin1::NewWin1(QWidget* parent) : QDialog(parent) {
    using design::captioned;
    using design::make;
    setObjectName(QStringLiteral("NewWin1"));
    setWindowTitle(QStringLiteral("Create New Image File"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A fixed border with only the close box; a dialog of its parent window stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, CLIENT_W, CLIENT_H);
    Label1[4] =
        captioned<StyledLabel>(Frame1, QStringLiteral("Label1(4)"), 120, 120, 5760, 285,
                               QStringLiteral("Enter the Height, Width, Image Format, and Image Name"));
    const char* captions[] = {"Height", "Width", "Format:", "Name of Picture:"};
    const char* tips[] = {"Enter Height of Picture in Pixels", "Enter Width of Picture in Pixels",
                          "Select Image Format - Number of Colors", "Enter a Name for the Picture or Image"};
    for (int i = 0; i < 4; ++i) {
        const int top = 540 + i * 390;
        Label1[i] = captioned<StyledLabel>(Frame1, QStringLiteral("Label1(%1)").arg(i), 120, top + 30, 1500,
                                           285, QString::fromLatin1(captions[i]));
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < 3; ++i) {
        const int row = i < 2 ? i : 3;
        const int width = i < 2 ? 1200 : 4200;
        Text1[i] =
            make<QLineEdit>(Frame1, QStringLiteral("Text1(%1)").arg(i), 1680, 540 + row * 390, width, 330);
        Text1[i]->setToolTip(QString::fromLatin1(tips[row]));
        Text1[i]->setMaxLength(i < 2 ? 10 : 50);
    }
    CMBFORMAT = make<QComboBox>(Frame1, QStringLiteral("CMBFORMAT"), 1680, 540 + 2 * 390, 4200, 330);
    CMBFORMAT->setToolTip(QString::fromLatin1(tips[2]));
    const std::pair<const char*, int> formats[] = {{"Monochrome", 1},           {"16 color palettized", 4},
                                                   {"256 color palettized", 8}, {"32K color", 16},
                                                   {"16M color", 24},           {"Grayscale", 0}};
    for (const auto& [text, bits] : formats)
        CMBFORMAT->addItem(QString::fromLatin1(text), bits);
    CHKFRAME =
        captioned<StyledCheckBox>(Frame1, QStringLiteral("CHKFRAME"), 1680, 2100, 4200, 315,
                                  QStringLiteral("Set up Color Gradient Background"),
                                  QStringLiteral("Set up Color Gradient Background with or without Frame"));
    OKBtn = captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 480, 2550, 1500, 390, QStringLiteral("OK"),
                                  QStringLiteral("Create New Image - Unsaved"));
    CancelBtn =
        captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 2250, 2550, 1500, 390,
                              QStringLiteral("Cancel"), QStringLiteral("Close Create New Image Window"));
    HelpBtn =
        captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 4020, 2550, 1500, 390,
                              QStringLiteral("Help"), QStringLiteral("Help with Create New Image Window"));
    // Enter is OK for the whole dialog, never a button's own default.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    setFixedSize(Frame1->size());
    // Tab goes down the boxes in the order they are shown.
    QWidget* order[] = {Text1[0], Text1[1], CMBFORMAT, Text1[2], CHKFRAME, OKBtn, CancelBtn, HelpBtn};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(OKBtn, &QPushButton::clicked, this, &NewWin1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &NewWin1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &NewWin1::HelpBtn_Click);
    // The dialog sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });
}

NewWin1::~NewWin1() {
    // Unloaded with its owner (the frame closing): the shared state still ends as an unload leaves it.
    Form_Unload();
    if (loaded() == this) loaded() = nullptr;
}

void NewWin1::Form_Load() {
    Globals& g = G();
    Text1[0]->setText(QStringLiteral("480"));
    Text1[1]->setText(QStringLiteral("640"));
    Text1[2]->setText(QStringLiteral("New Picture.JPG"));
    // The mode is read here only: a later change of mode leaves the check box as it is.
    CHKFRAME->setEnabled(g.NEWWIN_MODE != QLatin1String("S"));
    CMBFORMAT->setCurrentIndex(4);
    m_accepted = false;
    g.NEWWINOPEN_FLG = true;
}

void NewWin1::Form_Activate() {
    applyWindowTheme(this, NewWin1ThemeRow([this] { Text1[0]->setFocus(Qt::ActiveWindowFocusReason); }));
}

bool NewWin1::refuse(const QString& text, QWidget* focus) {
    MsgBox(text);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

bool NewWin1::checkEntries() {
    if (Text1[0]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("You must Enter the Height of the Picture"), Text1[0]);
    if (Text1[1]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("You must Enter the Width of the Picture"), Text1[1]);
    if (Text1[2]->text().trimmed().isEmpty())
        return refuse(QStringLiteral("You must Enter the Name of the Picture"), Text1[2]);
    // A number the picture cannot have would leave a window without a picture.
    if (newPictureDimension(Text1[0]->text()) == 0)
        return refuse(QStringLiteral("The Height of the Picture must be a Whole Number from 1 to 32767"),
                      Text1[0]);
    if (newPictureDimension(Text1[1]->text()) == 0)
        return refuse(QStringLiteral("The Width of the Picture must be a Whole Number from 1 to 32767"),
                      Text1[1]);
    // The name becomes the caption, the undo files' names and the Save As name: no folders in it.
    const QString name = Text1[2]->text();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("The Name of the Picture cannot contain / or \\"), Text1[2]);
    return true;
}

void NewWin1::OKBtn_Click() {
    if (m_accepted || !checkEntries()) return;
    Globals& g = G();
    const int height = newPictureDimension(Text1[0]->text());
    const int width = newPictureDimension(Text1[1]->text());
    const int bits = CMBFORMAT->currentData().toInt();

    // The picture is made before any window: one the imaging layer cannot hold leaves nothing behind.
    ImagingPage blank;
    try {
        ImagingBitmap bitmap;
        bitmap.CreateBitmap(width, height, bits);
        blank = bitmap.currentPage();
    } catch (const KvError& e) {
        MsgBox(e.dashText());
        Text1[0]->setFocus(Qt::OtherFocusReason);
        return;
    }

    QString name = Text1[2]->text();
    if (!name.contains(QLatin1Char('.'))) {
        name += QStringLiteral(".JPG");
        guarded([&] { Text1[2]->setText(name); });
    }
    m_accepted = true;
    NWHEIGHT = height;
    NWWIDTH = width;
    NWBITPERPIX = bits;

    MDIForm1& f = MDIForm1::get();
    guarded([&] {
        g.CURFILE_PATH = name;
        g.OPENNEWWIN_FLG = true;
        f.NEWWINDOW_FLG = true;
        blankPicture() = std::move(blank);
        f.NewWindowFile();
    });
    blankPicture() = ImagingPage{};
    m_newWindow = qobject_cast<ChildFm1*>(f.ActiveForm());
    guarded([&] {
        // The load normally took the picture already; a window that has none gets it here.
        if (m_newWindow && !m_newWindow->Image1->bitmap().hasBitmap())
            m_newWindow->Image1->bitmap().CreateBitmap(NWWIDTH, NWHEIGHT, NWBITPERPIX);
    });
    // The window shows its picture, also behind the background dialog.
    guarded([&] { f.callActive("ViewSnap"); });
    guarded([&] {
        if (!CHKFRAME->isChecked() || f.SCREENCAPTURE_FLG) return;
        NewWin2 background(QSize(NWWIDTH, NWHEIGHT), this);
        dialogs::execModal(background);
        // The background may have another size than the blank picture.
        guarded([&] { f.callActive("ViewSnap"); });
    });
    close();
}

void NewWin1::CancelBtn_Click() {
    close();
}

void NewWin1::reject() {
    // Escape is Cancel.
    close();
}

void NewWin1::HelpBtn_Click() {
    showDialogHelp(HELP_TOPIC);
}

void NewWin1::closeEvent(QCloseEvent* event) {
    // Not QDialog's own: it would reject, which closes again.
    Form_Unload();
    event->accept();
}

void NewWin1::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    Globals& g = G();
    MDIForm1* f = MDIForm1::instance();
    // A capture asked for through this dialog ends with it.
    guarded([&] {
        if (!m_accepted && g.FRAMEOPEN_FLG && f && f->SCREENCAPTURE_FLG) f->SCREENCAPTURE_FLG = false;
    });
    g.NEWWIN_MODE = QStringLiteral("S");
    g.NEWWINOPEN_FLG = false;
    if (loaded() == this) loaded() = nullptr;
    // The new window held back its capture while the dialog was up (it would be in the picture); it
    // starts once the dialog has gone.
    if (m_accepted && m_newWindow && f && f->SCREENCAPTURE_FLG) {
        QPointer<ChildFm1> window = m_newWindow;
        QTimer::singleShot(0, window, [window] {
            if (window) guarded([&] { window->RunPendingCapture(); });
        });
    }
}

bool NewWin1::eventFilter(QObject* watched, QEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
    return QDialog::eventFilter(watched, event);
}

void NewWin1::keyPressEvent(QKeyEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return;
    QDialog::keyPressEvent(event);
}

} // namespace kv
