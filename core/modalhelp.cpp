#include "core/modalhelp.h"

#include "core/globals.h"
#include "core/msgbox.h"
#include "core/startup.h"
#include "platform/errors.h"
#include "platform/help.h"

#include <QDialog>
#include <QEvent>
#include <QFileInfo>

namespace kv {

QString helpFilePath() {
    const QString file = G().HELP_FILE;
    if (QFileInfo(file).isFile()) return file;
    // The pages ship beside the program file, also when the data folder lies elsewhere.
    const QString own = startup::shippedFolder() + QStringLiteral("/Help/index.html");
    if (QFileInfo(own).isFile()) return own;
    return file;
}

QWidget* showDialogHelp(int topic) {
    try {
        return &help::showTopic(helpFilePath(), topic);
    } catch (const KvError& e) {
        MsgBox(e.description().isEmpty() ? e.dashText() : e.description());
    } catch (...) {
    }
    return nullptr;
}

ModalHelp::ModalHelp(QDialog* dialog) : m_dialog(dialog) {
    dialog->installEventFilter(this);
}

ModalHelp::~ModalHelp() {
    giveBack();
}

void ModalHelp::show(int topic) {
    if (QWidget* help = showDialogHelp(topic)) lend(help);
}

void ModalHelp::lend(QWidget* help) {
    if (!m_dialog->isModal() || !m_dialog->isVisible() || help->parentWidget() == m_dialog) return;
    const QRect place = help->geometry();
    m_owner = help->parentWidget();
    m_lent = help;
    help->setParent(m_dialog, help->windowFlags());
    help->setGeometry(place);
    help->show();
    help->raise();
    help->activateWindow();
}

void ModalHelp::giveBack() {
    QWidget* help = m_lent;
    m_lent = nullptr;
    if (!help || help->parentWidget() != m_dialog) return;
    const QRect place = help->geometry();
    const bool shown = help->isVisible();
    help->setParent(m_owner, help->windowFlags());
    help->setGeometry(place);
    if (shown) help->show();
}

bool ModalHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dialog && event->type() == QEvent::Hide) giveBack();
    return QObject::eventFilter(watched, event);
}

} // namespace kv
