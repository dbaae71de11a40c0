#include "print/printpanel.h"

#include "shell/globals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kv {

PrintPanel::PrintPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(2)"));
    List3 = new QListWidget(this);
    List3->setObjectName(QStringLiteral("List3"));
    Label4_0 = new QLabel(QStringLiteral("Enter Page Title"), this);
    Label4_0->setObjectName(QStringLiteral("Label4(0)"));
    Label4_11 = new QLabel(this);
    Label4_11->setObjectName(QStringLiteral("Label4(11)"));
    Label4_11->hide();
    Text1_7 = new QLineEdit(this);
    Text1_7->setObjectName(QStringLiteral("Text1(7)"));
    SSFrame1_0 = new QGroupBox(this);
    SSFrame1_0->setObjectName(QStringLiteral("SSFrame1(0)"));
    CHKADJSIZE = new QCheckBox(QStringLiteral("Change Size and Position when changing Width or Height of Image"), this);
    CHKADJSIZE->setObjectName(QStringLiteral("CHKADJSIZE"));
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < MAX_PICTURES; ++i) {
        Image5[static_cast<size_t>(i)] = new QLabel(page);
        Image5[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Image5(%1)").arg(i));
        grid->addWidget(Image5[static_cast<size_t>(i)], i / 2, i % 2);
    }
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label4_0);
    lay->addWidget(Label4_11);
    lay->addWidget(Text1_7);
    lay->addWidget(page, 1);
    lay->addWidget(SSFrame1_0);
    lay->addWidget(CHKADJSIZE);
    lay->addWidget(List3);
}

void PrintPanel::InitFormVariables(const QFont& mainFont) {
    PRT_ROWS = 1;
    PRT_COUNT = 1;
    PRT_COLUMNS = 1;
    PRTACROSS_FLG = false;
    InitPrintArrays();
    SUPPRESSEVENTS_FLG = false;
    PRTCUR_INDEX = 0;
    PRTLABEL_COLOR = G().ENTRYTEXT_COLOR;
    PRTLABEL_FONT = mainFont.family();
    PRTLABEL_SIZE = mainFont.pointSizeF();
    PRTLABEL_BOLD = G().BOLDFONT_FLG;
    PRTLABEL_ITALIC = false;
    PRTCOL2_LEFT = 0;
    LABELEDIT_FLG = false;
}

void PrintPanel::InitPrintArrays() {
    List3->clear();
    for (int i = 0; i < MAX_PICTURES; ++i) {
        Image5[static_cast<size_t>(i)]->hide();
        PictureEntry e;
        e.labelFont = font();
        entries[static_cast<size_t>(i)] = e;
    }
    SSFrame1_0->hide();
    SSFrame1_0->setTitle(QString());
}

} // namespace kv
