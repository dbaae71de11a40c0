#include "editing/drawingdialog.h"

#include "platform/designform.h"
#include "platform/styledwidgets.h"
#include "core/guard.h"
#include "core/windowtheme.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>

namespace kv {

DrawingDialog::DrawingDialog(DrawingWindow window, int helpTopic, const Look& look, QWidget* parent)
    : QDialog(parent), m_window(std::move(window)), m_helpTopic(helpTopic) {
    setObjectName(QLatin1String(look.name));
    setWindowTitle(QLatin1String(look.title));
    setModal(true);
    setWindowFlags(look.flags);
    Frame1 = design::make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, look.width, look.height);
}

void DrawingDialog::makeLabel(int index, int left, int top, int width, const char* text) {
    while (Label1.size() <= index)
        Label1 << nullptr;
    Label1[index] = design::captioned<StyledLabel>(Frame1, QStringLiteral("Label1(%1)").arg(index), left, top,
                                                   width, 285, QLatin1String(text));
}

void DrawingDialog::makeButtons(const int (&lefts)[3], int top, const QString& okTip,
                                const QString& cancelTip, const QString& helpTip) {
    using design::captioned;
    OKBtn = captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), lefts[0], top, 1215, 375,
                                  QStringLiteral("OK"), okTip);
    CancelBtn = captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), lefts[1], top, 1215, 375,
                                      QStringLiteral("Cancel"), cancelTip);
    HelpBtn = captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), lefts[2], top, 1215, 375,
                                    QStringLiteral("Help"), helpTip);
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
}

void DrawingDialog::connectCommon() {
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtn_Click(); });
    connect(CancelBtn, &QPushButton::clicked, this, &DrawingDialog::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &DrawingDialog::HelpBtn_Click);
    // The dialog sees the keys (and the controls' loss of focus) before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });
}

void DrawingDialog::fillList(QListWidget* list, const QList<DrawingListEntry>& entries,
                             const char* indexField) {
    list->clear();
    for (const DrawingListEntry& e : entries) {
        auto* item = new QListWidgetItem(QLatin1String(e.name), list);
        item->setData(Qt::UserRole, e.code);
    }
    const int index = m_window.get(indexField).toInt();
    list->setCurrentRow(index >= 0 && index < list->count() ? index : 0);
}

void DrawingDialog::showModal() {
    dialogs::execModal(*this);
}

void DrawingDialog::colorRow(QToolButton* button, const char* field) {
    m_colorButtons.append({button, field});
}

VbColor DrawingDialog::colorField(const char* field) const {
    return static_cast<VbColor>(m_window.get(field).toInt());
}

void DrawingDialog::showColorOnButtons() {
    for (const auto& [button, field] : m_colorButtons) {
        QPixmap pm(16, 16);
        pm.fill(toQColor(colorField(field), palette()));
        button->setIcon(QIcon(pm));
    }
}

bool DrawingDialog::chooseColor(const char* field, const QString& title) {
    try {
        CommonDialog1.Color = colorField(field);
        CommonDialog1.DialogTitle = title;
        CommonDialog1.CancelError = false;
        if (!CommonDialog1.ShowColor()) return false;
    } catch (...) {
        return false;
    }
    guarded([&] { m_window.set(field, static_cast<int>(CommonDialog1.Color)); });
    guarded([&] { showColorOnButtons(); });
    return true;
}

void DrawingDialog::CancelBtn_Click() {
    m_window.run("mnuDrawDisable_Click");
    QDialog::reject();
}

void DrawingDialog::reject() {
    CancelBtn_Click();
}

void DrawingDialog::closeEvent(QCloseEvent* event) {
    QDialog::reject();
    event->accept();
}

void DrawingDialog::HelpBtn_Click() {
    m_help.show(m_helpTopic);
}

} // namespace kv
