/*
 * Builds the layout shared by the tip dialogs and the closing path they follow. The constructor
 * places a gradient panel, a white sunken tip area with picture, heading and tip text, and the OK
 * and Next Tip buttons, all from twip sizes turned into pixels. Subclasses supply OKBtn_Click,
 * Form_Unload and, when they use keys, Form_KeyPress. Esc, the close box and close() all end in
 * closeEvent, which runs Form_Unload before Qt deletes the window.
 */
#include "shell/tipwindows.h"

#include "platform/widgets/designform.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "shell/about1.h"
#include "core/globals.h"
#include "core/windowtheme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

namespace kv {

namespace {
// The window's outer size in twips less its border and caption.
constexpr int BORDER_W = 125;
constexpr int BORDER_H = 390;
} // namespace

TipWindow::TipWindow(QWidget* parent, const QString& name, int width, int height, int left, int top)
    : QDialog(parent) {
    setObjectName(name);
    // Closing destroys the dialog, so no pointer to it may be used after Form_Unload has run.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A fixed dialog border without minimise and maximise; a dialog with an owner stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon(programIcon(32)));
    setFont(design::designFont());

    const int clientW = width - BORDER_W;
    const int clientH = height - BORDER_H;
    Frame1 = new GradientPanel(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(0, 0, twipsToPixels(clientW), twipsToPixels(clientH));

    // The tip area fills the left of the window; the buttons stand at its right.
    const int buttonW = 1140;
    // The tip area, the button column and three 120-twip gaps fill the client width exactly.
    // Example: a width of 6000 gives clientW 5875, areaW 4375 and buttonLeft 4615, so the buttons
    // end 120 twips short of the edge.
    const int areaW = clientW - buttonW - 360;
    // QuikTip1 keeps 600 twips free below the tip area, and the other window keeps 240.
    const int areaH = clientH - (name == QLatin1String("QuikTip1") ? 600 : 240);
    Picture1 = design::make<QFrame>(Frame1, QStringLiteral("Picture1"), 120, 120, areaW, areaH);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Sunken);
    Picture1->setAutoFillBackground(true);
    QPalette white = Picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Picture1->setPalette(white);

    picBulb = design::make<QLabel>(Picture1, QStringLiteral("picBulb"), 120, 120, 480, 480);
    // The icon is drawn at the label's own pixel width, so it fills the square label.
    picBulb->setPixmap(programIcon(picBulb->width()));
    Label1 = design::make<QLabel>(Picture1, QStringLiteral("Label1"), 720, 180, areaW - 840, 360);
    Label1->setText(QStringLiteral("Did you know..."));
    QFont heading = Label1->font();
    heading.setPointSize(heading.pointSize() + 4);
    Label1->setFont(heading);
    lblTipText =
        design::make<QLabel>(Picture1, QStringLiteral("lblTipText"), 120, 720, areaW - 240, areaH - 840);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so every character of a tip is shown as written and none is read as markup.
    lblTipText->setTextFormat(Qt::PlainText);
    for (QLabel* l : {Label1, lblTipText}) {
        l->setAutoFillBackground(true);
        l->setPalette(white);
    }

    const int buttonLeft = 120 + areaW + 120;
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), buttonLeft, 120, buttonW, 375,
                                          QStringLiteral("OK"));
    NextTipBtn = design::captioned<TextButton>(Frame1, QStringLiteral("NextTipBtn"), buttonLeft, 600, buttonW,
                                               375, QStringLiteral("Next Tip"));
    for (TextButton* b : {OKBtn, NextTipBtn})
        b->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtn_Click(); });

    move(twipsToPixels(left), twipsToPixels(top));
    // The window takes the panel's size and cannot be resized.
    setFixedSize(Frame1->size());
}

void TipWindow::reject() {
    close();
}

void TipWindow::closeEvent(QCloseEvent* event) {
    // Unload: the window is gone for everyone at once, though Qt deletes it a moment later.
    event->accept();
    Form_Unload();
}

void TipWindow::setTipText(const QString& text) {
    m_tipText = text;
    // The stored text keeps its CR LF pairs and only the label's copy turns them into plain line
    // breaks. repaint draws the new text at once rather than at the next event.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblTipText->setText(shown);
    lblTipText->repaint();
}

bool TipWindow::Form_KeyPress(QKeyEvent*) {
    return false;
}

bool TipWindow::eventFilter(QObject* watched, QEvent* event) {
    // A key the subclass uses stops here, and every other event goes on to QDialog's filter.
    if (event->type() == QEvent::KeyPress && Form_KeyPress(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
