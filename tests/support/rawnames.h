// Entries whose names are not UTF-8, made by a test with raw bytes: Qt's removal of a temporary folder cannot
// name them, so the test removes them itself when it ends.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kvtest {

// Removes, below `folder` (bytes as on the disk), every entry whose name does not come back from text.
inline void removeUndecodableEntries(const std::filesystem::path& folder) {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = e.path().filename().native();
        if (QString::fromLocal8Bit(name).toLocal8Bit() != QByteArray::fromStdString(name))
            std::filesystem::remove_all(e.path(), ignored);
        else if (e.is_directory(ignored) && !e.is_symlink(ignored))
            removeUndecodableEntries(e.path());
    }
}

// Makes an empty file at `path` (bytes as on the disk); false when it cannot.
inline bool makeRawFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Does so for `folder` when it goes out of scope.
class UndecodableEntriesRemoval {
  public:
    explicit UndecodableEntriesRemoval(const QByteArray& folder) : m_folder(folder.toStdString()) {}
    ~UndecodableEntriesRemoval() { removeUndecodableEntries(m_folder); }
    UndecodableEntriesRemoval(const UndecodableEntriesRemoval&) = delete;
    UndecodableEntriesRemoval& operator=(const UndecodableEntriesRemoval&) = delete;

  private:
    std::filesystem::path m_folder;
};

} // namespace kvtest
