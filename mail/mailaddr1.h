// The address book MailAddr1: names with e-mail addresses kept in an address-list file (*.MLS), edited in
// a modeless window and handed to the e-mail tab's To box by Select or by a drag.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kv {

class GradientPanel;
class StyledLabel;

namespace addressbook {
// The entries of a file: one whole line each, UTF-8 (Windows-1252 when the bytes are not UTF-8).
// Throws KvError when the file cannot be read, is no regular file or is larger than a list file can be.
QStringList readFile(const QString& path);
// Writes the entries whole (each + CR LF, UTF-8); throws KvError when it cannot.
void writeFile(const QString& path, const QStringList& entries);
// A bare file name stands for the file in the program folder.
QString resolve(const QString& name);
// The place of a new entry in a sorted list: case ignored, after equal entries.
int sortedPlace(const QStringList& entries, const QString& entry);
// Sorts the entries as the list shows them: case ignored, equal entries in the order given.
void sortEntries(QStringList& entries);
} // namespace addressbook

// The list: a drag carries the address box's text.
class AddressList : public QListWidget {
    Q_OBJECT
  public:
    using QListWidget::QListWidget;
    std::function<QString()> dragText;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QPoint m_pressAt;
    bool m_ready = false;
};

class MailAddr1 : public QDialog {
    Q_OBJECT
  public:
    // The one window, created and loaded when first used.
    static MailAddr1* instance();
    static MailAddr1& load();
    static constexpr int HELP_TOPIC = 340;

    std::array<StyledLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> Text1{}; // 0 name, 1 address
    AddressList* List1;
    QPushButton* AddBtn;
    QPushButton* DeleteBtn;
    QPushButton* SaveBtn;
    QPushButton* SelectBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    QString CurrentListFile;
    bool ListChanged = false;

    // Where Select puts the address (the e-mail tab's To box); set by the main window.
    static inline std::function<void(const QString&)> selectAddress;

    void OpenAddressList();
    bool ReadAddressList();
    void SaveAddressList();
    bool ChooseAddressListFile();
    void AddBtn_Click();
    void DeleteBtn_Click();
    void SelectBtn_Click();
    void HelpBtn_Click();
    // Closes the window, asking first about unsaved changes; false when it stays open (a save answered Yes
    // that was cancelled or failed).
    bool unload();
    QStringList entries() const;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class ListRead { Ok, Missing, Refused };
    MailAddr1();
    void Form_Load();
    // Reads `path` into the list; a refusal other than a missing file is said and leaves the list as it was.
    ListRead readListFile(const QString& path);
    // The file chosen in the open or save dialog ("" when cancelled); nothing of the window changes.
    QString chooseListFile();
    // `path` becomes the window's file: the one read, offered and written by Save, and named in the caption.
    void takeListFile(const QString& path);
    void insertEntry(const QString& entry);
    void boxChanged(int index);
    void entryClicked();
    bool m_filling = false;
    bool m_unloading = false;
    // The list file as last read or written here: a save over it after another copy changed it says so.
    QString m_readFile;
    dialogs::FileStamp m_readStamp;
};

} // namespace kv
