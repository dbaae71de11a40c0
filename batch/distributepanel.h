// The Distribute tab: batch file list, log and the HTML page settings.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class DistributePanel : public QWidget {
    Q_OBJECT
public:
    explicit DistributePanel(QWidget* parent = nullptr);

    std::array<QPushButton*, 4> BatchBtn; // rename, copy, convert, HTML pages
    QListWidget* List8_0;                 // files ("List8(0)")
    QListWidget* List8_1;                 // log ("List8(1)")
    QLineEdit* Text4_0;                   // target folder
    QLineEdit* Text4_1;                   // HTML page title
    QListWidget* List9;                   // files to zip, hidden

    QString BatchMode = QStringLiteral("R");
    QString HTML_BASENAME = QStringLiteral("Picture_Pages");
    QString HBACKCOLOR = QStringLiteral("#FFFFFF");
    QString HTEXTCOLOR = QStringLiteral("#000000");
    int HPHEIGHT = 80;
    int HPWIDTH = 100;
    bool HTMLASPECT_FLG = false;
    bool HTMLUSE_FLG = true;
    bool HTMLZIP_FLG = false;
    int HTML_COLUMNS = 5;
    int HTML_ROWS = 6;
    int HTML_PERPAGE = 30;
    int HTML_PAGECOUNT = 1;

    static constexpr int LIST_HELP_CONTEXT = 45;

    void InitFormVariables();
    // The first visit of the tab shows the rename button down, without running its click.
    void setModeButtonDown(int index);
};

} // namespace kv
