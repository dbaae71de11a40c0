#include "platform/files/textfile.h"

#include "platform/files/savefile.h"
#include "platform/files/shownname.h"
#include "platform/files/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>

namespace kv::textfile {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool endsNumber(QChar c) {
    return isBlank(c) || c == QLatin1Char(',');
}

// The folder a file is to be written in must exist; the system would otherwise report a vaguer error.
void requireFolder(const QString& path) {
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) throw KvError(ERR_PATH_NOT_FOUND, {}, path);
    if (QFileInfo(path).isDir()) throw KvError(ERR_PATH_FILE_ACCESS, {}, path);
}

// A log line is text to read, not an entry read back: a line break in it (a file named with one) is written
// as the program shows it, so the line stays one line of the log.
QStringList logLines(const QStringList& lines) {
    QStringList out = lines;
    for (QString& line : out)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            line.replace(QLatin1Char('\r'), QStringLiteral("<U+000D>")).replace(QLatin1Char('\n'), QStringLiteral("<U+000A>"));
    return out;
}

QByteArray joinLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

// A number item in its C-locale form; accepts ".4" as well as "0.4".
bool parseNumber(const QString& token, double& value) {
    if (token.isEmpty()) return false;
    bool ok = false;
    value = token.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

// Windows-1252 at 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value, as
// Windows itself converts them.
constexpr std::array<char16_t, 32> CP1252_HIGH{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(CP1252_HIGH[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return decodeWindows1252(bytes);
}

namespace {

// Where the last `count` lines of `bytes` begin; a line ends in LF, CR LF or a lone CR.
qsizetype startOfLastLines(const QByteArray& bytes, qsizetype count) {
    qsizetype i = bytes.size();
    // The last line's own end is no line boundary to count.
    if (i > 0 && bytes.at(i - 1) == '\n') --i;
    if (i > 0 && bytes.at(i - 1) == '\r') --i;
    for (qsizetype seen = 0; i > 0; --i) {
        const char c = bytes.at(i - 1);
        if (c != '\n' && c != '\r') continue;
        if (++seen == count) return i;
        if (c == '\n' && i > 1 && bytes.at(i - 2) == '\r') --i;
    }
    return 0;
}

// How a file's lines are bounded: all its lines, its last lines, or none (a file that is not made of lines).
enum class LineBound { All, Last, None };

// The file's bytes, refused at the byte limit, and unless `bound` is None at the line-length limit and (for
// All) at the line limit, each while reading. With Last only the bytes of the last MAX_TEXT_FILE_LINES
// lines are given.
QByteArray readListBytes(const QString& path, LineBound bound) {
    const bool keepLast = bound == LineBound::Last;
    const bool lines = bound != LineBound::None;
    if (path.isEmpty() || !QFileInfo::exists(path)) throw KvError(ERR_FILE_NOT_FOUND, {}, path);
    QFile file;
    switch (userfile::openForReading(file, path, nullptr, MAX_TEXT_FILE_BYTES)) {
    case userfile::Opened::Ok:
        break;
    case userfile::Opened::Missing:
        throw KvError(ERR_FILE_NOT_FOUND, {}, path);
    case userfile::Opened::TooLarge:
        throw KvError(ERR_OUT_OF_MEMORY, {}, path);
    default:
        throw KvError(ERR_PATH_FILE_ACCESS, {}, path);
    }
    // Read no further than the limits, whatever size the file claimed: it may still be growing.
    QByteArray bytes;
    qsizetype lineEnds = 0;
    qsizetype lineLength = 0;
    bool afterCR = false;
    for (;;) {
        const QByteArray more = file.read(qint64(1) << 20);
        if (file.error() != QFileDevice::NoError) throw KvError(ERR_PATH_FILE_ACCESS, {}, path);
        if (more.isEmpty()) break;
        for (const char c : more) {
            if (!lines) break;
            if (c == '\n' || c == '\r') {
                // CR LF is one line end, counted at its CR.
                if (c == '\r' || !afterCR) ++lineEnds;
                afterCR = c == '\r';
                lineLength = 0;
            } else {
                afterCR = false;
                if (++lineLength > MAX_TEXT_LINE_BYTES) throw KvError(ERR_OUT_OF_MEMORY, {}, path);
            }
        }
        bytes += more;
        if (bytes.size() > MAX_TEXT_FILE_BYTES) throw KvError(ERR_OUT_OF_MEMORY, {}, path);
        if (!keepLast && lineEnds > MAX_TEXT_FILE_LINES) throw KvError(ERR_OUT_OF_MEMORY, {}, path);
    }
    if (!lines) return bytes;
    const bool openLast = lineLength > 0;
    if (lineEnds + (openLast ? 1 : 0) <= MAX_TEXT_FILE_LINES) return bytes;
    if (!keepLast) throw KvError(ERR_OUT_OF_MEMORY, {}, path);
    return bytes.mid(startOfLastLines(bytes, MAX_TEXT_FILE_LINES));
}

} // namespace

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < size) lines << text.mid(start);
    return lines;
}

QStringList readLines(const QString& path) {
    return splitLines(decode(readListBytes(path, LineBound::All)));
}

QStringList readLastLines(const QString& path) {
    return splitLines(decode(readListBytes(path, LineBound::Last)));
}

QString readText(const QString& path) {
    return decode(readListBytes(path, LineBound::None));
}

void writeLines(const QString& path, const QStringList& lines) {
    // An entry that holds a line break would come back as two entries, and every line after it one out of
    // place: the file is not written and the entry is named, so the old file stays whole.
    for (const QString& line : lines)
        if (holdsLineBreak(line))
            throw KvError(ERR_BAD_FILE_NAME,
                          errorDescription(ERR_BAD_FILE_NAME) + QStringLiteral(" - a line break in ") +
                              shownname::escaped(line),
                          path);
    writeBytes(path, joinLines(lines));
}

bool holdsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void writeLogLines(const QString& path, const QStringList& lines) {
    writeBytes(path, joinLines(logLines(lines)));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    files::replaceFile(path, bytes);
}

void appendLine(const QString& path, const QString& line) {
    appendLines(path, {line});
}

void appendLines(const QString& path, const QStringList& lines) {
    requireFolder(path);
    QByteArray bytes = joinLines(logLines(lines));
    if (bytes.isEmpty()) return;
    // Non-blocking: a FIFO in the log's place refuses at once instead of holding the program.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) throw KvError(errno == ENXIO ? ERR_PATH_FILE_ACCESS : numberForErrno(errno), {}, path);
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t before = regular ? st.st_size : 0;
    // A last line left open (a cut write of another program) keeps its own line. The append descriptor is
    // write-only (a FIFO opened for reading too would take the lines itself), so the last byte is read
    // through a second one, checked to be the same file.
    if (regular && before > 0) {
        const int rfd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (rfd >= 0) {
            struct stat rst {};
            char last = 0;
            if (::fstat(rfd, &rst) == 0 && rst.st_dev == st.st_dev && rst.st_ino == st.st_ino &&
                ::pread(rfd, &last, 1, before - 1) == 1 && last != '\n')
                bytes.prepend("\r\n");
            ::close(rfd);
        }
    }
    int number = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing found no room.
            number = n < 0 ? numberForErrno(errno) : ERR_DISK_FULL;
            break;
        }
        done += n;
    }
    if (number == 0 && regular && ::fsync(fd) != 0) number = numberForErrno(errno);
    // What did not all go in is taken back: the log stays as it was.
    if (number != 0 && regular) {
        const int kept = ::ftruncate(fd, before);
        (void)kept;
    }
    if (::close(fd) != 0 && number == 0) number = numberForErrno(errno);
    if (number != 0) throw KvError(number, {}, path);
}

QString numberItem(double value) {
    if (!std::isfinite(value)) value = 0;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return numberItem(static_cast<qint64>(value));
    QString digits = QString::number(value, 'g', QLocale::FloatingPointShortest).toUpper();
    // Fractions are written as the program always wrote them: ".4", "-.4".
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("-0.")))
        digits.remove(1, 1);
    if (!digits.startsWith(QLatin1Char('-'))) digits.prepend(QLatin1Char(' '));
    return digits + QLatin1Char(' ');
}

QString numberItem(qint64 value) {
    QString digits = QString::number(value);
    if (value >= 0) digits.prepend(QLatin1Char(' '));
    return digits + QLatin1Char(' ');
}

ItemReader::ItemReader(QStringList lines) : m_lines(std::move(lines)) {}

bool ItemReader::atEnd() const {
    return m_line >= m_lines.size();
}

bool ItemReader::atLineStart() const {
    return m_col == 0;
}

void ItemReader::skipBlanks() {
    const QString& line = m_lines.at(m_line);
    while (m_col < line.size() && isBlank(line.at(m_col)))
        ++m_col;
}

void ItemReader::passSeparator() {
    skipBlanks();
    const QString& line = m_lines.at(m_line);
    if (m_col >= line.size()) {
        ++m_line;
        m_col = 0;
    } else if (line.at(m_col) == QLatin1Char(',')) {
        ++m_col;
    }
}

void ItemReader::ensureItem() {
    if (atEnd()) throw KvError(ERR_INPUT_PAST_END);
    skipBlanks();
}

QString ItemReader::takeNumberToken() {
    const QString& line = m_lines.at(m_line);
    const int start = m_col;
    while (m_col < line.size() && !endsNumber(line.at(m_col)))
        ++m_col;
    return line.mid(start, m_col - start);
}

QString ItemReader::takeTextToken() {
    const QString& line = m_lines.at(m_line);
    const int start = m_col;
    while (m_col < line.size() && line.at(m_col) != QLatin1Char(','))
        ++m_col;
    return line.mid(start, m_col - start);
}

double ItemReader::readNumber() {
    ensureItem();
    const QString token = takeNumberToken();
    passSeparator();
    double value = 0;
    if (!parseNumber(token, value)) throw KvError(ERR_TYPE_MISMATCH);
    return value;
}

QString ItemReader::readText() {
    ensureItem();
    QString text = takeTextToken();
    passSeparator();
    return text;
}

QVariant ItemReader::readValue() {
    ensureItem();
    const int start = m_col;
    double value = 0;
    if (parseNumber(takeNumberToken(), value)) {
        passSeparator();
        return value;
    }
    m_col = start;
    QString text = takeTextToken();
    passSeparator();
    return text;
}

QString ItemReader::readLine() {
    if (atEnd()) throw KvError(ERR_INPUT_PAST_END);
    QString rest = m_lines.at(m_line).mid(m_col);
    ++m_line;
    m_col = 0;
    return rest;
}

} // namespace kv::textfile
