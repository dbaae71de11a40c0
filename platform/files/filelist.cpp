/*
 * Lists the files of one folder that match a wildcard pattern, and keeps the folder's sub-folders
 * and the error of the read. Setters store their value and call Refresh, which clears everything
 * for an empty path or otherwise hands scanFolder's result to apply. apply takes the scan's error
 * and sub-folders, filters its files through one Matcher and sorts them. The Matcher case-folds
 * the pattern's wildcards once, so each name costs only a fold and a globMatch per wildcard.
 */
#include "platform/files/filelist.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kv {

namespace {

QStringList wildcards(const QString& pattern) {
    QStringList out;
    for (const QString& part : pattern.split(QLatin1Char(';'))) {
        const QString w = part.trimmed();
        if (!w.isEmpty()) out << w;
    }
    return out;
}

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
    if (index < 0 || index >= ListCount()) return {};
    return m_names.at(index);
}

namespace {

// "*" any run of characters, "?" one character; both sides already case-folded.
bool globMatch(const QChar* w, const QChar* wEnd, const QChar* n, const QChar* nEnd) {
    const QChar* starW = nullptr;
    const QChar* starN = nullptr;
    // On a mismatch the last '*' takes one more name character and matching resumes after it. For
    // "*.jpg" against "a.jpg", the star first takes nothing, '.' fails against 'a', then the star
    // takes "a" and ".jpg" matches.
    while (n != nEnd) {
        if (w != wEnd && (*w == QLatin1Char('?') || (*w != QLatin1Char('*') && *w == *n))) {
            ++w;
            ++n;
        } else if (w != wEnd && *w == QLatin1Char('*')) {
            starW = ++w;
            starN = n;
        } else if (starW) {
            w = starW;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the wildcard's end match the empty rest, so "a*" matches "a".
    while (w != wEnd && *w == QLatin1Char('*'))
        ++w;
    return w == wEnd;
}

} // namespace

FileList::Matcher::Matcher(const QString& pattern) {
    const QStringList parts = wildcards(pattern);
    // An empty pattern matches all, and so does any "*" or "*.*" among the wildcards.
    m_all = parts.isEmpty();
    for (const QString& w : parts) {
        if (matchesAll(w)) m_all = true;
        m_wildcards.push_back(w.toCaseFolded());
    }
}

bool FileList::Matcher::matches(const QString& fileName) const {
    if (m_all) return true;
    // Folded the same way as the wildcards, so "A.JPG" matches "*.jpg".
    const QString name = fileName.toCaseFolded();
    for (const QString& w : m_wildcards)
        if (globMatch(w.constData(), w.constData() + w.size(), name.constData(), name.constData() + name.size()))
            return true;
    return false;
}

bool FileList::matches(const QString& fileName, const QString& pattern) {
    return Matcher(pattern).matches(fileName);
}

int FileList::trySetPath(const QString& path) {
    m_path = path;
    // The folder is read even when the path is unchanged, so the returned error is always fresh.
    Refresh();
    return m_error;
}

void FileList::Refresh() {
    if (m_path.isEmpty()) {
        m_names.clear();
        m_folders.clear();
        // An empty path is not an error: nothing is listed and the error is 0.
        m_error = 0;
        return;
    }
    apply(scanFolder(m_path));
}

void FileList::apply(FolderScan scan) {
    m_names.clear();
    m_error = scan.error;
    m_folders = std::move(scan.folders);
    const Matcher matcher(m_pattern);
    for (QString& name : scan.files)
        if (matcher.matches(name)) m_names << std::move(name);
    // The same order on every system, whatever the locale.
    std::sort(m_names.begin(), m_names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // Names equal apart from case fall back to the case-sensitive order, so the sort stays
        // strict.
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace kv
