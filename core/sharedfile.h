// The files two copies of the program share (play lists, favourite lists, print layouts, slide shows, the
// address book): each window remembers how its file was when it read or wrote it, and never replaces it
// unasked once another program or another copy of this one changed it since.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QString>

namespace kv::sharedfile {

// A file's stamp (dialogs::FileStamp: size and last change) is taken before it is read, so a change made
// during the read counts as one after.

// Whether the file is still as it was read (or as this copy last wrote it).
bool unchangedSince(const QString& path, const dialogs::FileStamp& read);

// True when the file may be written: it is unchanged since it was read, or it is gone, or the user answers
// Yes to the question the address book asks (whole path, "It was changed since it was read here", No the
// default).
bool mayReplace(const QString& path, const dialogs::FileStamp& read, const QString& title = dialogs::DEFAULT_TITLE);

} // namespace kv::sharedfile
