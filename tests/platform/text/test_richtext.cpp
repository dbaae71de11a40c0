// The RTF reader: formats, code pages and Unicode, tables, skipped destinations, pictures, and input
// that is broken on purpose.
#include "platform/text/richtext.h"
#include "httpserver.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Feeds RTF bytes to richtext::read and checks the QTextDocument it builds: raw text, character
// and block formats, embedded pictures, paragraph counting, and survival of truncated, unbalanced
// or very deeply nested input. plain reads into a fresh document and turns Qt's paragraph
// separators into newlines so expected strings can use '\n'; line separators from \line stay as
// U+2028. formatAt scans fragments for a piece of text and returns its character format, or
// records a non-fatal failure and returns an empty format. Each test reads into its own document,
// so no state carries between tests.
QString plain(const QByteArray& rtf) {
    QTextDocument doc;
    richtext::read(rtf, doc);
    return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The character format at the first occurrence of a text.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.text().contains(text)) return f.charFormat();
        }
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return {};
}

QByteArray hex(const QByteArray& bytes) {
    return bytes.toHex();
}

} // namespace

TEST(RichText, RecognisesRtfByItsOpening) {
    EXPECT_TRUE(richtext::isRtf("{\\rtf1 x}"));
    // A leading UTF-8 byte-order mark and whitespace before the opening brace still count as RTF;
    // a cut-off "{\rt" and empty input do not.
    EXPECT_TRUE(richtext::isRtf("\xEF\xBB\xBF  \r\n{\\rtf1 x}"));
    EXPECT_FALSE(richtext::isRtf("Just text"));
    EXPECT_FALSE(richtext::isRtf("{\\rt"));
    EXPECT_FALSE(richtext::isRtf(""));
}

TEST(RichText, TextOfTheDocument) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"paragraphs, line and tab", "{\\rtf1 one\\par two\\line three\\tab four}",
         QStringLiteral("one\ntwo\u2028three\tfour")},
        {"hex byte in cp1252 by default", "{\\rtf1\\ansi caf\\'e9 \\'80}", QStringLiteral("caf\u00e9 \u20ac")},
        {"hex byte in another code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0}", QStringLiteral("\u0410")},
        {"unicode with its fallback skipped", "{\\rtf1\\uc1 \\u8364?x}", QStringLiteral("\u20acx")},
        {"negative unicode and two fallbacks", "{\\rtf1\\uc2 \\u-3913??y}", QStringLiteral("\uf0b7y")},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d")},
        {"skipped destinations", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                                 "{\\info{\\title T}}{\\*\\generator G;}{\\stylesheet{\\s0 Normal;}}{\\header H}body}",
         QStringLiteral("body")},
        {"field result kept, instruction skipped",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", QStringLiteral("link")},
        {"table rows as tab-separated text",
         "{\\rtf1\\trowd\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row \\intbl c\\cell d\\cell\\row after}",
         QStringLiteral("a\tb\nc\td\nafter")},
        {"binary data skipped", QByteArray("{\\rtf1 x\\bin3 \x01}{yz}", 20), QStringLiteral("xyz")},
        {"binary count past the end", "{\\rtf1 x\\bin999999 abc", QStringLiteral("x")},
        {"cut off file", "{\\rtf1 {\\b bold} and more", QStringLiteral("bold and more")},
        {"extra closing braces", "{\\rtf1 a}}}}b", QStringLiteral("a")},
        {"huge numbers", "{\\rtf1\\fs99999999999999999999\\u99999999999999999 \\uc999999999 ok}",
         QStringLiteral("ok")},
        {"special characters", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~}",
         QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0")},
    };
    // In the \bin3 case the three data bytes after the space are \x01, '}' and '{'. They are
    // skipped as data rather than closing or opening groups, so "yz" still follows. The explicit
    // length 20 covers the whole literal.
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.rtf), c.text) << c.name;
}

TEST(RichText, CharacterAndParagraphFormats) {
    QTextDocument doc;
    // \deff0 makes font 0, Arial, the default, which is why "plain" reports Arial. Colour table
    // entry 0 is empty before its first semicolon, so \cf1 is red and \highlight2 blue. \fs counts
    // half-points, so 40 gives 20 pt.
    richtext::read("{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                   "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                   "plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} {\\fs40 big} {\\f1 times} "
                   "{\\cf1 red} {\\highlight2 marked}\\b0 \\par\\pard\\qc\\li720 centred\\par}",
                   doc);
    EXPECT_EQ(formatAt(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(doc, "plain").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(doc, "italic").fontItalic());
    EXPECT_TRUE(formatAt(doc, "under").fontUnderline());
    EXPECT_TRUE(formatAt(doc, "gone").fontStrikeOut());
    EXPECT_DOUBLE_EQ(formatAt(doc, "big").fontPointSize(), 20.0);
    EXPECT_EQ(formatAt(doc, "times").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(formatAt(doc, "plain").fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(formatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(doc, "marked").background().color(), QColor(0, 0, 255));
    // The closing \par leaves an empty last block, so the centred paragraph is the block before
    // it.
    const QTextBlock centred = doc.lastBlock().previous();
    ASSERT_EQ(centred.text(), "centred");
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \li720 is in twips; at 15 twips per pixel that is 48 pixels.
    EXPECT_DOUBLE_EQ(centred.blockFormat().leftMargin(), 720 / 15.0);
}

TEST(RichText, PicturesFromMemory) {
    const QByteArray png = kvtest::pngBytes();
    QTextDocument doc;
    // \picwgoal720 and \pichgoal360 are twips, giving the 48 by 24 checked below; the PNG bytes
    // are written as hex digits, as RTF picture data is.
    richtext::read("{\\rtf1 before{\\*\\shppict{\\pict\\pngblip\\picwgoal720\\pichgoal360 " + hex(png) +
                       "}}{\\nonshppict{\\pict\\wmetafile8 0102}}after"
                       "{\\pict\\jpegblip ffd8ffzz}}",
                   doc);
    EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), "beforeafter");
    int images = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                EXPECT_DOUBLE_EQ(f.width(), 48);
                EXPECT_DOUBLE_EQ(f.height(), 24);
                // The image format names a resource stored in the document; a null QImage there
                // would mean the PNG bytes were not decoded.
                const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
                EXPECT_FALSE(res.value<QImage>().isNull());
                ++images;
            }
    EXPECT_EQ(images, 1); // the broken JPEG and the metafile show nothing
}

TEST(RichText, DeepNestingNeitherCrashesNorLosesText) {
    // Text must come through in order around 100000 nested groups, with " end" following all the
    // closing braces.
    QByteArray rtf = "{\\rtf1 start";
    rtf += QByteArray(100000, '{');
    rtf += "deep";
    rtf += QByteArray(100000, '}');
    rtf += " end}";
    EXPECT_EQ(plain(rtf), "startdeep end");
    // Never closed at all.
    EXPECT_EQ(plain("{\\rtf1 a" + QByteArray(100000, '{') + "b"), "ab");
}

TEST(RichText, CountsParagraphEndsAsTheFileHoldsThem) {
    QTextDocument doc;
    richtext::read("{\\rtf1 ab\\par cd\\par}", doc);
    // "ab" CR LF "cd" CR LF and the empty last paragraph.
    EXPECT_EQ(richtext::countAsFile(doc), 8);
}
