// The hidden file list box: the files of one folder that match a wildcard pattern, in name order, without a
// window. Windows that enumerate a folder (adding all files of a folder, listing the favourite lists and the
// play lists, the disk search) point one at a folder and read its entries.
//
//   FileList File1;
//   File1.setPath(folder);
//   File1.setPattern("*.JPG;*.PNG");
//   for (int i = 0; i < File1.ListCount(); ++i) use(File1.List(i));
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class FileList {
  public:
    FileList() = default;
    explicit FileList(const QString& path, const QString& pattern = QStringLiteral("*.*"));

    // The folder listed ("" lists nothing). Setting it reads the folder again; a folder that does not exist
    // lists nothing.
    QString Path() const { return m_path; }
    void setPath(const QString& path);

    // Wildcards ("*" and "?") joined by ";", blanks around each trimmed, matched against the whole file name
    // without regard to case. "*.*" and "" list every file, as a Linux name need not hold a dot.
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    // The file names (no folder) in name order, case ignored. Folders, hidden (dot) files and entries that
    // are not regular files are never listed.
    int ListCount() const { return static_cast<int>(m_names.size()); }
    QString List(int index) const; // "" out of range
    const QStringList& names() const { return m_names; }

    // Reads the folder again.
    void Refresh();

    // True when a file name matches a pattern as setPattern takes it.
    static bool matches(const QString& fileName, const QString& pattern);

  private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_names;
};

} // namespace kv
