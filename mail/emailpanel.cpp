#include "mail/emailpanel.h"

#include "platform/textfile.h"
#include "shell/globals.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

namespace kv {

EMailPanel::EMailPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(3)"));
    Text3_0 = new QLineEdit(this);
    Text3_0->setObjectName(QStringLiteral("Text3(0)"));
    Text3_1 = new QTextEdit(this);
    Text3_1->setObjectName(QStringLiteral("Text3(1)"));
    Text3_2 = new QLineEdit(this);
    Text3_2->setObjectName(QStringLiteral("Text3(2)"));
    Text3_3 = new QTextEdit(this);
    Text3_3->setObjectName(QStringLiteral("Text3(3)"));
    Text3_4 = new QLineEdit(this);
    Text3_4->setObjectName(QStringLiteral("Text3(4)"));
    List5 = new QListWidget(this);
    List5->setObjectName(QStringLiteral("List5"));
    List6 = new QListWidget(this);
    List6->setObjectName(QStringLiteral("List6"));
    List6->hide();
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("From:"), Text3_0);
    form->addRow(QStringLiteral("To:"), Text3_1);
    form->addRow(QStringLiteral("Subject:"), Text3_2);
    form->addRow(QStringLiteral("Message:"), Text3_3);
    form->addRow(QStringLiteral("Files:"), List5);
    form->addRow(QStringLiteral("Attachment Path:"), Text3_4);
    form->addRow(List6);
}

void EMailPanel::InitFormVariables() {
    MailSessionID = -1;
    MailReadMode = QStringLiteral("A");
    LastClickedControl = QStringLiteral("Text3");
    MailMsgIndex = 0;
    MailMsgCount = 0;
    MailGridOffset = 0;
    HighlightedGridRow = 1;
    SendWithClientDialog = false;
    MailGridOffsetSet = false;
    SendHistoryShown = false;
    Text3_0->setText(G().FROM_ADDRESS);
    G().ADDRBOOK_CURFILE = G().ADDRBOOK_FILE;
    G().ADDRBOOK_MODE.clear();
}

void EMailPanel::LoadSendLog() {
    QStringList lines;
    try {
        lines = textfile::readLines(G().PROGRAM_PATH + QStringLiteral("/PictSend.LOG"));
    } catch (const KvError&) {
        return; // no history yet
    }
    textfile::ItemReader items(lines);
    try {
        while (!items.atEnd()) List6->addItem(items.readText());
    } catch (const KvError&) {
        // A damaged log ends the reading; what was read stays.
    }
}

} // namespace kv
