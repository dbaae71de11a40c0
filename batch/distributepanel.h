// The Distribute tab: the mode buttons, the batch file list and log, the destination and the conversion and
// HTML page settings.
#pragma once

#include "batch/htmlpages.h"
#include "platform/system/runningwork.h"
#include "platform/widgets/styledwidgets.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kv {

class ThumbnailWalker;

class DistributePanel : public GradientPanel {
    Q_OBJECT
  public:
    explicit DistributePanel(QWidget* parent = nullptr);
    ~DistributePanel() override;

    StyledFrame* SSFrame5;                // holds the mode buttons
    std::array<QPushButton*, 4> BatchBtn; // rename, copy, convert, HTML pages (text buttons)
    StyledFrame* SSFrame6;                // holds the rest
    std::array<StyledLabel*, 5> Label6;   // status, list heading, destination, convert type, HTML title
    QListWidget* List8_0;                 // files ("List8(0)")
    QListWidget* List8_1;                 // log ("List8(1)")
    QToolButton* AddRenBtn;
    QToolButton* RenDeleteBtn;
    QToolButton* RenClearBtn;
    QLineEdit* Text4_0; // target folder
    QLineEdit* Text4_1; // HTML page title
    QToolButton* OpenFolderBtn;
    QComboBox* CMBCNVTYPE; // conversion target type
    QComboBox* CMBCNVBIT;  // conversion bits per pixel
    TextButton* BtchHTMLBtn;
    TextButton* DstFuncBtn;
    TextButton* DstCancelBtn;
    QListWidget* List9; // files to zip, hidden
    QLabel* Image6;     // the last converted picture, small

    QString BatchMode = QStringLiteral("R");
    QString HTML_BASENAME = QStringLiteral("Picture_Pages");
    // The page settings (the options window writes them; height and width as typed).
    QString HBACKCOLOR = QStringLiteral("#FFFFFF");
    QString HTEXTCOLOR = QStringLiteral("#000000");
    QString HPHEIGHT = QStringLiteral("80");
    QString HPWIDTH = QStringLiteral("100");
    bool HTMLASPECT_FLG = false;
    bool HTMLUSE_FLG = true;
    bool HTMLZIP_FLG = false;
    // The HTML run: the destination as typed, the thumbnail names of the last run (one per listed index,
    // "" where none was made), and the layout and run fields, kept from run to run.
    QString HTML_PATH;
    QStringList List10;
    htmlpages::PageSet HTML;

    static constexpr int LIST_HELP_CONTEXT = 45;

    // The conversion choices, in their order.
    static QStringList conversionTypes();
    static QStringList conversionBits();

    void InitFormVariables();
    // Appends a path to the batch list unless the list holds it already, case ignored.
    bool AddtoDistList(const QString& wrkFileName);
    // The first visit of the tab shows the rename button down, without running its click.
    void setModeButtonDown(int index);

    // --- The modes ---
    struct ModeRow {
        const char* letter;
        const char* status;  // caption of the tool ID_DstStatus
        const char* frame;   // caption of SSFrame6
        const char* button;  // caption of DstFuncBtn
        const char* label1;  // Label6(1)
        const char* label2;  // Label6(2)
        int helpId;          // of both lists
    };
    static const std::array<ModeRow, 4>& modeTable();
    // The row of BatchMode; nullptr for any other value.
    static const ModeRow* rowOf(const QString& mode);
    // Steps of a mode button's press that stay in the tab (the main window adds the tools and the layout).
    void setMode(int index);
    void ShowBatchModeLabels();
    // The log view on (log list shown, list buttons off, the mode's log read) or off.
    void setLogView(bool on);
    bool logViewOn() const;

    // --- The file list ---
    void AddRenBtn_Click();
    void RenDeleteBtn_Click();
    void RenClearBtn_Click();
    void OpenFolderBtn_Click();
    void List8_Click(int index);
    void List8_DblClick(int index);

    // --- Runs ---
    void DstFuncBtn_Click();
    void DstCancelBtn_Click();
    bool running() const { return m_running; }
    bool BatchRename();
    bool RenameFiles();
    bool BatchCopy();
    bool CopyFiles();
    bool ConvertFiles();
    // The HTML pages run (batch/htmlrun.cpp) and its options window.
    void BatchCreateHTML();
    bool CreateHTMLPages();
    void BtchHTMLBtn_Click();
    // Whether the last HTML run wrote its first page.
    bool htmlPageWritten() const { return m_htmlPageWritten; }
    QString htmlFirstPage() const { return m_htmlFirstPage; }

    // --- The log files ---
    // The log file of a mode letter ("RenLog.Txt" ...), in the program folder; "" for no mode.
    static QString logFileName(const QString& mode);
    QString logFilePath() const;
    bool SaveBatchLog();
    void LoadBatchLog();

    // Calls into the main window, set by it.
    std::function<void(const QString&)> displayImage;
    std::function<void()> createHTML;          // the HTML pages run
    std::function<void(bool)> runStateChanged; // a run starts (true) or ends
    std::function<void(const QString&)> setZipFilePath; // the zip writer's archive path
    // Zips List9, each entry under its name of `names`; throws KvError.
    std::function<void(const QStringList& names)> createZipFile;
    std::function<ThumbnailWalker*()> thumbnailPool;    // the thumbnails' worker pool

    // Worker threads of the convert run; 0 takes one per core.
    static void setConvertThreads(int n);

  signals:
    // A log line went into the log list (tests follow a run by it).
    void logLineAdded(const QString& line);

  public:
    // Appends a run's line to the log list; a run that wrote one has its mode's log file rewritten.
    void addLogLine(const QString& line);

    // The line of a file left undone because the user kept the file already at its target.
    static QString keptTargetText(const QString& target, const QString& source, const char* notDone);
    // The message of a target name that a folder has: it is not replaced, the file is left undone.
    static QString folderInTheWayText(const QString& target);

  private:
    void setStatus(const QString& text);
    // Empties the log list for a run: the run's log file is rewritten then, even by a run with no line.
    void clearLog();
    // Status and log line of a file skipped because the user kept its existing target.
    void logKept(const QString& target, const QString& source, const char* notDone);
    void beginRun();
    void endRun();
    // The listed file a rename run would replace with another listed file ("" for none).
    QString renameOverInput() const;
    // The listed file a copy into `folder` would replace with another listed file ("" for none).
    QString copyOverInput(const QString& folder) const;
    // Whether a file at the target may be replaced: asked (a folder is refused with a message).
    bool askReplace(const QString& target);
    // The question before a picture is replaced by its own conversion: it says the file is the picture.
    static QString replaceOwnPictureText(const QString& source);
    int m_openFilterIndex = 1;
    bool m_running = false;
    // The run in the register of running work, so a close or Exit meanwhile asks to cancel it.
    std::unique_ptr<runningwork::Entry> m_registered;
    void registerRun();
    bool m_logWritten = false;
    // The log list holds a log the view could not read whole (its newest lines, or none of a refused one):
    // a save then only appends what came after its first m_logStored entries.
    bool m_logCut = false;
    int m_logStored = 0;
    bool m_htmlPageWritten = false;
    bool m_firstPageAgreed = false; // the run's first page was asked about and may be replaced
    QString m_htmlFirstPage;
    QWidget* m_focusAfterRun = nullptr;
    QPointer<QWidget> m_focusBeforeRun;
};

} // namespace kv
