#include "platform/widgets/captionfit.h"

#include "platform/widgets/styledwidgets.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kv::design {

namespace {

// The relief of a 3-D text style on each side of the text.
int reliefOf(const QWidget* w) {
    const StyledControl* s = style::styled(w);
    if (!s) return 0;
    const int t = s->textStyle3D();
    return t == TextRaisedHeavy || t == TextLoweredHeavy ? 2 : (t == TextFlat ? 0 : 1);
}

QString shownCaption(QString caption) {
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

bool insideCompound(const QWidget* w, const QWidget* root) {
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QToolBar*>(p) ||
            qobject_cast<const QMenuBar*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

constexpr const char* DESIGN_RECT = "kvDesignRect";
constexpr const char* FITTED_RECT = "kvFittedRect";
constexpr const char* DESIGN_STRETCH = "kvDesignStretch";

// Back to what the last pass found, unless the program has placed the control anew since.
void undoFit(QWidget* w) {
    const QVariant fitted = w->property(FITTED_RECT);
    if (fitted.isValid()) {
        if (fitted.toRect() == w->geometry()) w->setGeometry(w->property(DESIGN_RECT).toRect());
        w->setProperty(FITTED_RECT, QVariant());
        w->setProperty(DESIGN_RECT, QVariant());
    }
    const QVariant stretch = w->property(DESIGN_STRETCH);
    if (stretch.isValid()) {
        QFont f = w->font();
        f.setStretch(stretch.toInt());
        w->setFont(f);
        w->setProperty(DESIGN_STRETCH, QVariant());
    }
}

// The free room left and right of a control in its parent: up to the parent's edge (inside a frame's
// border) or the nearest control beside it on the same line.
std::pair<int, int> freeRoom(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    const QRect g = w->geometry();
    const int inset = qobject_cast<const QGroupBox*>(parent) ? 3 : 0;
    int leftEdge = inset;
    int rightEdge = parent->width() - inset; // one past the last free pixel
    for (const QObject* o : parent->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || !s->isVisibleTo(parent)) continue;
        const QRect sg = s->geometry();
        if (sg.width() <= 0 || sg.height() <= 0) continue;
        if (sg.bottom() < g.top() || sg.top() > g.bottom()) continue;
        if (sg.left() > g.right()) rightEdge = std::min(rightEdge, sg.left());
        else if (sg.right() < g.left()) leftEdge = std::max(leftEdge, sg.right() + 1);
    }
    return {std::max(0, g.left() - leftEdge), std::max(0, rightEdge - (g.right() + 1))};
}

Qt::Alignment captionAlignment(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->alignment() & Qt::AlignHorizontal_Mask;
    if (qobject_cast<const QPushButton*>(w)) return Qt::AlignHCenter;
    return Qt::AlignLeft; // a check box's or option button's caption follows its box
}

void widen(QWidget* w, int by) {
    const auto [left, right] = freeRoom(w);
    const Qt::Alignment align = captionAlignment(w);
    int toLeft = 0;
    int toRight = 0;
    if (align & Qt::AlignHCenter) {
        toLeft = std::min(left, by / 2);
        toRight = std::min(right, by - toLeft);
        toLeft = std::min(left, by - toRight);
    } else if (align & Qt::AlignRight) {
        toLeft = std::min(left, by);
        toRight = std::min(right, by - toLeft);
    } else {
        toRight = std::min(right, by);
        toLeft = std::min(left, by - toRight);
    }
    if (toLeft + toRight == 0) return;
    const QRect design = w->geometry();
    w->setGeometry(design.adjusted(-toLeft, 0, toRight, 0));
    w->setProperty(DESIGN_RECT, design);
    w->setProperty(FITTED_RECT, w->geometry());
}

// Narrows the type a step at a time until the caption fits (never below two thirds of its width).
void narrow(QWidget* w) {
    const int design = w->font().stretch();
    for (int stretch = 95; stretch >= 66 && captionOverflow(w) > 0; stretch -= 3) {
        QFont f = w->font();
        f.setStretch(stretch);
        w->setFont(f);
        if (!w->property(DESIGN_STRETCH).isValid()) w->setProperty(DESIGN_STRETCH, design);
    }
}

} // namespace

int captionOverflow(const QWidget* w) {
    if (!w) return 0;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().trimmed().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return 0;
        return std::max(0, label->sizeHint().width() - label->width());
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* b = static_cast<const QAbstractButton*>(w);
        if (b->text().isEmpty()) return 0;
        return std::max(0, b->sizeHint().width() - b->width());
    }
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return 0;
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        // The advance in fractions, rounded up: a caption a fraction wider than its room wraps.
        const QString shown = shownCaption(b->text());
        const int text =
            static_cast<int>(std::ceil(QFontMetricsF(b->font(), b).horizontalAdvance(shown))) + 2 * reliefOf(w);
        // The face keeps 4 pixels either side of its caption.
        return std::max(0, icon + text + 8 - b->width());
    }
    return 0;
}

namespace {

// The captioned controls of a window, each back as it was before the last fit.
std::vector<QWidget*> unfitted(QWidget* root) {
    std::vector<QWidget*> controls;
    if (!root) return controls;
    const QWidget* window = root->window();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->window() != window || insideCompound(w, root)) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        undoFit(w);
        controls.push_back(w);
    }
    return controls;
}

} // namespace

void unfitCaptions(QWidget* root) {
    unfitted(root);
}

void fitCaptions(QWidget* root) {
    const std::vector<QWidget*> controls = unfitted(root);
    for (QWidget* w : controls) {
        if (!w->isVisibleTo(root)) continue;
        const int over = captionOverflow(w);
        if (over <= 0) continue;
        widen(w, over);
        if (captionOverflow(w) > 0) narrow(w);
    }
}

} // namespace kv::design
