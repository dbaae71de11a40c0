/*
 * Builds and runs the About window, with at most one open at a time through openInstance. The
 * constructor sets that pointer and the global ABOUTOPEN_FLG. closeEvent or the destructor clears
 * both, but only while they still name this window, and showWindow reuses the open window or makes
 * a new one. The constructor places a gradient panel, a drawn icon, five text labels and two
 * buttons at design positions in twips, then themes them. Every key reaching the window or its
 * children goes to dialogKey, which can close the window the way OK does.
 */
#include "shell/about1.h"

#include "platform/text/help.h"
#include "platform/widgets/designform.h"
#include "platform/widgets/enterkey.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/sysinfo.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kv {

namespace {

// A QPointer, so it reads null once the window is deleted, even if nothing cleared it.
QPointer<About1>& openInstance() {
    static QPointer<About1> instance;
    return instance;
}

// The window's outer size in twips less its border and caption.
constexpr int BORDER_W = 125;
// Example: the designed outer size of 6240 by 4095 twips leaves a 6115 by 3705 twips panel, which
// also fixes the dialog's size.
constexpr int BORDER_H = 390;

} // namespace

// Every coordinate is a fraction of size, so any size draws the same picture. At 32 the frame
// starts at 1.92, 3.84 and is 28.16 by 24.32 with a 1.92 pen, and the sun is centred at 22.4,
// 10.88 with a radius of 2.88.
QPixmap programIcon(int size) {
    // A framed picture: sky, sun and two hills, the program's subject.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF frame(s * 0.06, s * 0.12, s * 0.88, s * 0.76);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), s * 0.06));
    p.setBrush(QColor(0x9c, 0xd4, 0xff));
    p.drawRoundedRect(frame, s * 0.04, s * 0.04);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd2, 0x3f));
    p.drawEllipse(QPointF(s * 0.70, s * 0.34), s * 0.09, s * 0.09);
    const QRectF inner = frame.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04);
    // The hills are clipped to the frame inset by a further 4 percent on each side, so their base
    // stays off the frame's border.
    p.setClipRect(inner);
    QPainterPath hills;
    hills.moveTo(inner.left(), inner.bottom());
    hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.40);
    hills.lineTo(inner.left() + inner.width() * 0.60, inner.top() + inner.height() * 0.75);
    hills.lineTo(inner.left() + inner.width() * 0.78, inner.top() + inner.height() * 0.55);
    hills.lineTo(inner.right(), inner.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(0x2e, 0x8b, 0x3c));
    p.drawPath(hills);
    return pm;
}

// Null while no About window is open; it never creates one.
About1* About1::openWindow() {
    return openInstance().data();
}

// A second call brings the same window to the front instead of opening another; parent is used
// only when a new window is made.
About1* About1::showWindow(QWidget* parent) {
    About1* w = openInstance().data();
    if (!w) w = new About1(parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

About1::About1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About1"));
    help::setContextTopic(this, help::TOPIC_CONTENTS);
    setWindowTitle(QStringLiteral("About Kolvane"));
    // Closing deletes the window, which runs the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A fixed dialog border without minimise and maximise; a dialog with an owner stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon(programIcon(32)));
    setFont(design::designFont());
    // Set before the children are built, so openWindow finds this window from here on.
    openInstance() = this;

    Frame1 = new GradientPanel(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(0, 0, twipsToPixels(6240 - BORDER_W), twipsToPixels(4095 - BORDER_H));

    picIcon = design::make<QLabel>(Frame1, QStringLiteral("picIcon"), 240, 240, 540, 540);
    picIcon->setPixmap(programIcon(picIcon->width()));

    struct Text {
        int left, top, width, height;
        const char* text;
    };
    const Text texts[5] = {
        {1000, 240, 4800, 300, "Kolvane - Version 3.61"},
        {1000, 570, 4800, 255, "Kolvane for Linux"},
        // No web address is given: the program names no place it does not own.
        {1000, 840, 4800, 255, ""},
        {240, 1140, 5640, 1110,
         "Kolvane Helps you find many types of Images, Pictures, Sounds, Videos, and Music Files on your "
         "system, "
         "and displays them for you. You can change pictures adding Text and Shapes, and send them over the "
         "Internet. Videos and MP3 Music files can be played. The program also has a great slide show with "
         "music."},
        {240, 2280, 5640, 900,
         "Warning: ... The Author accepts no Liability for damage done to software, hardware, or data for "
         "any "
         "reason. All use of this program is strictly the responsibility of the person using the "
         "application."},
    };
    // Labels 3 and 4 are the long paragraphs, so they wrap and sit at the top of their boxes; the
    // first three are single lines centred vertically.
    for (int i = 0; i < 5; ++i) {
        const Text& t = texts[i];
        auto* l = design::make<StyledLabel>(Frame1, QStringLiteral("Label1(%1)").arg(i), t.left, t.top,
                                            t.width, t.height);
        l->setText(QLatin1String(t.text));
        l->setWordWrap(i >= 3);
        l->setAlignment(Qt::AlignLeft | (i >= 3 ? Qt::AlignTop : Qt::AlignVCenter));
        Label1[static_cast<size_t>(i)] = l;
    }
    // An empty line would only show as a bar of colour.
    Label1[2]->setVisible(!Label1[2]->text().isEmpty());
    // The first line is the title, two points larger than the design font.
    QFont title = Label1[0]->font();
    title.setPointSize(title.pointSize() + 2);
    Label1[0]->setFont(title);

    SysBtn = design::captioned<TextButton>(Frame1, QStringLiteral("SysBtn"), 2940, 3240, 1380, 375,
                                           QStringLiteral("&System Info..."),
                                           QStringLiteral("Get System Information"));
    OKBtn = design::captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 4500, 3240, 1380, 375,
                                          QStringLiteral("OK"), QStringLiteral("Close About Kolvane Window"));
    // Neither button becomes default on focus, so no button claims a key press on its own and key
    // handling stays with dialogKey.
    for (TextButton* b : {OKBtn, SysBtn})
        b->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &About1::OKBtn_Click);
    connect(SysBtn, &QPushButton::clicked, this, &About1::SysBtn_Click);

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    move(twipsToPixels(2340), twipsToPixels(1935));
    // The dialog takes exactly the panel's size and cannot be resized.
    setFixedSize(Frame1->size());

    installWindowTheme(this, ThemeMembers({
                                 themeMember(QStringLiteral("Frame1"), ThemeKind::Panel)
                                     .backFrom(&ColorScheme::MAINBACK_COLOR)
                                     .textFrom(&ColorScheme::MAINTEXT_COLOR)
                                     .gradientFrom(&ColorScheme::MAINGRAD_COLOR),
                                 themeMember(QStringLiteral("Label1"), ThemeKind::Label),
                                 themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
                                 themeMember(QStringLiteral("SysBtn"), ThemeKind::TextButton),
                             }));
    // Raised last, once the window is fully built.
    G().ABOUTOPEN_FLG = true;
}

// Clears the flag and the pointer only if closeEvent has not already done so and no newer window
// has taken the slot.
About1::~About1() {
    if (openInstance() == this) {
        G().ABOUTOPEN_FLG = false;
        openInstance() = nullptr;
    }
}

void About1::closeEvent(QCloseEvent* event) {
    // Unload: the window is gone for everyone at once, though Qt deletes it a moment later.
    event->accept();
    // Only this window's own entry is cleared; a newer About window opened meanwhile keeps its
    // own.
    if (openInstance() == this) {
        G().ABOUTOPEN_FLG = false;
        openInstance() = nullptr;
    }
}

// Escape and any other reject go through close, so closeEvent clears the pointer and the flag just
// as the OK button does.
void About1::reject() {
    close();
}

void About1::OKBtn_Click() {
    close();
}

void About1::SysBtn_Click() {
    StartSysInfo();
}

// A failed start is only reported, and the About window stays open.
void About1::StartSysInfo() {
    if (!sysinfo::startSystemInformation().started)
        MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}

// Forwards unchanged to sysinfo::GetKeyValue and returns its answer; KeyVal is the out value.
bool About1::GetKeyValue(std::int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                         QString& KeyVal) {
    return sysinfo::GetKeyValue(KeyRoot, KeyName, SubKeyRef, KeyVal);
}

void About1::Form_Activate() {
    // The theme watcher paints the window; this runs the same paint on request.
    for (auto* watcher : findChildren<ActivationWatcher*>(Qt::FindDirectChildrenOnly))
        watcher->activate();
}

// When dialogKey takes the event as a dialog key, it runs the OK action and the event goes no
// further; other events pass on to QDialog.
bool About1::eventFilter(QObject* watched, QEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, {})) return true;
    return QDialog::eventFilter(watched, event);
}

// The same handling for keys sent to the dialog itself, which the filter on its children does not
// see.
void About1::keyPressEvent(QKeyEvent* event) {
    if (dialogKey(event, [this] { OKBtn_Click(); }, {})) return;
    QDialog::keyPressEvent(event);
}

} // namespace kv
