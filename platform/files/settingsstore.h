// The per-user settings store: named text values kept for the program outside its folder.
#pragma once

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

namespace kv::settingsstore {

// "" when the value is absent.
QString value(const QString& name);
// False when the value could not be kept; the file then stays as it was.
bool setValue(const QString& name, const QString& text);

// Changes the user's settings file by `change` and keeps the result only when every value reached the disk:
// 0, or a runtime-style number (61 disk full, 70 refused, 7 when the file would grow past what the store
// reads, 75 other, the store refused included) with the file as it was. QSettings' own save may report
// success for a file the disk cut short, so the new content is made in a work copy beside the file, read
// back, and then written by the program's saving road.
// Waits up to LOCK_WAIT_MS for another writer's lock; never for a lock file that is no regular file, and a
// link at the lock's place that leads nowhere is stale and goes.
inline constexpr int LOCK_WAIT_MS = 500;
int write(const std::function<void(QSettings&)>& change);

// The program's settings in `scope` (with the fallbacks QSettings reads), or null when one of the files
// it would read is no regular file or is larger than such a file may be: a FIFO would hold the caller in
// QSettings' open until some writer came. A read takes no lock, so a refused lock file does not keep the
// values from being read (write() refuses it).
std::unique_ptr<QSettings> open(QSettings::Scope scope = QSettings::UserScope);

// The user's settings file or its lock that the store refuses (no regular file, too large), with the words
// for why in `reason`; "" when the store is usable.
QString refusal(QString* reason = nullptr);
// The user's settings file.
QString fileName();

} // namespace kv::settingsstore
