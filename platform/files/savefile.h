// The one road by which the program replaces a file: the bytes go into a work file beside the target, every
// write is checked as it happens, the work file is flushed to the disk, and only then does it take the
// target's name. A failure anywhere leaves the old file as it was and says why by a runtime-style number.
#pragma once

#include "platform/system/errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace kv::files {

// The runtime-style number of a failed file operation from the system's error code: 61 for a full disk
// or quota, 70 for a refusal (a read-only folder or file system among them), 76 for a missing folder,
// `fallback` otherwise.
int numberForErrno(int code, int fallback = ERR_PATH_FILE_ACCESS);

// A whole file written anew. Open, write (at any position: a writer may go back to patch what it wrote),
// commit. Nothing is buffered, so no failed byte goes unseen. A link in the target's place is followed: the
// file it names is replaced, the link stays. A file of the program's left behind by a run that was killed
// mid-write is named "<name>.kolvane-save-<process>-<random>" beside the target; the next save of that
// target removes it once that process is gone.
class SaveFile final : public QIODevice {
  public:
    explicit SaveFile(QString path);
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Write-only; false on failure, errorNumber() says why.
    bool open(OpenMode mode) override;
    bool open() { return open(QIODevice::WriteOnly); }
    // Flushes the work file to the disk and gives it the target's name, keeping a replaced file's
    // permissions. False on failure (any earlier write's failure included); the target is then untouched.
    bool commit();
    // Drops the work file; the target stays as it was.
    void cancel();

    // The first failure's number (0 none) and the error raised for it, naming the target.
    int errorNumber() const { return m_number; }
    KvError error() const;

    const QString& path() const { return m_path; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    void close() override;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

  private:
    void fail(int code);
    void removeWork();

    QString m_path;   // as given
    QString m_target; // the file replaced, a link followed
    QString m_work;
    int m_fd = -1;
    int m_number = 0;
    qint64 m_size = 0;
};

// A fresh name for a work file beside `target`, of the form above: a work file of another kind made there
// under it (with anything made beside it under that name as prefix) is removed as a leftover as well.
QString workFilePath(const QString& target);

// Replaces the file at `path` with `bytes` by the road above. Throws KvError (61 disk full, 70 permission
// denied, 76 path not found, 75 otherwise) naming the path; the old file stays as it was.
void replaceFile(const QString& path, const QByteArray& bytes);

} // namespace kv::files
