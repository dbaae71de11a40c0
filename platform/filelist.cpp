/*
 * Lists the regular files of one folder whose names match a ';'-separated wildcard pattern, sorted
 * by name. Each setter stores its value and calls Refresh. Refresh clears the names, reads the
 * folder through QDir, skips dot names, filters the rest through matches and sorts them.
 */
#include "platform/filelist.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// Splits at ';', trims each piece and drops empty ones, so "*.jpg; ;*.png" gives two wildcards.
QStringList wildcards(const QString& pattern) {
    QStringList out;
    for (const QString& part : pattern.split(QLatin1Char(';'))) {
        const QString w = part.trimmed();
        if (!w.isEmpty()) out << w;
    }
    return out;
}

// These two match every name, even one with no dot.
bool matchesAll(const QString& wildcard) {
    return wildcard == QLatin1String("*") || wildcard == QLatin1String("*.*");
}

} // namespace

FileList::FileList(const QString& path, const QString& pattern) : m_path(path), m_pattern(pattern) {
    Refresh();
}

void FileList::setPath(const QString& path) {
    m_path = path;
    Refresh();
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    Refresh();
}

QString FileList::List(int index) const {
    // An index out of range gives "" rather than failing.
    if (index < 0 || index >= ListCount()) return {};
    return m_names.at(index);
}

bool FileList::matches(const QString& fileName, const QString& pattern) {
    const QStringList parts = wildcards(pattern);
    // A pattern that is empty or holds only ';' and blanks matches everything.
    if (parts.isEmpty()) return true;
    for (const QString& w : parts) {
        if (matchesAll(w)) return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                        w, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(fileName);
        // The wildcard is converted unanchored, so a match counts only when it spans the whole
        // name: "*.jpg" finds "a.JPG" inside "a.JPG.bak", but that match is shorter than the name.
        if (m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == fileName.size()) return true;
    }
    return false;
}

void FileList::Refresh() {
    m_names.clear();
    if (m_path.isEmpty()) return;
    const QDir dir(m_path);
    if (!dir.exists()) return;
    // Hidden entries are left out by QDir unless asked for; symbolic links to files count as files.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& fi : entries) {
        // Dot names are skipped here too, whatever the QDir filter let through.
        if (!fi.isFile() || fi.fileName().startsWith(QLatin1Char('.'))) continue;
        if (matches(fi.fileName(), m_pattern)) m_names << fi.fileName();
    }
    // The same order on every system, whatever the locale.
    std::sort(m_names.begin(), m_names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal apart from case fall back to the case-sensitive order, so "A.jpg" and
        // "a.jpg" always sort the same way round.
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace kv
