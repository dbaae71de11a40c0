// The getting-started window: the tips of one topic, in turn.
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "core/globals.h"
#include "shell/tipwindows.h"
#include "core/windowtheme.h"

#include <QPointer>

namespace kv {

namespace {
QPointer<StartTip1>& openInstance() {
    static QPointer<StartTip1> instance;
    return instance;
}
} // namespace

StartTip1* StartTip1::openWindow() {
    return openInstance().data();
}

// Reuses the open window when there is one, so asking again only brings it forward and keeps its
// place in the topic.
StartTip1* StartTip1::showWindow(QWidget* parent) {
    StartTip1* w = openInstance().data();
    if (!w) w = new StartTip1(parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

StartTip1::StartTip1(QWidget* parent)
    : TipWindow(parent, QStringLiteral("StartTip1"), 4815, 3900, 2355, 2385) {
    setWindowTitle(QStringLiteral("Getting Started"));
    openInstance() = this;
    OKBtn->setToolTip(QStringLiteral("Close Getting Started Window"));
    NextTipBtn->setToolTip(QStringLiteral("View the Next Startup Tip for this Window."));
    connect(NextTipBtn, &QPushButton::clicked, this, &StartTip1::NextTipBtn_Click);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    installWindowTheme(
        this, ThemeMembers({
                  themeMember(QStringLiteral("Frame1"), ThemeKind::Panel),
                  themeMember(QStringLiteral("Picture1"), ThemeKind::TipArea),
                  themeMember(QStringLiteral("lblTipText"), ThemeKind::TipArea),
                  themeMember(QStringLiteral("Label1"), ThemeKind::TipArea),
                  themeMember(QStringLiteral("OKBtn"), ThemeKind::TextButton).without(ThemeText),
                  themeMember(QStringLiteral("NextTipBtn"), ThemeKind::TextButton).without(ThemeText),
              }));

    // Load.
    Globals& g = G();
    // This LoadTips shows no message box; a missing file only replaces the tip text. The topic is
    // set before the first tip so ShowNextTip steps through that topic, and the open flag is
    // raised last.
    if (!LoadTips(g.STARTTIP_FILE)) setTipText(tips::missingTipFileText(g.STARTTIP_FILE));
    SetTipTopic();
    ShowNextTip();
    g.STARTTIPOPEN_FLG = true;
}

StartTip1::~StartTip1() {
    Form_Unload();
}

// Also runs from the destructor; only the registered window clears the flag and the pointer.
void StartTip1::Form_Unload() {
    if (openInstance() != this) return;
    G().STARTTIPOPEN_FLG = false;
    openInstance() = nullptr;
}

bool StartTip1::LoadTips(const QString& sFile) {
    return tips::readTipFile(sFile, m_tips);
}

void StartTip1::SetTipTopic() {
    const tips::TipTopic* topic = tips::findTopic(G().TIPTOPIC_CODE);
    // A fresh walk, so a topic change never carries over the old position; a null topic is handed
    // to the walk too, and then the caption and position stay as they were.
    m_walk = tips::TipWalk();
    m_walk.setTopic(topic);
    if (topic) {
        setWindowTitle(topic->caption);
        // Only the horizontal position comes from the topic, converted from twips to pixels; the
        // vertical position is kept.
        move(twipsToPixels(topic->left), y());
    }
}

void StartTip1::ShowNextTip() {
    m_walk.next();
    DisplayCurrentTip();
}

void StartTip1::DisplayCurrentTip() {
    if (m_tips.isEmpty()) return;
    // A topic line past the end of the file shows as empty.
    const int n = m_walk.current;
    // n counts from 1, so tip n is entry n - 1; a value of zero or below also shows as empty.
    setTipText(n >= 1 && n <= m_tips.size() ? tips::startTipText(m_tips[n - 1]) : QString());
}

void StartTip1::NextTipBtn_Click() {
    ShowNextTip();
}

void StartTip1::OKBtn_Click() {
    close();
}

} // namespace kv
