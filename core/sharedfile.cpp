#include "core/sharedfile.h"

#include "platform/dialogs/replacequestion.h"

#include <QFileInfo>

namespace kv::sharedfile {

bool unchangedSince(const QString& path, const dialogs::FileStamp& read) {
    return dialogs::FileStamp::of(path) == read;
}

bool mayReplace(const QString& path, const dialogs::FileStamp& read, const QString& title) {
    if (unchangedSince(path, read)) return true;
    // Removed by the other copy since: nothing of it would be replaced.
    const QFileInfo now(path);
    if (!now.exists() && !now.isSymLink()) return true;
    return dialogs::askToReplace(dialogs::replacePromptText(dialogs::wholePath(path), {}, true), dialogs::Exclamation,
                                 title);
}

} // namespace kv::sharedfile
