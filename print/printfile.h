// The print layout file: the page title with its font and colour, and for every picture its path, place,
// size and label, as CR LF text lines. Plain code, no window; failures are KvErrors.
#pragma once

#include "platform/widgets/colors.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv::printfile {

struct Picture {
    double left = 0, top = 0, width = 0, height = 0; // preview twips, relative to the slot
    int labelSize = 0;                                 // points
    VbColor labelColor = 0;
    double labelLeft = 0;
    int labelTop = 0;
    QString path;
    QString label;
    QString labelFont; // the font's name
    bool labelBold = false;
    bool labelItalic = false;
    bool operator==(const Picture&) const = default;
};

struct Layout {
    double titleSize = 0; // written as it stands, read back as a whole number
    VbColor titleColor = 0;
    QString title;
    QString titleFont;
    bool titleBold = false;
    bool titleItalic = false;
    std::vector<Picture> pictures; // at most 8
    bool operator==(const Layout&) const = default;
};

inline constexpr int MAX_PICTURES = 8;

// The file's lines (without their line ends).
QStringList toLines(const Layout& layout);
// Reads lines written by toLines. The whole text is checked before anything is returned: a count outside
// -1 to 7, a missing line or a value that is no number throws KvError (62 or 13).
Layout fromLines(const QStringList& lines);

// Writes and reads a file (CR LF, UTF-8; read with the Windows-1252 fallback). Write is atomic.
void write(const QString& path, const Layout& layout);
Layout read(const QString& path);

// The file a chosen name stands for in the print-files folder: only the name part of what was chosen
// counts, and "", "." and ".." are refused (KvError 52).
QString pathInFolder(const QString& folder, const QString& chosen);

} // namespace kv::printfile
