// Follows one folder on the disk: entries made, removed or renamed in it, files written into it (a file is
// reported when it is closed after writing, so its size is final), and the folder itself leaving its path,
// also when a folder above it is renamed or removed. Changes that come close together are reported once, a
// moment after the last. Where the system gives no more change notices (each user has a small number of
// them, shared by every program), the folder is looked at once a second instead.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace kv {

class FolderWatch : public QObject {
    Q_OBJECT
  public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches this folder from now on; "" (or a folder that cannot be watched) watches nothing.
    void watch(const QString& folder);
    QString folder() const { return m_folder; }
    // True while the folder is looked at by the clock rather than followed by notices.
    bool polling() const;

    // For tests: every watch made from now on looks at its folder by the clock.
    static void forcePolling(bool on);

  signals:
    // Something in the folder changed; `folders` when a sub-folder was among what was made, removed or
    // renamed.
    void changed(bool folders);

  private:
    void readEvents();
    bool startNotices();
    void poll();

    int m_fd = -1;
    int m_wd = -1;
    QList<int> m_aboveWds; // the folders above it, each heard of only when it moves or goes
    QString m_folder;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_delay;
    bool m_folders = false;
    QTimer* m_poll;
    QByteArray m_entries;    // names, kinds, sizes and times of the folder's entries at the last look
    QByteArray m_subfolders; // the sub-folders' names at the last look
};

} // namespace kv
