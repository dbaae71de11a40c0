// The file-type tables every subsystem classifies files with, and the imaging format lookups.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

struct FileTypeFilter {
    QString name;     // shown in the filter box
    QString patterns; // wildcards joined by ";"
};

// The 86 extensions, upper case without the dot; the index is the file's class.
const QStringList& fileExtensionTable();
// The 36 file-type filters, index 0 to 35.
const std::vector<FileTypeFilter>& fileTypeFilterTable();
// The 27 name and wildcard pairs of the picture save and convert dialogs, joined by "|".
const QString& PictureFilterList();

// Class ranges of the extension table.
inline constexpr int EXT_PICTURE_FIRST = 0, EXT_PICTURE_LAST = 39;
inline constexpr int EXT_MEDIA_FIRST = 40, EXT_MEDIA_LAST = 61;
inline constexpr int EXT_DOCUMENT_FIRST = 62, EXT_DOCUMENT_LAST = 83;
inline constexpr int EXT_CD_FIRST = 84, EXT_CD_LAST = 85;
inline constexpr int FILTER_ALL_MULTIMEDIA = 33;
inline constexpr int FILTER_ALL_FILES = 35;

// Index of an upper-case extension in the extension table, -1 when it has no class.
int fileExtIndex(const QString& ext);

// The imaging format number of an upper-case extension; 0 when it has none. Exact, case-sensitive.
int GetImageFileFormat(const QString& ext);

// The 1-based pair of PictureFilterList whose entry holds the wildcard ("*.PCX"); 1 when none does.
int GetFilterIndex(const QString& wildcard);

} // namespace kv
