/*
 * Reads and writes the slide-show file: two lines of numbers, then the path lines. Writing joins
 * settingsLines with the picture and music lists; fileBytes and write both build on that same line
 * list. Reading goes through one ItemReader in a fixed order of 31 numbers. Each number is rounded
 * and checked against the size of its field before it is stored. A value out of range throws
 * KvError 6, so a bad file never half-fills the settings with wrapped values.
 */
#include "media/slideshowfile.h"

#include "platform/system/errors.h"
#include "platform/files/textfile.h"

#include <cmath>
#include <limits>

namespace kv::slideshowfile {

namespace {

QString item(qint64 v) {
    return textfile::numberItem(v);
}

// A whole number its field can hold; a fraction is rounded as the file's reader always did.
template <typename T> T fitting(double v) {
    // Rounds in the current rounding mode, which by default sends halves to the even neighbour:
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw KvError(6, QStringLiteral("Overflow"));
    return static_cast<T>(r);
}

int int16(textfile::ItemReader& r) {
    return fitting<qint16>(r.readNumber());
}
int int32(textfile::ItemReader& r) {
    return fitting<qint32>(r.readNumber());
}
VbColor color(textfile::ItemReader& r) {
    // Colours above 0x7FFFFFFF do not occur; the field is a signed 32-bit value as written.
    return fitting<qint32>(r.readNumber());
}
// Only exactly 1 counts as set; 0, -1 and 2 all read as false.
bool flag(textfile::ItemReader& r) {
    return r.readNumber() == 1;
}

} // namespace

// The first line holds the 19 counts and flags, with each flag written as 1 or 0. The second holds
// the 12 colours. The order here must match the order in which parse reads them.
QStringList settingsLines(const SlideShowSettings& s) {
    QString one;
    for (qint64 v : {qint64(s.SS_PASSES), qint64(s.SS_PAINT_EFFECT), qint64(s.SS_PAINT_VALUE1),
                     qint64(s.SS_PAINT_VALUE2), qint64(s.SS_PAINT_VALUE3), qint64(s.SS_TRANS_EFFECT),
                     qint64(s.SS_TRANS_VALUE1), qint64(s.SS_TRANS_VALUE2), qint64(s.SS_TRANS_VALUE3),
                     qint64(s.SS_TRANS_STYLE), qint64(s.SS_SECONDS), qint64(s.SS_LOW_STYLE),
                     qint64(s.SS_HIGH_STYLE), qint64(s.SS_EXTRA_VALUE), qint64(s.SS_PAINT_FLG ? 1 : 0),
                     qint64(s.SS_MULTIPASS_FLG ? 1 : 0), qint64(s.SS_OMITFRAME_FLG ? 1 : 0),
                     qint64(s.SS_INNER_THICKNESS), qint64(s.SS_OUTER_THICKNESS)})
        one += item(v);
    QString two;
    for (VbColor v : {s.SS_PAINT_COLOR, s.SS_BACK_COLOR, s.SS_TRANS_COLOR, s.SS_STYLE1_COLOR, s.SS_STYLE2_COLOR,
                      s.SS_STYLE3_COLOR, s.SS_STYLE4_COLOR, s.SS_FRAME_COLOR, s.SS_INNERHI_COLOR,
                      s.SS_OUTERHI_COLOR, s.SS_INNERSHADOW_COLOR, s.SS_OUTERSHADOW_COLOR})
        two += item(v);
    return {one, two};
}

static QStringList allLines(const SlideShowSettings& s, const QStringList& pictures, const QStringList& music) {
    QStringList lines = settingsLines(s);
    lines += pictures;
    lines += music;
    return lines;
}

// Each line is encoded as UTF-8 and ends in CR LF, the last line included. Three pictures and one
// song give six lines.
QByteArray fileBytes(const SlideShowSettings& s, const QStringList& pictures, const QStringList& music) {
    QByteArray bytes;
    for (const QString& line : allLines(s, pictures, music))
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Writes the same lines as fileBytes, but the file handling, line ends and atomic replacement are
// left to textfile::writeLines.
void write(const QString& path, const SlideShowSettings& s, const QStringList& pictures, const QStringList& music) {
    textfile::writeLines(path, allLines(s, pictures, music));
}

// The reader moves across line ends, so the numbers only need to come in order; how they are split
// into lines does not matter. A number that is missing, badly formed or too large throws before
// anything is returned.
SlideShowFileContents parse(const QStringList& lines) {
    textfile::ItemReader r(lines);
    SlideShowFileContents c;
    SlideShowSettings& s = c.settings;
    s.SS_PASSES = int32(r);
    s.SS_PAINT_EFFECT = int16(r);
    s.SS_PAINT_VALUE1 = int16(r);
    s.SS_PAINT_VALUE2 = int16(r);
    s.SS_PAINT_VALUE3 = int16(r);
    s.SS_TRANS_EFFECT = int16(r);
    s.SS_TRANS_VALUE1 = int16(r);
    s.SS_TRANS_VALUE2 = int16(r);
    s.SS_TRANS_VALUE3 = int16(r);
    s.SS_TRANS_STYLE = int16(r);
    s.SS_SECONDS = int32(r);
    s.SS_LOW_STYLE = int16(r);
    s.SS_HIGH_STYLE = int16(r);
    s.SS_EXTRA_VALUE = int16(r);
    s.SS_PAINT_FLG = flag(r);
    s.SS_MULTIPASS_FLG = flag(r);
    s.SS_OMITFRAME_FLG = flag(r);
    s.SS_INNER_THICKNESS = int16(r);
    s.SS_OUTER_THICKNESS = int16(r);
    s.SS_PAINT_COLOR = color(r);
    s.SS_BACK_COLOR = color(r);
    s.SS_TRANS_COLOR = color(r);
    s.SS_STYLE1_COLOR = color(r);
    s.SS_STYLE2_COLOR = color(r);
    s.SS_STYLE3_COLOR = color(r);
    s.SS_STYLE4_COLOR = color(r);
    s.SS_FRAME_COLOR = color(r);
    s.SS_INNERHI_COLOR = color(r);
    s.SS_OUTERHI_COLOR = color(r);
    s.SS_INNERSHADOW_COLOR = color(r);
    s.SS_OUTERSHADOW_COLOR = color(r);
    // The paths start on the line after the 31st number.
    if (!r.atEnd() && !r.atLineStart()) r.readLine();
    // Every line left is kept whole, including blank lines, and pictures and music are not told
    // apart here.
    while (!r.atEnd())
        c.paths << r.readLine();
    return c;
}

SlideShowFileContents read(const QString& path) {
    return parse(textfile::readLines(path));
}

} // namespace kv::slideshowfile
