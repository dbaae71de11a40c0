// The undo file stack of one picture window: a private folder below the program's "Temp" folder holding
// numbered whole-picture snapshots in the program's own lossless format, with a count and a name table.
// Plain class, no window; the picture window's edit protocol (childfm1_undo.cpp) drives it.
#pragma once

#include "platform/imaging/imaging.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

class UndoFileStack {
  public:
    static constexpr int MAX_SNAPSHOTS = 301;

    // Limits shared by every window; tests set smaller ones.
    struct Limits {
        int maxSnapshots = MAX_SNAPSHOTS;
        qint64 budgetBytes = qint64(2) << 30;  // snapshot files per window
        qint64 minFreeBytes = qint64(1) << 30; // free space a snapshot must leave
    };
    static Limits& limits();

    UndoFileStack() = default;
    ~UndoFileStack();
    UndoFileStack(const UndoFileStack&) = delete;
    UndoFileStack& operator=(const UndoFileStack&) = delete;

    // The window's file name: the text after the last "/" or "\" of a path or address.
    static QString fileNameOf(const QString& path);
    // The folder's base: the file name up to its last ".", control characters dropped, at most 64
    // characters; "Picture" when that leaves nothing, "." or "..".
    static QString folderBase(const QString& path);
    // The extension of the snapshot names: the text after the file name's last ".", control characters
    // and separators dropped, at most 16 characters; empty when there is none.
    static QString snapshotExt(const QString& path);

    // Takes the file name, empties the count and, unless undo is shut off, makes a private folder
    // "<programPath>/Temp/<base>-XXXXXX" (mode 0700) with an owner file. False when no folder was made.
    bool create(const QString& programPath, const QString& filePath, bool undoOff);
    bool hasFolder() const { return !UNDO_FOLDER.isEmpty(); }

    // Empties the name table (the count stays).
    void clearNames();
    // The name of snapshot n: base, "@", n, and "." with the extension when there is one.
    QString snapshotName(int n) const;
    QString snapshotPath(int n) const;

    // Why the last push kept no snapshot.
    enum class Refusal { None, NoPicture, NoFolder, TooLarge, DiskRoom, WriteFailed };

    // Writes the page as snapshot UNDO_COUNT + 1. Only a written file advances the count and enters its
    // name; a missing folder, a picture larger than the budget, too little free space or a failed write
    // keep nothing (refusal() says which). Older snapshots are dropped (names emptied, no renumbering) to
    // keep the files within the budget; a full stack drops its oldest and moves the others down by one.
    bool push(const ImagingPage& page);
    Refusal refusal() const { return m_refusal; }
    // The system's error code of a failed write (0 for the other refusals).
    int refusalCode() const { return m_refusalCode; }
    // True when the last push dropped snapshots undo could still reach (the oldest steps).
    bool droppedOldest() const { return m_droppedOldest; }
    // True when the last push found the stack full and dropped its oldest snapshot to make room.
    bool droppedForCount() const { return m_droppedForCount; }
    // Whether the newest snapshot undo reaches was taken of this very picture, unchanged since.
    bool holdsNewest(const QImage& image) const;
    // Drops every snapshot: undo then has no step before the picture shown. The folder stays.
    void cutHistory();
    // Reads snapshot n; false when it has no name or its file is missing or unreadable.
    bool read(int n, ImagingPage& page) const;

    // Removes the folder with every file in it; the stack is empty afterwards.
    void cleanup();

    // Removes folders below "<programPath>/Temp" whose owner process has ended.
    static void removeStale(const QString& programPath);

    // The snapshot file format: the raw rows from the file's start (so a read can map them), then the
    // palette and a small header, written with one system call and always as a new file. A read maps the
    // rows privately instead of copying them (read() when the file cannot be mapped). False on any
    // failure; a failed write leaves no file.
    static bool writeSnapshot(const QString& path, const ImagingPage& page, qint64* bytes = nullptr);
    static bool readSnapshot(const QString& path, ImagingPage& page);

    QString UNDO_FILE;
    QString UNDO_FOLDER;
    int UNDO_COUNT = 0;
    QStringList UNDO_NAMES = QStringList(MAX_SNAPSHOTS + 1); // index 1 .. 301; 0 unused

  private:
    void dropFile(int n);
    bool dropOldestAndMoveDown();

    QString m_base;
    QString m_ext;
    std::vector<qint64> m_sizes = std::vector<qint64>(MAX_SNAPSHOTS + 1, 0);
    // The cache key of the picture each snapshot was taken of.
    std::vector<qint64> m_keys = std::vector<qint64>(MAX_SNAPSHOTS + 1, 0);
    qint64 m_total = 0;
    bool m_droppedOldest = false;
    bool m_droppedForCount = false;
    Refusal m_refusal = Refusal::None;
    int m_refusalCode = 0;
};

} // namespace kv
