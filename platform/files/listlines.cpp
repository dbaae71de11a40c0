/*
 * Refuses a whole list write, through writeLines, when any entry holds CR or LF.
 */
#include "platform/files/listlines.h"

#include "platform/files/textfile.h"
#include "platform/system/errors.h"

#include <algorithm>

namespace kv::textfile {

bool holdsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void writeListLines(const QString& path, const QStringList& entries) {
    // One bad entry stops everything before writeLines opens the file.
    if (std::any_of(entries.cbegin(), entries.cend(), holdsLineBreak))
        throw KvError(ERR_BAD_FILE_NAME, {}, path);
    writeLines(path, entries);
}

} // namespace kv::textfile
