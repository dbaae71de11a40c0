// Opening a file by its type: the extension rule, the web-address rule, where a path is sent, the
// recent-files rules, and the hand-off to the desktop's own program for a type the program lacks.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace kv::browse {

// Longest extension that still counts as one.
inline constexpr int MAX_EXT_LENGTH = 11;

// The upper-case extension of the file-name part of a path ("" when it has none or a longer one).
QString GetFileExt(const QString& cFileName);

// Index of an extension in the extension table; NO_CLASS when it has none.
inline constexpr int NO_CLASS = 86;
int fileClass(const QString& ext);

// A text is a web address only when it begins with "http" or "www." and parses as an http or https
// address with a host ("www." gets "http://" in front).
bool isWebAddress(const QString& text);

enum class OpenRoute {
    Nothing, // no usable extension
    Media,   // the media tab plays it
    Window,  // a picture or document window of the frame
    Unzip,   // the unzip command
    Ask,     // a type without a class: ask whether another program should open it
};

struct OpenDecision {
    QString ext;
    int fileClass = NO_CLASS;
    bool textFile = false; // a document or a web address shown as one
    OpenRoute route = OpenRoute::Nothing;
};

// Where a path or address goes. urlLoad: an address is to be loaded as a picture.
OpenDecision decideOpen(const QString& path, bool urlLoad);

// True when the path names no ordinary file: it does not exist, or it is a folder or a hidden file.
bool IsFileMissing(const QString& path);

// The folder of a selected list item: the text before its last "/", the whole path without one.
QString fileTransferPath(const QString& path);

// The folder the recent-files box moves the list to for an entry: the entry's folder when its file-name
// part holds a dot (a file), else the entry itself.
QString recentEntryFolder(const QString& text);

// Programs, scripts and launchers: never handed to the desktop's opener.
bool isLaunchable(const QString& path);

// Opens a local file with the desktop's default program. Tests replace the opener so nothing starts.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener); // empty restores QDesktopServices::openUrl
bool openWithDesktop(const QString& path);

// The frame's window list: gives the focus to the first window whose caption equals the text; false
// when none does. Empty until the frame window is there; tests set their own.
using CaptionFocuser = std::function<bool(const QString& caption)>;
void setCaptionFocuser(CaptionFocuser focuser);
bool focusWindowByCaption(const QString& caption);

} // namespace kv::browse
