// The program's own coloured controls and the colour/bold helpers for plain Qt controls.
#include "platform/widgets/shellviews.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Colours with no channel in common, so each pixel tells where it came from.
const VbColor BACK = rgbColor(0, 128, 0);
const VbColor TEXT = rgbColor(0, 0, 255);
const VbColor END = rgbColor(255, 255, 0);

// Fills the image with magenta before rendering, so any pixel the widget leaves unpainted matches
// none of the test colours and breaks the exact pixel counts. The image is scaled by dpr while its
// device pixel ratio is set, so the widget still paints in logical coordinates: a 200x50 label at
// dpr 2.0 gives a 400x100 image.
QImage render(QWidget* w, qreal dpr = 1.0) {
    QImage img(w->size() * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::magenta);
    w->render(&img);
    return img;
}

// Counts exact matches only. A Format_RGB32 pixel reads back as opaque and QColor::rgb() is opaque
// too, so the comparison works, but any blended edge pixel is missed. That is why the label tests
// use useCrispFont.
int countColor(const QImage& img, const QColor& c) {
    int n = 0;
    const QRgb want = c.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == want) ++n;
    return n;
}

// Returns the mean position of every pixel of colour c. For example, matches at (2,3) and (4,5)
// give (3,4). With no match it returns (-1,-1), which makes the relief comparisons that follow
// fail instead of dividing by zero.
QPointF centroid(const QImage& img, const QColor& c) {
    double sx = 0, sy = 0;
    int n = 0;
    const QRgb want = c.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == want) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Glyph edges without antialiasing, so every pixel is exactly one of the painted colours.
void useCrispFont(QWidget* w, int pixelSize = 22) {
    // A pixel size fixes glyph height independently of the screen's DPI, so widths, hints and
    // pixel counts compare the same from one machine to another.
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoAntialias);
    w->setFont(f);
}

// Builds a 200x50 label with centred text in the test colours and the given 3-D style (one of the
// Text* values). The caller owns it. Every relief test builds its labels here, so their pictures
// differ only in style and bold.
std::unique_ptr<StyledLabel> crispLabel(int textStyle, bool bold = false) {
    auto label = std::make_unique<StyledLabel>(QStringLiteral("Heavy Wide"));
    useCrispFont(label.get());
    label->setBackColor(BACK);
    label->setTextColor(TEXT);
    label->setBold(bold);
    label->setTextStyle3D(textStyle);
    label->setAlignment(Qt::AlignCenter);
    label->resize(200, 50);
    return label;
}

// ---- settings accepted and reported by every kind ----

struct KindCase {
    // The name becomes the test name; the make lambda returns a new widget that the caller must
    // delete.
    const char* name;
    std::function<QWidget*()> make;
    // Whether this kind accepts a gradient end colour; setGradientEndColor is expected to return
    // exactly this value.
    bool gradient;
    // Whether this kind accepts the 3-D text styles 0..4; kinds without them report style 0
    // whatever they are given.
    bool style3D;
};

// Only the label and the text button take both a gradient and a 3-D style. The panel takes only a
// gradient, and the frame, check box and option button take only a 3-D style.
const KindCase KINDS[] = {
    {"label", [] { return new StyledLabel(QStringLiteral("Files:")); }, true, true},
    {"panel", [] { return new GradientPanel; }, true, false},
    {"text button", [] { return new TextButton(QStringLiteral("OK")); }, true, true},
    {"frame", [] { return new StyledFrame(QStringLiteral("Options")); }, false, true},
    {"check box", [] { return new StyledCheckBox(QStringLiteral("Loop")); }, false, true},
    {"option button", [] { return new StyledOptionButton(QStringLiteral("Fade")); }, false, true},
};

class StyledKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(StyledKindTest, AcceptsAndReportsItsSettings) {
    std::unique_ptr<QWidget> w(GetParam().make());
    // style::styled gives the common StyledControl view of a widget. Every kind in KINDS must
    // provide one.
    StyledControl* s = style::styled(w.get());
    ASSERT_NE(s, nullptr);

    // Colour setters succeed on every kind. The stored value keeps red in the low byte: 0x123456
    // reads back as QColor(0x56, 0x34, 0x12).
    EXPECT_TRUE(s->setBackColor(0x123456));
    EXPECT_TRUE(s->setTextColor(systemColor(8)));
    EXPECT_EQ(s->backColor(), 0x123456);
    EXPECT_EQ(s->textColor(), systemColor(8));
    EXPECT_EQ(s->backQColor(), QColor(0x56, 0x34, 0x12));
    // textColor keeps the systemColor value as given, but textQColor turns it into the application
    // palette's Text colour when it is read.
    EXPECT_EQ(s->textQColor(), QApplication::palette().color(QPalette::Text)); // system colours resolve late

    EXPECT_FALSE(s->bold());
    s->setBold(true);
    EXPECT_TRUE(s->bold());
    s->setBold(false);
    EXPECT_FALSE(s->bold());

    // A fresh control has no gradient end. gradientEndColor then falls back to the current back
    // colour, 0x123456 here.
    EXPECT_FALSE(s->hasGradientEnd());
    EXPECT_EQ(s->gradientEndColor(), 0x123456); // no gradient: the back colour throughout
    // For a kind without gradients, the call returns false and the fallback to the back colour
    // stays in place.
    EXPECT_EQ(s->setGradientEndColor(0xABCDEF), GetParam().gradient);
    EXPECT_EQ(s->hasGradientEnd(), GetParam().gradient);
    EXPECT_EQ(s->gradientEndColor(), GetParam().gradient ? 0xABCDEF : 0x123456);

    // Each of the styles 0..4 is accepted by a 3-D kind and read back unchanged. The other kinds
    // return false and keep reporting 0.
    for (int style = 0; style <= 4; ++style) {
        EXPECT_EQ(s->setTextStyle3D(style), GetParam().style3D);
        EXPECT_EQ(s->textStyle3D(), GetParam().style3D ? style : 0);
    }
    // Outside 0..4 the control refuses the value and keeps its own.
    EXPECT_FALSE(s->setTextStyle3D(5));
    EXPECT_FALSE(s->setTextStyle3D(-1));
    // The loop's last accepted style was 4, so 4 surviving both refusals shows the refused values
    // left the setting alone.
    EXPECT_EQ(s->textStyle3D(), GetParam().style3D ? 4 : 0);

    // The generic helpers reach the same settings.
    style::setColors(w.get(), 0x010203, 0x040506);
    EXPECT_EQ(s->backColor(), 0x010203);
    EXPECT_EQ(s->textColor(), 0x040506);
    EXPECT_EQ(style::backColor(w.get()), QColor(3, 2, 1));
    EXPECT_EQ(style::textColor(w.get()), QColor(6, 5, 4));
    style::setBold(w.get(), true);
    EXPECT_TRUE(style::isBold(w.get()));
    // The helpers' return values mirror what the kind supports, the same as calling the control
    // directly.
    EXPECT_EQ(style::setTextStyle3D(w.get(), 1), GetParam().style3D);
    EXPECT_EQ(style::setGradientEndColor(w.get(), 0x0A0B0C), GetParam().gradient);

    // Called on every kind, including those that refused a gradient; either way hasGradientEnd
    // must then be false.
    s->clearGradientEnd();
    EXPECT_FALSE(s->hasGradientEnd());
}

// gtest parameter names may only hold letters, digits and underscores, so the spaces in the kind
// names are replaced.
INSTANTIATE_TEST_SUITE_P(Kinds, StyledKindTest, ::testing::ValuesIn(KINDS), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

// Qt passes a parent's palette and font on to its children. The test shows the panel's colours and
// bold stay on the panel itself: the child label's palette and font stay exactly as they were.
TEST(StyledControls, ColoursDoNotGoThroughThePalette) {
    // A container's colours must not reach the controls inside it.
    GradientPanel panel;
    auto* child = new QLabel(QStringLiteral("icon"), &panel);
    const QPalette before = child->palette();
    const QFont fontBefore = child->font();
    panel.setBackColor(0x0000FF);
    panel.setTextColor(0x00FF00);
    panel.setBold(true);
    EXPECT_EQ(child->palette(), before);
    EXPECT_EQ(child->font(), fontBefore);
    EXPECT_FALSE(child->font().bold());

    StyledFrame frame(QStringLiteral("Frame"));
    auto* inner = new QPushButton(QStringLiteral("x"), &frame);
    frame.setBold(true);
    frame.setBackColor(0x00FFFF);
    EXPECT_TRUE(frame.bold());
    EXPECT_FALSE(inner->font().bold());
    // The frame's back colour must not reach the inner button's Button role, which still equals
    // the application default.
    EXPECT_EQ(inner->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
}

// Bold widens the size hint by some amount. The heavy raised style adds exactly 4 pixels to both
// the width and the height of the flat hint.
TEST(StyledControls, BoldAndHeavyReliefWidenTheLabel) {
    auto plain = crispLabel(TextFlat);
    auto bold = crispLabel(TextFlat, true);
    auto heavy = crispLabel(TextRaisedHeavy);
    EXPECT_GT(bold->sizeHint().width(), plain->sizeHint().width());
    EXPECT_EQ(heavy->sizeHint(), plain->sizeHint() + QSize(4, 4));
    EXPECT_TRUE(bold->font().bold());
    // Bold shows: more text pixels.
    EXPECT_GT(countColor(render(bold.get()), toQColor(TEXT)),
              countColor(render(plain.get()), toQColor(TEXT)));
}

// ---- 3-D text styles ----

TEST(Relief, FlatTextHasNoRelief) {
    // With the flat style, the image should hold only back and text pixels. Their counts must add
    // up to 200*50, leaving no magenta and no relief shade.
    auto label = crispLabel(TextFlat);
    const QImage img = render(label.get());
    const QColor back = toQColor(BACK);
    const int text = countColor(img, toQColor(TEXT));
    EXPECT_GT(text, 50);
    EXPECT_EQ(countColor(img, back) + text, img.width() * img.height()); // nothing but back and text
}

struct ReliefCase {
    int style;
    bool raised;
    bool heavy;
};

class ReliefTest : public ::testing::TestWithParam<ReliefCase> {};

// Raised text puts the light copy above and left of the dark one; lowered text puts it below and
// right. The test compares the centroids of the two shades.
TEST_P(ReliefTest, LightAndDarkCopiesSitOnTheirSides) {
    const ReliefCase c = GetParam();
    auto label = crispLabel(c.style);
    const QImage img = render(label.get());
    const QColor back = toQColor(BACK);
    const QColor light = style::reliefLight(back);
    const QColor dark = style::reliefDark(back, c.heavy);
    EXPECT_GT(countColor(img, light), 20);
    EXPECT_GT(countColor(img, dark), 20);
    // Light and heavy weights use different dark shades, so the other weight's dark shade must not
    // appear at all.
    EXPECT_EQ(countColor(img, style::reliefDark(back, !c.heavy)), 0);
    const QPointF l = centroid(img, light);
    const QPointF d = centroid(img, dark);
    if (c.raised) {
        EXPECT_LT(l.x(), d.x());
        EXPECT_LT(l.y(), d.y());
    } else {
        EXPECT_GT(l.x(), d.x());
        EXPECT_GT(l.y(), d.y());
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ReliefTest,
                         ::testing::Values(ReliefCase{TextRaisedLight, true, false},
                                           ReliefCase{TextRaisedHeavy, true, true},
                                           ReliefCase{TextLoweredLight, false, false},
                                           ReliefCase{TextLoweredHeavy, false, true}));

// For both the raised and the lowered pair, the heavy style must paint more of its dark shade than
// the light style paints of its own.
TEST(Relief, HeavyShadesMoreThanLight) {
    const QColor back = toQColor(BACK);
    for (auto [lightStyle, heavyStyle] :
         {std::pair{TextRaisedLight, TextRaisedHeavy}, std::pair{TextLoweredLight, TextLoweredHeavy}}) {
        const QImage light = render(crispLabel(lightStyle).get());
        const QImage heavy = render(crispLabel(heavyStyle).get());
        EXPECT_GT(countColor(heavy, style::reliefDark(back, true)),
                  countColor(light, style::reliefDark(back, false)))
            << lightStyle;
    }
}

// Every kind with a 3-D style draws its caption with it: five styles, five different pictures.
TEST(Relief, EveryStyleLooksDifferentOnEveryKind) {
    // Style 0 must show no light relief shade. Each of styles 1..4 must show more than 10 such
    // pixels, and all ten pairs of the five pictures must differ.
    for (const KindCase& k : KINDS) {
        if (!k.style3D) continue;
        std::unique_ptr<QWidget> w(k.make());
        useCrispFont(w.get());
        w->resize(180, 48);
        StyledControl* s = style::styled(w.get());
        s->setBackColor(rgbColor(40, 100, 160));
        s->setTextColor(rgbColor(250, 20, 20));
        std::vector<QImage> images;
        for (int st = 0; st <= 4; ++st) {
            s->setTextStyle3D(st);
            images.push_back(render(w.get()));
        }
        const QColor light = style::reliefLight(QColor(40, 100, 160));
        EXPECT_EQ(countColor(images[0], light), 0) << k.name;
        for (int a = 0; a < 5; ++a) {
            if (a > 0) {
                EXPECT_GT(countColor(images[a], light), 10) << k.name << " style " << a;
            }
            for (int b = a + 1; b < 5; ++b)
                EXPECT_NE(images[a], images[b]) << k.name << " " << a << "/" << b;
        }
    }
}

// At device pixel ratio 2.0 the 200x50 label renders to 400x100. Flat text still has no light
// shade, and the raised light style still paints more than 40 light pixels.
TEST(Relief, ReliefAtDoubleDensity) {
    const QColor back = toQColor(BACK);
    const QImage flat = render(crispLabel(TextFlat).get(), 2.0);
    const QImage raised = render(crispLabel(TextRaisedLight).get(), 2.0);
    EXPECT_EQ(flat.size(), QSize(400, 100));
    EXPECT_EQ(countColor(flat, style::reliefLight(back)), 0);
    EXPECT_GT(countColor(raised, style::reliefLight(back)), 40);
}

// Setting the values the label already holds must not change its picture: a second render is
// pixel-identical to the first.
TEST(StyledControls, PaintingTwiceWithTheSameSettingsLooksTheSame) {
    auto label = crispLabel(TextLoweredHeavy, true);
    const QImage first = render(label.get());
    label->setBackColor(BACK);
    label->setTextColor(TEXT);
    label->setBold(true);
    label->setTextStyle3D(TextLoweredHeavy);
    EXPECT_EQ(render(label.get()), first);
}

// A disabled caption shows neither the text colour nor the light-weight dark shade, yet more than
// 50 pixels differ from the back colour, so the caption is still drawn in other colours.
TEST(StyledControls, DisabledCaptionIsEtched) {
    auto label = crispLabel(TextRaisedLight);
    label->setEnabled(false);
    const QImage img = render(label.get());
    EXPECT_EQ(countColor(img, toQColor(TEXT)), 0);
    EXPECT_EQ(countColor(img, style::reliefDark(toQColor(BACK), false)), 0);
    EXPECT_GT(img.width() * img.height() - countColor(img, toQColor(BACK)), 50);
}

// ---- gradients ----

TEST(Gradient, RunsFromBackColourAtTheTopToTheEndAtTheBottom) {
    // Both the label and the panel are 60x100, so 6000 back pixels means the flat fill covers
    // everything. With END set, the top row must be within 8 (summed channel difference) of the
    // back colour and the bottom row within 8 of END. Equal left and right pixels in row 50 mean
    // the gradient is vertical.
    StyledLabel label;
    GradientPanel panel;
    for (QWidget* w : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&panel)}) {
        StyledControl* s = style::styled(w);
        w->resize(60, 100);
        s->setBackColor(BACK);
        const QImage flat = render(w);
        EXPECT_EQ(countColor(flat, toQColor(BACK)), 6000);
        s->setGradientEndColor(END);
        const QImage grad = render(w);
        const QColor top = grad.pixelColor(30, 0);
        const QColor bottom = grad.pixelColor(30, 99);
        EXPECT_LE(std::abs(top.red() - 0) + std::abs(top.green() - 128), 8);
        EXPECT_LE(std::abs(bottom.red() - 255) + std::abs(bottom.green() - 255) + bottom.blue(), 8);
        EXPECT_EQ(grad.pixelColor(0, 50), grad.pixelColor(59, 50)); // vertical: rows are even
    }
}

// ---- text button ----

TEST(TextButtonLook, CheckedDrawsSunkenLikePressed) {
    // The button goes from grey 200 at the top to white at the bottom. Checked and pressed must
    // draw identically, and releasing both must restore the up picture. qGray shows the up button
    // darker at y 4 than at y 27, and the checked button the other way round.
    TextButton b(QStringLiteral("Slides"));
    b.resize(120, 32);
    b.setBackColor(rgbColor(200, 200, 200));
    b.setGradientEndColor(rgbColor(255, 255, 255));
    b.setTextColor(0);
    b.setCheckable(true);
    const QImage up = render(&b);
    b.setChecked(true);
    const QImage checked = render(&b);
    b.setChecked(false);
    b.setDown(true);
    const QImage pressed = render(&b);
    b.setDown(false);
    EXPECT_NE(up, checked);
    EXPECT_EQ(checked, pressed);
    EXPECT_EQ(render(&b), up);
    // Sunken: the gradient runs the other way round.
    EXPECT_LT(qGray(up.pixel(60, 4)), qGray(up.pixel(60, 27)));
    EXPECT_GT(qGray(checked.pixel(60, 4)), qGray(checked.pixel(60, 27)));
}

// A red caption shows more than 20 red pixels while enabled and none once disabled.
TEST(TextButtonLook, DisabledHasNoTextColour) {
    TextButton b(QStringLiteral("Print"));
    useCrispFont(&b);
    b.resize(120, 40);
    b.setBackColor(rgbColor(200, 200, 200));
    b.setTextColor(rgbColor(255, 0, 0));
    EXPECT_GT(countColor(render(&b), Qt::red), 20);
    b.setEnabled(false);
    EXPECT_EQ(countColor(render(&b), Qt::red), 0);
}

// The text button still emits QPushButton::clicked once per click() and keeps the default-button
// flag.
TEST(TextButtonLook, ClicksAndDefaultsAsAPushButton) {
    TextButton b(QStringLiteral("&Apply"));
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++clicks; });
    b.click();
    EXPECT_EQ(clicks, 1);
    b.setDefault(true);
    EXPECT_TRUE(b.isDefault());
}

// ---- frame, check box, option button behave as their Qt kinds ----

void clickAt(QWidget* w, QPoint pos) {
    // On release the button state is NoButton, because the left button is no longer held.
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers each event at once, so the check state can be read straight after clickAt
    // returns.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

TEST(ToggleControls, StillToggleAndStayExclusive) {
    QWidget host;
    auto* check = new StyledCheckBox(QStringLiteral("Loop"), &host);
    check->resize(check->sizeHint());
    QStyleOptionButton opt;
    opt.initFrom(check);
    // The indicator rectangle comes from the widget's own style, so the click lands on the box
    // whatever style is active.
    const QRect ind = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, check);
    clickAt(check, ind.center());
    EXPECT_TRUE(check->isChecked());
    clickAt(check, ind.center());
    EXPECT_FALSE(check->isChecked());

    // Both option buttons share the parent host. Clicking B must check it and uncheck A.
    auto* a = new StyledOptionButton(QStringLiteral("A"), &host);
    auto* b = new StyledOptionButton(QStringLiteral("B"), &host);
    a->setChecked(true);
    b->click();
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());

    // A checkable frame acts as a Qt group box: its checked state enables or disables the widgets
    // inside it.
    StyledFrame frame(QStringLiteral("Group"));
    frame.setCheckable(true);
    frame.setChecked(false);
    auto* inside = new QPushButton(&frame);
    EXPECT_FALSE(inside->isEnabled()); // an unchecked checkable group disables its contents
    frame.setChecked(true);
    EXPECT_TRUE(inside->isEnabled());
}

// Checking the box must change its picture on a fixed back colour.
TEST(ToggleControls, CheckedAndUncheckedDiffer) {
    StyledCheckBox check(QStringLiteral("Omit zip"));
    check.resize(150, 30);
    check.setBackColor(BACK);
    const QImage off = render(&check);
    check.setChecked(true);
    EXPECT_NE(render(&check), off);
}

// ---- plain Qt controls ----

struct PlainCase {
    const char* name;
    std::function<QWidget*()> make;
    // For item views and edit fields the back colour shows in Base; for window-like controls it
    // shows in Window; for push buttons it shows in Button.
    QPalette::ColorRole back; // the role that shows the back colour
    QPalette::ColorRole text;
    // The widget whose palette holds them (a compound control's inner widget).
    std::function<QWidget*(QWidget*)> shows = [](QWidget* w) { return w; };
};

// For the tab strip and the shell file list, shows returns the inner tab bar or detail view, whose
// palette holds the colours.
const PlainCase PLAIN[] = {
    {"list box", [] { return new QListWidget; }, QPalette::Base, QPalette::Text},
    {"tree view", [] { return new QTreeView; }, QPalette::Base, QPalette::Text},
    {"text box", [] { return new QLineEdit; }, QPalette::Base, QPalette::Text},
    {"combo box", [] { return new QComboBox; }, QPalette::Base, QPalette::Text},
    {"tab bar", [] { return new QTabBar; }, QPalette::Window, QPalette::WindowText},
    {"tool bar", [] { return new QToolBar; }, QPalette::Window, QPalette::WindowText},
    {"plain label", [] { return new QLabel(QStringLiteral("x")); }, QPalette::Window, QPalette::WindowText},
    {"command button", [] { return new QPushButton(QStringLiteral("x")); }, QPalette::Button,
     QPalette::ButtonText},
    {"tab strip", [] { return new TabStrip; }, QPalette::Window, QPalette::WindowText,
     [](QWidget* w) -> QWidget* { return static_cast<TabStrip*>(w)->tabBar(); }},
    {"shell file list", [] { return new ShellList; }, QPalette::Base, QPalette::Text,
     [](QWidget* w) -> QWidget* { return static_cast<ShellList*>(w)->detailView(); }},
};

class PlainControlTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainControlTest, TakesColoursAndBoldIdempotently) {
    const PlainCase& c = GetParam();
    std::unique_ptr<QWidget> w(c.make());
    QWidget* shows = c.shows(w.get());
    // The disabled text colour is saved before styling. setColors may only change the Active and
    // Inactive roles, so disabled text keeps its usual look.
    const QColor disabledText = shows->palette().color(QPalette::Disabled, c.text);

    style::setColors(w.get(), rgbColor(10, 20, 30), rgbColor(200, 100, 50));
    style::setBold(w.get(), true);
    EXPECT_EQ(shows->palette().color(QPalette::Active, c.back), QColor(10, 20, 30));
    EXPECT_EQ(shows->palette().color(QPalette::Inactive, c.back), QColor(10, 20, 30));
    EXPECT_EQ(shows->palette().color(QPalette::Active, c.text), QColor(200, 100, 50));
    EXPECT_EQ(shows->palette().color(QPalette::Disabled, c.text), disabledText); // disabled still looks it
    EXPECT_TRUE(shows->font().bold());
    EXPECT_EQ(style::backColor(w.get()), QColor(10, 20, 30));
    EXPECT_EQ(style::textColor(w.get()), QColor(200, 100, 50));
    EXPECT_TRUE(style::isBold(w.get()));
    // Plain controls refuse both the gradient and the 3-D style, and say so with false.
    EXPECT_FALSE(style::setGradientEndColor(w.get(), 0));
    EXPECT_FALSE(style::setTextStyle3D(w.get(), 2));

    // A second identical call must change nothing, including the palette's resolve mask, which
    // records the roles set explicitly, and the auto-fill flag.
    const QPalette pal = shows->palette();
    const QFont font = shows->font();
    const bool fill = shows->autoFillBackground();
    style::setColors(w.get(), rgbColor(10, 20, 30), rgbColor(200, 100, 50));
    style::setBold(w.get(), true);
    EXPECT_EQ(shows->palette(), pal);
    EXPECT_EQ(shows->palette().resolveMask(), pal.resolveMask());
    EXPECT_EQ(shows->font(), font);
    EXPECT_EQ(shows->autoFillBackground(), fill);

    style::setBold(w.get(), false);
    EXPECT_FALSE(style::isBold(w.get()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlainControlTest, ::testing::ValuesIn(PLAIN), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

// Colouring and bolding the strip must reach its tab bar but not a label on a tab's panel. The tab
// bar fills its background so the Window colour actually shows.
TEST(PlainControls, TabStripColoursOnlyItsTabs) {
    TabStrip strip;
    auto* panel = new QWidget;
    auto* label = new QLabel(QStringLiteral("on the panel"), panel);
    strip.addTab(QStringLiteral("Open"), QStringLiteral("Open"), QString(), panel);
    const QPalette before = label->palette();
    style::setColors(&strip, rgbColor(1, 2, 3), rgbColor(4, 5, 6));
    style::setBold(&strip, true);
    EXPECT_EQ(label->palette(), before);
    EXPECT_FALSE(label->font().bold());
    EXPECT_TRUE(strip.tabBar()->autoFillBackground());
}

// The shell list has an icon view and a detail view, and both must receive Base and Text from one
// setColors call.
TEST(PlainControls, ShellFileListColoursBothViews) {
    ShellList list;
    style::setColors(&list, rgbColor(1, 2, 3), rgbColor(4, 5, 6));
    for (QWidget* v : {static_cast<QWidget*>(list.iconView()), static_cast<QWidget*>(list.detailView())}) {
        EXPECT_EQ(v->palette().color(QPalette::Base), QColor(1, 2, 3));
        EXPECT_EQ(v->palette().color(QPalette::Text), QColor(4, 5, 6));
    }
}

// System colours are kept as they are given and resolved against the application palette when read
// back: here systemColor(5) gives Base and systemColor(8) gives Text.
TEST(PlainControls, SystemColoursResolveAgainstTheApplicationPalette) {
    QLineEdit box;
    style::setColors(&box, systemColor(5), systemColor(8));
    EXPECT_EQ(style::backColor(&box), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(style::textColor(&box), QApplication::palette().color(QPalette::Text));
}

// A null widget is ignored. The setters do nothing, the calls that report success return false,
// and isBold reports false.
TEST(PlainControls, NullWidgetIsIgnored) {
    style::setColors(nullptr, 0, 0);
    style::setBold(nullptr, true);
    EXPECT_FALSE(style::setTextStyle3D(nullptr, 1));
    EXPECT_FALSE(style::setGradientEndColor(nullptr, 1));
    EXPECT_FALSE(style::isBold(nullptr));
}

} // namespace
