// Files that came by mail: the received attachments' folder and the files unpacked from a received zip.
// A document among them is shown without running anything of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kv::received {

// Every file in the folder, or below it, came by mail.
void addFolder(const QString& folder);
// These files came by mail.
void addFiles(const QStringList& files);
// The list of the folders received mail was written to, kept for the later runs of the program (one
// folder a line; a missing file is an empty list). Read afresh when asked, so a copy of the program
// running beside this one counts what the other one received.
// A list that exists and cannot be read fails closed: every file below `failClosedFolders` (the
// program's attachment folders) counts as received then, and `unreadable` is told (once, until the list
// reads again).
void useListFile(const QString& path, const QStringList& failClosedFolders = {},
                 const std::function<void(const QString& text)>& unreadable = {});
// Every file below the folder came by mail, in this run and the later ones: the folder goes into the list
// file. Throws KvError when the list cannot keep it (the folder counts for this run all the same).
void rememberFolder(const QString& folder);
// True when the file came by mail (links resolved).
bool contains(const QString& path);
// Forgets every folder and file and the list file (tests; a new run starts so).
void clear();

} // namespace kv::received
