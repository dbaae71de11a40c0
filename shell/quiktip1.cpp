// The quick-tip window: a random tip of the day, and the choice whether it comes at start-up.
#include "platform/widgets/designform.h"
#include "platform/widgets/styledwidgets.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"
#include "core/msgbox.h"
#include "core/settingsfiles.h"
#include "core/startup.h"
#include "shell/tipwindows.h"
#include "core/windowtheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>

namespace kv {

namespace {
// Only one quick-tip window exists at a time: the QPointer turns null by itself once the window
// object is destroyed, so a closed window's pointer is never handed out.
QPointer<QuikTip1>& openInstance() {
    static QPointer<QuikTip1> instance;
    return instance;
}
} // namespace

QuikTip1* QuikTip1::openWindow() {
    return openInstance().data();
}

// Reuses the open window when there is one, so asking again only brings it to the front and keeps
// its current tip instead of drawing a new one.
QuikTip1* QuikTip1::showWindow(QWidget* parent) {
    QuikTip1* w = openInstance().data();
    if (!w) w = new QuikTip1(parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

QuikTip1::QuikTip1(QWidget* parent) : TipWindow(parent, QStringLiteral("QuikTip1"), 5460, 3945, 2355, 1530) {
    setWindowTitle(QStringLiteral("Quick Tip of the Day"));
    openInstance() = this;
    OKBtn->setToolTip(QStringLiteral("Close Quick Tip Window"));
    NextTipBtn->setToolTip(QStringLiteral("View Next Quick Tip"));
    // Created before the filter loop below, so the checkbox gets the event filter too; its caption
    // is worded negatively, so checked means the tips stay off at start-up.
    chkLoadTipsAtStartup = design::captioned<StyledCheckBox>(
        Frame1, QStringLiteral("chkLoadTipsAtStartup"), 120, 3150, 4000, 300,
        QStringLiteral("Do not Show Tips at Startup"),
        QStringLiteral("Check if you do not want to display these quick tips at Start Up"));
    connect(NextTipBtn, &QPushButton::clicked, this, &QuikTip1::NextTipBtn_Click);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    installWindowTheme(
        this,
        ThemeMembers({
            themeMember(QStringLiteral("Frame1"), ThemeKind::Panel).gradientFrom(&ColorScheme::TIPGRAD_COLOR),
            themeMember(QStringLiteral("Picture1"), ThemeKind::TipArea),
            themeMember(QStringLiteral("lblTipText"), ThemeKind::TipArea),
            themeMember(QStringLiteral("Label1"), ThemeKind::TipArea),
            themeMember(QStringLiteral("chkLoadTipsAtStartup"), ThemeKind::CheckBox),
            themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton),
            themeMember(QStringLiteral("NextTipBtn"), ThemeKind::TextButton),
            themeMember(QStringLiteral("Label1"), ThemeKind::TipArea).only(ThemeBold),
            themeMember(QStringLiteral("lblTipText"), ThemeKind::TipArea).only(ThemeBold),
        }));

    // Load.
    Globals& g = G();
    g.QUIKTIP_FLG = true;
    m_currentTip = 0;
    // The box shows the inverse of STARTTIPS_FLG: checked when STARTTIPS_FLG is false, unchecked
    // when it is true.
    chkLoadTipsAtStartup->setChecked(true);
    if (g.STARTTIPS_FLG) chkLoadTipsAtStartup->setChecked(false);
    // On failure LoadTips has already shown its message box; the tip area then names the missing
    // file instead of showing a tip.
    if (!LoadTips(startup::shippedFile(g.PROGRAM_PATH, tips::QUICK_TIP_FILE)))
        setTipText(tips::missingTipFileText(tips::QUICK_TIP_FILE));
}

QuikTip1::~QuikTip1() {
    Form_Unload();
}

void QuikTip1::Form_Unload() {
    // Also runs from the destructor; the check stops a window that is no longer the registered one
    // from clearing the flag or the pointer of the one that is.
    if (openInstance() != this) return;
    G().QUIKTIP_FLG = false;
    openInstance() = nullptr;
}

bool QuikTip1::LoadTips(const QString& sFile) {
    // An empty path is reported without any read; only a successful read goes on to show a random
    // tip.
    if (sFile.isEmpty()) {
        MsgBox(QStringLiteral("         Error Loading Quick Tips File"));
        return false;
    }
    if (!tips::readTipFile(sFile, m_tips)) {
        MsgBox(QStringLiteral("       Error Loading Quick Tips File"));
        return false;
    }
    ShowRandomTip();
    return true;
}

void QuikTip1::ShowRandomTip() {
    m_currentTip =
        tips::randomTipNumber(tips::tipGenerator().generateDouble(), static_cast<int>(m_tips.size()));
    DisplayTip();
}

void QuikTip1::DisplayTip() {
    // m_currentTip counts from 1, so tip n is entry n - 1; with no tips loaded, or a number past
    // the end, the text stays as it was.
    if (!m_tips.isEmpty() && m_currentTip <= m_tips.size()) setTipText(m_tips[m_currentTip - 1]);
}

void QuikTip1::NextTipBtn_Click() {
    ShowRandomTip();
}

void QuikTip1::OKBtn_Click() {
    Globals& g = G();
    // The checkbox says "do not show", so the stored flag is its inverse; the options are saved
    // only when that flag actually changes.
    const bool showAtStart = !chkLoadTipsAtStartup->isChecked();
    if (showAtStart != g.STARTTIPS_FLG) {
        g.STARTTIPS_FLG = showAtStart;
        // The choice is kept at once, not only when the window sizes are saved at the end.
        if (Kolvanex1* w = Kolvanex1::instance()) {
            w->SaveOptions();
        } else {
            // Without the main window the options file is written straight into the program
            // folder; a write error is shown with the file's path, and the window still closes.
            const QString file = g.PROGRAM_PATH + QLatin1Char('/') + settings::OPTIONS_FILE;
            try {
                settings::writeOptionsFile(file, g);
            } catch (const KvError& e) {
                MsgBox(e.colonText() + QStringLiteral(" - ") + file);
            }
        }
    }
    close();
}

bool QuikTip1::Form_KeyPress(QKeyEvent* event) {
    // Enter, or Ctrl+Space: the key with character code 0.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool nul = event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier);
    // Every other key goes to the base window's handling.
    if (!enter && !nul) return TipWindow::Form_KeyPress(event);
    OKBtn_Click();
    return true;
}

} // namespace kv
