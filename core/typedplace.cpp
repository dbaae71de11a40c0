/*
 * Turns a typed place into a whole path. A leading "/" is kept as it is, and "~" or "~name" is
 * replaced by a home folder. Anything else is joined onto a base folder, which is the current
 * folder when that is a real absolute folder, or else the new-file folder from the dialogs.
 */
#include "core/typedplace.h"

#include "core/globals.h"
#include "platform/dialogs/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>

namespace kv::typedplace {

// Trailing slashes are dropped, but a lone "/" is kept: joined("/x//", "a") gives "/x/a" and
// joined("/", "a") gives "/a".
QString joined(QString folder, const QString& rest) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder == QLatin1String("/") ? folder + rest : folder + QLatin1Char('/') + rest;
}

namespace {

// The home folder of "~" or "~name"; "" for a name no user has.
QString homeOf(const QString& user) {
    if (user.isEmpty()) return QDir::homePath();
    const QByteArray name = QFile::encodeName(user);
    // This looks the name up in the user database. No entry, or an entry with an empty home field,
    // gives "", and resolved then treats the text as an ordinary name.
    const passwd* pw = ::getpwnam(name.constData());
    return pw && pw->pw_dir && *pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
}

} // namespace

QString baseFolder() {
    const QString current = G().CURRENT_FOLDER;
    // The current folder counts only when it is absolute and exists as a folder; otherwise the
    // dialogs' new-file folder is used.
    if (!current.isEmpty() && QFileInfo(current).isAbsolute() && QFileInfo(current).isDir()) return current;
    return dialogs::newFileFolder();
}

QString resolved(const QString& typed, const QString& base) {
    if (typed.isEmpty() || typed.startsWith(QLatin1Char('/'))) return typed;
    if (typed.startsWith(QLatin1Char('~'))) {
        const qsizetype slash = typed.indexOf(QLatin1Char('/'));
        // For "~bob/pics", slash is 4 and the name is mid(1, 3) = "bob". For "~" or "~/x" the name
        // is empty, which means the process user's home.
        const QString home = homeOf(typed.mid(1, slash < 0 ? -1 : slash - 1));
        // "~name" of no user is a name like any other, in the base folder.
        if (!home.isEmpty()) {
            if (slash < 0) return home;
            return joined(home, typed.mid(slash + 1));
        }
    }
    // A base that is empty or relative is replaced by baseFolder(), so a relative typed place is
    // not taken from the process's working folder.
    const QString from = base.isEmpty() || !QFileInfo(base).isAbsolute() ? baseFolder() : base;
    return joined(from, typed);
}

} // namespace kv::typedplace
