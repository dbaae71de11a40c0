// Zip archives over libzip: packing a list of files, reading the table of contents, and unpacking into
// a folder without letting a member name reach outside it. No window: the commands call it (their waits
// are in platform/dialogs/waiting.h) and tests read archives back with it.
#pragma once

#include "platform/system/errors.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>

namespace kv {

class ZipArchiver {
  public:
    enum class Kind { File, Folder, Symlink, Device, Other };

    struct Entry {
        QString name;             // as stored, "\" left as it is
        qint64 size = 0;          // unpacked bytes
        qint64 compressedSize = 0;
        Kind kind = Kind::File;
        bool encrypted = false;
        bool stored = false;      // kept uncompressed
        quint32 unixMode = 0;     // 0 when the archive holds no Unix mode
    };

    struct ExtractResult {
        QStringList written; // full paths, in archive order
        QStringList refused; // member names as stored
        QStringList twice;   // names more than one member bears, once each: none of them is unpacked
    };

    // The bounds of one unpacking; tests lower them.
    struct Limits {
        qint64 maxEntries = 100000;
        qint64 maxBytes = qint64(8) << 30;          // bytes written, as declared and as actually written
        qint64 freeSpaceReserve = qint64(100) << 20; // never written into
    };
    // The bounds every new archiver starts with; tests lower them to reach the commands' unpacking.
    static Limits& defaultLimits();

    // Shared with the window while extract() or create() runs on a worker: the members handled so far and
    // all members (create(): thousandths of the run, and 1000), and the user's Cancel, polled between reads
    // and writes.
    struct Progress {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> cancel{false};

        // The steps of a run: its work, then the flush of what it wrote to the disk, then the last step,
        // which cannot stop (the finished archive takes its name; an unpacking is over). The Cancel holds
        // up to the last step and is refused from there on: the wait box then offers none.
        enum class Step { Working, Flushing, Last };
        std::atomic<Step> step{Step::Working};
        // Called on the working thread as a step begins.
        std::function<void(Step)> stepped;

        // The user's Cancel: true when the run will stop and leave nothing of it, false (nothing asked)
        // once its last step has begun.
        bool requestCancel() {
            const std::lock_guard hold(m_lock);
            if (step == Step::Last) return false;
            cancel = true;
            return true;
        }
        // The run enters a step; the last one only when no Cancel came first (false then).
        bool enter(Step next) {
            {
                const std::lock_guard hold(m_lock);
                if (next == Step::Last && cancel) return false;
                step = next;
            }
            if (stepped) stepped(next);
            return true;
        }

      private:
        std::mutex m_lock;
    };

    // Packs the files into the archive, replacing it as a whole only when the new one is complete.
    // Throws KvError: 75 when the archive is one of the files or a file is not a readable regular file,
    // libzip's code and text when writing fails. The old archive stays intact on every failure.
    // `names` (one per file) are the member names to give; empty: memberNames(). A name given twice gets
    // a number, as there.
    // With progress, its Cancel ends the packing with KvError 32755 and nothing of it stays: the archive
    // as it was, no part files. It holds while the new archive is flushed to the disk; only its naming,
    // which is at once, cannot stop.
    void create(const QString& archive, const QStringList& files, const QStringList& names = {},
                Progress* progress = nullptr) const;

    // The member names create() gives the files for this archive, in order: each file's path relative to
    // the archive's folder, or its bare name when it lies outside; a name given before gets " (2)" and on.
    static QStringList memberNames(const QString& archive, const QStringList& files);
    // The names with each repeat numbered (" (2)" before the extension, and on).
    static QStringList distinctNames(const QStringList& names);
    // Removes what a killed packing or unpacking left in the folder (its parts, its workers' folders)
    // once the process that made them has ended.
    static void removeEndedWork(const QString& folder);
    // True for kinds already compressed (pictures, archives, compressed sound and video): stored as is.
    static bool isStoredKind(const QString& fileName);

    // The entries, read without unpacking. Throws KvError 75 when the archive is no regular file (a FIFO,
    // a device), else with libzip's code and text. extract() reads the archive through this.
    QList<Entry> list(const QString& archive) const;

    // Unpacks every acceptable member below the folder (which must exist). A file already in the folder
    // is never replaced, nor a file taken for a folder: such a member is refused, and so are members of a
    // name already unpacked. Throws KvError with libzip's code and text for a damaged archive (a member
    // holding more bytes than it declares among them); KvError 61 at once when the declared sizes pass
    // the bound or the free space; KvError 32755 when cancelled. A run that throws leaves nothing it
    // wrote: its files and the folders it made go again.
    ExtractResult extract(const QString& archive, const QString& folder, Progress* progress = nullptr) const;

    // Why a member name is refused ("" when it is acceptable); "\" counts as a separator.
    static QString refusalReason(const QString& name);
    // Bounds of a member name: folders above the file, bytes of the whole name and of one part.
    static constexpr int MAX_MEMBER_DEPTH = 64;
    static constexpr int MAX_MEMBER_NAME_BYTES = 2048;
    static constexpr int MAX_PART_BYTES = 255;

    Limits limits = defaultLimits();
    // How many files create() packs at once (0: one per core).
    int workers = 0;
};

} // namespace kv
