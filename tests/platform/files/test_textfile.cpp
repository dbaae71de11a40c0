// The program's text files: decoding, line ends, atomic rewrites, number items and the item rule.
#include "platform/files/textfile.h"

#include "support/fifowatch.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using kv::KvError;
namespace tf = kv::textfile;

namespace {

// Runs f and gives the number of the KvError it throws, or 0 when f returns normally. Any other
// exception passes through and fails the test. Every test here that checks an error number goes
// through this.
int errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const KvError& e) {
        return e.number();
    }
    return 0;
}

// ---- decode ----

struct DecodeCase {
    // The name becomes the test's name through the instantiation lambda, so it must stay a valid
    // gtest name: letters, digits and underscores only.
    const char* name;
    QByteArray bytes;
    QString expected;
};

// Each DecodeCase is its own test, named after the case, comparing decode of the raw bytes with
// the whole expected text.
class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheText) {
    EXPECT_EQ(tf::decode(GetParam().bytes), GetParam().expected);
}

// Each expectation is the complete decoded string, so a case passes only if decode treats the
// whole input one way. A case that mixes good and bad sequences therefore checks the fallback for
// all of it, not part by part.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"plain_ascii", "C:/Temp/a.jpg", QStringLiteral("C:/Temp/a.jpg")},
        DecodeCase{"valid_utf8", "M\xC3\xBCller \xE2\x82\xAC", QStringLiteral(u"M\u00FCller \u20AC")},
        DecodeCase{"utf8_bom_skipped", "\xEF\xBB\xBFx", QStringLiteral("x")},
        DecodeCase{"latin_letter_in_1252", "M\xFCller", QStringLiteral(u"M\u00FCller")},
        DecodeCase{"euro_and_quotes_from_the_1252_table", "\x80 \x93q\x94 \x85",
                   QStringLiteral(u"\u20AC \u201Cq\u201D \u2026")},
        DecodeCase{"unassigned_1252_bytes_keep_their_value", QByteArray("\x81\x8D\x8F\x90\x9D"),
                   QStringLiteral(u"\u0081\u008D\u008F\u0090\u009D")},
        DecodeCase{"mixed_valid_and_invalid_falls_back_whole", "\xC3\xA9\xE9",
                   QStringLiteral(u"\u00C3\u00A9\u00E9")},
        DecodeCase{"utf8_cut_short_at_the_end_is_not_utf8", "a\xE2\x82", QStringLiteral(u"a\u00E2\u201A")},
        DecodeCase{"high_1252_range", "\x9F\xA0\xFF", QStringLiteral(u"\u0178\u00A0\u00FF")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- readLines / writeLines ----

class TextFileTest : public ::testing::Test {
  protected:
    // Builds a name inside this fixture's own temporary folder. QTemporaryDir removes the folder
    // and everything in it when the fixture is destroyed.
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // QTemporaryDir fills in the XXXXXX, so every test gets a fresh, empty folder under the
    // scratch root.
    QTemporaryDir m_dir{kvtest::scratchRoot() + QStringLiteral("/textfile-XXXXXX")};
};

// The bytes are written to a file unchanged; lines is what readLines must give back for them.
struct SplitCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class ReadLinesTest : public TextFileTest, public ::testing::WithParamInterface<SplitCase> {};

// The raw bytes are written with kvtest::writeFile, so the line ends reach readLines exactly as
// the case spells them.
TEST_P(ReadLinesTest, SplitsAtLineEnds) {
    kvtest::writeFile(path("f.txt"), GetParam().bytes);
    EXPECT_EQ(tf::readLines(path("f.txt")), GetParam().lines);
}

// CR, LF and CRLF each end a line. CRLF counts as one end, but CR CR, CR CRLF and LF CR each leave
// an empty line between. A final line end adds no empty line, an empty file gives no lines, and
// blanks inside a line are kept.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLinesTest,
                         ::testing::Values(SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"lf", "a\nb\n", {"a", "b"}},
                                           SplitCase{"mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
                                           SplitCase{"last_line_without_end", "a\r\nb", {"a", "b"}},
                                           SplitCase{"empty_file", "", {}},
                                           SplitCase{"one_empty_line", "\r\n", {""}},
                                           SplitCase{"empty_line_inside", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                                           SplitCase{"lone_cr_ends_a_line", "a\rb\r\n", {"a", "b"}},
                                           SplitCase{"cr_only", "a\rb\r", {"a", "b"}},
                                           SplitCase{"cr_only_last_open", "a\r\rb", {"a", "", "b"}},
                                           SplitCase{"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
                                           SplitCase{"lf_then_cr", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"blanks_kept", "  a , b  \r\n", {"  a , b  "}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that does not exist is error 53.
TEST_F(TextFileTest, ReadingAMissingFileIsError53) {
    EXPECT_EQ(errorNumberOf([&] { tf::readLines(path("none.txt")); }), 53);
}

// A folder given as the file is refused with error 75, the same number a FIFO or device gets
// below.
TEST_F(TextFileTest, ReadingAFolderIsError75) {
    QDir().mkpath(path("sub"));
    EXPECT_EQ(errorNumberOf([&] { tf::readLines(path("sub")); }), 75);
}

// Only regular files are read: a FIFO would wait for a writer, a device read without end, a list file
// past the limit is no list of the program's. Each is refused at once with its number.
TEST_F(TextFileTest, FifosDevicesAndOversizedFilesAreRefused) {
    // FifoWatch makes a FIFO at the path. waitedOn() later tells whether an open of it blocked
    // waiting for a writer, so a reader that blocks fails the test instead of hanging it.
    kvtest::FifoWatch fifo(path("pipe.PLST"));
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(errorNumberOf([&] { tf::readLines(path("pipe.PLST")); }), 75);
    EXPECT_FALSE(fifo.waitedOn()) << "the reader sat in open() until a writer came";
    // A symbolic link to /dev/zero is still refused with 75, so the check looks at what the link
    // leads to, not only at the name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.PLST")));
    EXPECT_EQ(errorNumberOf([&] { tf::readLines(path("zero.PLST")); }), 75);
    {
        QFile big(path("big.PLST"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte past the limit is enough. resize makes the file sparse, so the refusal rests on
        // the reported size alone and no real data is read.
        ASSERT_TRUE(big.resize(tf::MAX_TEXT_FILE_BYTES + 1)); // sparse: no real disk use
    }
    // Too large is error 7, not the 75 given for a FIFO or a device.
    EXPECT_EQ(errorNumberOf([&] { tf::readLines(path("big.PLST")); }), 7);
}

// Numbered lines `first`..`first + count - 1`, each ended unless `openLast` leaves the last one open.
QByteArray numberedLines(qsizetype first, qsizetype count, bool openLast = false) {
    // Each line is its number followed by CRLF, so the line with index i reads back as the text of
    // i.
    QByteArray bytes;
    for (qsizetype i = first; i < first + count; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    // The endsWith check keeps a count of 0 giving an empty array even when openLast is set.
    if (openLast && bytes.endsWith("\r\n")) bytes.chop(2);
    return bytes;
}

// A list of more lines than a list box is to hold is refused like one of too many bytes, short lines or
// long; up to the limit every line is given.
TEST_F(TextFileTest, ListsOfMoreLinesThanTheLimitAreRefused) {
    const qsizetype max = tf::MAX_TEXT_FILE_LINES;
    struct Case {
        const char* what;
        QByteArray bytes;
        // The count of lines readLines must give, with 0 meaning the read must fail with error 7.
        qsizetype lines; // 0: refused with error 7
    };
    // The limit counts lines whether or not the last one is ended: max lines pass either way, and
    // max + 1 fail either way. Three million lines of "a\n" are 6,000,000 bytes, under the byte
    // limit, so that refusal comes from the line count alone.
    const Case cases[] = {
        {"as many as the limit", numberedLines(0, max), max},
        {"as many, the last one open", numberedLines(0, max, true), max},
        {"one more, open", numberedLines(0, max + 1, true), 0},
        {"one more", numberedLines(0, max + 1), 0},
        {"three million two-byte lines", QByteArray("a\n").repeated(3000000), 0},
    };
    for (const Case& c : cases) {
        kvtest::writeFile(path("list.PLST"), c.bytes);
        QStringList lines;
        // lines is assigned only when readLines returns, so it stays empty on a refusal.
        const int error = errorNumberOf([&] { lines = tf::readLines(path("list.PLST")); });
        if (c.lines == 0) {
            EXPECT_EQ(error, 7) << c.what;
        } else {
            EXPECT_EQ(error, 0) << c.what;
            ASSERT_EQ(lines.size(), c.lines) << c.what;
            // Numbering starts at 0, so the last of max lines reads max - 1.
            EXPECT_EQ(lines.last(), QString::number(max - 1)) << c.what;
        }
    }
}

// No entry of a list is megabytes long: a line past the line limit refuses the list at once with error 7,
// a log too; CR-only line ends count as line ends for every limit.
TEST_F(TextFileTest, ALineLongerThanTheLimitIsRefused) {
    // Longest allowed length of one line, in bytes.
    const qsizetype longest = tf::MAX_TEXT_LINE_BYTES;
    const qsizetype max = tf::MAX_TEXT_FILE_LINES;
    struct Case {
        const char* what;
        QByteArray bytes;
        qsizetype lines;    // as a list; 0: refused with error 7
        qsizetype logLines; // as a log
    };
    // A line of exactly longest bytes passes and longest + 1 fails, ended or left open. The 64 MB
    // line is MAX_TEXT_FILE_BYTES - 2 bytes plus CRLF, exactly the byte limit, so its refusal
    // comes from the line length. MAX_TEXT_FILE_BYTES / 2 copies of "a\r" also fill the byte limit
    // exactly. As a list they are too many lines; as a log they give max lines.
    const Case cases[] = {
        {"a line as long as the limit", QByteArray(longest, 'a') + "\r\nb\r\n", 2, 2},
        {"the last line as long, open", "b\r\n" + QByteArray(longest, 'a'), 2, 2},
        {"one byte more", QByteArray(longest + 1, 'a') + "\r\n", 0, 0},
        {"one byte more, the last line open", "b\n" + QByteArray(longest + 1, 'a'), 0, 0},
        {"one line of 64 MB", QByteArray(tf::MAX_TEXT_FILE_BYTES - 2, 'a') + "\r\n", 0, 0},
        {"CR-only lines as long as the limit", QByteArray(longest, 'a') + "\r" + QByteArray(longest, 'b'), 2, 2},
        {"as many CR-only lines as the limit", QByteArray("a\r").repeated(max), max, max},
        {"64 MB of CR-only lines", QByteArray("a\r").repeated(tf::MAX_TEXT_FILE_BYTES / 2), 0, max},
    };
    for (const Case& c : cases) {
        kvtest::writeFile(path("list.PLST"), c.bytes);
        // Each file is read both as a list and as a log. readLastLines refuses for line length
        // just as readLines does, but when there are too many lines it keeps some instead of
        // failing.
        for (const bool log : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (log ? ", as a log" : ""));
            QStringList lines;
            const int error = errorNumberOf(
                [&] { lines = log ? tf::readLastLines(path("list.PLST")) : tf::readLines(path("list.PLST")); });
            const qsizetype wanted = log ? c.logLines : c.lines;
            if (wanted == 0) {
                EXPECT_EQ(error, 7);
            } else {
                EXPECT_EQ(error, 0);
                EXPECT_EQ(lines.size(), wanted);
            }
        }
    }
}

// A log keeps its newest lines: past the limit the oldest are left out, never the whole log.
TEST_F(TextFileTest, ALogPastTheLimitGivesItsNewestLines) {
    const qsizetype max = tf::MAX_TEXT_FILE_LINES;
    for (const bool openLast : {false, true}) {
        // The file holds max + 2 lines numbered 0 to max + 1. Keeping the newest max drops 0 and
        // 1, so the first line given is "2" and the last is max + 1.
        kvtest::writeFile(path("send.LOG"), numberedLines(0, max + 2, openLast));
        const QStringList lines = tf::readLastLines(path("send.LOG"));
        ASSERT_EQ(lines.size(), max) << openLast;
        EXPECT_EQ(lines.first(), "2") << openLast;
        EXPECT_EQ(lines.last(), QString::number(max + 1)) << openLast;
    }
    kvtest::writeFile(path("send.LOG"), "a\r\nb\r\n");
    EXPECT_EQ(tf::readLastLines(path("send.LOG")), (QStringList{"a", "b"}));
    // Three million short lines are cut down to max, where readLines refuses the same content with
    // error 7.
    kvtest::writeFile(path("dots.LOG"), QByteArray("a\n").repeated(3000000));
    EXPECT_EQ(tf::readLastLines(path("dots.LOG")).size(), max);
    // A missing log is error 53, the same as a missing list.
    EXPECT_EQ(errorNumberOf([&] { tf::readLastLines(path("none.LOG")); }), 53);
}

TEST_F(TextFileTest, WriteLinesEndsEveryLineInCrLfAsUtf8) {
    // Every line gets CRLF, the empty one and the last one included, and non-ASCII text is written
    // as UTF-8.
    tf::writeLines(path("w.txt"), {"a", "", QStringLiteral(u"M\u00FCller")});
    EXPECT_EQ(kvtest::readFile(path("w.txt")), QByteArray("a\r\n\r\nM\xC3\xBCller\r\n"));
    // An empty list gives a zero-byte file, not a lone line end.
    tf::writeLines(path("w.txt"), {});
    EXPECT_EQ(kvtest::readFile(path("w.txt")), QByteArray());
}

// An entry holding a line break (a file named with one) would read back as two entries and put every
// later line out of place: the write is refused, the entry named with the break shown, the old file kept.
TEST_F(TextFileTest, AnEntryHoldingALineBreakIsRefusedAndTheOldFileKept) {
    // LF alone, CR alone and CRLF are all refused, matching every line end that readLines splits
    // at.
    for (const QString& entry : {QStringLiteral("/m/a\nb.mp3"), QStringLiteral("/m/a\rb.mp3"), QStringLiteral("/m/a\r\nb.mp3")}) {
        SCOPED_TRACE(entry.toStdString());
        kvtest::writeFile(path("w.txt"), "old\r\n");
        try {
            tf::writeLines(path("w.txt"), {"first", entry, "last"});
            ADD_FAILURE() << "written";
        } catch (const KvError& e) {
            // Error 52 for a name that cannot be written.
            EXPECT_EQ(e.number(), 52);
            // The description shows the break as a <U+000…> escape, so the message itself stays on
            // one line.
            EXPECT_TRUE(e.description().contains("/m/a<U+000")) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QLatin1Char('\n')));
        }
        EXPECT_EQ(kvtest::readFile(path("w.txt")), QByteArray("old\r\n"));
        // Only w.txt remains, so the refused write leaves no temporary file beside it.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"w.txt"});
    }
    // A tab or a direction mark is no line end: such a name is written and read back as it is.
    const QStringList odd{"/p/a.jpg", QStringLiteral(u"/p/tab\there \u200F.jpg")};
    tf::writeLines(path("l.FLST"), odd);
    EXPECT_EQ(tf::readLines(path("l.FLST")), odd);
}

// A log's line is text to read: a line break in it is written as shown, and the line stays one line, on
// both roads a log is written by (appended, and rewritten whole after a clear).
TEST_F(TextFileTest, ALogLineHoldingALineBreakStaysOneLine) {
    // Both appendLines and writeLogLines write CR and LF inside a line as <U+000D> and <U+000A>. A
    // CRLF inside a line becomes both escapes, and only the real line end stays CRLF.
    tf::appendLines(path("a.LOG"), {"sent /m/a\nb.jpg", "sent /m/c\rd.jpg"});
    EXPECT_EQ(kvtest::readFile(path("a.LOG")), QByteArray("sent /m/a<U+000A>b.jpg\r\nsent /m/c<U+000D>d.jpg\r\n"));
    tf::writeLogLines(path("w.LOG"), {"first", "sent /m/a\r\nb.jpg"});
    EXPECT_EQ(kvtest::readFile(path("w.LOG")), QByteArray("first\r\nsent /m/a<U+000D><U+000A>b.jpg\r\n"));
}

// The old, longer content leaves no tail behind, so the write replaces the file and does not
// overwrite it in place.
TEST_F(TextFileTest, WriteReplacesTheWholeFile) {
    kvtest::writeFile(path("w.txt"), "a much longer old content\r\nsecond\r\n");
    tf::writeLines(path("w.txt"), {"new"});
    EXPECT_EQ(kvtest::readFile(path("w.txt")), QByteArray("new\r\n"));
}

// A missing parent folder is error 76, and the write does not create that folder.
TEST_F(TextFileTest, WriteIntoAMissingFolderIsError76) {
    EXPECT_EQ(errorNumberOf([&] { tf::writeLines(path("nofolder/w.txt"), {"x"}); }), 76);
    EXPECT_FALSE(QFile::exists(path("nofolder")));
}

// A path below a regular file fails with 76 both for a rewrite and for an append, and the regular
// file is left as it was.
TEST_F(TextFileTest, WriteBelowARegularFileFailsAndLeavesThatFile) {
    kvtest::writeFile(path("plain"), "keep\r\n");
    EXPECT_EQ(errorNumberOf([&] { tf::writeLines(path("plain/w.txt"), {"x"}); }), 76);
    EXPECT_EQ(errorNumberOf([&] { tf::appendLine(path("plain/w.txt"), "x"); }), 76);
    EXPECT_EQ(kvtest::readFile(path("plain")), QByteArray("keep\r\n"));
}

// Writing over a folder is 75, and the folder stays a folder.
TEST_F(TextFileTest, WriteOverAFolderIsError75) {
    QDir().mkpath(path("sub"));
    EXPECT_EQ(errorNumberOf([&] { tf::writeLines(path("sub"), {"x"}); }), 75);
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
}

// A write that runs out of room half-way (a file-size limit stands in for a full disk, even for root)
// must leave the old file as it was and no temporary file behind.
TEST_F(TextFileTest, FailedWriteLeavesTheOldFileUntouched) {
    kvtest::writeFile(path("old.INI"), "old content\r\n");
    // The current file-size limit is saved here so it can be put back after the write.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Some environments refuse a lower limit; the signal handler is put back before the skip.
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        GTEST_SKIP() << "cannot lower the file-size limit here";
    }

    // 2000 lines of 36 characters plus CRLF are 76,000 bytes, far past the 4096-byte limit.
    const QStringList big(2000, QStringLiteral("a line long enough to pass the limit"));
    const int number = errorNumberOf([&] { tf::writeLines(path("old.INI"), big); });

    // The limit and handler are restored before any check, so later file operations in this test
    // and in others are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Running out of room is error 61.
    EXPECT_EQ(number, 61);
    EXPECT_EQ(kvtest::readFile(path("old.INI")), QByteArray("old content\r\n"));
    // Only old.INI remains, so the failed rewrite removed its work file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.INI"});
}

TEST_F(TextFileTest, AppendLineCreatesAndAppends) {
    // appendLine creates the file when it is missing.
    tf::appendLine(path("log.txt"), "one");
    tf::appendLine(path("log.txt"), QStringLiteral(u"tw\u00F6"));
    EXPECT_EQ(kvtest::readFile(path("log.txt")), QByteArray("one\r\ntw\xC3\xB6\r\n"));
}

TEST_F(TextFileTest, AppendAfterALineLeftOpenStartsANewLine) {
    // A log whose last line another program cut off keeps that line apart from the next one.
    for (const QByteArray& before : {QByteArray("cut"), QByteArray("whole\r\n"), QByteArray("lf\n")}) {
        const QString file = path("open.log");
        QFile::remove(file);
        kvtest::writeFile(file, before);
        tf::appendLine(file, "next");
        // CRLF is put in front only when the old content does not end in LF. "lf\n" therefore gets
        // no extra end, and "cut" gets one so "next" starts a line of its own.
        const QByteArray expected = before + (before.endsWith('\n') ? "" : "\r\n") + "next\r\n";
        EXPECT_EQ(kvtest::readFile(file), expected) << before.constData();
    }
}

TEST_F(TextFileTest, AppendToAFullDeviceIsError61) {
    // Every write to /dev/full fails for lack of room, giving the same 61 as a full disk.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists()) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(errorNumberOf([] { tf::appendLine(QStringLiteral("/dev/full"), "x"); }), 61);
}

// ---- numberItem ----

TEST(NumberItem, WholeNumbersAndFractions) {
    // Numbers are written with a leading blank when not negative, or a minus sign, plus one
    // trailing blank. A fraction below 1 has no leading zero, -0.0 is written " 0 ", and 1e21
    // takes the E+ form.
    const std::vector<std::pair<double, QString>> doubles{
        {115.0, " 115 "},      {0, " 0 "},       {-0.0, " 0 "},     {5000, " 5000 "},
        {100, " 100 "},        {0.4, " .4 "},    {-0.4, "-.4 "},    {1.5, " 1.5 "},
        {-120.25, "-120.25 "}, {86.5, " 86.5 "}, {1e21, " 1E+21 "}, {1234567.125, " 1234567.125 "}};
    for (const auto& [value, text] : doubles)
        EXPECT_EQ(tf::numberItem(value), text) << value;

    // Whole numbers use the same layout, up to and past the range of 32 bits on the negative side.
    const std::vector<std::pair<qint64, QString>> wholes{
        {8421504, " 8421504 "},        {0, " 0 "},
        {-2147483644, "-2147483644 "}, {-2147483643, "-2147483643 "},
        {2147483647, " 2147483647 "},  {1, " 1 "}};
    for (const auto& [value, text] : wholes)
        EXPECT_EQ(tf::numberItem(value), text) << value;
}

TEST(NumberItem, WrittenFractionsReadBack) {
    // readNumber must give back exactly the same double for each written item. 0.1 + 0.2 is not
    // 0.3 as a double, so numberItem has to write enough digits to round-trip it.
    for (double v : {0.4, -0.4, 1.5, 86.5, 1e21, 1e-7, 1234567.125, 0.1 + 0.2}) {
        tf::ItemReader reader({tf::numberItem(v)});
        EXPECT_EQ(reader.readNumber(), v);
    }
}

// ---- ItemReader ----

// One step of a reading script: N number, T text, V loosely typed value, L whole line, E at end.
// The expectation is the number in shortest form, the text, "n:"/"t:" + value for V, "!<error>" for a
// failure.
struct Step {
    // One letter from N, T, V, L, E.
    char op;
    QString expected;
};

struct ReaderCase {
    const char* name;
    QStringList lines;
    std::vector<Step> steps;
};

// Turns one step into text to compare. A KvError becomes "!" and its number, so a failure is an
// expectation like any other.
QString run(tf::ItemReader& reader, char op) {
    try {
        switch (op) {
        case 'N':
            // With 17 significant digits the exact double shows, which is why .4 reads as
            // 0.40000000000000002.
            return QString::number(reader.readNumber(), 'g', 17);
        case 'T':
            return reader.readText();
        case 'L':
            return reader.readLine();
        case 'E':
            return reader.atEnd() ? QStringLiteral("end") : QStringLiteral("more");
        case 'V': {
            const QVariant v = reader.readValue();
            // readValue gives a Double for a number item and text otherwise; the prefix records
            // which one came back.
            if (v.typeId() == QMetaType::Double) return "n:" + QString::number(v.toDouble(), 'g', 17);
            return "t:" + v.toString();
        }
        default:
            return QStringLiteral("bad op");
        }
    } catch (const KvError& e) {
        return "!" + QString::number(e.number());
    }
}

class ItemReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ItemReaderTest, FollowsTheItemRule) {
    // One reader is shared by all the steps, so each step starts where the previous one stopped.
    tf::ItemReader reader(GetParam().lines);
    int i = 0;
    for (const Step& step : GetParam().steps) {
        EXPECT_EQ(run(reader, step.op), step.expected) << "step " << i << " (" << step.op << ")";
        ++i;
    }
}

// Items end at a comma or a line end, and only one comma is passed after any blanks. Text keeps
// inner and trailing blanks but not leading ones, and quotes are plain characters. Reading past
// the end is 62, and anything not a number where one is asked for is 13. readLine gives the rest
// of a partly read line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemReaderTest,
    ::testing::Values(
        ReaderCase{
            "blank_separated_numbers", {" 1  0  1 "}, {{'N', "1"}, {'N', "0"}, {'N', "1"}, {'E', "end"}}},
        ReaderCase{"negative_numbers_without_leading_blank",
                   {" 8421504 -2147483644  5 "},
                   {{'N', "8421504"}, {'N', "-2147483644"}, {'N', "5"}, {'E', "end"}}},
        ReaderCase{"comma_separated", {"1,2, 3"}, {{'N', "1"}, {'N', "2"}, {'N', "3"}}},
        ReaderCase{"blanks_then_one_comma", {"1 ,  2"}, {{'N', "1"}, {'N', "2"}}},
        ReaderCase{"items_run_across_lines",
                   {" 1 ", " 2 ", "3"},
                   {{'N', "1"}, {'N', "2"}, {'N', "3"}, {'E', "end"}}},
        ReaderCase{"number_ends_at_line_end", {"12", "34"}, {{'N', "12"}, {'N', "34"}}},
        ReaderCase{"tab_is_a_blank", {"\t7\t8"}, {{'N', "7"}, {'N', "8"}}},
        ReaderCase{"fractions_with_and_without_zero",
                   {" .4 0.4 -.4 1.5 1E+21 1e3"},
                   {{'N', "0.40000000000000002"},
                    {'N', "0.40000000000000002"},
                    {'N', "-0.40000000000000002"},
                    {'N', "1.5"},
                    {'N', "1e+21"},
                    {'N', "1000"}}},
        ReaderCase{
            "text_runs_to_the_comma", {"  abc def , x"}, {{'T', "abc def "}, {'T', "x"}, {'E', "end"}}},
        ReaderCase{"text_runs_to_the_line_end", {"ab c  ", "next"}, {{'T', "ab c  "}, {'T', "next"}}},
        ReaderCase{"text_after_a_number_on_its_line", {"5 x y"}, {{'N', "5"}, {'T', "x y"}}},
        ReaderCase{"empty_line_is_an_empty_text", {"", "x"}, {{'T', ""}, {'T', "x"}, {'E', "end"}}},
        ReaderCase{"blank_line_is_an_empty_text", {"   ", "x"}, {{'T', ""}, {'T', "x"}}},
        ReaderCase{"only_one_comma_is_passed", {"1,,2"}, {{'N', "1"}, {'T', ""}, {'N', "2"}}},
        ReaderCase{
            "comma_then_line_end_leaves_an_empty_item", {"1,", "2"}, {{'N', "1"}, {'T', ""}, {'N', "2"}}},
        ReaderCase{"quotes_are_plain_characters", {"\"a\",b"}, {{'T', "\"a\""}, {'T', "b"}}},
        ReaderCase{"past_the_end_is_62",
                   {"1"},
                   {{'N', "1"}, {'N', "!62"}, {'T', "!62"}, {'L', "!62"}, {'V', "!62"}}},
        ReaderCase{"empty_input_is_62", {}, {{'E', "end"}, {'T', "!62"}}},
        ReaderCase{"text_for_a_number_is_13", {"abc"}, {{'N', "!13"}}},
        ReaderCase{"number_with_trailing_letters_is_13", {"12ab"}, {{'N', "!13"}}},
        ReaderCase{"empty_item_for_a_number_is_13", {",5"}, {{'N', "!13"}}},
        ReaderCase{"empty_line_for_a_number_is_13", {"", "5"}, {{'N', "!13"}}},
        ReaderCase{"whole_line_is_the_rest_of_a_partly_read_line",
                   {"1 abc, d", "next, line", ""},
                   {{'N', "1"}, {'L', "abc, d"}, {'L', "next, line"}, {'L', ""}, {'E', "end"}}},
        ReaderCase{
            "loose_values",
            {" 1  2 abc def,  -1", "", "x1"},
            {{'V', "n:1"}, {'V', "n:2"}, {'V', "t:abc def"}, {'V', "n:-1"}, {'V', "t:"}, {'V', "t:x1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemReader, AtLineStartTellsWhetherALineWasBegun) {
    tf::ItemReader reader({" 1  2 ", "x"});
    EXPECT_TRUE(reader.atLineStart());
    reader.readNumber();
    EXPECT_FALSE(reader.atLineStart());
    reader.readNumber();
    // After the last number on the line, the trailing blank is passed too, so the reader is back
    // at a line start before "x".
    EXPECT_TRUE(reader.atLineStart());
    EXPECT_EQ(reader.readLine(), "x");
}

} // namespace
