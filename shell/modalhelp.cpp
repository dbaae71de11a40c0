/*
 * Lends a help window to a modal dialog while that dialog is shown, so the help can be used beside
 * it, and gives the help back to its former parent when the dialog hides or this helper is
 * destroyed.
 */
#include "core/modalhelp.h"

#include "shell/kolvanex1.h"

#include <QDialog>
#include <QEvent>

namespace kv {

ModalHelp::ModalHelp(QDialog* dialog) : m_dialog(dialog) {
    dialog->installEventFilter(this);
}

ModalHelp::~ModalHelp() {
    giveBack();
}

void ModalHelp::show(int topic) {
    if (QWidget* help = Kolvanex1::showDialogHelp(topic)) lend(help);
}

void ModalHelp::lend(QWidget* help) {
    // Nothing is lent to a modeless or hidden dialog, or twice.
    if (!m_dialog->isModal() || !m_dialog->isVisible() || help->parentWidget() == m_dialog) return;
    const QRect place = help->geometry();
    m_owner = help->parentWidget();
    m_lent = help;
    // Qt hides a widget on setParent, so its place is restored and it is shown again.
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
