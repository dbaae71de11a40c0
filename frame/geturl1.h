// The internet-address dialog "Select Multimedia from the Internet": an address typed or picked from the
// remembered list ("PictList.INI" in the program folder) is opened as any file is. Modeless, one instance;
// it writes the list at its unload when it changed there, asking first when another copy wrote it since.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace kv {

class GradientPanel;

class GetURL1 : public QDialog {
    Q_OBJECT
  public:
    // The loaded dialog, or null.
    static GetURL1* instance();
    // The dialog, loaded without being shown when it is not loaded.
    static GetURL1& load();
    // Shows the dialog modeless, or brings it to the front when it is open.
    static void showDialog();
    // The list file: the program folder's "PictList.INI".
    static QString listFilePath();
    // The help page of the dialog (F1, Help).
    static constexpr int HELP_TOPIC = 61;

    ~GetURL1() override;

    // Writes the list, clears URLOPEN_FLG and closes; runs once.
    void unload();
    bool isUnloaded() const { return m_unloaded; }

    // Removes the first entry equal to the address (both trimmed, without user name and password);
    // false when none is.
    bool removeAddress(const QString& address);
    QStringList entries() const;

    // Handlers.
    void LoadUrlList();
    // False when the file could not be written (the failure was shown; the old file stays). A file refused
    // as too long when the list was loaded is never written.
    bool SaveUrlList();
    void OpenBtn_Click();
    void UpBtn_Click();
    void DownBtn_Click();
    void DeleteBtn_Click();
    void HelpBtn_Click();
    void ExitBtn_Click();
    void List1_Click();
    void Form_Activate();
    void Form_Resize();
    void Text1_KeyPress(int keyAscii);

    GradientPanel* Frame1;
    QLineEdit* Text1;
    QListWidget* List1;
    QToolButton* OpenBtn;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
    QToolButton* DeleteBtn;
    QToolButton* HelpBtn;
    QToolButton* ExitBtn;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

  private:
    explicit GetURL1(QWidget* parent);
    bool m_unloaded = false;
    bool m_fileRefused = false;
    // The list as read from its file (or last written), and the file then.
    QStringList m_readEntries;
    dialogs::FileStamp m_readStamp;
};

// An address as the list keeps it: without a user name and password; any other text unchanged.
QString addressForList(const QString& address);

} // namespace kv
