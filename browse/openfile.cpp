/*
 * Decides how a path is opened and supplies the small path rules around that decision. GetFileExt
 * takes the upper-case extension of the file-name part, and fileClass maps it through the
 * extension table. decideOpen combines that class with the web-address test and IsMediaFile to
 * choose a route. The other helpers work out folders for list and recent-file entries, pick out
 * launchable files, and pass other files to the desktop opener. The opener and the caption focuser
 * are function-local statics that the setters replace; an empty opener falls back to
 * QDesktopServices, and an empty focuser answers false.
 */
#include "browse/openfile.h"

#include "media/mediafiles.h"
#include "core/filetypes.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace kv::browse {

namespace {

// Created on first use and shared by setUrlOpener and openWithDesktop, so a replacement set before
// opening takes effect everywhere.
UrlOpener& urlOpener() {
    static UrlOpener opener;
    return opener;
}

CaptionFocuser& captionFocuser() {
    static CaptionFocuser focuser;
    return focuser;
}

// Scheme and host are both checked: "http:foo" has the http scheme but no host, so it is rejected.
bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// For "/a.b/readme", slash is 4 and dot is 2, so the dot belongs to a folder and the result is "".
// For "/pics/x.jpeg" the result is "JPEG". n counts the characters after the dot, so a 12-letter
// extension gives "", and a trailing dot gives an empty string.
QString GetFileExt(const QString& cFileName) {
    // Only the file-name part: a dot in a folder name is no extension.
    const qsizetype slash = cFileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = cFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return {};
    const qsizetype n = cFileName.size() - dot - 1;
    if (n > MAX_EXT_LENGTH) return {};
    return cFileName.mid(dot + 1).toUpper();
}

int fileClass(const QString& ext) {
    const int i = fileExtIndex(ext);
    return i < 0 ? NO_CLASS : i;
}

bool isWebAddress(const QString& text) {
    const QString head = text.left(4).toLower();
    // Strict parsing makes a malformed address invalid instead of letting it be tolerated.
    if (head == QLatin1String("http")) return isHttpUrl(QUrl(text, QUrl::StrictMode));
    if (head == QLatin1String("www."))
        return isHttpUrl(QUrl(QStringLiteral("http://") + text, QUrl::StrictMode));
    return false;
}

OpenDecision decideOpen(const QString& path, bool urlLoad) {
    OpenDecision d;
    d.ext = GetFileExt(path);
    // A trailing dot or a blank extension keeps route Nothing and class NO_CLASS.
    if (d.ext.trimmed().isEmpty()) return d;
    d.fileClass = fileClass(d.ext);
    const bool known = d.fileClass != NO_CLASS;
    if (d.fileClass >= EXT_DOCUMENT_FIRST && d.fileClass <= EXT_DOCUMENT_LAST) d.textFile = true;
    // When the address is loaded as a picture (urlLoad), it is not treated as a document.
    if (!urlLoad && isWebAddress(path)) d.textFile = true;
    if (known || d.textFile) {
        // Media comes before the document decision: an address of a media file is played.
        d.route = IsMediaFile(path) ? OpenRoute::Media : OpenRoute::Window;
    } else {
        // Comparing with "ZIP" works for "a.zip" because GetFileExt upper-cases the extension.
        d.route = d.ext == QLatin1String("ZIP") ? OpenRoute::Unzip : OpenRoute::Ask;
    }
    return d;
}

bool IsFileMissing(const QString& path) {
    if (path.isEmpty()) return true;
    const QFileInfo fi(path);
    // A hidden file counts as missing, like a folder does.
    return !fi.exists() || !fi.isFile() || fi.isHidden();
}

QString fileTransferPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/home/u/a.png" gives "/home/u", but "/a.png" gives an empty string, because left(0) is
    // empty.
    return slash < 0 ? path : path.left(slash);
}

QString recentEntryFolder(const QString& text) {
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // "/home/u/a.png" gives "/home/u". "/home/u/docs" has no dot after the slash, so it is
    // returned unchanged. "/a.png" gives "/".
    if (slash < 0 || dot < slash) return text;
    return slash == 0 ? QStringLiteral("/") : text.left(slash);
}

bool isLaunchable(const QString& path) {
    const QFileInfo fi(path);
    if (fi.isFile() && fi.isExecutable()) return true;
    // Windows programs and scripts too: the desktop may hand them to an emulator.
    static const QStringList suffixes{"desktop", "sh",  "bash", "csh",      "zsh",       "ksh", "fish",
                                      "py",      "pyw", "pl",   "rb",       "php",       "js",  "jar",
                                      "run",     "bin", "exe",  "com",      "bat",       "cmd", "msi",
                                      "scr",     "vbs", "ps1",  "appimage", "flatpakref"};
    if (suffixes.contains(fi.suffix().toLower())) return true;
    static const QStringList kinds{"application/x-executable",        "application/x-sharedlib",
                                   "application/x-shellscript",       "application/x-desktop",
                                   "application/x-ms-dos-executable", "application/x-msdownload",
                                   "application/x-executable-script", "text/x-script"};
    // inherits also matches subtypes, so a MIME type derived from one in the list counts as
    // launchable.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fi);
    for (const QString& k : kinds)
        if (mime.inherits(k)) return true;
    return false;
}

void setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

bool openWithDesktop(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A replacement opener takes over completely, and the desktop is not called.
    if (urlOpener()) return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setCaptionFocuser(CaptionFocuser focuser) {
    captionFocuser() = std::move(focuser);
}

bool focusWindowByCaption(const QString& caption) {
    return captionFocuser() ? captionFocuser()(caption) : false;
}

} // namespace kv::browse
