/*
 * Turns a print Layout into text lines and back, and maps a chosen name into the print-files
 * folder. toLines writes the title block, then for each picture one line of eight numbers followed
 * by five text lines. fromLines reads the same order through LineReader, which hands out lines in
 * sequence and throws KvError when they run out or a value fails to parse. write and read wrap the
 * two with the textfile helpers.
 */
#include "print/printfile.h"

#include "platform/system/errors.h"
#include "platform/files/textfile.h"
#include "platform/system/units.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstdint>

namespace kv::printfile {

namespace {

// boolean() reads these back case-insensitively and also accepts -1 and 0.
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

class LineReader {
  public:
    explicit LineReader(const QStringList& lines) : m_lines(lines) {}

    QString text() {
        // Reading past the last line throws ERR_INPUT_PAST_END, so a truncated file fails as a
        // whole.
        if (m_next >= m_lines.size()) throw KvError(ERR_INPUT_PAST_END, errorDescription(ERR_INPUT_PAST_END));
        return m_lines[m_next++];
    }
    std::vector<double> numbers(int count) {
        // Splits on runs of spaces, commas and tabs with empty pieces dropped, so "1, 2" gives two
        // items; items beyond count are ignored.
        static const QRegularExpression separators(QStringLiteral("[ ,\\t]+"));
        const QStringList items = text().split(separators, Qt::SkipEmptyParts);
        if (items.size() < count) throw KvError(ERR_INPUT_PAST_END, errorDescription(ERR_INPUT_PAST_END));
        std::vector<double> values;
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            const double v = items[i].toDouble(&ok);
            if (!ok || !std::isfinite(v)) throw KvError(ERR_TYPE_MISMATCH, errorDescription(ERR_TYPE_MISMATCH));
            values.push_back(v);
        }
        return values;
    }
    double number() { return numbers(1).front(); }
    bool boolean() {
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1")) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return false;
        throw KvError(ERR_TYPE_MISMATCH, errorDescription(ERR_TYPE_MISMATCH));
    }

  private:
    // Holds a reference, so the list must outlive the reader; fromLines keeps both in one scope.
    const QStringList& m_lines;
    qsizetype m_next = 0;
};

int wholeNumber(double v) {
    // Range checked on the double: converting one past 64 bits (or NaN) to an integer is undefined.
    const double r = std::nearbyint(v);
    // NaN fails both comparisons, so the negated test rejects it too; nearbyint under the default
    // rounding mode sends 2.5 to 2.
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) throw KvError(6, QStringLiteral("Overflow"));
    return static_cast<int>(r);
}

} // namespace

QStringList toLines(const Layout& layout) {
    using textfile::numberItem;
    QStringList lines;
    // The first line is the picture count minus one, so an empty layout writes -1 and three
    // pictures write 2.
    lines << numberItem(static_cast<qint64>(layout.pictures.size()) - 1) << numberItem(layout.titleSize)
          << numberItem(static_cast<qint64>(layout.titleColor)) << layout.title << layout.titleFont
          << boolText(layout.titleBold) << boolText(layout.titleItalic);
    for (const Picture& p : layout.pictures) {
        // The eight numbers share one line, which fromLines reads back with numbers(8).
        lines << numberItem(p.left) + numberItem(p.top) + numberItem(p.width) + numberItem(p.height) +
                     numberItem(static_cast<qint64>(p.labelSize)) +
                     numberItem(static_cast<qint64>(p.labelColor)) + numberItem(p.labelLeft) +
                     numberItem(static_cast<qint64>(p.labelTop));
        lines << p.path << p.label << p.labelFont << boolText(p.labelBold) << boolText(p.labelItalic);
    }
    return lines;
}

Layout fromLines(const QStringList& lines) {
    LineReader in(lines);
    Layout layout;
    const double last = in.number();
    // The count must be whole and from -1 to MAX_PICTURES - 1; for example, 2.5 and 8 are refused.
    if (last != std::floor(last) || last < -1 || last > MAX_PICTURES - 1)
        throw KvError(ERR_TYPE_MISMATCH, QStringLiteral("The file holds no print page"));
    layout.titleSize = wholeNumber(in.number());
    layout.titleColor = static_cast<VbColor>(wholeNumber(in.number()));
    layout.title = in.text();
    layout.titleFont = in.text();
    layout.titleBold = in.boolean();
    layout.titleItalic = in.boolean();
    // Runs last + 1 times; -1 reads no pictures.
    for (int i = 0; i <= static_cast<int>(last); ++i) {
        const std::vector<double> v = in.numbers(8);
        Picture p;
        p.left = v[0];
        p.top = v[1];
        p.width = v[2];
        p.height = v[3];
        p.labelSize = wholeNumber(v[4]);
        p.labelColor = static_cast<VbColor>(wholeNumber(v[5]));
        p.labelLeft = v[6];
        // labelTop is rounded to a whole number, while labelLeft keeps its fraction.
        p.labelTop = wholeNumber(v[7]);
        p.path = in.text();
        p.label = in.text();
        p.labelFont = in.text();
        p.labelBold = in.boolean();
        p.labelItalic = in.boolean();
        layout.pictures.push_back(p);
    }
    return layout;
}

void write(const QString& path, const Layout& layout) { textfile::writeLines(path, toLines(layout)); }

Layout read(const QString& path) { return fromLines(textfile::readLines(path)); }

QString pathInFolder(const QString& folder, const QString& chosen) {
    // Only the name part counts, so "../x.prt" becomes "x.prt".
    const QString name = QFileInfo(chosen.trimmed()).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw KvError(ERR_BAD_FILE_NAME, errorDescription(ERR_BAD_FILE_NAME));
    const QString path = QDir(folder).filePath(name);
    // The name must not lead out of the folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        throw KvError(ERR_BAD_FILE_NAME, errorDescription(ERR_BAD_FILE_NAME));
    return path;
}

} // namespace kv::printfile
