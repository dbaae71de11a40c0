/*
 * Builds and runs the dialog that picks a shape, its height and width, its fill and border
 * colours, and its inner and outer band styles before the shape is drawn on the image. The chosen
 * values are kept in the drawing window's fields through m_window. The constructor lays out the
 * controls and Form_Load copies the fields into them. A change of list row, a size box losing
 * focus or a new colour redraws the preview. OKBtn_Click writes every choice back, sets the
 * crosshair pointer and runs the window's drawing-enable command before the dialog closes.
 */
#include "editing/addshape1.h"

#include "platform/widgets/designform.h"
#include "platform/system/errors.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_draw.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "core/guard.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

const DrawingDialog::Look LOOK = {"AddShape1", "Add Shape to Image",
                                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                                  8520, 5160};
// The stored size is the box's number times this.
constexpr double SIZE_FACTOR = 3.5;
// This is the largest number a size box can yield; leadingSizeNumber clamps its result to 0..9999.
constexpr double MAX_BOX_NUMBER = 9999;
// Where the preview places the shape, in preview pixels, and the band width in twips.
constexpr double PREVIEW_LEFT = 10;
constexpr double PREVIEW_TOP = 25;
constexpr double BAND_TWIPS = 10;

} // namespace

// Maps each shape name to its drawing code, sorted by name and built once. Several *_MAX entries
// share a code with another entry: CIRCLE_MAX has the same code as CIRCLE_270_RB.
const QList<ShapeEntry>& ShapeTable() {
    static const QList<ShapeEntry> table = {
        {"ARROW_B", 11003},
        {"ARROW_L", 11000},
        {"ARROW_MAX", 11014},
        {"ARROW_R", 11001},
        {"ARROW_T", 11002},
        {"ARROW2_L_AND_B", 11007},
        {"ARROW2_L_AND_R", 11004},
        {"ARROW2_L_AND_T", 11006},
        {"ARROW2_R_AND_B", 11009},
        {"ARROW2_R_AND_T", 11008},
        {"ARROW2_T_AND_B", 11005},
        {"ARROW3_L_AND_B_AND_R", 11012},
        {"ARROW3_L_AND_T_AND_B", 11013},
        {"ARROW3_L_AND_T_AND_R", 11010},
        {"ARROW3_T_AND_R_AND_B", 11011},
        {"ARROW4_L_AND_T_AND_R_AND_B", 11014},
        {"CIRCLE", 7000},
        {"CIRCLE_180_B", 7008},
        {"CIRCLE_180_L", 7005},
        {"CIRCLE_180_R", 7006},
        {"CIRCLE_180_T", 7007},
        {"CIRCLE_270_LB", 7010},
        {"CIRCLE_270_LT", 7009},
        {"CIRCLE_270_RB", 7012},
        {"CIRCLE_270_RT", 7011},
        {"CIRCLE_90_LB", 7002},
        {"CIRCLE_90_LT", 7001},
        {"CIRCLE_90_RB", 7004},
        {"CIRCLE_90_RT", 7003},
        {"CIRCLE_MAX", 7012},
        {"CROSS_LARGE", 10002},
        {"CROSS_MAX", 10002},
        {"CROSS_MEDIUM", 10001},
        {"CROSS_SMALL", 10000},
        {"DIAMOND", 6001},
        {"ELLIPSE", 8000},
        {"ELLIPSE_180_B", 8008},
        {"ELLIPSE_180_L", 8005},
        {"ELLIPSE_180_R", 8006},
        {"ELLIPSE_180_T", 8007},
        {"ELLIPSE_270_LB", 8010},
        {"ELLIPSE_270_LT", 8009},
        {"ELLIPSE_270_RB", 8012},
        {"ELLIPSE_270_RT", 8011},
        {"ELLIPSE_90_LB", 8002},
        {"ELLIPSE_90_LT", 8001},
        {"ELLIPSE_90_RB", 8004},
        {"ELLIPSE_90_RT", 8003},
        {"ELLIPSE_MAX", 8012},
        {"HEXAGON", 6003},
        {"LINE", 6004},
        {"OCTAGON", 6000},
        {"OTHER_MAX", 6005},
        {"PARALLELOGRAM_B", 3003},
        {"PARALLELOGRAM_L", 3000},
        {"PARALLELOGRAM_MAX", 3003},
        {"PARALLELOGRAM_R", 3001},
        {"PARALLELOGRAM_T", 3002},
        {"PENTAGON", 6002},
        {"RECTANGLE", 2000},
        {"RECTANGLE_MAX", 2001},
        {"RECTANGLE_ROUNDED", 2001},
        {"REGION", 6005},
        {"SQUARE", 1000},
        {"SQUARE_MAX", 1001},
        {"SQUARE_ROUNDED", 1001},
        {"STAR_MAX", 9005},
        {"STAR16", 9003},
        {"STAR24", 9004},
        {"STAR32", 9005},
        {"STAR4", 9000},
        {"STAR5", 9001},
        {"STAR8", 9002},
        {"TRAPEZOID_B", 4003},
        {"TRAPEZOID_L", 4000},
        {"TRAPEZOID_MAX", 4003},
        {"TRAPEZOID_R", 4001},
        {"TRAPEZOID_T", 4002},
        {"TRIANGLE_EQUILATERAL_B", 5003},
        {"TRIANGLE_EQUILATERAL_L", 5000},
        {"TRIANGLE_EQUILATERAL_R", 5001},
        {"TRIANGLE_EQUILATERAL_T", 5002},
        {"TRIANGLE_ISOSCELES_B", 5007},
        {"TRIANGLE_ISOSCELES_L", 5004},
        {"TRIANGLE_ISOSCELES_R", 5005},
        {"TRIANGLE_ISOSCELES_T", 5006},
        {"TRIANGLE_MAX", 5011},
        {"TRIANGLE_RIGHT_LB", 5009},
        {"TRIANGLE_RIGHT_LT", 5008},
        {"TRIANGLE_RIGHT_RB", 5011},
        {"TRIANGLE_RIGHT_RT", 5010},
    };
    return table;
}

double leadingSizeNumber(const QString& text) {
    // Reads the number at the start of the text, after any blanks, and ignores the rest: "12.5cm"
    // gives 12.5, and "abc" has no match and gives 0.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const double v = m.captured(1).toDouble();
    // An infinite value maps to 9999 when positive and to 0 when negative.
    if (!std::isfinite(v)) return v > 0 ? MAX_BOX_NUMBER : 0;
    // The value is clamped to the range, so "-5" gives 0 and "20000" gives 9999.
    return std::clamp(v, 0.0, MAX_BOX_NUMBER);
}

// Divides by 3.5, so a stored 350 shows as 100, which the tooltips read as 1 cm.
QString sizeBoxText(double stored) {
    // Rounded to even, so a typed number comes back as it was typed.
    return QString::number(roundHalfEven(stored / SIZE_FACTOR));
}

AddShape1::AddShape1(DrawingWindow window, QWidget* parent)
    : DrawingDialog(std::move(window), HELP_TOPIC, LOOK, parent) {
    using namespace design;
    Image1 = make<ImageView>(Frame1, QStringLiteral("Image1"), 120, 120, 3000, 2940);
    Image1->setScrollBars(false);
    Image1->setBorderStyle(1);
    makeLabel(0, 3240, 120, 3720, "Select Shape to Add to Image");
    List1 = make<QListWidget>(Frame1, QStringLiteral("List1"), 3240, 420, 3720, 2640);
    List1->setToolTip(QStringLiteral("Select Shape to place on Image"));
    // The names fit the list: no scroll bar across.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A buddy lets the label's mnemonic move the keyboard focus to the control.
    Label1[0]->setBuddy(List1);
    makeLabel(1, 7080, 120, 1320, "Height");
    Text1 << make<QLineEdit>(Frame1, QStringLiteral("Text1(0)"), 7080, 420, 1320, 315);
    Text1[0]->setToolTip(QStringLiteral("Enter Shape Height 100 = 1 cm"));
    makeLabel(2, 7080, 840, 1320, "Width");
    Text1 << make<QLineEdit>(Frame1, QStringLiteral("Text1(1)"), 7080, 1140, 1320, 315);
    Text1[1]->setToolTip(QStringLiteral("Enter Shape Width 100 = 1 cm"));
    Label1[1]->setBuddy(Text1[0]);
    Label1[2]->setBuddy(Text1[1]);
    makeLabel(5, 7080, 1560, 1320, "100 = 1 cm");
    makeLabel(3, 120, 3270, 2400, "Select Color for Shape");
    ShapeClrBtn = iconButton(Frame1, QStringLiteral("ShapeClrBtn"), 2625, 3195, 495, 435,
                             QStringLiteral("Select Color for Shape"), QString());
    makeLabel(4, 120, 3780, 2400, "Select Color for Border");
    BorderClrBtn = iconButton(Frame1, QStringLiteral("BorderClrBtn"), 2625, 3705, 495, 435,
                              QStringLiteral("Select Color for Shape Border"), QString());
    Frame2 << make<StyledFrame>(Frame1, QStringLiteral("Frame2(0)"), 3240, 3180, 2460, 1260);
    Frame2 << make<StyledFrame>(Frame1, QStringLiteral("Frame2(1)"), 5820, 3180, 2580, 1260);
    Frame2[0]->setTitle(QStringLiteral(" Inner Band Style "));
    Frame2[1]->setTitle(QStringLiteral("Outer Band Style"));
    const struct {
        const char* text;
        const char* inner;
        const char* outer;
    } options[] = {{"None", "2 D Look", "2 D Look"},
                   {"Raised", "Raise Inner Line on Shape", "Raise Outer Line on Shape"},
                   {"Indent", "Indent Inner Line on Shape", "Indent Outer Line on Shape"}};
    // The loop index is the band value that gets stored: 0 for None, 1 for Raised and 2 for
    // Indent.
    for (int i = 0; i < 3; ++i) {
        RDINSTYLE << captioned<StyledOptionButton>(Frame2[0], QStringLiteral("RDINSTYLE(%1)").arg(i), 120,
                                                   270 + i * 300, 1800, 285, QLatin1String(options[i].text),
                                                   QLatin1String(options[i].inner));
        RDOUTSTYLE << captioned<StyledOptionButton>(Frame2[1], QStringLiteral("RDOUTSTYLE(%1)").arg(i), 120,
                                                    270 + i * 300, 1920, 285, QLatin1String(options[i].text),
                                                    QLatin1String(options[i].outer));
        // A click rewrites the stored band from whichever option button is checked.
        connect(RDINSTYLE[i], &QRadioButton::clicked, this, &AddShape1::SetInnerBandStyle);
        connect(RDOUTSTYLE[i], &QRadioButton::clicked, this, &AddShape1::SetOuterBandStyle);
    }
    makeButtons({4080, 5632, 7185}, 4620, QStringLiteral("Select Shape to Place on Image"),
                QStringLiteral("Close Shape Selection Window without Drawing Text"),
                QStringLiteral("Help with Shape Selection Window"));
    // The dialog is fixed to the frame's size and cannot be resized.
    setFixedSize(Frame1->size());

    colorRow(ShapeClrBtn, "SHAPE_COLOR");
    colorRow(BorderClrBtn, "SHAPEBORDER_COLOR");
    connect(ShapeClrBtn, &QToolButton::clicked, this, &AddShape1::ShapeClrBtn_Click);
    connect(BorderClrBtn, &QToolButton::clicked, this, &AddShape1::BorderClrBtn_Click);
    connectCommon();
    Form_Load();
    // This is connected only after Form_Load has filled the list, so the filling draws no preview
    // while the dialog is hidden. The first preview is left to Form_Activate.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
}

void AddShape1::Form_Load() {
    guarded([&] { Text1[0]->setText(sizeBoxText(m_window.get("SHAPE_HEIGHT").toDouble())); });
    guarded([&] { Text1[1]->setText(sizeBoxText(m_window.get("SHAPE_WIDTH").toDouble())); });
    guarded([&] {
        const int inner = m_window.get("SHAPE_INRBAND").toInt(),
                  outer = m_window.get("SHAPE_OUTBAND").toInt();
        // A stored band outside 0..2 leaves all three options unchecked.
        if (inner >= 0 && inner < 3) RDINSTYLE[inner]->setChecked(true);
        if (outer >= 0 && outer < 3) RDOUTSTYLE[outer]->setChecked(true);
    });
    guarded([&] { FillShapeList(); });
    guarded([&] { showColorOnButtons(); });
    // Marks that the first activation, which draws the first preview, is still to come.
    FIRSTSHOW_FLG = true;
}

void AddShape1::FillShapeList() {
    fillList(List1, ShapeTable(), "SHAPE_INDEX");
}

void AddShape1::Form_Activate() {
    // Re-applies the theme on each activation. The afterColors hook draws the preview only on the
    // first activation and then clears the flag, so later activations keep the current preview.
    applyWindowTheme(this, AddShape1ThemeRow([this] {
                         if (!FIRSTSHOW_FLG) return;
                         List1_Click();
                         FIRSTSHOW_FLG = false;
                     }));
}

void AddShape1::List1_Click() {
    try {
        const QSize area = Image1->viewport()->size();
        // If the viewport has no size yet, no bitmap is made and nothing is drawn.
        if (area.isEmpty()) return;
        Image1->CreateBitmap(area.width(), area.height(), 24);
        const int row = List1->currentRow();
        // With no row selected, a new bitmap has already been made, but no shape is drawn on it.
        if (row < 0) return;
        const int code = List1->item(row)->data(Qt::UserRole).toInt();
        // The shape at its size on the screen, made smaller only where it would leave the preview.
        double w = m_window.get("SHAPE_WIDTH").toDouble() / TWIPS_PER_PIXEL;
        double h = m_window.get("SHAPE_HEIGHT").toDouble() / TWIPS_PER_PIXEL;
        // Across, the room is the viewport less 10 pixels on each side; down, it is the viewport
        // less 25 at the top and 10 at the bottom.
        const double roomW = area.width() - 2 * PREVIEW_LEFT,
                     roomH = area.height() - PREVIEW_TOP - PREVIEW_LEFT;
        // One factor for both sides keeps the shape's proportions, and the cap at 1.0 means a
        // small shape is never enlarged. For w = 400, h = 200, roomW = 280 and roomH = 215, the
        // factor is min(1, 0.7, 1.075) = 0.7, which gives 280 by 140. A side of zero or less keeps
        // a factor of 1.
        const double shrink = std::min({1.0, w > 0 ? roomW / w : 1.0, h > 0 ? roomH / h : 1.0});
        w *= shrink;
        h *= shrink;
        const QPalette pal = palette();
        draw::ShapeStyle style;
        style.fill = toQColor(colorField("SHAPE_COLOR"), pal);
        style.border = toQColor(colorField("SHAPEBORDER_COLOR"), pal);
        style.light = pal.color(QPalette::Light);
        style.dark = pal.color(QPalette::Dark);
        style.innerBand = m_window.get("SHAPE_INRBAND").toInt();
        style.outerBand = m_window.get("SHAPE_OUTBAND").toInt();
        style.borderWidth = 1;
        // The band is 10 twips wide, but at least one pixel.
        style.bandWidth = std::max(1.0, BAND_TWIPS / TWIPS_PER_PIXEL);
        draw::paintOnBitmap(Image1->bitmap(), [&](QPainter& p) {
            // A false result from drawShape becomes error 20013, which the handler below shows.
            if (!draw::drawShape(p, code, QRectF(PREVIEW_LEFT, PREVIEW_TOP, w, h), style))
                throw KvError(20013, QStringLiteral("Invalid parameter passed"));
        });
    } catch (const KvError& e) {
        // Errors are shown here rather than passed on, because this runs from signal connections
        // and from focus events.
        MsgBox(QStringLiteral("Error -  %1 %2").arg(e.number()).arg(e.description()));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()));
    }
}

void AddShape1::storeSize(int index) {
    const double n = leadingSizeNumber(Text1[index]->text());
    // Height is stored as the plain product and width as a rounded whole number: a typed 10.3
    // stores a height of 36.05 and a width of 36.
    if (index == 0)
        m_window.set("SHAPE_HEIGHT", n * SIZE_FACTOR);
    else
        m_window.set("SHAPE_WIDTH", static_cast<int>(roundHalfEven(n * SIZE_FACTOR)));
}

void AddShape1::Text1_LostFocus(int index) {
    guarded([&] { storeSize(index); });
    // The redraw runs outside guarded because List1_Click reports its own errors.
    List1_Click();
}

// The preview is redrawn only when chooseColor returns true.
void AddShape1::colorButton(const char* field, const QString& title) {
    // The preview follows the colour chosen.
    if (chooseColor(field, title)) List1_Click();
}

void AddShape1::ShapeClrBtn_Click() {
    colorButton("SHAPE_COLOR", QStringLiteral("Select Color for Object"));
}

void AddShape1::BorderClrBtn_Click() {
    colorButton("SHAPEBORDER_COLOR", QStringLiteral("Select Color for Object Border"));
}

void AddShape1::SetInnerBandStyle() {
    // Stores the index of the checked button; with none checked, the stored value stays as it was.
    for (int i = 0; i < 3; ++i)
        if (RDINSTYLE[i]->isChecked()) m_window.set("SHAPE_INRBAND", i);
}

void AddShape1::SetOuterBandStyle() {
    for (int i = 0; i < 3; ++i)
        if (RDOUTSTYLE[i]->isChecked()) m_window.set("SHAPE_OUTBAND", i);
}

void AddShape1::OKBtn_Click() {
    // With no selection, currentRow is -1 and falls back to row 0, the first table entry.
    const int row = std::max(0, List1->currentRow());
    // The row indexes ShapeTable directly, so the list must hold the table's entries in the same
    // order. For a row past the end, value() gives a default-constructed entry.
    m_window.set("SHAPE", ShapeTable().value(row).code);
    // The boxes and options are read again here because a box that still has focus has not yet
    // stored its number on focus-out.
    storeSize(0);
    storeSize(1);
    SetInnerBandStyle();
    SetOuterBandStyle();
    // Saved as SHAPE_INDEX, the field FillShapeList passes to fillList.
    m_window.set("SHAPE_INDEX", row);
    // The pointer setter is optional; without it, the pointer stays as it was.
    if (m_window.setPicturePointer) m_window.setPicturePointer(POINTER_CROSS);
    m_window.run("mnuDrawEnable_Click");
    accept();
}

bool AddShape1::eventFilter(QObject* watched, QEvent* event) {
    // When dialogKey takes the event and calls OK or Help, it is consumed here.
    if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
    if (event->type() == QEvent::FocusOut) {
        // When focus leaves a size box, its number is stored and the preview is redrawn. The
        // isVisible check skips focus changes while the dialog is hidden.
        for (int i = 0; i < Text1.size(); ++i)
            if (watched == Text1[i] && isVisible()) Text1_LostFocus(i);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
