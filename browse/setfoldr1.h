// The quick-folder list editor: folders picked in a tree, each with a file type, reordered and removed;
// OK writes "FoldFile.INI" and refills the main window's quick-folder list.
#pragma once

#include "browse/explorerrules.h"
#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QString>
#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kv {

class ShellTree;

class SetFoldr1 : public QDialog {
    Q_OBJECT
  public:
    static constexpr int HELP_TOPIC = 123;
    // mainList: the main window's quick-folder list; folderListFile: where OK writes the entries;
    // listStamp: the file as mainList was read from it or last written, kept up to date by OK (null: as
    // the file is when the editor opens); startFolder: the folder the explorer's tree shows.
    SetFoldr1(QListWidget* mainList, QString folderListFile, dialogs::FileStamp* listStamp,
              const QString& startFolder, QWidget* parent = nullptr);
    ~SetFoldr1() override;

    // The open editor, or null.
    static SetFoldr1* openEditor();
    // "FoldFile.INI" as the main window's list was read from it or last written by an editor.
    static dialogs::FileStamp& mainListStamp();

    QFrame* Frame1;
    QGroupBox* Frame2;
    ShellTree* PTxShTree1;
    QLabel* Label1;
    QListWidget* List1;
    QToolButton* RightBtn;
    QToolButton* LefttBtn;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
    QGroupBox* Frame3;
    std::array<QRadioButton*, 4> RDEXT;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void RightBtn_Click();
    void LefttBtn_Click();
    void UpBtn_Click();
    void DownBtn_Click();
    void List1_Click();
    void OKBtn_Click();
    void CancelBtn_Click();
    void HelpBtn_Click();

    // "Video", "Music", "Sound" or "Picture" by the chosen option.
    QString FolderTypeWord() const;
    const QStringList& entries() const { return m_edit.entries(); }

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void LoadFolderList();
    // False when the file could not be written; the message is shown and nothing else changes.
    bool SaveFolderList();
    void Form_Activate();
    void Form_Resize();
    void showEntries();
    void setOptionsFromSelection();
    // The dialogs' colour theme, with this window's exceptions.
    void ApplyWindowColorTheme();
    // The help window's page for this editor.
    void ShowEditorHelp();

    QListWidget* m_mainList;
    QString m_file;
    dialogs::FileStamp m_ownStamp;
    dialogs::FileStamp* m_listStamp;
    browse::QuickFolderEdit m_edit;
};

} // namespace kv
