// Files that came by mail: the received attachments' folder and the files unpacked from a received zip.
// A document among them is shown without running anything of its own.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::received {

// Every file in the folder, or below it, came by mail.
void addFolder(const QString& folder);
// These files came by mail.
void addFiles(const QStringList& files);
// True when the file came by mail (links resolved).
bool contains(const QString& path);
// Forgets every folder and file (tests).
void clear();

} // namespace kv::received
