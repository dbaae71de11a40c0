// "Options.INI", "Colors.INI" and the quick-folder file: defaults, exact bytes, reading and writing.
// Plain functions; the main window wraps them with its messages.
#pragma once

#include "platform/system/errors.h"
#include "core/globals.h"

#include <QString>
#include <QStringList>

namespace kv::settings {

inline const QString OPTIONS_FILE = QStringLiteral("Options.INI");
inline const QString COLORS_FILE = QStringLiteral("Colors.INI");
inline const QString FOLDER_LIST_FILE = QStringLiteral("FoldFile.INI");

void setDefaultColors(ColorScheme& c);
// Every option to its default; LASTFOLDER_PATH becomes firstFolder.
void setDefaultOptions(ProgramOptions& o, const QString& firstFolder);

// The file's lines as written (without line ends).
QStringList colorsFileLines(const ColorScheme& c);
QStringList optionsFileLines(const ProgramOptions& o);

enum class ReadResult { Ok, Missing, Damaged };

// Reads over the values in place; on Damaged the values read before the failure are kept
// and the rest stay as they were (the flags all stay unless line 16 was read whole).
ReadResult readColorsFile(const QString& path, ColorScheme& c);
ReadResult readOptionsFile(const QString& path, ProgramOptions& o);

// Whole-file rewrites; throw KvError and leave the old file as it was.
void writeColorsFile(const QString& path, const ColorScheme& c);
void writeOptionsFile(const QString& path, const ProgramOptions& o);

// The saves of a running program, which another copy of it may share the files with: the file is read
// afresh, the values this copy changed since it last read or wrote the file (`mine` against `known`) are
// put in, and the whole file is written. Another copy's changes of other values stay. `known` becomes
// `mine` once the file is written. Throw KvError and leave the old file as it was.
void saveColorsFile(const QString& path, const ColorScheme& mine, ColorScheme& known);
void saveOptionsFile(const QString& path, const ProgramOptions& mine, ProgramOptions& known);

// One whole line per entry; a missing or unreadable file gives what could be read (nothing). Throws KvError 7
// for a file refused as too long (textfile::readLines' limits), which the user is to be told of.
QStringList readFolderListFile(const QString& path);

} // namespace kv::settings
