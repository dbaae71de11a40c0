/*
 * Reads RTF bytes into a QTextDocument in two stages. Reader walks the bytes once, keeping one
 * State per open group. It gathers text, formats, paragraph breaks and pictures into Stretch
 * objects, and hands each Stretch to a callback once it holds enough items. Character and block
 * formats are numbered once, across the whole read, and each Stretch carries only the formats new
 * to it. Writer then plays the items of each Stretch, in order, onto a text cursor; it can stop at
 * a deadline and resume later from an item index. read() joins the two stages for a whole document
 * in one call.
 */
#include "platform/text/richtext.h"

#include "platform/imaging/imaging_codec.h"
#include "platform/files/textfile.h"

#include <QColor>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace kv::richtext {

namespace {

// Groups nested deeper than this share the state of the deepest one kept; their braces are still counted.
constexpr int MAX_KEPT_DEPTH = 1024;
// A control word's parameter is clamped to this size.
constexpr qint64 MAX_PARAMETER = 1'000'000'000;
// 1440 twips per inch over 96 pixels per inch; indents and picture sizes in twips are divided by
// it.
constexpr int TWIPS_PER_PIXEL = 15;

// Where the text of the current group goes; Skip discards everything until that group closes.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

// The formatting in force. It is pushed on each '{' and popped on each '}', so a group's changes
// end with the group.
struct State {
    Dest dest = Dest::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // RTF font size in half points; 24 is 12 pt.
    int halfPoints = 24;
    int font = -1;
    int fore = 0; // colour-table index; 0 is the automatic colour
    int back = 0;
    int uc = 1;
    // Paragraph.
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    // Indents are kept in twips and turned into pixels in applyBlockFormat.
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
};

// The picture being read inside a \pict group.
struct Picture {
    // The hex digits written in the group.
    QByteArray hex;
    // Bytes given by \bin; when present they are used instead of the hex digits.
    QByteArray raw;
    const char* format = nullptr; // "PNG" or "JPG"; null for a kind not shown
    int goalWidth = 0;            // twips
    int goalHeight = 0;
    // Percent scales; 0 or less counts as 100 when the picture is placed.
    int scaleX = 100;
    int scaleY = 100;
};

// Destinations whose text is never shown.
bool isSkippedDestination(QByteArrayView word) {
    static const char* const skipped[] = {
        "stylesheet", "info",      "header",       "headerl",    "headerr",      "headerf",  "footer",
        "footerl",    "footerr",   "footerf",      "footnote",   "fldinst",      "object",   "listtable",
        "listoverridetable",       "rsidtbl",      "generator",  "xmlnstbl",     "themedata",
        "colorschememapping",      "latentstyles", "datastore",  "pgdsctbl",     "revtbl",   "filetbl",
        "nonshppict", "template",  "annotation",   "atnid",      "atnauthor",    "comment",  "bkmkstart",
        "bkmkend",    "xe",        "tc",           "txe",        "mmathPr",      "fchars",   "lchars",
        "userprops",  "docvar",    "private",      "objdata",    "blipuid",      "sp",       "sn",
        "sv",         "panose",    "falt",         "fname"};
    for (const char* s : skipped)
        if (word == QByteArrayView(s)) return true;
    return false;
}

// Decodes buffered text bytes in the document's code page. For example, \ansicpg1251 asks for
// "windows-1251", then "CP1251" if the decoder does not know that name. Code page 1252, zero,
// negative or unknown pages all fall back to Windows-1252.
QString decodeCodePage(const QByteArray& bytes, int codePage) {
    if (bytes.isEmpty()) return {};
    if (codePage == 65001) return QString::fromUtf8(bytes);
    if (codePage != 1252 && codePage > 0) {
        QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
        if (!decoder.isValid()) decoder = QStringDecoder(QStringLiteral("CP%1").arg(codePage).toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return textfile::decodeWindows1252(bytes);
}

// The value of one hex digit, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 512 MiB: the most that all pictures of one document may use together.
constexpr qint64 kPictureBudget = qint64(512) << 20;

// The RTF parser. It turns bytes into Stretch items and keeps the group stack, the font and colour
// tables, and the format numbering between stretches.
class Reader {
  public:
    // Both limits are raised to at least 1, so a stretch always has an item before it is handed
    // on. The input and the callback are held by reference and must outlive run().
    Reader(const QByteArray& in, const std::function<bool(Stretch&&)>& take, qsizetype firstItems, qsizetype items)
        : m_in(in), m_take(take), m_limit(std::max<qsizetype>(1, firstItems)), m_items(std::max<qsizetype>(1, items)) {}

    // Walks the bytes once. Braces, control words and runs of plain bytes each go to their own
    // handler. Bare CR and LF are dropped, because only \par and similar words break lines in RTF.
    void run() {
        m_stack.reserve(64);
        m_state = State{};
        const qsizetype n = m_in.size();
        const char* p = m_in.constData();
        qsizetype i = 0;
        while (i < n && !m_stopped) {
            const char c = p[i];
            if (c == '{') {
                ++i;
                openGroup();
            } else if (c == '}') {
                ++i;
                // Bytes after the document's closing brace are never read.
                if (!closeGroup()) break; // the document's own group has ended
            } else if (c == '\\') {
                i = controlWord(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                // A run of plain bytes.
                const qsizetype start = i;
                while (i < n && p[i] != '{' && p[i] != '}' && p[i] != '\\' && p[i] != '\r' && p[i] != '\n')
                    ++i;
                // The whole run goes in at once, so a multibyte code page is decoded together with
                // its neighbours.
                textBytes(QByteArrayView(p + start, i - start));
            }
        }
        // The callback refused a stretch: nothing more is handed on.
        if (m_stopped) return;
        // A cut-off file ends here: what was read stays.
        while (!m_stack.empty() || m_overflow > 0)
            if (!closeGroup()) break;
        // The last paragraph has no \par of its own, so its text and block format are emitted
        // here.
        flush();
        applyBlockFormat();
        handOn();
    }

    // What was read before a failure part-way (out of memory) is still handed on.
    void handOnRest() {
        // Hands on the stretch left unfinished when run() threw, unless the callback had already
        // refused one.
        if (!m_stopped) handOn();
    }

  private:
    // ---------------------------------------------------------------- groups
    void openGroup() {
        // Text before the brace gets the formatting in force before the group.
        flush();
        m_skipChars = 0;
        // Past 1024 kept levels, only a count is kept, so a deeply nested file cannot grow the
        // stack without limit.
        if (static_cast<int>(m_stack.size()) >= MAX_KEPT_DEPTH) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
        // Lets the next control word name a destination such as \fonttbl or \pict.
        m_groupStart = true;
    }

    // False when the outermost group closed.
    bool closeGroup() {
        flush();
        m_skipChars = 0;
        m_groupStart = false;
        m_starGroup = false;
        // Overflow braces close first, matching how they were opened.
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        // A '}' with no open group ends the document.
        if (m_stack.empty()) return false;
        const Dest ending = m_state.dest;
        const State outer = m_stack.back();
        m_stack.pop_back();
        // A picture is placed only when its outermost \pict group closes; groups nested inside it
        // do not end it.
        if (ending == Dest::Picture && outer.dest != Dest::Picture) {
            m_state = outer;
            insertPicture();
        } else if (ending == Dest::FontTable && outer.dest != Dest::FontTable) {
            endFontEntry();
            m_state = outer;
        } else {
            if (ending == Dest::FontTable) endFontEntry();
            m_state = outer;
        }
        // False once the outermost group has closed, which stops run().
        return !m_stack.empty();
    }

    // ---------------------------------------------------------------- control words
    qsizetype controlWord(qsizetype i) {
        const qsizetype n = m_in.size();
        const char* p = m_in.constData();
        // A backslash at the very end of the input ends the read.
        if (i >= n) return n;
        const char c = p[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            // A control symbol.
            const bool wasGroupStart = m_groupStart;
            m_groupStart = false;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                textBytes(QByteArrayView(p + i, 1));
                return i + 1;
            case '\'': {
                // \'hh gives one raw byte, decoded later in the code page. If the two characters
                // are not both hex digits, nothing is written.
                const int hi = i + 1 < n ? hexValue(p[i + 1]) : -1;
                const int lo = i + 2 < n ? hexValue(p[i + 2]) : -1;
                if (hi >= 0 && lo >= 0) {
                    const char byte = static_cast<char>(hi * 16 + lo);
                    textBytes(QByteArrayView(&byte, 1));
                }
                // The two characters after the quote are consumed either way.
                return std::min(i + 3, n);
            }
            case '*':
                // The word after it names an optional destination, skipped whole unless known.
                m_starGroup = wasGroupStart;
                // A \* that does not follow '{' marks nothing.
                m_groupStart = wasGroupStart;
                return i + 1;
            case '~':
                unicodeChar(QChar(0x00A0));
                return i + 1;
            case '_':
                unicodeChar(QChar(0x2011));
                return i + 1;
            case '-':
                return i + 1; // optional hyphen
            // A backslash before a line break acts as \par.
            case '\r':
            case '\n':
                paragraph();
                return i + 1;
            case '\t':
                unicodeChar(QLatin1Char('\t'));
                return i + 1;
            default:
                return i + 1;
            }
        }
        const qsizetype wordStart = i;
        while (i < n && ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')))
            ++i;
        const QByteArrayView word(p + wordStart, i - wordStart);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A '-' counts as a sign only when a digit follows it.
        if (i < n && p[i] == '-' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9') {
            negative = true;
            ++i;
        }
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            hasParam = true;
            // Clamped at each step, so a long digit string cannot overflow; for example
            // \fs99999999999 gives 1,000,000,000.
            param = std::min<qint64>(param * 10 + (p[i] - '0'), MAX_PARAMETER);
            ++i;
        }
        if (negative) param = -param;
        if (i < n && p[i] == ' ') ++i; // the delimiting blank belongs to the word
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        // \bin is dealt with before the fallback count, so its bytes are never taken for text.
        if (word == "bin") {
            // Binary data: its bytes are skipped (or taken by a picture), never read as RTF.
            const qint64 count = std::clamp<qint64>(hasParam ? param : 0, 0, n - i);
            // The count is clamped to the bytes left, so a too-large \bin ends the read.
            if (m_state.dest == Dest::Picture) m_picture.raw.append(p + i, count);
            return i + count;
        }
        if (m_skipChars > 0 && m_state.dest == Dest::Text) {
            // A control word counts as one character of a Unicode escape's fallback.
            --m_skipChars;
            return i;
        }
        // Halving the int range leaves room for later sums such as code + 65536.
        handleWord(word, hasParam, static_cast<int>(std::clamp<qint64>(param, INT_MIN / 2, INT_MAX / 2)),
                   groupStart);
        return i;
    }

    void handleWord(QByteArrayView w, bool hasParam, int param, bool groupStart) {
        State& s = m_state;
        // Inside a skipped group, every word is ignored; the group's close restores the outer
        // destination.
        if (s.dest == Dest::Skip) return;
        // The first word after {\* decides the whole group.
        if (m_starGroup) {
            m_starGroup = false;
            // A picture wrapped for newer readers is shown; every other optional destination is skipped.
            if (w != "shppict" || s.dest != Dest::Text) {
                s.dest = Dest::Skip;
                return;
            }
            return;
        }
        // In {\colortbl;\red255\green0\blue0;}, entry 0 stays invalid, meaning automatic colour,
        // and entry 1 is red.
        if (s.dest == Dest::ColorTable) {
            if (w == "red") m_color.setRed(std::clamp(param, 0, 255));
            else if (w == "green") m_color.setGreen(std::clamp(param, 0, 255));
            else if (w == "blue") m_color.setBlue(std::clamp(param, 0, 255));
            // Any word, even one that is not a colour part, marks the entry as set; an entry with
            // no words stays invalid.
            m_colorSet = true;
            return;
        }
        // Picture kinds other than PNG and JPEG leave format null, and the picture is dropped at
        // the group's close.
        if (s.dest == Dest::Picture) {
            if (w == "pngblip") m_picture.format = "PNG";
            else if (w == "jpegblip") m_picture.format = "JPG";
            else if (w == "picwgoal") m_picture.goalWidth = param;
            else if (w == "pichgoal") m_picture.goalHeight = param;
            else if (w == "picscalex") m_picture.scaleX = param;
            else if (w == "picscaley") m_picture.scaleY = param;
            else if (groupStart && isSkippedDestination(w)) s.dest = Dest::Skip;
            return;
        }
        // \f starts a new font entry; other font-table words such as the charset are ignored.
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                endFontEntry();
                m_fontNumber = param;
            } else if (groupStart && isSkippedDestination(w)) {
                s.dest = Dest::Skip;
            }
            return;
        }
        // Destinations.
        if (groupStart || w == "fonttbl" || w == "colortbl") {
            // \fonttbl and \colortbl switch destination even when they do not follow '{'.
            if (w == "fonttbl") {
                s.dest = Dest::FontTable;
                m_fontNumber = -1;
                m_fontName.clear();
                return;
            }
            if (w == "colortbl") {
                s.dest = Dest::ColorTable;
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
                return;
            }
            // Pending text is flushed first, so it stands before the picture.
            if (w == "pict") {
                flush();
                s.dest = Dest::Picture;
                m_picture = Picture{};
                return;
            }
            // A skippable word that does not follow '{' falls through and is ignored.
            if (isSkippedDestination(w)) {
                s.dest = Dest::Skip;
                return;
            }
        }
        // Characters and breaks.
        if (w == "par" || w == "sect" || w == "page") return paragraph();
        // Qt's line separator breaks the line inside the same paragraph.
        if (w == "line") return unicodeChar(QChar(QChar::LineSeparator));
        if (w == "tab") return unicodeChar(QLatin1Char('\t'));
        // A cell end becomes a tab, but only before the next character. For example, a\cell
        // b\cell\row gives "a<tab>b" and then a paragraph, with no trailing tab.
        if (w == "cell" || w == "nestcell") {
            m_cellPending = true;
            return;
        }
        if (w == "row" || w == "nestrow") {
            m_cellPending = false;
            return paragraph();
        }
        // The value is taken as the code point, and the next uc characters are dropped as its
        // fallback.
        if (w == "u") {
            int code = param;
            if (code < 0) code += 65536;
            if (code >= 0 && code <= 0x10FFFF) {
                flushBytes();
                // Code points above the BMP become a surrogate pair.
                if (code > 0xFFFF) {
                    const char32_t ch = static_cast<char32_t>(code);
                    m_text += QString::fromUcs4(&ch, 1);
                } else {
                    appendChar(QChar(static_cast<char16_t>(code)));
                }
            }
            // Set even when the code point is out of range, so the fallback is still dropped.
            m_skipChars = std::max(0, s.uc);
            return;
        }
        if (w == "uc") {
            // The fallback count is a group property, so it is restored when the group ends.
            s.uc = std::clamp(param, 0, 16);
            return;
        }
        struct Symbol {
            const char* word;
            char16_t ch;
        };
        static const Symbol symbols[] = {{"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},
                                         {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C},
                                         {"rdblquote", 0x201D}, {"emspace", 0x2003},   {"enspace", 0x2002},
                                         {"qmspace", 0x2005}};
        for (const Symbol& sym : symbols)
            if (w == QByteArrayView(sym.word)) return unicodeChar(QChar(sym.ch));
        // Document settings.
        if (w == "ansicpg") {
            // Takes effect at the next decode of buffered bytes.
            m_codePage = param;
            return;
        }
        // The well-known code pages of each charset word.
        if (w == "ansi") { m_codePage = 1252; return; }
        if (w == "mac") { m_codePage = 10000; return; }
        if (w == "pc") { m_codePage = 437; return; }
        if (w == "pca") { m_codePage = 850; return; }
        // The font used when the state has no \f of its own.
        if (w == "deff") {
            m_defaultFont = param;
            return;
        }
        // Character formatting: a change ends the run written so far.
        const bool on = !hasParam || param != 0;
        // Flushes only on a real change, so repeated words do not split a run, and pending text
        // keeps its old format.
        auto set = [&](auto& field, auto value) {
            if (field == value) return;
            flush();
            field = value;
        };
        // \b and \b1 switch bold on; \b0 switches it off.
        if (w == "b") return set(s.bold, on);
        if (w == "i") return set(s.italic, on);
        if (w == "ul") return set(s.underline, on);
        if (w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave")
            return set(s.underline, on);
        if (w == "ulnone") return set(s.underline, false);
        if (w == "strike" || w == "striked") return set(s.strike, on);
        // A missing parameter means 24 half points, and the size is kept between 1 pt and 1638 pt.
        if (w == "fs") return set(s.halfPoints, std::clamp(hasParam ? param : 24, 2, 3276));
        if (w == "f") return set(s.font, param);
        // Colour indices are table positions; a negative one becomes 0, the automatic colour.
        if (w == "cf") return set(s.fore, std::max(0, param));
        if (w == "cb" || w == "highlight" || w == "chcbpat") return set(s.back, std::max(0, param));
        // Resets character formatting only; the destination, the fallback count and the paragraph
        // settings stay.
        if (w == "plain") {
            flush();
            const State keep = s;
            s = State{};
            s.dest = keep.dest;
            s.uc = keep.uc;
            s.align = keep.align;
            s.leftIndent = keep.leftIndent;
            s.rightIndent = keep.rightIndent;
            s.firstIndent = keep.firstIndent;
            return;
        }
        // Paragraph formatting, taken when the paragraph ends.
        if (w == "pard") {
            // \pard resets paragraph settings without a flush, because they are read only when the
            // paragraph ends.
            s.align = 0;
            s.leftIndent = s.rightIndent = s.firstIndent = 0;
            return;
        }
        if (w == "ql") { s.align = 0; return; }
        if (w == "qc") { s.align = 1; return; }
        if (w == "qr") { s.align = 2; return; }
        if (w == "qj") { s.align = 3; return; }
        // In twips; for example \li720 becomes a 48-pixel left margin.
        if (w == "li") { s.leftIndent = param; return; }
        if (w == "ri") { s.rightIndent = param; return; }
        if (w == "fi") { s.firstIndent = param; return; }
    }

    // ---------------------------------------------------------------- text
    void textBytes(QByteArrayView bytes) {
        // Routes bytes by destination; only Text bytes are shown.
        switch (m_state.dest) {
        case Dest::Skip:
            return;
        case Dest::Picture:
            m_picture.hex.append(bytes.data(), bytes.size());
            return;
        // Each ';' closes one colour entry.
        case Dest::ColorTable:
            for (char c : bytes)
                if (c == ';') {
                    m_colors.push_back(m_colorSet ? m_color : QColor());
                    m_color = QColor(0, 0, 0);
                    m_colorSet = false;
                }
            return;
        // Each ';' closes one font entry, and any other byte is part of the font's name.
        case Dest::FontTable:
            for (char c : bytes) {
                if (c == ';')
                    endFontEntry();
                else
                    m_fontName.append(c);
            }
            return;
        case Dest::Text:
            break;
        }
        for (char c : bytes) {
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            // Buffered bytes are decoded first, so the tab lands after them.
            if (m_cellPending) {
                flushBytes();
                m_text += QLatin1Char('\t');
                m_cellPending = false;
            }
            // Bytes are buffered, so a multibyte character split over several \'hh escapes decodes
            // as one.
            m_bytes.append(c);
        }
    }

    // Appends one known character; it also cancels any fallback still pending.
    void unicodeChar(QChar ch) {
        if (m_state.dest != Dest::Text) return;
        m_skipChars = 0;
        flushBytes();
        appendChar(ch);
    }

    void appendChar(QChar ch) {
        if (m_cellPending) {
            m_text += QLatin1Char('\t');
            m_cellPending = false;
        }
        m_text += ch;
    }

    // Decodes the buffered bytes into m_text with the current code page.
    void flushBytes() {
        if (m_bytes.isEmpty()) return;
        m_text += decodeCodePage(m_bytes, m_codePage);
        m_bytes.clear();
    }

    // The number of the character format of the current state, made when first used.
    int charFormat() {
        // The font falls back to \deff. The family is that of the first font-table entry with the
        // same number, and is empty when there is none.
        const State& s = m_state;
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        QString family;
        if (const auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                                         [font](const auto& e) { return e.first == font; });
            it != m_fonts.end())
            family = it->second;
        // Index 0, an index outside the table and an invalid entry all give -1, meaning no colour
        // is set.
        auto color = [this](int index) -> qint64 {
            if (index <= 0 || index >= static_cast<int>(m_colors.size())) return -1;
            const QColor& c = m_colors[static_cast<size_t>(index)];
            return c.isValid() ? qint64(c.rgba()) : -1;
        };
        // Equal keys share one format number, so a document with many runs creates only a few
        // formats.
        CharKey key{s.bold, s.italic, s.underline, s.strike, s.halfPoints, family, color(s.fore), color(s.back)};
        if (const auto it = m_charNumbers.find(key); it != m_charNumbers.end()) return it->second;
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        f.setFontPointSize(s.halfPoints / 2.0);
        if (!family.isEmpty()) f.setFontFamilies({family});
        if (std::get<6>(key) >= 0) f.setForeground(QColor::fromRgba(QRgb(std::get<6>(key))));
        if (std::get<7>(key) >= 0) f.setBackground(QColor::fromRgba(QRgb(std::get<7>(key))));
        const int number = newCharFormat(f);
        m_charNumbers.emplace(std::move(key), number);
        return number;
    }

    // Numbers count up over the whole read. Each new format is appended to the current stretch, so
    // a Writer that takes every stretch in order finds each format at its number.
    int newCharFormat(const QTextCharFormat& f) {
        m_out.newCharFormats.append(f);
        return m_charCount++;
    }

    // Turns the pending text into one Text item in the current character format.
    void flush() {
        flushBytes();
        if (m_text.isEmpty()) return;
        const int format = charFormat();
        // from is an offset into this stretch's text, which starts empty again after each hand-on.
        m_out.items.append({Stretch::Kind::Text, format, m_out.text.size(), m_text.size()});
        m_out.text += m_text;
        m_text.clear();
        itemAdded();
    }

    // Emits the block format for the paragraph now ending; Writer applies it to the cursor's
    // current block.
    void applyBlockFormat() {
        const State& s = m_state;
        const BlockKey key{std::clamp(s.align, 0, 3), std::clamp(s.leftIndent, -30000, 30000),
                           std::clamp(s.rightIndent, -30000, 30000), std::clamp(s.firstIndent, -30000, 30000)};
        int number;
        if (const auto it = m_blockNumbers.find(key); it != m_blockNumbers.end()) {
            number = it->second;
        } else {
            QTextBlockFormat b;
            static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                   Qt::AlignJustify};
            b.setAlignment(aligns[std::get<0>(key)]);
            b.setLeftMargin(std::get<1>(key) / double(TWIPS_PER_PIXEL));
            b.setRightMargin(std::get<2>(key) / double(TWIPS_PER_PIXEL));
            b.setTextIndent(std::get<3>(key) / double(TWIPS_PER_PIXEL));
            m_out.newBlockFormats.append(b);
            number = m_blockCount++;
            m_blockNumbers.emplace(key, number);
        }
        // Comes before the paragraph's NewBlock item, so it formats the paragraph that is ending,
        // not the next one.
        m_out.items.append({Stretch::Kind::BlockFormat, number, 0, 0});
    }

    // Ends the current paragraph; breaks found in tables, pictures or skipped groups are ignored.
    void paragraph() {
        if (m_state.dest != Dest::Text) return;
        m_skipChars = 0;
        flush();
        applyBlockFormat();
        // The new block starts with the current character format.
        m_out.items.append({Stretch::Kind::NewBlock, charFormat(), 0, 0});
        itemAdded();
    }

    // A stretch is handed on once it holds enough items.
    void itemAdded() {
        // For example, with firstItems 50 and items 1000, the first stretch goes at 50 items and
        // every later one at 1000, so the start shows early.
        if (m_out.items.size() < m_limit) return;
        handOn();
        m_limit = m_items;
    }

    void handOn() {
        // Empty stretches are never handed on.
        if (m_out.items.isEmpty() && m_out.newCharFormats.isEmpty() && m_out.newBlockFormats.isEmpty()) return;
        // A false from the callback stops the reader.
        if (!m_take(std::exchange(m_out, Stretch{}))) m_stopped = true;
    }

    // ---------------------------------------------------------------- tables
    void endFontEntry() {
        // An entry with no \f number is discarded.
        if (m_fontNumber >= 0) {
            QString name = decodeCodePage(m_fontName, m_codePage).trimmed();
            m_fonts.emplace_back(m_fontNumber, name);
        }
        m_fontNumber = -1;
        m_fontName.clear();
    }

    // Decodes the finished picture and adds it as a Picture item, if it fits the budget.
    void insertPicture() {
        if (!m_picture.format) return;
        QByteArray data = m_picture.raw;
        if (data.isEmpty()) {
            data.reserve(m_picture.hex.size() / 2);
            int high = -1;
            // Characters that are not hex digits, such as line breaks, are skipped; a lone last
            // digit is dropped.
            for (char c : m_picture.hex) {
                const int v = hexValue(c);
                if (v < 0) continue;
                if (high < 0) {
                    high = v;
                } else {
                    data.append(static_cast<char>(high * 16 + v));
                    high = -1;
                }
            }
        }
        // The pictures together are held to a budget (the animation readers' 512 MiB, or the picture
        // layer's when that is smaller); one past it is left out.
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device, m_picture.format);
        // The format comes from \pngblip or \jpegblip, not from the data.
        reader.setAutoDetectImageFormat(false);
        const QSize declared = reader.size();
        // The size is read from the header before decoding, so an oversized picture is refused
        // without being decoded.
        if (!declared.isValid()) return;
        const qint64 charge = imaging::pageCharge(declared.width(), declared.height(), 32);
        const qint64 budget = std::min(imaging::pixelBudget(), kPictureBudget);
        // Written as a difference; once the budget is used up, every later picture is left out.
        if (charge > budget - m_pictureCharge) return;
        QImage image;
        if (!reader.read(&image) || image.isNull()) return;
        // Charged at the larger of the estimate and the real decoded size.
        m_pictureCharge += std::max(charge, qint64(image.sizeInBytes()));
        flush();
        // A name unique within this read, under which Writer registers the image.
        const QString name = QStringLiteral("rtfpicture:%1").arg(++m_pictureCount);
        QTextImageFormat f;
        f.setName(name);
        const int scaleX = m_picture.scaleX > 0 ? m_picture.scaleX : 100;
        const int scaleY = m_picture.scaleY > 0 ? m_picture.scaleY : 100;
        // The goal size in twips, or else the pixel size, times the scale. For example,
        // \picwgoal1440\picscalex50 gives 96 × 0.5 = 48 pixels.
        const double w = m_picture.goalWidth > 0 ? m_picture.goalWidth / double(TWIPS_PER_PIXEL) : image.width();
        const double h = m_picture.goalHeight > 0 ? m_picture.goalHeight / double(TWIPS_PER_PIXEL) : image.height();
        f.setWidth(std::clamp(w * scaleX / 100.0, 1.0, 20000.0));
        f.setHeight(std::clamp(h * scaleY / 100.0, 1.0, 20000.0));
        // from indexes this stretch's pictures list.
        m_out.items.append({Stretch::Kind::Picture, newCharFormat(f), m_out.pictures.size(), 0});
        m_out.pictures.append({name, image});
        itemAdded();
    }

    using CharKey = std::tuple<bool, bool, bool, bool, int, QString, qint64, qint64>;
    using BlockKey = std::tuple<int, int, int, int>;

    const QByteArray& m_in;
    const std::function<bool(Stretch&&)>& m_take;
    // Items per stretch: firstItems until the first hand-on, then items.
    qsizetype m_limit;
    const qsizetype m_items;
    bool m_stopped = false;
    Stretch m_out;
    // Char and block formats already numbered, by key; the tables persist across stretches.
    std::map<CharKey, int> m_charNumbers;
    std::map<BlockKey, int> m_blockNumbers;
    int m_charCount = 0;
    int m_blockCount = 0;
    // Saved outer states, one for each open group, up to MAX_KEPT_DEPTH.
    std::vector<State> m_stack;
    State m_state;
    // Braces opened past the depth limit and not yet closed.
    int m_overflow = 0;
    // True just after '{', until the next control word.
    bool m_groupStart = false;
    // True when \* directly followed '{'.
    bool m_starGroup = false;
    int m_skipChars = 0;
    // A cell ended, and a tab is owed before the next character.
    bool m_cellPending = false;
    int m_codePage = 1252;
    int m_defaultFont = -1;
    // Text bytes not yet decoded.
    QByteArray m_bytes;
    QString m_text;
    // Tables.
    std::vector<std::pair<int, QString>> m_fonts;
    // The number of the font entry being read, or -1 when there is none.
    int m_fontNumber = -1;
    QByteArray m_fontName;
    // The colour table by index; invalid entries mean automatic.
    std::vector<QColor> m_colors;
    QColor m_color;
    bool m_colorSet = false;
    Picture m_picture;
    int m_pictureCount = 0;
    // What the pictures kept so far have used of the budget.
    qint64 m_pictureCharge = 0;
};

} // namespace

// True when the bytes begin with "{\rtf", after an optional UTF-8 BOM and leading blanks or line
// breaks.
bool isRtf(const QByteArray& bytes) {
    QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF")) v = v.sliced(3);
    qsizetype i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n'))
        ++i;
    return v.sliced(i).startsWith("{\\rtf");
}

// Runs the reader and passes each stretch to take. An exception part-way, such as running out of
// memory, still hands on what was read.
void parse(const QByteArray& bytes, const std::function<bool(Stretch&&)>& take, qsizetype firstItems,
           qsizetype items) {
    Reader reader(bytes, take, firstItems, items);
    try {
        reader.run();
    } catch (...) {
        // Out of memory part-way: what was read stays.
        try {
            // A second failure while handing on is swallowed, so parse never throws.
            reader.handOnRest();
        } catch (...) {
        }
    }
}

// Replaces doc's content with the RTF bytes, in one stretch when the whole read succeeds.
void read(const QByteArray& bytes, QTextDocument& doc) {
    Writer writer(doc);
    // Limits this high mean no stretch is handed on until the end.
    const qsizetype all = std::numeric_limits<qsizetype>::max();
    parse(
        bytes,
        [&](Stretch&& s) {
            // Starts at 0, so the stretch's new formats are taken.
            qsizetype next = 0;
            try {
                writer.write(s, next);
            } catch (...) {
                // Out of memory part-way: what was written stays.
                return false;
            }
            return true;
        },
        all, all);
    // Restores the document's undo setting.
    writer.finish();
}

// Clears the document and turns undo off; the old undo setting is kept for finish().
Writer::Writer(QTextDocument& doc) : m_doc(doc), m_cursor(&doc), m_undo(doc.isUndoRedoEnabled()) {
    m_doc.clear();
    // No undo step per run and no history of the reading: it would double the memory.
    m_doc.setUndoRedoEnabled(false);
    // The cursor is made anew on the emptied document.
    m_cursor = QTextCursor(&m_doc);
}

// Plays the stretch's items from next onward and advances next past each one. It returns true when
// the stretch is done; otherwise the caller passes the same next again to continue.
bool Writer::write(const Stretch& stretch, qsizetype& next, QDeadlineTimer until) {
    // Only the first call for a stretch takes its formats, so resuming does not add them twice.
    if (next == 0) {
        m_charFormats.append(stretch.newCharFormats);
        m_blockFormats.append(stretch.newBlockFormats);
    }
    const qsizetype n = stretch.items.size();
    if (next >= n) return true;
    // One edit a call: the document is laid out once for it, not after every run of formatting (which made
    // a paragraph of many runs cost the square of their number).
    m_cursor.beginEditBlock();
    struct End {
        QTextCursor& cursor;
        ~End() { cursor.endEditBlock(); }
    } end{m_cursor};
    const QTextCharFormat none;
    // A format number out of range gives the default format.
    auto charFormat = [&](int i) -> const QTextCharFormat& { return i >= 0 && i < m_charFormats.size() ? m_charFormats.at(i) : none; };
    do {
        const Stretch::Item& item = stretch.items.at(next++);
        switch (item.kind) {
        case Stretch::Kind::Text:
            m_cursor.insertText(stretch.text.mid(item.from, item.length), charFormat(item.format));
            break;
        case Stretch::Kind::BlockFormat:
            if (item.format >= 0 && item.format < m_blockFormats.size()) m_cursor.setBlockFormat(m_blockFormats.at(item.format));
            break;
        case Stretch::Kind::NewBlock:
            // The new block gets a default block format; its own format is set by the BlockFormat
            // item that ends it.
            m_cursor.insertBlock(QTextBlockFormat(), charFormat(item.format));
            break;
        case Stretch::Kind::Picture:
            if (item.from >= 0 && item.from < stretch.pictures.size()) {
                const auto& [name, image] = stretch.pictures.at(item.from);
                // The image is registered under its name before the image format that names it is
                // inserted.
                m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
                m_cursor.insertImage(charFormat(item.format).toImageFormat());
            }
            break;
        }
    } while (next < n && ((next & 31) != 0 || !until.hasExpired()));
    return next >= n;
}

// Must follow the last write, or undo stays off.
void Writer::finish() {
    m_doc.setUndoRedoEnabled(m_undo);
}

// The document's size as a saved text file, with CR LF between paragraphs.
qint64 countAsFile(const QTextDocument& doc) {
    qint64 count = 0;
    int blocks = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A block's length includes its separator, which the CR LF below stands for.
        count += b.length() - 1;
        ++blocks;
    }
    // For example, blocks "ab" and "c" give 3 characters plus 2 for the one break, which is 5.
    return count + 2 * std::max(0, blocks - 1);
}

} // namespace kv::richtext
