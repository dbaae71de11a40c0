// The hidden file list box: the files of one folder that match a wildcard pattern, in name order, without a
// window. Windows that enumerate a folder (adding all files of a folder, listing the favourite lists and the
// play lists, the disk search) point one at a folder and read its entries.
//
//   FileList File1;
//   File1.setPath(folder);
//   File1.setPattern("*.JPG;*.PNG");
//   for (int i = 0; i < File1.ListCount(); ++i) use(File1.List(i));
#pragma once

#include "platform/files/folderscan.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

class FileList {
  public:
    FileList() = default;
    explicit FileList(const QString& path, const QString& pattern = QStringLiteral("*.*"));

    // The folder listed ("" lists nothing). Setting it reads the folder again; a folder that does not exist
    // lists nothing.
    QString Path() const { return m_path; }
    void setPath(const QString& path);
    // The same, giving the error of a folder that cannot be read: 76 when it is missing, 70 when it is
    // not readable, 68 when its device is gone (0 when it was read). A failed folder lists nothing.
    int trySetPath(const QString& path);

    // Wildcards ("*" and "?") joined by ";", blanks around each trimmed, matched against the whole file name
    // without regard to case. "*.*" and "" list every file, as a Linux name need not hold a dot.
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    // The file names (no folder) in name order, case ignored. Folders, hidden (dot) files and entries that
    // are not regular files are never listed.
    int ListCount() const { return static_cast<int>(m_names.size()); }
    QString List(int index) const; // "" out of range
    const QStringList& names() const { return m_names; }

    // The folder's sub-folders from the same read (hidden ones left out), in no order.
    const QList<SubFolder>& subFolders() const { return m_folders; }
    // The error of the last read (see trySetPath).
    int error() const { return m_error; }

    // Reads the folder again.
    void Refresh();

    // True when a file name matches a pattern as setPattern takes it.
    static bool matches(const QString& fileName, const QString& pattern);

    // The wildcards of a pattern, ready to match many names.
    class Matcher {
      public:
        explicit Matcher(const QString& pattern);
        bool matches(const QString& fileName) const;

      private:
        bool m_all = false;
        std::vector<QString> m_wildcards; // case-folded
    };

  private:
    void apply(FolderScan scan);

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_names;
    QList<SubFolder> m_folders;
    int m_error = 0;
};

} // namespace kv
