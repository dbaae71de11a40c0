#include "mail/emailpanel.h"

#include "platform/designform.h"
#include "platform/flexgrid.h"
#include "platform/textfile.h"
#include "shell/globals.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>

namespace kv {

using design::iconButton;
using design::make;

EMailPanel::EMailPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(3)"));
    setFont(design::designFont());
    auto label = [this](int i, int l, int t, int w, const char* text, Qt::Alignment align) {
        Label1[static_cast<size_t>(i)] =
            make<StyledLabel>(this, QStringLiteral("Label1(%1)").arg(i), l, t, w, 285);
        Label1[static_cast<size_t>(i)]->setText(QLatin1String(text));
        Label1[static_cast<size_t>(i)]->setAlignment(align | Qt::AlignVCenter);
    };
    // The inbox on the left.
    label(0, 195, 240, 2640, "- Messages Received -", Qt::AlignHCenter);
    SSFrame4 = make<StyledFrame>(this, QStringLiteral("SSFrame4"), 180, 720, 2670, 3390);
    MSFlexGrid1 = make<FlexGrid>(SSFrame4, QStringLiteral("MSFlexGrid1"), 45, 45, 2600, 3300);
    MSFlexGrid1->setToolTip(QStringLiteral("Messages Received"));
    label(5, 360, 4275, 2400, "Message Date", Qt::AlignLeft);
    label(8, 315, 5130, 2535, "- Attachments Present -", Qt::AlignHCenter);
    Label1[8]->hide();

    // The message on the right, each box with its label before it.
    label(1, 2925, 240, 855, "From:", Qt::AlignRight);
    Text3_0 = make<QLineEdit>(this, QStringLiteral("Text3(0)"), 3825, 225, 4600, 310);
    Text3_0->setToolTip(QStringLiteral("E-Mail Sent from"));
    label(2, 2925, 600, 855, "To:", Qt::AlignRight);
    Text3_1 = make<QTextEdit>(this, QStringLiteral("Text3(1)"), 3825, 585, 4600, 540);
    Text3_1->setToolTip(QStringLiteral("Enter Send To E-Mail Address here"));
    Text3_1->setAcceptRichText(false);
    Text3_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label(3, 2925, 1185, 855, "Subject:", Qt::AlignRight);
    Text3_2 = make<QLineEdit>(this, QStringLiteral("Text3(2)"), 3825, 1170, 4600, 310);
    Text3_2->setToolTip(QStringLiteral("E-Mail Subject"));
    Text3_2->setMaxLength(150);
    label(6, 2925, 1545, 855, "Message:", Qt::AlignRight);
    Text3_3 = make<QTextEdit>(this, QStringLiteral("Text3(3)"), 3825, 1530, 4600, 1575);
    Text3_3->setToolTip(QStringLiteral("E-Mail Message"));
    Text3_3->setAcceptRichText(false);
    Text3_3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label(4, 2925, 3165, 855, "Files:", Qt::AlignRight);
    List5 = make<QListWidget>(this, QStringLiteral("List5"), 3825, 3150, 4600, 1620);
    List5->setToolTip(QStringLiteral("Send or Receive File Attachments"));
    List6 = make<QListWidget>(this, QStringLiteral("List6"), 2970, 5445, 1230, 450);
    List6->hide();
    label(7, 2340, 4795, 1440, "Attachment Path:", Qt::AlignRight);
    Text3_4 = make<QLineEdit>(this, QStringLiteral("Text3(4)"), 3825, 4815, 3255, 310);
    Text3_4->setToolTip(QStringLiteral("Path of Zip File containing File Attachments"));
    Text3_4->setMaxLength(150);
    OpenZipBtn = iconButton(
        this, QStringLiteral("OpenZipBtn"), 7130, 4815, 420, 420,
        QStringLiteral("Find Zip File Location and Set Zip File Name and Location to Send or UnZip"),
        QStringLiteral("Z"));
    EMailHelpBtn = iconButton(this, QStringLiteral("EMailHelpBtn"), 7605, 4815, 420, 420, QString(),
                              QStringLiteral("?"), QStringLiteral("EMailHelp.png"));
    ExitEMailBtn = iconButton(this, QStringLiteral("ExitEMailBtn"), 8055, 4815, 420, 420,
                              QStringLiteral("Stop current E-Mail Session"), QStringLiteral("X"));
    CHKOMITZIP = make<StyledCheckBox>(this, QStringLiteral("CHKOMITZIP"), 3825, 5130, 4335, 420);
    CHKOMITZIP->setText(QStringLiteral("Omit Zip File Creation and Send Files Separate"));
    CHKOMITZIP->setToolTip(
        QStringLiteral("Do not Create Zip File when sending, but attach files to message separately."));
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
        while (!items.atEnd())
            List6->addItem(items.readText());
    } catch (const KvError&) {
        // A damaged log ends the reading; what was read stays.
    }
}

} // namespace kv
