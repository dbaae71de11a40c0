/*
 * Pure string rules for the e-mail tab, with no widgets involved. They split To box and
 * address-list text into recipients, cut To box text to a character limit, derive zip and
 * unzip-folder paths from file paths, and build the history, refused-member, failure and link
 * texts. Each function works only from its arguments, plus the log clock for dates, so they can be
 * called in any order. Paths are split at '/' only.
 */
#include "mail/emailrules.h"

#include "platform/system/errors.h"
#include "platform/system/logclock.h"
#include "platform/mail/mail.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kv::mailrules {

QStringList recipientLines(const QString& toBox) {
    // The CR LF alternative comes first, so a Windows break is one separator rather than a CR and
    // an LF around an empty piece.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines;
    for (const QString& line : toBox.split(breaks))
        if (!line.trimmed().isEmpty()) lines << line;
    return lines;
}

QString fittingToBoxText(const QString& text, QStringList* leftOut, int limit) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString kept;
    int used = 0;
    bool full = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Once one line or break fails to fit, full stays set and every later line goes to
        // leftOut, even a short one. Example with limit 100 and lines of 60, 30 and 20 characters:
        // 60 fits (used 60, its break makes 62), 30 fits (92, then 94), and 20 would make 114. So
        // the kept text is the first two lines with a trailing break.
        if (!full && used + line.size() <= limit) {
            kept += line;
            used += int(line.size());
            if (i + 1 < lines.size()) {
                // A break costs two characters although only one '\n' is appended; when the break
                // does not fit, the line stays but nothing after it does.
                if (used + 2 <= limit) {
                    kept += QLatin1Char('\n');
                    used += 2;
                } else {
                    full = true;
                }
            }
            continue;
        }
        full = true;
        // leftOut may be null; blank lines past the limit are dropped, not reported.
        if (leftOut && !line.trimmed().isEmpty()) *leftOut << line.trimmed();
    }
    return kept;
}

namespace {
QString fileNameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}
} // namespace

QString defaultZipName(const QString& programPath, const QString& firstEntry) {
    QString name = fileNameOf(firstEntry);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading dot: ".cfg" gives ".cfg.Zip", and "a.b.txt" gives "a.b.Zip".
    if (dot > 0) name = name.left(dot);
    return programPath + QStringLiteral("/Attachments/") + name + QStringLiteral(".Zip");
}

QString zipBesideFile(const QString& firstEntry) {
    const QString name = fileNameOf(firstEntry);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return firstEntry + QStringLiteral(".Zip");
    // Cuts the extension from the whole path: "/d/trip.txt" has a name of length 8 with its dot at
    // 4, so 11 - 8 + 4 = 7 characters stay, "/d/trip", and ".Zip" is added.
    return firstEntry.left(firstEntry.size() - name.size() + dot) + QStringLiteral(".Zip");
}

QString zipExtractFolder(const QString& zipPath) {
    const qsizetype slash = zipPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : zipPath.left(slash);
    const QString name = slash < 0 ? zipPath : zipPath.mid(slash + 1);
    // The last four characters go whatever they are, so "trip.gz" gives "TRI".
    QString cut = name.left(qMax<qsizetype>(0, name.size() - 4)).toUpper();
    // A name such as "...zip" or ".zip" would leave nothing or name the folder itself or the one above.
    if (cut.trimmed().isEmpty() || cut == QLatin1String(".") || cut == QLatin1String(".."))
        cut = QStringLiteral("UNZIPPED");
    return folder + QLatin1Char('/') + cut;
}

QStringList addressListLines(const QString& line) {
    QStringList out;
    QString current;
    bool quoted = false;
    int angle = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes, a backslash and the character after it are copied as a pair, so an
        // escaped quote does not end the quoted part.
        if (quoted && c == QLatin1Char('\\') && i + 1 < line.size()) {
            current += c;
            current += line[++i];
            continue;
        }
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<')) ++angle;
        else if (!quoted && c == QLatin1Char('>') && angle > 0) --angle;
        // Quotes and brackets stay in the pieces: a@x, "Doe, J" <b@y> gives a@x and "Doe, J"
        // <b@y>.
        if (c == QLatin1Char(',') && !quoted && angle == 0) {
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

QString historyLine(const QString& path, const QString& recipient, const QDateTime& when) {
    return path + QStringLiteral(" - ") + recipient + QStringLiteral(" - ") + logclock::logDate(when) +
           QLatin1Char(' ') + logclock::logTime(when);
}

QString refusedMembersText(const QStringList& names) {
    // Each name readable in the box: an empty one said so, a long one cut in its middle so the box stays
    // within the screen.
    constexpr qsizetype LONGEST = 80;
    QStringList shown;
    for (const QString& name : names.mid(0, 10)) {
        if (name.isEmpty()) shown << QStringLiteral("(no name)");
        else if (name.size() > LONGEST) shown << name.left(LONGEST / 2 - 2) + QStringLiteral("...") + name.right(LONGEST / 2 - 1);
        else shown << name;
    }
    QString text = QStringLiteral("Some Files were not Unzipped - ") + shown.join(QStringLiteral(", "));
    // More than ten names are marked by a trailing ", ..." rather than counted.
    if (names.size() > 10) text += QStringLiteral(", ...");
    return text;
}

bool looksLikeLink(const QString& text) {
    for (const char* start : {"http:", "https:", "ftp:", "www."})
        if (text.startsWith(QLatin1String(start), Qt::CaseInsensitive)) return true;
    return false;
}

QString failureText(int number, const QString& description) {
    // Either sign of a user cancel gives the bare text; otherwise 5 and "Timeout" give "Error - 5
    // - Timeout".
    if (number == ERR_DIALOG_CANCEL || description == mail::CANCELLED_TEXT) return description;
    return QStringLiteral("Error - %1 - %2").arg(number).arg(description);
}

} // namespace kv::mailrules
