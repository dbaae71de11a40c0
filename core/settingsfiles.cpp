/*
 * Reads, writes and merges the options file and the colours file. Writing turns the values into
 * lines of number items and single-line texts. Reading walks a textfile::ItemReader over those
 * lines in the same order. readAll reports a missing file as Missing and any other read failure as
 * Damaged, and a KvError met while parsing also gives Damaged. The two save functions read the
 * file afresh into a copy, put in only the fields where `mine` differs from `known`, rewrite the
 * whole file and then set `known` to `mine`.
 */
#include "core/settingsfiles.h"

#include "platform/files/textfile.h"

#include <array>
#include <cmath>
#include <limits>

namespace kv::settings {

namespace {

// Favourites 0 .. 9 go to and come from the file; indices 10 and 11 are never written, and
// setDefaultOptions carries index 11 over.
constexpr int STORED_FAVORITES = 10;
constexpr int CLEARED_FAVORITES = 11;

// Whole numbers from the file: fractions round halves to even; a value the field cannot hold damages the
// file.
template <typename T> T wholeNumber(double value) {
    // std::nearbyint under the default rounding mode rounds halves to even, so 2.5 gives 2 and 3.5
    // gives 4. The check is written as a negated conjunction so that a NaN, which fails both
    // comparisons, throws as well. For example, 40000 read for a qint16 throws error 6.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<T>::max())))
        throw KvError(6, QStringLiteral("Overflow"));
    return static_cast<T>(rounded);
}

// A text stays on its own line; a line break inside it would shift every later line of the file.
QString singleLine(const QString& text) {
    // Cuts the text at the first CR or LF, so "a\r\nb" is written as "a" and the line count of the
    // file stays fixed.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) return text.left(i);
    }
    return text;
}

QStringList readAll(const QString& path, ReadResult& failure) {
    try {
        // Set before the read so that only a throw can change it; callers stop at anything other
        // than Ok before parsing.
        failure = ReadResult::Ok;
        return textfile::readLines(path);
    } catch (const KvError& e) {
        // Only a file that is not found counts as Missing; any other KvError from the read means
        // Damaged.
        failure = e.number() == ERR_FILE_NOT_FOUND ? ReadResult::Missing : ReadResult::Damaged;
        return {};
    }
}

} // namespace

void setDefaultColors(ColorScheme& c) {
    // Every colour takes the value ColorScheme's own initialisers give it.
    c = ColorScheme{};
}

void setDefaultOptions(ProgramOptions& o, const QString& firstFolder) {
    // Entry 11 of the favourites is not one the defaults touch.
    const QString spare = o.FAVORITE_ADDRESS[CLEARED_FAVORITES];
    // Resetting the whole struct would also reset entry 11, so it is copied before and put back
    // after.
    o = ProgramOptions{};
    o.FAVORITE_ADDRESS[CLEARED_FAVORITES] = spare;
    o.LASTFOLDER_PATH = firstFolder;
}

QStringList colorsFileLines(const ColorScheme& c) {
    QString line;
    for (const VbColor* color : c.fields())
        line += textfile::numberItem(static_cast<qint64>(*color));
    return {line};
}

QStringList optionsFileLines(const ProgramOptions& o) {
    using textfile::numberItem;
    // Int fields are widened to qint64 before numberItem, while the other fields are passed to
    // numberItem as they are.
    const auto whole = [](int v) { return numberItem(static_cast<qint64>(v)); };
    QStringList lines;
    lines << numberItem(o.MAINWIN_LEFT) + numberItem(o.MAINWIN_TOP) + numberItem(o.MAINWIN_HEIGHT) +
                 numberItem(o.MAINWIN_WIDTH) + numberItem(o.FRAMEWIN_LEFT) + numberItem(o.FRAMEWIN_TOP) +
                 numberItem(o.FRAMEWIN_HEIGHT) + numberItem(o.FRAMEWIN_WIDTH) + whole(o.MENUTYPE_INDEX) +
                 whole(o.MENUSTYLE_INDEX) + whole(o.LABELSTYLE_INDEX) + whole(o.THUMB_HEIGHT) +
                 numberItem(o.THUMB_WIDTH) + whole(o.THUMBBITS_INDEX) + whole(o.TREEPANE_PCT) +
                 whole(o.LISTVIEW_MODE) + numberItem(o.SEARCH_FIRSTBLOCK) + whole(o.SEARCH_NEXTBLOCK) +
                 whole(o.JPEG_QUALITY);
    for (int i = 0; i < STORED_FAVORITES; ++i)
        lines << singleLine(o.FAVORITE_ADDRESS[i]);
    lines << singleLine(o.ADDRBOOK_FILE) << singleLine(o.FROM_ADDRESS) << singleLine(o.COMPUTER_NAME)
          << singleLine(o.LASTFOLDER_PATH);
    QString flags;
    for (const bool* flag : o.flags())
        flags += whole(*flag ? 1 : 0);
    lines << flags;
    return lines;
}

ReadResult readColorsFile(const QString& path, ColorScheme& c) {
    ReadResult result;
    const QStringList lines = readAll(path, result);
    if (result != ReadResult::Ok) return result;
    try {
        // Any KvError from the reader or from wholeNumber ends the read as Damaged, and the
        // colours already assigned keep their new values.
        textfile::ItemReader reader(lines);
        // Each colour is taken the moment it is read, so a short file keeps what it had.
        for (VbColor* color : c.fields())
            *color = wholeNumber<VbColor>(reader.readNumber());
    } catch (const KvError&) {
        return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

ReadResult readOptionsFile(const QString& path, ProgramOptions& o) {
    ReadResult result;
    const QStringList lines = readAll(path, result);
    if (result != ReadResult::Ok) return result;
    try {
        textfile::ItemReader reader(lines);
        // `number` keeps the value as read. `loose` rounds it to an int, and `short16` rounds it
        // and refuses anything outside -32768 .. 32767.
        const auto number = [&reader] { return reader.readNumber(); };
        const auto loose = [&reader] { return wholeNumber<int>(reader.readNumber()); };
        const auto short16 = [&reader] { return wholeNumber<qint16>(reader.readNumber()); };
        o.MAINWIN_LEFT = number();
        o.MAINWIN_TOP = number();
        o.MAINWIN_HEIGHT = number();
        o.MAINWIN_WIDTH = number();
        o.FRAMEWIN_LEFT = number();
        o.FRAMEWIN_TOP = number();
        o.FRAMEWIN_HEIGHT = number();
        o.FRAMEWIN_WIDTH = number();
        o.MENUTYPE_INDEX = loose();
        o.MENUSTYLE_INDEX = loose();
        o.LABELSTYLE_INDEX = short16();
        o.THUMB_HEIGHT = loose();
        o.THUMB_WIDTH = number();
        o.THUMBBITS_INDEX = loose();
        o.TREEPANE_PCT = short16();
        o.LISTVIEW_MODE = loose();
        o.SEARCH_FIRSTBLOCK = number();
        o.SEARCH_NEXTBLOCK = wholeNumber<qint32>(reader.readNumber());
        o.JPEG_QUALITY = short16();
        // Anything after the nineteenth number belongs to line 1, not to the first favourite.
        if (!reader.atLineStart()) reader.readLine();

        // The texts are whole lines, so commas and quotes in addresses and paths come back as written.
        for (int i = 0; i < STORED_FAVORITES; ++i)
            o.FAVORITE_ADDRESS[i] = reader.readLine();
        o.ADDRBOOK_FILE = reader.readLine();
        o.FROM_ADDRESS = reader.readLine();
        o.COMPUTER_NAME = reader.readLine();
        o.LASTFOLDER_PATH = reader.readLine();

        // The flags change only once the whole of line 16 has been read.
        std::array<QVariant, ProgramOptions::FLAG_COUNT> items;
        for (QVariant& item : items)
            item = reader.readValue();
        const auto flags = o.flags();
        for (int i = 0; i < ProgramOptions::FLAG_COUNT; ++i)
            *flags[i] = items[i].typeId() == QMetaType::Double && items[i].toDouble() == 1.0;
    } catch (const KvError&) {
        return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

void writeColorsFile(const QString& path, const ColorScheme& c) {
    textfile::writeLines(path, colorsFileLines(c));
}

void writeOptionsFile(const QString& path, const ProgramOptions& o) {
    textfile::writeLines(path, optionsFileLines(o));
}

void saveColorsFile(const QString& path, const ColorScheme& mine, ColorScheme& known) {
    // What the file holds now, over this copy's values where it cannot be read.
    ColorScheme merged = mine;
    // The result is ignored. Where the file is missing or cannot be read, `merged` keeps this
    // copy's values, and a damaged file keeps whatever was read before the failure.
    readColorsFile(path, merged);
    const auto ours = mine.fields();
    const auto before = known.fields();
    const auto out = merged.fields();
    for (size_t i = 0; i < out.size(); ++i)
        if (*ours[i] != *before[i]) *out[i] = *ours[i];
    writeColorsFile(path, merged);
    // Reached only when the write did not throw. After a failed write `known` is unchanged, so the
    // next save tries the same changes again.
    known = mine;
}

void saveOptionsFile(const QString& path, const ProgramOptions& mine, ProgramOptions& known) {
    ProgramOptions merged = mine;
    readOptionsFile(path, merged);
    // The lambda works for any member type that has operator==. A field is taken from `mine` only
    // when this copy changed it since `known`.
    const auto take = [&](auto ProgramOptions::*field) {
        if (!(mine.*field == known.*field)) merged.*field = mine.*field;
    };
    take(&ProgramOptions::MAINWIN_LEFT);
    take(&ProgramOptions::MAINWIN_TOP);
    take(&ProgramOptions::MAINWIN_HEIGHT);
    take(&ProgramOptions::MAINWIN_WIDTH);
    take(&ProgramOptions::FRAMEWIN_LEFT);
    take(&ProgramOptions::FRAMEWIN_TOP);
    take(&ProgramOptions::FRAMEWIN_HEIGHT);
    take(&ProgramOptions::FRAMEWIN_WIDTH);
    take(&ProgramOptions::MENUTYPE_INDEX);
    take(&ProgramOptions::MENUSTYLE_INDEX);
    take(&ProgramOptions::LABELSTYLE_INDEX);
    take(&ProgramOptions::THUMB_HEIGHT);
    take(&ProgramOptions::THUMB_WIDTH);
    take(&ProgramOptions::THUMBBITS_INDEX);
    take(&ProgramOptions::TREEPANE_PCT);
    take(&ProgramOptions::LISTVIEW_MODE);
    take(&ProgramOptions::SEARCH_FIRSTBLOCK);
    take(&ProgramOptions::SEARCH_NEXTBLOCK);
    take(&ProgramOptions::JPEG_QUALITY);
    // Compared entry by entry, so changing one favourite does not overwrite another copy's change
    // to a different one.
    for (int i = 0; i < STORED_FAVORITES; ++i)
        if (mine.FAVORITE_ADDRESS[i] != known.FAVORITE_ADDRESS[i]) merged.FAVORITE_ADDRESS[i] = mine.FAVORITE_ADDRESS[i];
    take(&ProgramOptions::ADDRBOOK_FILE);
    take(&ProgramOptions::FROM_ADDRESS);
    take(&ProgramOptions::COMPUTER_NAME);
    take(&ProgramOptions::LASTFOLDER_PATH);
    const auto ours = mine.flags();
    const auto before = known.flags();
    const auto out = merged.flags();
    for (size_t i = 0; i < out.size(); ++i)
        if (*ours[i] != *before[i]) *out[i] = *ours[i];
    writeOptionsFile(path, merged);
    known = mine;
}

QStringList readFolderListFile(const QString& path) {
    try {
        return textfile::readLines(path);
    } catch (const KvError& e) {
        // An out-of-memory error is passed on to the caller; every other failure, a missing file
        // among them, gives an empty list.
        if (e.number() == ERR_OUT_OF_MEMORY) throw;
        return {};
    }
}

} // namespace kv::settings
