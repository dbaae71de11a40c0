#include "batch/distributepanel.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kv {

DistributePanel::DistributePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(4)"));
    const char* captions[] = {"Rename Files", "Copy Files", "Convert Files", "Create HTML Pages"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("BatchBtn(%1)").arg(i));
        b->setCheckable(true);
        BatchBtn[static_cast<size_t>(i)] = b;
        grid->addWidget(b, i, 0);
    }
    List8_0 = new QListWidget(this);
    List8_0->setObjectName(QStringLiteral("List8(0)"));
    List8_1 = new QListWidget(this);
    List8_1->setObjectName(QStringLiteral("List8(1)"));
    List8_1->hide();
    Text4_0 = new QLineEdit(this);
    Text4_0->setObjectName(QStringLiteral("Text4(0)"));
    Text4_1 = new QLineEdit(this);
    Text4_1->setObjectName(QStringLiteral("Text4(1)"));
    List9 = new QListWidget(this);
    List9->setObjectName(QStringLiteral("List9"));
    List9->hide();
    grid->addWidget(Text4_1, 0, 1);
    grid->addWidget(List8_0, 1, 1, 3, 1);
    grid->addWidget(List8_1, 1, 1, 3, 1);
    grid->addWidget(Text4_0, 4, 1);
}

void DistributePanel::InitFormVariables() {
    BatchMode = QStringLiteral("R");
    HTML_BASENAME = QStringLiteral("Picture_Pages");
    Text4_1->setText(QStringLiteral("HTML Page Title"));
    HBACKCOLOR = QStringLiteral("#FFFFFF");
    HTEXTCOLOR = QStringLiteral("#000000");
    HPHEIGHT = 80;
    HPWIDTH = 100;
    HTMLASPECT_FLG = false;
    HTMLUSE_FLG = true;
    HTMLZIP_FLG = false;
    HTML_COLUMNS = 5;
    HTML_ROWS = 6;
    HTML_PERPAGE = 30;
    HTML_PAGECOUNT = 1;
    List8_0->setProperty("HelpContextID", LIST_HELP_CONTEXT);
    List8_1->setProperty("HelpContextID", LIST_HELP_CONTEXT);
}

void DistributePanel::setModeButtonDown(int index) {
    for (int i = 0; i < 4; ++i) {
        QSignalBlocker block(BatchBtn[static_cast<size_t>(i)]);
        BatchBtn[static_cast<size_t>(i)]->setChecked(i == index);
    }
}

} // namespace kv
