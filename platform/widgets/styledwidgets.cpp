/*
 * Gives Qt controls settable back and text colours, a vertical gradient, bold captions and a
 * raised or lowered 3D caption. StyledControl keeps those settings for its host widget and paints
 * backgrounds and captions for it. The label, panel, button, frame, check box and option button
 * classes pair a Qt widget with StyledControl and paint themselves through it. The style namespace
 * applies the same settings to any widget: a StyledControl gets them directly, and any other
 * widget gets them through palette roles and fonts on the widgets that actually draw it.
 */
#include "platform/widgets/styledwidgets.h"

#include "platform/widgets/shellviews.h"
#include "platform/widgets/tabstrip.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <algorithm>
#include <vector>

namespace kv {

namespace {

// Blends per channel with rounding: t 0 gives a and t 1 gives b. For example, red 200 toward 0 at
// t 0.45 gives 110. The result is always opaque, because alpha is not carried over.
QColor mix(const QColor& a, const QColor& b, double t) {
    auto ch = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

bool isLight(const QColor& c) {
    // Decides by qGray's weighted brightness, so a pure yellow counts as light even though its
    // blue channel is 0.
    return qGray(c.rgb()) >= 128;
}

// A disabled face: the colour with most of its saturation taken away.
QColor faded(const QColor& c) {
    // Moves 70% of the way to the colour's own grey, so 30% of its distance from grey remains.
    return mix(c, QColor(qGray(c.rgb()), qGray(c.rgb()), qGray(c.rgb())), 0.7);
}

void setFontBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f); // a font equal to the one set changes nothing
}

} // namespace

// ---- StyledControl ----

StyledControl::StyledControl(QWidget* self, unsigned caps, BoldIn boldIn, VbColor back, VbColor text)
    : m_self(self), m_caps(caps), m_boldIn(boldIn), m_back(back), m_text(text) {}

StyledControl::~StyledControl() = default;

void StyledControl::changed(bool geometry) {
    // Every change repaints. Only changes that alter the size hint also ask the layout to measure
    // again.
    m_self->update();
    if (geometry) m_self->updateGeometry();
}

bool StyledControl::setBackColor(VbColor c) {
    // Setting the colour already held repaints nothing. The call still succeeds, as colours are
    // accepted by every control.
    if (c != m_back) {
        m_back = c;
        changed(false);
    }
    return true;
}

bool StyledControl::setTextColor(VbColor c) {
    if (c != m_text) {
        m_text = c;
        changed(false);
    }
    return true;
}

bool StyledControl::setGradientEndColor(VbColor c) {
    // A control whose capabilities leave out the gradient refuses the end colour and returns
    // false.
    if (!acceptsGradientEnd()) return false;
    if (m_gradientEnd != c) {
        m_gradientEnd = c;
        changed(false);
    }
    return true;
}

void StyledControl::clearGradientEnd() {
    // Clearing an unset end colour changes nothing and repaints nothing.
    if (!m_gradientEnd) return;
    m_gradientEnd.reset();
    changed(false);
}

bool StyledControl::bold() const {
    // With BoldIn::Font the boldness lives in the widget's own font. With BoldIn::Caption it is
    // held in m_bold and reaches only captionFont.
    return m_boldIn == BoldIn::Font ? m_self->font().bold() : m_bold;
}

void StyledControl::setBold(bool on) {
    if (m_boldIn == BoldIn::Font) {
        setFontBold(m_self, on);
        return;
    }
    if (m_bold == on) return;
    m_bold = on;
    // A bold caption is wider, so the geometry is updated too.
    changed(true);
}

bool StyledControl::setTextStyle3D(int s) {
    // Values outside TextFlat..TextLoweredHeavy are refused, as is any value on a control without
    // the 3D capability.
    if (!acceptsTextStyle3D() || s < TextFlat || s > TextLoweredHeavy) return false;
    if (s != m_textStyle) {
        const int oldExtent = reliefExtent();
        m_textStyle = s;
        // Geometry is only updated when the relief's room changes. Going from TextRaisedLight to
        // TextLoweredLight keeps an extent of 1 and only repaints.
        changed(reliefExtent() != oldExtent);
    }
    return true;
}

int StyledControl::reliefExtent() const {
    // The pixels a relief copy of the caption sticks out on each side. drawText3D offsets copies
    // by 1 pixel, or also by 2 pixels for the heavy styles.
    switch (m_textStyle) {
    case TextRaisedLight:
    case TextLoweredLight:
        return 1;
    case TextRaisedHeavy:
    case TextLoweredHeavy:
        return 2;
    default:
        return 0;
    }
}

QFont StyledControl::captionFont() const {
    QFont f = m_self->font();
    if (m_boldIn == BoldIn::Caption) f.setBold(m_bold);
    return f;
}

int StyledControl::mnemonicFlags() const {
    // The style decides whether the shortcut letter is underlined now. The ampersand itself is
    // hidden either way.
    return m_self->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, m_self) ? Qt::TextShowMnemonic
                                                                                     : Qt::TextHideMnemonic;
}

void StyledControl::paintBackground(QPainter& p, const QRectF& r) const {
    const QColor start = backQColor();
    if (m_gradientEnd) {
        const QColor end = gradientEndQColor();
        // An end colour equal to the start would draw a flat gradient, so a plain fill is used
        // instead.
        if (end != start) {
            // The gradient runs top to bottom: the back colour at the top, the end colour at the
            // bottom.
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, start);
            g.setColorAt(1, end);
            p.fillRect(r, g);
            return;
        }
    }
    p.fillRect(r, start);
}

void StyledControl::drawCaption(QPainter& p, const QRect& r, int flags, const QString& text) const {
    // An empty caption draws nothing at all, not even its relief.
    if (text.isEmpty()) return;
    const QColor back = backQColor();
    if (!m_self->isEnabled()) {
        // Etched, as disabled captions have always looked: a light copy under a dimmed one.
        if (isLight(back)) {
            p.setPen(style::reliefLight(back));
            p.drawText(r.translated(1, 1), flags, text);
            p.setPen(mix(back, Qt::black, 0.45));
        } else {
            // On a dark back a light copy would not show, so only a brightened caption is drawn.
            p.setPen(mix(back, Qt::white, 0.45));
        }
        p.drawText(r, flags, text);
        return;
    }
    // An enabled caption uses the text colour with the control's 3D style. TextFlat draws the text
    // alone.
    style::drawText3D(p, r, flags, text, textQColor(), back, m_textStyle);
}

// ---- StyledLabel ----

StyledLabel::StyledLabel(QWidget* parent) : StyledLabel(QString(), parent) {}

StyledLabel::StyledLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      StyledControl(this, CanGradient | CanTextStyle3D, BoldIn::Font, systemColor(15), systemColor(18)) {
    // Plain text only, so a name holding markup is shown as it is written.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_OpaquePaintEvent); // the background is always painted whole
}

QSize StyledLabel::sizeHint() const {
    // The relief needs room on both sides. An extent of 2 adds 4 pixels to each dimension.
    const int e = 2 * reliefExtent();
    return QLabel::sizeHint() + QSize(e, e);
}

QSize StyledLabel::minimumSizeHint() const {
    const int e = 2 * reliefExtent();
    return QLabel::minimumSizeHint() + QSize(e, e);
}

int StyledLabel::heightForWidth(int w) const {
    const int e = 2 * reliefExtent();
    // QLabel is asked for the height at the width left after the relief, never less than 1. For
    // example, extent 2 and width 100 asks for width 96, then adds 4. A negative answer means no
    // height-for-width and is passed on unchanged.
    const int h = QLabel::heightForWidth(std::max(1, w - e));
    return h < 0 ? h : h + e;
}

void StyledLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p, rect());
    drawFrame(&p);
    // The relief gets its own room inside the label, as the size hint allows for it.
    const int m = margin() + reliefExtent();
    const QRect cr = contentsRect().adjusted(m, m, -m, -m);
    // Alignment is mirrored for right-to-left layouts, as QLabel does.
    int flags = QStyle::visualAlignment(layoutDirection(), alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    if (buddy()) flags |= mnemonicFlags(); // without a buddy an ampersand is just a character
    p.setFont(captionFont());
    drawCaption(p, cr, flags, text());
}

// ---- GradientPanel ----

GradientPanel::GradientPanel(QWidget* parent)
    : QWidget(parent), StyledControl(this, CanGradient, BoldIn::Caption, systemColor(15), systemColor(18)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setCaption(const QString& caption) {
    // The same caption again causes no repaint.
    if (caption == m_caption) return;
    m_caption = caption;
    update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p, rect());
    if (!m_caption.isEmpty()) {
        p.setFont(captionFont());
        // The caption is centred over the whole panel and wraps at word breaks.
        drawCaption(p, rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
    }
}

// ---- TextButton ----

TextButton::TextButton(QWidget* parent) : TextButton(QString(), parent) {}

TextButton::TextButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      StyledControl(this, CanGradient | CanTextStyle3D, BoldIn::Font, systemColor(15), systemColor(18)) {}

QSize TextButton::sizeHint() const {
    const int e = 2 * reliefExtent();
    return QPushButton::sizeHint() + QSize(e, e);
}

QSize TextButton::minimumSizeHint() const {
    const int e = 2 * reliefExtent();
    return QPushButton::minimumSizeHint() + QSize(e, e);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool sunken = isDown() || isChecked();
    const bool enabled = isEnabled();
    const QColor back = backQColor();
    QColor start = back;
    QColor end = gradientEndQColor();
    if (!enabled) {
        // A disabled button fades both ends of its face before any pressed-in change is applied.
        start = faded(start);
        end = faded(end);
    }
    if (sunken) {
        // Pressed in: the gradient runs the other way and the face is a little darker.
        std::swap(start, end);
        // darker(112) divides the brightness by 1.12.
        start = start.darker(112);
        end = end.darker(112);
    }

    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 3;
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels instead of across
    // two.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(outer.topLeft(), outer.bottomLeft());
    face.setColorAt(0, start);
    face.setColorAt(1, end);
    // The border is 60% of the way from back to black. A disabled button uses a softer 35% from
    // its faded face.
    const QColor border = enabled ? mix(back, Qt::black, 0.6) : mix(faded(back), Qt::black, 0.35);
    p.setPen(QPen(border, 1));
    p.setBrush(face);
    p.drawRoundedRect(outer, radius, radius);

    // Bevel inside the border: light above for a raised face, dark above for a sunken one.
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    QLinearGradient bevel(inner.topLeft(), inner.bottomLeft());
    bevel.setColorAt(0, sunken ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 160));
    bevel.setColorAt(1, sunken ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 60));
    p.setPen(QPen(QBrush(bevel), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, radius - 1, radius - 1);
    // A default button gets a second border ring over the bevel, which makes its edge look
    // heavier.
    if (isDefault() && enabled) {
        p.setPen(QPen(border, 1));
        p.drawRoundedRect(inner, radius - 1, radius - 1);
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    QRect content = rect().adjusted(4, 3, -4, -3);
    // A pressed button's content moves by a pixel along with its face.
    if (sunken) content.translate(1, 1);

    const QFont f = captionFont();
    p.setFont(f);
    const QString caption = text();
    const QIcon ic = icon();
    if (!ic.isNull()) {
        const QSize is = iconSize();
        const int spacing = caption.isEmpty() ? 0 : 4;
        // The width is measured without ampersands, as the mnemonic marker is not drawn, plus the
        // relief on both sides.
        const int textW = caption.isEmpty()
                              ? 0
                              : QFontMetrics(f).horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) +
                                    2 * reliefExtent();
        const int total = is.width() + spacing + textW;
        // The icon and the caption are centred as one group. When they are wider than the content,
        // they start at its left edge instead.
        const int x = content.left() + std::max(0, (content.width() - total) / 2);
        const QPixmap pm = ic.pixmap(is, devicePixelRatioF(), enabled ? QIcon::Normal : QIcon::Disabled,
                                     isChecked() ? QIcon::On : QIcon::Off);
        p.drawPixmap(QPoint(x, content.top() + (content.height() - is.height()) / 2), pm);
        // The caption starts right after the icon and is left-aligned there, so the group stays
        // together.
        content.setLeft(x + is.width() + spacing);
        if (!caption.isEmpty())
            drawCaption(p, content, Qt::AlignLeft | Qt::AlignVCenter | mnemonicFlags(), caption);
    } else {
        drawCaption(p, content, Qt::AlignCenter | Qt::TextWordWrap | mnemonicFlags(), caption);
    }

    if (hasFocus()) {
        // The focus frame is dotted, 70% of the way from the back colour to the text colour, 3
        // pixels inside the edge.
        QPen dots(mix(back, textQColor(), 0.7), 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

// ---- StyledFrame ----

StyledFrame::StyledFrame(QWidget* parent) : StyledFrame(QString(), parent) {}

StyledFrame::StyledFrame(const QString& title, QWidget* parent)
    : QGroupBox(title, parent),
      StyledControl(this, CanTextStyle3D, BoldIn::Caption, systemColor(15), systemColor(18)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StyledFrame::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    const QColor back = backQColor();
    p.fillRect(rect(), back);
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    const QRect styleTitle =
        style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    QStyleOptionGroupBox frameOpt = opt;
    // The style draws the frame without its label. The control paints the caption with its own
    // colours and relief.
    frameOpt.subControls &= ~QStyle::SC_GroupBoxLabel; // the caption is ours
    p.drawComplexControl(QStyle::CC_GroupBox, frameOpt);
    if (title().isEmpty()) return;

    const QFont f = captionFont();
    // The width the caption needs: the text without ampersands, plus the relief on both sides,
    // plus 2 pixels.
    const int need =
        QFontMetrics(f).horizontalAdvance(QString(title()).remove(QLatin1Char('&'))) + 2 * reliefExtent() + 2;
    QRect tr = styleTitle;
    // Room for the relief above and before the caption.
    tr.translate(isRightToLeft() ? -reliefExtent() : reliefExtent(), reliefExtent());
    if (tr.width() < need) {
        if (isRightToLeft())
            tr.setLeft(tr.right() - need);
        else
            tr.setWidth(need);
    }
    // Covers the frame line where a style runs it through the caption and measured a narrower one.
    p.fillRect(tr, back);
    p.setFont(f);
    drawCaption(p, tr, Qt::AlignLeft | Qt::AlignVCenter | mnemonicFlags(), title());
    // The focus frame surrounds the caption rectangle as widened here, not the style's own.
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect fr;
        fr.QStyleOption::operator=(opt);
        fr.rect = tr;
        fr.backgroundColor = back;
        p.drawPrimitive(QStyle::PE_FrameFocusRect, fr);
    }
}

// ---- check box and option button ----

namespace {

// Indicator and focus by the style, caption drawn by the control.
template <class Button, class Caption>
void paintToggle(Button* self, const QStyleOptionButton& opt, const QColor& back, bool radio,
                 Caption&& caption) {
    QStylePainter p(self);
    // The whole rectangle is filled first, as the widget is marked to paint itself opaquely.
    p.fillRect(self->rect(), back);
    QStyle* s = self->style();
    QStyleOptionButton ind = opt;
    ind.rect =
        s->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, self);
    p.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, ind);

    QRect content =
        s->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, self);
    if (!opt.icon.isNull()) {
        const QPixmap pm =
            opt.icon.pixmap(opt.iconSize, self->devicePixelRatioF(),
                            (opt.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);
        const QRect ir =
            QStyle::alignedRect(opt.direction, Qt::AlignLeft | Qt::AlignVCenter, opt.iconSize, content);
        p.drawPixmap(ir.topLeft(), pm);
        // The caption starts 4 pixels past the icon, on the side the layout direction reads from.
        const int shift = opt.iconSize.width() + 4;
        if (opt.direction == Qt::RightToLeft)
            content.setRight(content.right() - shift);
        else
            content.setLeft(content.left() + shift);
    }
    caption(p, content, QStyle::visualAlignment(opt.direction, Qt::AlignLeft | Qt::AlignVCenter));

    // A control without a caption shows no focus frame.
    if ((opt.state & QStyle::State_HasFocus) && !opt.text.isEmpty()) {
        QStyleOptionFocusRect fr;
        fr.QStyleOption::operator=(opt);
        fr.rect = s->subElementRect(radio ? QStyle::SE_RadioButtonFocusRect : QStyle::SE_CheckBoxFocusRect,
                                    &opt, self);
        fr.backgroundColor = back;
        p.drawPrimitive(QStyle::PE_FrameFocusRect, fr);
    }
}

} // namespace

StyledCheckBox::StyledCheckBox(QWidget* parent) : StyledCheckBox(QString(), parent) {}

StyledCheckBox::StyledCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent),
      StyledControl(this, CanTextStyle3D, BoldIn::Font, systemColor(15), systemColor(18)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize StyledCheckBox::sizeHint() const {
    // The relief only needs room across. The indicator sets the height, so that stays as the style
    // gives it.
    return QCheckBox::sizeHint() + QSize(2 * reliefExtent(), 0);
}

void StyledCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintToggle(this, opt, backQColor(), false, [this](QPainter& p, const QRect& r, int align) {
        p.setFont(captionFont());
        drawCaption(p, r, align | mnemonicFlags(), text());
    });
}

StyledOptionButton::StyledOptionButton(QWidget* parent) : StyledOptionButton(QString(), parent) {}

StyledOptionButton::StyledOptionButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent),
      StyledControl(this, CanTextStyle3D, BoldIn::Font, systemColor(15), systemColor(18)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize StyledOptionButton::sizeHint() const {
    return QRadioButton::sizeHint() + QSize(2 * reliefExtent(), 0);
}

void StyledOptionButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintToggle(this, opt, backQColor(), true, [this](QPainter& p, const QRect& r, int align) {
        p.setFont(captionFont());
        drawCaption(p, r, align | mnemonicFlags(), text());
    });
}

// ---- helpers for every control ----

namespace style {

namespace {

using Role = QPalette::ColorRole;

struct Roles {
    std::vector<Role> back;
    std::vector<Role> text;
    bool fill = false; // the widget paints no background of its own
};

// The palette roles a plain control paints its background and its text with.
Roles rolesFor(const QWidget* w) {
    // A combo box sets the roles used by both its edit field and its button face, so its colours
    // hold whichever of them is drawing.
    if (qobject_cast<const QComboBox*>(w))
        return {{QPalette::Base, QPalette::Button, QPalette::Window},
                {QPalette::Text, QPalette::ButtonText, QPalette::WindowText},
                false};
    // Scrolled views, edit fields and spin boxes draw their own Base background, so nothing asks
    // them to fill it.
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return {{QPalette::Base}, {QPalette::Text}, false};
    // A button fills its background in the Button role: both roles, or its caption stands on the style's
    // grey instead of the colour it was given.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return {{QPalette::Window, QPalette::Button}, {QPalette::WindowText}, true};
    if (qobject_cast<const QAbstractButton*>(w)) return {{QPalette::Button}, {QPalette::ButtonText}, false};
    // Bars fill their background only when asked to, and their parts draw in Window or Button
    // roles.
    if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QToolBar*>(w) ||
        qobject_cast<const QMenuBar*>(w))
        return {{QPalette::Window, QPalette::Button}, {QPalette::WindowText, QPalette::ButtonText}, true};
    return {{QPalette::Window}, {QPalette::WindowText}, true};
}

// The widgets that actually show a compound control's colours.
std::vector<QWidget*> targets(QWidget* w) {
    // A TabStrip is coloured through its tab bar, and a ShellList through both of its views, so
    // either view shows the colours when it is switched in.
    if (auto* strip = qobject_cast<TabStrip*>(w)) return {strip->tabBar()};
    if (auto* list = qobject_cast<ShellList*>(w)) return {list->iconView(), list->detailView()};
    return {w};
}

const QWidget* firstTarget(const QWidget* w) {
    // For reading, the first target speaks for all of them. For a ShellList this is the icon view.
    return targets(const_cast<QWidget*>(w)).front();
}

void setRoles(QWidget* w, const std::vector<Role>& roles, const QColor& c, bool allGroups, bool fill) {
    QPalette pal = w->palette();
    for (Role r : roles) {
        // Active and Inactive are both set, so the colour holds when the window loses focus.
        pal.setColor(QPalette::Active, r, c);
        pal.setColor(QPalette::Inactive, r, c);
        // Text keeps the style's disabled colour, so a disabled control still looks disabled.
        if (allGroups) pal.setColor(QPalette::Disabled, r, c);
    }
    w->setPalette(pal); // a palette equal to the one set changes nothing
    if (fill) w->setAutoFillBackground(true);
}

} // namespace

StyledControl* styled(QWidget* w) {
    // dynamic_cast is used because StyledControl is a second base and no QObject. Any other widget
    // gives null.
    return dynamic_cast<StyledControl*>(w);
}
const StyledControl* styled(const QWidget* w) {
    return dynamic_cast<const StyledControl*>(w);
}

void setBackColor(QWidget* w, VbColor back) {
    // A null widget is ignored.
    if (!w) return;
    if (auto* s = styled(w)) {
        s->setBackColor(back);
        return;
    }
    // Each target is given the roles of its own kind, so a compound control's parts can differ.
    const QColor c = toQColor(back);
    for (QWidget* t : targets(w)) {
        const Roles roles = rolesFor(t);
        setRoles(t, roles.back, c, true, roles.fill);
    }
}

void setTextColor(QWidget* w, VbColor text) {
    if (!w) return;
    if (auto* s = styled(w)) {
        s->setTextColor(text);
        return;
    }
    const QColor c = toQColor(text);
    for (QWidget* t : targets(w))
        setRoles(t, rolesFor(t).text, c, false, false);
}

void setColors(QWidget* w, VbColor back, VbColor text) {
    setBackColor(w, back);
    setTextColor(w, text);
}

void setBold(QWidget* w, bool bold) {
    if (!w) return;
    if (auto* s = styled(w)) {
        s->setBold(bold);
        return;
    }
    for (QWidget* t : targets(w))
        setFontBold(t, bold);
}

bool setGradientEndColor(QWidget* w, VbColor end) {
    auto* s = w ? styled(w) : nullptr;
    // False for a null widget, for a widget that is no StyledControl, and when the control refuses
    // the colour.
    return s && s->setGradientEndColor(end);
}

bool setTextStyle3D(QWidget* w, int textStyle) {
    auto* s = w ? styled(w) : nullptr;
    return s && s->setTextStyle3D(textStyle);
}

QColor backColor(const QWidget* w) {
    // A null widget gives an invalid QColor.
    if (!w) return {};
    if (const auto* s = styled(w)) return s->backQColor();
    const QWidget* t = firstTarget(w);
    // The Active group's first back role stands for the widget's colour, and setBackColor sets all
    // of its roles alike.
    return t->palette().color(QPalette::Active, rolesFor(t).back.front());
}

QColor textColor(const QWidget* w) {
    if (!w) return {};
    if (const auto* s = styled(w)) return s->textQColor();
    const QWidget* t = firstTarget(w);
    return t->palette().color(QPalette::Active, rolesFor(t).text.front());
}

bool isBold(const QWidget* w) {
    if (!w) return false;
    if (const auto* s = styled(w)) return s->bold();
    return firstTarget(w)->font().bold();
}

QColor reliefLight(const QColor& back) {
    // The relief's light side is 75% of the way to white. The dark side is 50% of the way to
    // black, or 75% for the heavy styles.
    return mix(back, Qt::white, 0.75);
}
QColor reliefDark(const QColor& back, bool heavy) {
    return mix(back, Qt::black, heavy ? 0.75 : 0.5);
}

void drawText3D(QPainter& p, const QRect& r, int flags, const QString& text, const QColor& textColor,
                const QColor& back, int textStyle) {
    if (textStyle >= TextRaisedLight && textStyle <= TextLoweredHeavy) {
        const bool heavy = textStyle == TextRaisedHeavy || textStyle == TextLoweredHeavy;
        // Styles up to TextRaisedHeavy count as raised: dark copies below-right and the light copy
        // above-left. Lowered styles swap the two sides.
        const int d = textStyle <= TextRaisedHeavy ? 1 : -1; // where the dark side lies: +1 down-right
        const QColor dark = reliefDark(back, heavy);
        p.setPen(dark);
        // A heavy style draws a second dark copy 2 pixels out, under the 1-pixel one.
        if (heavy) p.drawText(r.translated(2 * d, 2 * d), flags, text);
        p.drawText(r.translated(d, d), flags, text);
        p.setPen(reliefLight(back));
        p.drawText(r.translated(-d, -d), flags, text);
    }
    // The caption itself goes on top in the text colour. A style outside the 3D range draws only
    // this.
    p.setPen(textColor);
    p.drawText(r, flags, text);
}

} // namespace style

} // namespace kv
