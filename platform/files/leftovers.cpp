/*
 * Names the work files written beside a user's file, finds those whose writing process has ended
 * and removes them, and keeps per-process notes of the folders written into so a later run can
 * look there. sibling builds "<name>.<MARK><tag>-<pid>-<hex>", fittedName keeping it within one
 * name's bytes; ended and removeEndedFiles match that form and check the pid. Owner records pair a
 * pid with its start time, so stillRuns is not fooled by a reused pid. notePlace records nothing
 * until setPlacesFolder has named a file; that state is shared under one mutex.
 */
#include "platform/files/leftovers.h"

#include "platform/files/userfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::leftovers {

namespace {

const QString MARK = QStringLiteral("kolvane-");

// The process's start time in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 when unknown.
quint64 processStartTime(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    // The name in field 2 is bracketed and may hold blanks or ')' itself, so the split starts
    // after the last ')'; close + 2 skips it and the blank after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return 0;
    // Field 3 lands at index 0, so field 22 is at index 19.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Fields after the name start with field 3 (state); the start time is field 22.
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// Whether the process that recorded itself as (pid, start) still runs: the number alone may be another's by now.
bool stillRuns(qint64 pid, quint64 start) {
    // A missing /proc entry means ended, and a live pid with another start time belongs to a newer
    // process, so the recorded one has ended too; an unreadable start (0) only matches a recorded
    // 0.
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) && processStartTime(pid) == start;
}

// The system's bound on one name, in bytes.
constexpr qsizetype NAME_BYTES = 255;
// What a name may hold besides the file name: a leading ".", ".kolvane-<tag>-", ten digits of a process
// number, "-", eight hex digits, and a further "." with six letters or digits.
qsizetype besideBytes(const QString& tag) {
    // Example: when "." + MARK + tag + "-" encodes to 14 bytes, this gives 1 + 14 + 10 + 1 + 8 + 7
    // = 41, leaving fittedName 255 - 41 = 214 bytes for the file name.
    return 1 + QFile::encodeName(QLatin1Char('.') + MARK + tag + QLatin1Char('-')).size() + 10 + 1 + 8 + 7;
}

} // namespace

QString fittedName(const QString& fileName, const QString& tag) {
    const qsizetype budget = NAME_BYTES - besideBytes(tag);
    // Bytes are counted, not characters, since the bound is on the encoded name.
    if (QFile::encodeName(fileName).size() <= budget) return fileName;
    // Cut at a whole character; the hash keeps two long names of the same start apart.
    const QString mark = QLatin1Char('~') + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(fileName),
                                                                                         QCryptographicHash::Sha1)
                                                                   .toHex()
                                                                   .left(8));
    // mark is "~" and eight hex digits of the name's SHA-1, nine ASCII characters, so its size in
    // characters equals its size in bytes when taken off the budget.
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        // A surrogate pair is taken whole, so a character outside the BMP is never split. Example:
        // a budget of 214 and a 300-byte ASCII name keep 205 characters, and 205 + 9 = 214 bytes.
        const qsizetype step = fileName[i].isHighSurrogate() && i + 1 < fileName.size() ? 2 : 1;
        const qsizetype more = QFile::encodeName(fileName.mid(i, step)).size();
        if (bytes + more > budget - mark.size()) break;
        cut += fileName.mid(i, step);
        bytes += more;
        i += step - 1;
    }
    return cut + mark;
}

QString sibling(const QString& path, const QString& tag, bool hidden) {
    const QFileInfo info(path);
    // The folder is noted before anything is written there, so a process that dies mid-write still
    // leaves a note pointing takeEndedPlaces at it.
    notePlace(info.absolutePath());
    const QString head = info.absolutePath() + QLatin1Char('/') + (hidden ? QStringLiteral(".") : QString()) +
                         fittedName(info.fileName(), tag) + QLatin1Char('.') + MARK + tag + QLatin1Char('-') +
                         QString::number(::getpid()) + QLatin1Char('-');
    // Draws until a candidate names nothing on disk; lstat makes even a link that leads nowhere
    // count as taken. The random part is padded to eight hex digits.
    for (;;) {
        const QString candidate =
            head + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0) return candidate;
    }
}

bool running(qint64 pid) {
    // A value beyond pid_t would be cut by the cast and name another process, and kill with zero
    // or a negative number addresses process groups.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // Signal 0 only checks; EPERM means the process exists but belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// With an empty file any name matches; otherwise the full or the fitted form. Example:
// "a.txt.<MARK>save-4242-00ab12cd" captures pid 4242 and is listed once no process 4242 runs.
QStringList ended(const QString& folder, const QString& tag, const QString& file) {
    // Earlier saves wrote the random part without its leading zeros.
    const QString name = file.isEmpty() ? QStringLiteral(".+")
                                        : QStringLiteral("(?:") + QRegularExpression::escape(file) + QLatin1Char('|') +
                                              QRegularExpression::escape(fittedName(file, tag)) + QLatin1Char(')');
    // After the name: the zip library's own work file (".XXXXXX"), or the lock Qt's settings take beside
    // the settings store's work copy.
    const QRegularExpression ours(QStringLiteral("^\\.?") + name + QStringLiteral("\\.") +
                                  QRegularExpression::escape(MARK + tag) +
                                  QStringLiteral("-(\\d{1,10})-[0-9a-f]{1,8}(\\.[A-Za-z0-9]{6}|\\.lock)?$"));
    QStringList out;
    // The wildcard only narrows the listing; the expression decides.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.") + MARK + tag + QStringLiteral("-*")},
                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // Links are passed over, so nothing that points elsewhere is listed.
        if (e.isSymLink()) continue;
        const QRegularExpressionMatch m = ours.match(e.fileName());
        // Only the pid is checked here, not its start time, so a file whose pid now belongs to
        // another process is kept.
        if (!m.hasMatch() || running(m.captured(1).toLongLong())) continue;
        out << e.absoluteFilePath();
    }
    return out;
}

int removeEndedFiles(const QString& folder, const QStringList& tags, const QString& file) {
    int removed = 0;
    for (const QString& tag : tags)
        for (const QString& path : ended(folder, tag, file)) {
            // The entry is looked at again, as it may have gone or been replaced since ended
            // listed it; only a regular file is unlinked, and only a successful unlink counts.
            const QByteArray native = QFile::encodeName(path);
            struct stat st {};
            if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(native.constData()) == 0)
                ++removed;
        }
    return removed;
}

QByteArray ownerRecord() {
    const qint64 pid = ::getpid();
    // Written as "pid start\n"; removeEndedFolders and setPlacesFolder split it back on one blank.
    return QByteArray::number(pid) + ' ' + QByteArray::number(processStartTime(pid)) + '\n';
}

void removeEndedFolders(const QString& parent) {
    // Only folders ending in "-" and six letters or digits are considered; other folders under
    // parent are never touched.
    static const QRegularExpression ours(QStringLiteral("-[A-Za-z0-9]{6}$"));
    const QFileInfoList dirs = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& dir : dirs) {
        if (dir.isSymLink() || !ours.match(dir.fileName()).hasMatch()) continue;
        QFile owner;
        // A folder without a readable owner record is left alone.
        if (userfile::openForReading(owner, dir.filePath() + QLatin1Char('/') + QLatin1String(OWNER_FILE), nullptr, 64) !=
            userfile::Opened::Ok)
            continue;
        const QList<QByteArray> words = owner.readAll().trimmed().split(' ');
        owner.close();
        // Anything but exactly two numbers, or a pid of zero or less, leaves the folder in place.
        if (words.size() != 2) continue;
        bool okPid = false, okStart = false;
        const qint64 pid = words[0].toLongLong(&okPid);
        const quint64 start = words[1].toULongLong(&okStart);
        if (!okPid || !okStart || pid <= 0) continue;
        // The folder goes with all its contents only when its recorded process no longer runs.
        if (!stillRuns(pid, start)) QDir(dir.filePath()).removeRecursively();
    }
}

namespace {

QMutex g_placesLock;
QString g_placesFile;
QSet<QString> g_noted;

const QString PLACES_SUFFIX = QStringLiteral(".places");

} // namespace

void setPlacesFolder(const QString& folder) {
    const QMutexLocker hold(&g_placesLock);
    const QList<QByteArray> owner = ownerRecord().trimmed().split(' ');
    // Names the note "<pid>-<start>.places", the form takeEndedPlaces parses; an empty folder
    // turns noting off.
    g_placesFile = folder.isEmpty() ? QString()
                                    : folder + QLatin1Char('/') + QString::fromLatin1(owner.value(0)) +
                                          QLatin1Char('-') + QString::fromLatin1(owner.value(1)) + PLACES_SUFFIX;
    // Cleared so folders noted into an earlier file are written again into the new one.
    g_noted.clear();
}

void notePlace(const QString& folder) {
    const QMutexLocker hold(&g_placesLock);
    if (g_placesFile.isEmpty() || g_noted.contains(folder)) return;
    // One line a folder; its bytes escaped, so a name holding a line break stays one line.
    const QByteArray line = QFile::encodeName(folder).toPercentEncoding("/") + '\n';
    // Opened for each line with O_APPEND and closed again, so every note reaches the file at once.
    const int fd = ::open(QFile::encodeName(g_placesFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool whole = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    // Only a whole write marks the folder noted; a failed or short one is tried again on the next
    // call.
    if (whole) g_noted.insert(folder);
}

QStringList takeEndedPlaces() {
    QString folder;
    {
        const QMutexLocker hold(&g_placesLock);
        if (g_placesFile.isEmpty()) return {};
        // The folder is copied under the lock, and the scan below runs without holding it.
        folder = QFileInfo(g_placesFile).absolutePath();
    }
    static const QRegularExpression form(QStringLiteral("^(\\d{1,10})-(\\d{1,20})\\.places$"));
    QStringList places;
    for (const QFileInfo& note : QDir(folder).entryInfoList({QStringLiteral("*") + PLACES_SUFFIX}, QDir::Files)) {
        const QRegularExpressionMatch m = form.match(note.fileName());
        if (!m.hasMatch() || note.isSymLink()) continue;
        // This process's own note passes stillRuns and is kept, like those of other live copies.
        if (stillRuns(m.captured(1).toLongLong(), m.captured(2).toULongLong()))
            continue; // a copy of the program that still runs
        QFile f;
        if (userfile::openForReading(f, note.absoluteFilePath(), nullptr, 1 << 20) == userfile::Opened::Ok)
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty()) {
                    const QString place = QFile::decodeName(QByteArray::fromPercentEncoding(line));
                    // The same folder named in several notes is listed once.
                    if (!places.contains(place)) places << place;
                }
        // The note is removed once read, also when opening it failed, so it is taken only once.
        QFile::remove(note.absoluteFilePath());
    }
    return places;
}

} // namespace kv::leftovers
