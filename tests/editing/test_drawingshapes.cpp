// The drawing layer on plain pictures: every shape code with its fill, outside and border, the twins of the
// shape list, the bands, the text styles, the text lines and drawing on pictures of every depth.
#include "editing/addshape1.h"
#include "editing/addtext1.h"
#include "shownwhole.h"
#include "platform/imaging/imaging_draw.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kv;

namespace {

const QColor RED(255, 0, 0);
const QColor BLUE(0, 0, 255);
const QColor LIGHT(250, 250, 160);
const QColor DARK(60, 60, 60);

// Returns a 32-bit RGB picture filled with white, so any pixel that nothing painted compares equal
// to Qt::white in the checks below.
QImage whitePicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Draws one shape on a fresh white square picture of side size and returns the picture. The style
// is fixed: RED fill, BLUE border, LIGHT and DARK for the bands, and a band width of 2 pixels.
// Both bands default to none. Each of the four colours has one role in the style, so a pixel read
// back tells which part painted it.
QImage drawn(int code, const QRectF& box, int inner = draw::BAND_NONE, int outer = draw::BAND_NONE,
             int size = 60) {
    ImagingPage page{whitePicture(size, size), 24};
    draw::ShapeStyle style;
    style.fill = RED;
    style.border = BLUE;
    style.light = LIGHT;
    style.dark = DARK;
    style.innerBand = inner;
    style.outerBand = outer;
    style.bandWidth = 2;
    // The inner check runs inside the painting callback, so a false result from drawShape fails
    // the test instead of leaving the picture blank. The outer check covers paintOnPage refusing
    // the page.
    EXPECT_TRUE(
        draw::paintOnPage(page, [&](QPainter& p) { EXPECT_TRUE(draw::drawShape(p, code, box, style)); }));
    return page.image;
}

QColor at(const QImage& img, QPoint p) {
    return img.pixelColor(p);
}

// Blue within a pixel of the point: the outline's one-pixel border passes there.
bool borderNear(const QImage& img, QPoint p) {
    // Scans the 3 by 3 neighbourhood of p. valid() skips neighbours off the picture, so a probe on
    // the picture's edge, where x or y is 0 or side minus one, never reads outside it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(p + QPoint(dx, dy)) && img.pixelColor(p + QPoint(dx, dy)) == BLUE) return true;
    return false;
}

// Three probes for one shape code: a point that must be filled RED, a point that must stay white,
// and a point with BLUE border within a pixel of it.
struct ShapeCase {
    int code;
    QPoint inside; // (-1, -1): the shape has no inside
    // Must lie inside the 60 by 60 picture but outside the drawn shape, so it stays white.
    QPoint outside;
    QPoint border;
};

// In the box (5, 5, 50, 50): its centre is (30, 30).
const ShapeCase SHAPES[] = {
    {1000, {30, 30}, {57, 57}, {30, 5}},   {1001, {30, 30}, {6, 6}, {30, 5}},
    {2000, {30, 30}, {57, 57}, {5, 30}},   {2001, {30, 30}, {6, 6}, {5, 30}},
    {3000, {30, 30}, {50, 10}, {20, 5}},   {3001, {30, 30}, {8, 10}, {40, 5}},
    {3002, {30, 30}, {50, 8}, {5, 20}},    {3003, {30, 30}, {8, 8}, {5, 30}},
    {4000, {30, 30}, {7, 8}, {5, 30}},     {4001, {30, 30}, {53, 8}, {5, 30}},
    {4002, {30, 30}, {7, 8}, {30, 5}},     {4003, {30, 30}, {7, 52}, {30, 5}},
    {5000, {40, 30}, {10, 8}, {52, 30}},   {5001, {20, 30}, {50, 8}, {8, 30}},
    {5002, {30, 40}, {8, 10}, {30, 9}},    {5003, {30, 20}, {8, 45}, {30, 8}},
    {5004, {40, 30}, {8, 8}, {55, 30}},    {5005, {20, 30}, {52, 8}, {5, 30}},
    {5006, {30, 40}, {8, 8}, {30, 55}},    {5007, {30, 20}, {8, 52}, {30, 5}},
    {5008, {8, 8}, {45, 45}, {30, 5}},     {5009, {8, 45}, {45, 8}, {5, 30}},
    {5010, {50, 10}, {10, 50}, {30, 5}},   {5011, {50, 50}, {8, 8}, {55, 30}},
    {6000, {30, 30}, {6, 6}, {30, 5}},     {6001, {30, 30}, {8, 8}, {30, 5}},
    {6002, {30, 30}, {6, 52}, {30, 5}},    {6003, {30, 30}, {7, 7}, {30, 5}},
    {6004, {-1, -1}, {45, 15}, {30, 30}},  {6005, {30, 30}, {7, 7}, {30, 5}},
    {7000, {30, 30}, {7, 7}, {30, 5}},     {7001, {40, 40}, {8, 8}, {30, 55}},
    {7002, {40, 20}, {8, 52}, {30, 5}},    {7003, {20, 40}, {52, 8}, {5, 30}},
    {7004, {20, 20}, {52, 52}, {30, 5}},   {7005, {35, 30}, {20, 8}, {18, 30}},
    {7006, {25, 30}, {40, 8}, {18, 15}},   {7007, {30, 35}, {8, 20}, {30, 18}},
    {7008, {30, 25}, {8, 40}, {30, 42}},   {7009, {40, 40}, {15, 15}, {30, 55}},
    {7010, {40, 20}, {15, 45}, {30, 5}},   {7011, {20, 40}, {45, 15}, {30, 55}},
    {7012, {20, 20}, {45, 45}, {30, 5}},   {8000, {30, 30}, {7, 7}, {30, 5}},
    {8001, {40, 40}, {8, 8}, {30, 55}},    {8002, {40, 20}, {8, 52}, {30, 5}},
    {8003, {20, 40}, {52, 8}, {5, 30}},    {8004, {20, 20}, {52, 52}, {30, 5}},
    {8005, {40, 30}, {10, 8}, {5, 30}},    {8006, {20, 30}, {50, 8}, {54, 30}},
    {8007, {30, 40}, {8, 10}, {30, 5}},    {8008, {30, 20}, {8, 50}, {30, 54}},
    {8009, {40, 40}, {15, 15}, {30, 55}},  {8010, {40, 20}, {15, 45}, {30, 5}},
    {8011, {20, 40}, {45, 15}, {30, 55}},  {8012, {20, 20}, {45, 45}, {30, 5}},
    {9000, {30, 30}, {8, 8}, {30, 6}},     {9001, {30, 30}, {8, 8}, {30, 6}},
    {9002, {30, 30}, {12, 5}, {30, 6}},    {9003, {30, 30}, {8, 8}, {30, 6}},
    {9004, {30, 30}, {8, 8}, {30, 6}},     {9005, {30, 30}, {8, 8}, {30, 6}},
    {10000, {30, 10}, {10, 10}, {25, 10}}, {10001, {30, 10}, {10, 10}, {30, 5}},
    {10002, {30, 10}, {10, 10}, {30, 5}},  {11000, {45, 30}, {45, 10}, {30, 10}},
    {11001, {15, 30}, {15, 10}, {30, 10}}, {11002, {30, 45}, {10, 45}, {10, 30}},
    {11003, {30, 15}, {10, 15}, {10, 30}}, {11004, {30, 30}, {30, 10}, {17, 12}},
    {11005, {30, 30}, {10, 30}, {12, 17}}, {11006, {20, 30}, {50, 50}, {17, 20}},
    {11007, {20, 30}, {50, 10}, {17, 20}}, {11008, {40, 30}, {10, 50}, {42, 20}},
    {11009, {40, 30}, {10, 10}, {42, 20}}, {11010, {20, 30}, {10, 50}, {17, 20}},
    {11011, {40, 30}, {10, 10}, {42, 20}}, {11012, {20, 30}, {10, 10}, {17, 20}},
    {11013, {20, 30}, {50, 10}, {17, 20}}, {11014, {20, 30}, {10, 10}, {17, 20}},
};

} // namespace

// Draws every code in the same box and checks all three probes, skipping the inside probe for the
// shape marked (-1, -1). Each failure message names the code.
TEST(DrawingShapes, EveryCodeFillsItsInsideLeavesItsOutsideAndHasItsBorder) {
    // The row count guards against a probe row being dropped from the table.
    ASSERT_EQ(std::size(SHAPES), 80u);
    std::set<int> seen;
    for (const ShapeCase& c : SHAPES) {
        seen.insert(c.code);
        const QImage img = drawn(c.code, QRectF(5, 5, 50, 50));
        // A negative x is the marker for a shape with no inside.
        if (c.inside.x() >= 0) {
            EXPECT_EQ(at(img, c.inside), RED) << c.code << " inside";
        }
        EXPECT_EQ(at(img, c.outside), QColor(Qt::white)) << c.code << " outside";
        EXPECT_TRUE(borderNear(img, c.border)) << c.code << " border";
    }
    // The codes probed here must equal the drawing layer's own code list. A code added to
    // draw::shapeCodes() without a probe fails here, and so does a probe for a code the layer no
    // longer has.
    EXPECT_EQ(seen, std::set<int>(draw::shapeCodes().begin(), draw::shapeCodes().end()));
}

// In a 40 by 20 box, codes 1000 and 7000 are expected to keep their proportions, fitted and
// centred. The centre (20, 10) is red, but (5, 10) near the left end stays white. Codes 2000 and
// 8000 stretch over the whole box, so (5, 10) is red.
TEST(DrawingShapes, ProportionedShapesAreFittedAndCentredOthersFillTheBox) {
    const QImage square = drawn(1000, QRectF(0, 0, 40, 20));
    EXPECT_EQ(at(square, {20, 10}), RED);
    EXPECT_EQ(at(square, {5, 10}), QColor(Qt::white));
    const QImage rect = drawn(2000, QRectF(0, 0, 40, 20));
    EXPECT_EQ(at(rect, {5, 10}), RED);
    const QImage circle = drawn(7000, QRectF(0, 0, 40, 20));
    EXPECT_EQ(at(circle, {5, 10}), QColor(Qt::white));
    const QImage ellipse = drawn(8000, QRectF(0, 0, 40, 20));
    EXPECT_EQ(at(ellipse, {5, 10}), RED);
    // Nothing for an unknown code or an empty box.
    ImagingPage page{whitePicture(20, 20), 24};
    draw::paintOnPage(page, [](QPainter& p) {
        // An unknown code is refused with false.
        EXPECT_FALSE(draw::drawShape(p, 1234, QRectF(0, 0, 10, 10), {}));
        // A zero-width box is not an error for a known code: drawShape returns true but must paint
        // nothing.
        EXPECT_TRUE(draw::drawShape(p, 1000, QRectF(0, 0, 0, 10), {}));
    });
    // QImage equality compares every pixel, so a stray mark from either call fails here.
    EXPECT_EQ(page.image, whitePicture(20, 20));
}

// ShapeTable has 91 entries over 80 distinct codes, and isShapeCode must accept every entry's
// code. byCode groups the entry names by code.
TEST(DrawingShapes, TheListHas91EntriesFor80CodesAndTwinsDrawAlike) {
    const QList<ShapeEntry>& table = ShapeTable();
    ASSERT_EQ(table.size(), 91);
    std::map<int, QList<QString>> byCode;
    for (const ShapeEntry& e : table) {
        EXPECT_TRUE(draw::isShapeCode(e.code)) << e.name;
        byCode[e.code] << QLatin1String(e.name);
    }
    EXPECT_EQ(byCode.size(), 80u);
    int twins = 0;
    for (const ShapeEntry& e : table) {
        const QString name = QLatin1String(e.name);
        // Only end-of-kind entries, whose names end in _MAX, are checked as twins.
        if (!name.endsWith(QLatin1String("_MAX"))) continue;
        ++twins;
        // Each such entry shares its code with exactly one other entry.
        EXPECT_EQ(byCode[e.code].size(), 2) << e.name;
        // The twin is drawn through its shared code. Two drawings of that code in a 50 by 40 box
        // must match pixel for pixel.
        EXPECT_EQ(drawn(e.code, QRectF(5, 5, 50, 40)), drawn(e.code, QRectF(5, 5, 50, 40))) << e.name;
    }
    EXPECT_EQ(twins, 11);
    // The table opens with ARROW_B at code 11003, not with the lowest code, so the order of the
    // list is its own and not the order of the codes.
    EXPECT_EQ(QLatin1String(table.first().name), QLatin1String("ARROW_B"));
    EXPECT_EQ(table.first().code, 11003);
}

// The lists show each entry's name in words; an end-of-kind entry shows the entry it draws like, marked
// as the last, so a user can tell every entry from every other.
TEST(DrawingShapes, ListsShowCaptionsNotConstantNames) {
    struct Case {
        const char* name;
        const char* caption;
    };
    // Each constant name is paired with the caption its list must show. The _MAX rows take the
    // caption of the entry they draw like, with " (last)" added. The degree sign is written as a
    // Unicode escape and read with fromUtf8.
    const Case shapes[] = {
        {"ARROW_B", "Arrow Bottom"},
        {"ARROW_MAX", "Four-Way Arrow Left, Top, Right and Bottom (last)"},
        {"ARROW4_L_AND_T_AND_R_AND_B", "Four-Way Arrow Left, Top, Right and Bottom"},
        {"ARROW2_L_AND_B", "Two-Way Arrow Left and Bottom"},
        {"ARROW3_L_AND_T_AND_R", "Three-Way Arrow Left, Top and Right"},
        {"CIRCLE_90_LB", "Circle 90\u00B0 Left Bottom"},
        {"CROSS_LARGE", "Large Cross"},
        {"OTHER_MAX", "Region (last)"},
        {"RECTANGLE_ROUNDED", "Rounded Rectangle"},
        {"STAR16", "Star 16"},
        {"TRIANGLE_RIGHT_LB", "Right Triangle Left Bottom"},
        {"TRIANGLE_EQUILATERAL_T", "Equilateral Triangle Top"},
    };
    const QList<ShapeEntry>& table = ShapeTable();
    for (const Case& c : shapes) {
        // A linear search by name, where the last match wins. If it is still -1, the name is
        // missing and ASSERT_GE stops the test. This local shadows the helper at() within the
        // loop.
        qsizetype at = -1;
        for (qsizetype i = 0; i < table.size(); ++i)
            if (QLatin1String(table[i].name) == QLatin1String(c.name)) at = i;
        ASSERT_GE(at, 0) << c.name;
        // entryCaption takes the list and an index, not a lone entry, because an end-of-kind entry
        // is captioned from another entry.
        EXPECT_EQ(entryCaption(table, at), QString::fromUtf8(c.caption)) << c.name;
    }
    const Case styles[] = {
        {"TEXTSTYLE_BLOCKSHADOW", "Block Shadow"},
        {"TEXTSTYLE_INSETEXTRALIGHT", "Inset Extra Light"},
        {"TEXTSTYLE_MAX", "Raised Extra Heavy (last)"},
        {"TEXTSTYLE_RAISEDEXTRAHEAVY", "Raised Extra Heavy"},
        {"TEXTSTYLE_NORMAL", "Normal"},
        {"TEXTSTYLE_OUTLINEBLOCK", "Outline Block"},
    };
    // The same check for the text style list, where TEXTSTYLE_MAX reads as Raised Extra Heavy
    // marked last.
    const QList<TextStyleEntry>& textStyles = TextStyleTable();
    for (const Case& c : styles) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < textStyles.size(); ++i)
            if (QLatin1String(textStyles[i].name) == QLatin1String(c.name)) at = i;
        ASSERT_GE(at, 0) << c.name;
        EXPECT_EQ(entryCaption(textStyles, at), QString::fromUtf8(c.caption)) << c.name;
    }
    // No entry of either list shows a constant's spelling, and no two entries of a list read the same.
    for (const auto* list : {&table, &textStyles}) {
        std::map<QString, QString> seen;
        for (qsizetype i = 0; i < list->size(); ++i) {
            const QString caption = entryCaption(*list, i);
            // An underscore in a caption would show a constant's spelling.
            EXPECT_FALSE(caption.contains(QLatin1Char('_'))) << caption.toStdString();
            // A caption equal to its upper-case form has no lower-case letter, which would also
            // look like a constant name.
            EXPECT_NE(caption, caption.toUpper()) << caption.toStdString();
            // emplace keeps the first caption. On a repeat, fresh is false and where names the
            // entry that used the caption first.
            const auto [where, fresh] = seen.emplace(caption, QLatin1String((*list)[i].name));
            EXPECT_TRUE(fresh) << caption.toStdString() << " twice: " << where->second.toStdString() << " and "
                               << (*list)[i].name;
        }
    }
}

// Each entry of the dialogs' lists, as the list paints it in its designed width, reads unlike every other.
TEST(DrawingShapes, EveryListEntryShowsUnlikeTheOthers) {
    auto fields = std::make_shared<QVariantMap>();
    DrawingWindow window;
    window.field = [fields](const char* name) { return fields->value(QLatin1String(name)); };
    window.setField = [fields](const char* name, const QVariant& v) {
        fields->insert(QLatin1String(name), v);
        return true;
    };
    window.call = [](const char*) { return true; };
    window.setPicturePointer = [](int) {};
    AddShape1 shapes(window);
    AddText1 styles(window);
    // Both dialogs are handled the same way, each with its List1.
    for (auto [dialog, list] : {std::pair<QDialog*, QListWidget*>{&shapes, shapes.List1}, {&styles, styles.List1}}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // The dialog is shown and events processed so the list is laid out at its designed width
        // before any text is read back.
        QApplication::processEvents();
        std::map<QString, int> seen;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            // Scrolling brings the row into the viewport, so its cell rectangle is in the same
            // viewport coordinates as the runs painted there.
            list->scrollToItem(item);
            const QRect cell = list->visualItemRect(item);
            // Captures the text painted in the viewport now, after the scroll, as runs with boxes.
            const kvtest::PaintedText painted(*list->viewport());
            QString shown;
            for (const kvtest::PaintedRun& run : painted.runs())
                if (cell.contains(run.box.center().toPoint())) shown += run.text;
            EXPECT_FALSE(shown.isEmpty()) << row;
            const auto [where, fresh] = seen.emplace(shown, row);
            EXPECT_TRUE(fresh) << "rows " << where->second << " and " << row << " both show "
                               << shown.toStdString();
        }
        dialog->hide();
    }
}

TEST(DrawingShapes, RaisedAndIndentedBandsSwapLightAndDark) {
    // A square in (10, 10, 40, 40): the outer band lies above the top edge, the inner band below it.
    const QImage raised = drawn(1000, QRectF(10, 10, 40, 40), draw::BAND_RAISED, draw::BAND_RAISED);
    const QImage indented = drawn(1000, QRectF(10, 10, 40, 40), draw::BAND_INDENTED, draw::BAND_INDENTED);
    // The top edge is at y = 10, so (30, 8) lies in the 2-pixel outer band above it. (30, 51) is
    // just below the bottom edge at y = 50, and (30, 11) is just inside the top edge, in the inner
    // band. Raised shows light on top and dark below; indented swaps them.
    EXPECT_EQ(at(raised, {30, 8}), LIGHT) << "the top edge faces up";
    EXPECT_EQ(at(indented, {30, 8}), DARK);
    EXPECT_EQ(at(raised, {30, 51}), DARK) << "the bottom edge faces down";
    EXPECT_EQ(at(indented, {30, 51}), LIGHT);
    EXPECT_EQ(at(raised, {30, 11}), LIGHT) << "inner band";
    EXPECT_EQ(at(indented, {30, 11}), DARK);
    EXPECT_EQ(at(raised, {30, 30}), RED);
}

// splitTextLines cuts at CR LF. A trailing CR LF adds no empty line, an empty line in the middle
// counts, and an empty text is still one line. measure picks hello over x, and between abc and xyz
// it keeps the first.
TEST(DrawingText, LinesAndTheMeasuredLine) {
    const struct {
        const char* text;
        int lines;
        const char* measure;
    } cases[] = {
        {"x\r\nhello", 2, "hello"}, {"x\r\nhello\r\n", 2, "hello"}, {"q", 1, "q"}, {"", 1, ""},
        {"abc\r\nxyz", 2, "abc"},   {"ab\r\n\r\ncd", 3, "ab"},
    };
    for (const auto& c : cases) {
        const draw::TextLines t = draw::splitTextLines(QString::fromLatin1(c.text));
        EXPECT_EQ(t.lines.size(), c.lines) << c.text;
        EXPECT_EQ(t.measure, QLatin1String(c.measure)) << c.text;
    }
    // Both spellings, Ms and MS, are replaced by Liberation Sans; a family with no substitute
    // passes through unchanged.
    EXPECT_EQ(draw::substituteFontFamily(QStringLiteral("Ms Sans Serif")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(draw::substituteFontFamily(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(draw::substituteFontFamily(QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));
}

namespace {

// "H" in black with a red shadow and a blue highlight; depth 3.
QImage styledH(int style) {
    // Draws on an 80 by 70 white picture. The text is black, so leftStem can find the letter by
    // darkness alone.
    ImagingPage page{whitePicture(80, 70), 24};
    const QFont font = draw::drawingFont(QStringLiteral("Liberation Sans"), 40, false, false);
    draw::paintOnPage(page, [&](QPainter& p) {
        draw::drawStyledText(p, QRectF(15, 5, 60, 50), {QStringLiteral("H")}, 50, font, style, Qt::black, RED,
                             BLUE, 3);
    });
    return page.image;
}

// The left stem of the H: its first and last black column at the height of the upper half.
struct Stem {
    // The defaults of -1 mean no dark column was found on the row.
    int left = -1;
    int right = -1;
    int row = 0;
};
Stem leftStem(const QImage& img) {
    Stem s;
    // The row a quarter down the letter, above the bar.
    int top = -1, bottom = -1;
    // Collects the first and last rows holding any dark pixel, with HSV value below 60. Black
    // counts as dark, but the red and blue that isRed and isBlue accept do not, since their strong
    // channel keeps the value above 150.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).value() < 60) {
                if (top < 0) top = y;
                bottom = y;
            }
    // For example, a letter spanning rows 10 to 50 gives row 10 + 40 / 4 = 20.
    s.row = top + (bottom - top) / 4;
    // Scans the chosen row from the left for the first run of dark pixels.
    for (int x = 0; x < img.width(); ++x) {
        if (img.pixelColor(x, s.row).value() < 60) {
            if (s.left < 0) s.left = x;
            s.right = x;
        } else if (s.left >= 0) {
            break;
        }
    }
    return s;
}

bool isRed(const QColor& c) {
    // The loose thresholds accept antialiased pixels blended with white or black.
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}
bool isBlue(const QColor& c) {
    return c.blue() > 150 && c.green() < 100 && c.red() < 100;
}

// What the three pixels beside the stem hold: 'r' red only, 'b' blue only, 'x' both, 'w' neither.
char besideStem(const QImage& img, const Stem& s, int step) {
    bool red = false, blue = false;
    for (int i = 1; i <= 3; ++i) {
        // A negative step reads the three columns left of s.left; otherwise the three right of
        // s.right, all on s.row.
        const QColor c = img.pixelColor(step < 0 ? s.left - i : s.right + i, s.row);
        red = red || isRed(c);
        blue = blue || isBlue(c);
    }
    // Both colours seen gives 'x', so 'r' and 'b' mean one colour only.
    return red && blue ? 'x' : red ? 'r' : blue ? 'b' : 'w';
}

} // namespace

// For each text style, the expected colour just left and just right of the H's left stem. Normal
// shows neither colour. Outline block shows blue on the left and both colours on the right.
TEST(DrawingText, EachStyleShowsShadowAndHighlightOnItsSides) {
    // What lies just left of the stem and just right of it: r red, b blue, w white.
    const struct {
        int code;
        char left;
        char right;
    } cases[] = {
        {draw::TEXTSTYLE_NORMAL, 'w', 'w'},           {draw::TEXTSTYLE_DROPSHADOW, 'w', 'r'},
        {draw::TEXTSTYLE_BLOCKSHADOW, 'w', 'r'},      {draw::TEXTSTYLE_OUTLINEBLOCK, 'b', 'x'},
        {draw::TEXTSTYLE_RAISEDEXTRALIGHT, 'w', 'r'}, {draw::TEXTSTYLE_RAISEDLIGHT, 'b', 'r'},
        {draw::TEXTSTYLE_RAISEDHEAVY, 'b', 'r'},      {draw::TEXTSTYLE_RAISEDEXTRAHEAVY, 'b', 'r'},
        {draw::TEXTSTYLE_INSETEXTRALIGHT, 'w', 'b'},  {draw::TEXTSTYLE_INSETLIGHT, 'r', 'b'},
        {draw::TEXTSTYLE_INSETHEAVY, 'r', 'b'},       {draw::TEXTSTYLE_INSETEXTRAHEAVY, 'r', 'b'},
    };
    for (const auto& c : cases) {
        const QImage img = styledH(c.code);
        const Stem s = leftStem(img);
        // A stem at least two pixels wide must be found before anything beside it is read.
        ASSERT_GT(s.right, s.left) << c.code;
        EXPECT_EQ(besideStem(img, s, -1), c.left) << c.code << " left";
        EXPECT_EQ(besideStem(img, s, 1), c.right) << c.code << " right";
    }
    // The two entries of code 11 draw alike; every other pair of codes differs.
    const QList<TextStyleEntry>& table = TextStyleTable();
    // The table has 13 entries over 12 codes. byCode keeps one picture per code, so the loop below
    // compares only distinct codes.
    ASSERT_EQ(table.size(), 13);
    std::map<int, QImage> byCode;
    for (const TextStyleEntry& e : table)
        byCode[e.code] = styledH(e.code);
    EXPECT_EQ(byCode.size(), 12u);
    // Starting b at std::next(a) visits each unordered pair of codes once.
    for (auto a = byCode.begin(); a != byCode.end(); ++a)
        for (auto b = std::next(a); b != byCode.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
}

// paintOnPage must hand each picture back in its own format, with the drawn line black and the
// rest still white.
TEST(DrawingPage, PicturesOfEveryDepthKeepTheirDepthAndColours) {
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_RGB555,
          QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage img = whitePicture(40, 30).convertToFormat(format);
        // The Indexed8 picture gets an explicit table of white, red and black, so black has an
        // exact entry; the table must then come back unchanged.
        if (format == QImage::Format_Indexed8)
            img = whitePicture(40, 30).convertToFormat(format,
                                                       {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0)});
        ImagingPage page{img, 0};
        ASSERT_TRUE(draw::paintOnPage(page, [](QPainter& p) {
            // A 3-pixel line along y = 10.5 from x = 5.5 to 30.5 covers (15, 10); (15, 20) lies
            // well clear of it.
            draw::drawLine(p, QPointF(5.5, 10.5), QPointF(30.5, 10.5), Qt::black, 3);
        }));
        EXPECT_EQ(page.image.format(), format);
        EXPECT_EQ(page.image.pixelColor(15, 10), QColor(Qt::black)) << format;
        EXPECT_EQ(page.image.pixelColor(15, 20), QColor(Qt::white)) << format;
        if (format == QImage::Format_Indexed8) {
            EXPECT_EQ(page.image.colorTable(), img.colorTable());
        }
    }
    ImagingPage empty;
    // paintOnPage refuses a default-constructed page and does not report success.
    EXPECT_FALSE(draw::paintOnPage(empty, [](QPainter&) {}));
}

TEST(DrawingDialogs, SizeBoxesReadTheLeadingNumber) {
    const struct {
        const char* text;
        double number;
    } cases[] = {{"99", 99}, {"12abc", 12}, {"abc", 0}, {"", 0}, {" 7.5", 7.5}, {"-5", 0}, {"123456", 9999}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingSizeNumber(QLatin1String(c.text)), c.number) << c.text;
    // A fraction does not change the text here: 346 and 346.5 both read 99, while 350 reads 100.
    EXPECT_EQ(sizeBoxText(346), QStringLiteral("99"));
    EXPECT_EQ(sizeBoxText(346.5), QStringLiteral("99"));
    EXPECT_EQ(sizeBoxText(350), QStringLiteral("100"));
    EXPECT_EQ(sizeBoxText(360), QStringLiteral("103"));
}
