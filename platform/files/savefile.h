// The one road by which the program replaces a file: the bytes go into a work file beside the target, every
// write is checked as it happens, the work file is flushed to the disk, and only then does it take the
// target's name. A failure anywhere leaves the old file as it was and says why by a runtime-style number.
#pragma once

#include "platform/system/errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace kv::files {

// The work file a save of `target` writes beside it ("<name>.kolvane-save-<process>-<random>", a long
// name cut short so that it fits), and the removal of those a killed run left for that target.
QString workFileName(const QString& target);
void removeEndedWork(const QString& target);

// A whole file written anew. Open, write (at any position: a writer may go back to patch what it wrote),
// commit. Nothing is buffered, so no failed byte goes unseen. A link in the target's place is followed: the
// file it names is replaced, the link stays (a hard link is not kept: the target gets a new file). A file
// of the program's left behind by a run that was killed mid-write is named as workFileName() names it; the
// next save of that target removes it once that process is gone.
class SaveFile final : public QIODevice {
  public:
    // Follow: a link in the target's place is followed (above). Replace: the link itself is replaced by
    // the new file, and the file it names stays as it is.
    enum class Link { Follow, Replace };
    explicit SaveFile(QString path, Link link = Link::Follow);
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
    // The work file while open, for a check of what was written before commit().
    const QString& workPath() const { return m_work; }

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
    Link m_link = Link::Follow;
    QString m_target; // the file replaced, a link followed
    QString m_work;
    int m_fd = -1;
    int m_number = 0;
    qint64 m_size = 0;
};

// The end of the road for a file a writer of its own made complete beside the target (the zip library's
// archive, under a leftovers::sibling name): flushed to the disk, the replaced file's group and mode kept,
// then given the target's name (a link followed). Throws fileError() naming `path`; the work file is
// removed on failure and the old file stays. `mayName`, asked once the bytes are on the disk, can still
// stop it (false: the work file goes, the old file stays, KvError 32755).
void commitWorkFile(const QString& work, const QString& path, const std::function<bool()>& mayName = {});

// Flushes a file's bytes to the disk: 0 or the error code.
int syncFile(const QString& path);

// The one copy of the program: through a hidden work file beside the target (leftovers' "part"), flushed
// to the disk before it takes its name, so `to` only ever holds a whole copy. replace: a file at `to` is
// replaced (a link there itself, not the file it names); otherwise it stays and the copy fails with 58.
// Throws KvError naming the file concerned: 53 for a missing source, 76 for a missing folder, else
// fileError().
void copyFile(const QString& from, const QString& to, bool replace);

// Replaces the file at `path` with `bytes` by the road above. Throws KvError (61 disk full, 70 permission
// denied, 76 path not found, 75 otherwise) naming the path; the old file stays as it was.
void replaceFile(const QString& path, const QByteArray& bytes, SaveFile::Link link = SaveFile::Link::Follow);

} // namespace kv::files
