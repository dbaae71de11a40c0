// The waits of the zip and mail runs: the work off the window thread while the window waits, with the
// hourglass or with a wait box shown through the dialogs layer.
#pragma once

#include "platform/files/zip.h"

#include <QString>
#include <functional>

class QDialog;

namespace kv {

// Runs work off the window thread while the window waits with the hourglass, user input held back.
// A second run started while one waits is refused with KvError 75. Exceptions of the work reach
// the caller.
void runWaiting(const std::function<void()>& work);
// The same with input let through to the windows: `waitDialog` shows through the dialogs layer while the
// work runs, and its Cancel calls `cancel`, after which the work must end soon; the call returns when it
// has. The same refusal of a second run.
void runWaiting(const std::function<void()>& work, QDialog& waitDialog, const std::function<void()>& cancel);

// The commands' unpacking: extract() off the window thread while a wait dialog shows how far it is, with
// a Cancel that ends it (KvError 32755, nothing left behind).
ZipArchiver::ExtractResult unzipWaiting(const QString& archive, const QString& folder);
// The commands' packing: create() off the window thread while a wait dialog shows how far it is, with a
// Cancel that ends it (KvError 32755, the archive as it was).
void zipWaiting(const QString& archive, const QStringList& files, const QStringList& names = {});

} // namespace kv
