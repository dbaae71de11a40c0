// One read of a folder's entries: its files and its sub-folders, with the error the read met. The
// file list and the folder tree share it, so a walk over the tree reads each folder once.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct SubFolder {
    QString name;
    bool link = false; // reached through a symbolic link
};

struct FolderScan {
    // 0, or 76 (missing, or no folder), 70 (not readable), 68 (its device is gone), 75 (any other failure).
    int error = 0;
    QStringList files;        // regular files (and links to them), hidden ones left out; no order
    QList<SubFolder> folders; // sub-folders (and links to them), hidden ones left out; no order
    // Entries left out because their names do not decode (bytes that are not valid UTF-8): a name read into
    // a QString and written back is other bytes, so the entry could never be opened by it.
    int undecodable = 0;
};

// Reads a folder. With wantFiles false only the sub-folders are collected.
FolderScan scanFolder(const QString& path, bool wantFiles = true);

// True when a folder holds at least one sub-folder that is not hidden; stops at the first.
bool hasSubFolder(const QString& path);

// True when a name read from the disk comes back to the same bytes through a QString.
bool nameDecodes(const QByteArray& name);
// The entries of a folder (hidden ones left out) whose names do not decode; 0 when it cannot be read.
int undecodableNames(const QString& path);

// True when a path lies on one of the kernel's pseudo file systems (proc, sysfs, devtmpfs, devpts,
// cgroup and the like), which hold no user files and may loop.
bool onPseudoFileSystem(const QString& path);

} // namespace kv
